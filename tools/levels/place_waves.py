# Writes the zombie waves, the enemy arrows, Patient Zero, the floodlight lever and the intro
# flyover into the level scenes (run from the repository root; it can run again over its output).
import json, math
VARIANTS = ["ZombieA", "ZombieB", "ZombieC", "ZombieD", "ZombieE", "ZombieF"]
WAVES = {4: (6, 3, 6, []), 5: (8, 3, 6, [2, 5]), 7: (8, 4, 5, [3, 6]), 8: (10, 4, 5, [])}

def load(n):
    return json.load(open(f'assets/scenes/Level{n}.json'))

def save(n, d):
    # one object a line, as the other scenes are written
    lines = ['  ' + json.dumps(o) for o in d['objects']]
    open(f'assets/scenes/Level{n}.json', 'w').write(
        '{"name": "%s", "objects": [\n' % d['name'] + ',\n'.join(lines) + '\n]}\n')

def find(d, name):
    for o in d['objects']:
        if o.get('name') == name or (name == 'LevelHud' and o.get('prefab') == 'LevelHud'):
            return o
    raise KeyError(name)

def flyover(o):
    if any(c['type'] == 'IntroFlyover' for c in o['components']):
        return
    x, y, z = o['position']; s = 1 if x > 0 else -1
    o['components'].append({"type": "IntroFlyover", "path": [[x, y, z], [s * 13, 8, 9], [0, 9, 19], [-s * 12, 7, 6], [-s * 4, 4.5, -9]], "focus": [0, 1.2, 2]})

for n, (count, most, delay, roof) in WAVES.items():
    d = load(n)
    flyover(find(d, 'IntroCamera'))
    points = find(d, 'ZombieSpawnPoints')
    base = [c.get('position', [0, 0, 0]) for c in points['children']]
    zombies = find(d, 'Zombies')
    zombies['children'] = []
    for i in range(count):
        # Inactive until released, so that each starts up (and finds the guard) when it comes on.
        z = {"name": f"Zombie{i + 1}", "prefab": "zombies/" + VARIANTS[i % len(VARIANTS)],
             "active": False, "position": base[i % len(base)]}
        if i + 1 in roof:
            z["components"] = [{"type": "ObjectHealth", "isOnRoof": True}]
        zombies['children'].append(z)
    names = [f"Zombies/Zombie{i + 1}" for i in range(count)]
    d['objects'] = [o for o in d['objects'] if o.get('name') != 'ZombieWave']
    d['objects'].append({"name": "ZombieWave", "components": [{"type": "ZombieWaveSpawner", "zombieParent": "Zombies", "spawnPointsParent": "ZombieSpawnPoints", "maxActiveZombies": most, "spawnDelay": delay}]})
    hud = find(d, 'LevelHud')
    gm = [c for c in hud['components'] if c['type'] == 'GameManager'][0]
    gm['levelZombies'] = names + (["PatientZeroZombie"] if n == 5 else [])
    arrows = "LevelHud/Canvas/EnemyArrows/"
    hud.setdefault('overrides', {})["Canvas/EnemyArrows"] = {"active": True, "components": [{"type": "EnemyDirectionArrows", "player": "PlayerRig", "enemyParent": "Zombies", "arrowRight": arrows + "ArrowRight", "arrowLeft": arrows + "ArrowLeft", "arrowTop": arrows + "ArrowTop", "arrowBottom": arrows + "ArrowBottom"}]}
    if n in (5, 8):
        # "gun" levels: the weapon is in hand from the intro's end, with no switcher.
        rig = [o for o in d['objects'] if o.get('prefab') == 'PlayerRig'][0]
        rig.setdefault('overrides', {})["Camera/Devices/Weapon"] = {"active": True}
    if n == 5:
        spot = find(d, 'PatientZeroSpot')['position']
        d['objects'] = [o for o in d['objects'] if o.get('name') not in ('PatientZero', 'PatientZeroZombie', 'PatientZeroTransformation')]
        d['objects'].append({"name": "PatientZero", "prefab": "zombies/PatientZero", "position": spot, "rotation": [0, 180, 0]})
        d['objects'].append({"name": "PatientZeroZombie", "prefab": "zombies/PatientZeroZombie", "active": False, "position": spot, "rotation": [0, 180, 0]})
        d['objects'].append({"name": "PatientZeroTransformation", "components": [{"type": "HumanToZombieSmooth", "humanObject": "PatientZero", "zombieObject": "PatientZeroZombie"}]})
        trigger = find(d, 'PatientZeroTrigger')
        trigger['components'] = [c for c in trigger['components'] if c['type'] != 'TriggerEvent']
        trigger['components'].append({"type": "TriggerEvent", "tagFilter": "Player", "fireOnce": True, "onTriggerEnter": [{"target": "PatientZeroTransformation", "method": "StartTransformation"}]})
    if n == 8:
        lever_at = [2.85, 0.95, -3.05]
        def local(world, target):
            wx, wy, wz = world
            yaw = math.degrees(math.atan2(target[0] - wx, target[2] - wz))
            return {"position": [round(-(wz - lever_at[2]), 3), round(wy - lever_at[1], 3), round(wx - lever_at[0], 3)], "rotation": [0, round(yaw - 90, 2), 0]}
        lights = {"Lights/Floodlight1": local([-4.5, 0, 15.5], [-4.5, 0, 8]),
                  "Lights/Floodlight2": local([4.5, 0, 15.5], [4.5, 0, 8]),
                  "Lights/Floodlight3": local([-13.5, 0, -9.5], [-7, 0, -3]),
                  "Lights/Floodlight4": local([-12.5, 0, 6.5], [-8.5, 0, 1])}
        d['objects'] = [o for o in d['objects'] if o.get('name') != 'FloodlightLever']
        d['objects'].append({"name": "FloodlightLever", "prefab": "FloodlightLever", "position": lever_at, "rotation": [0, 90, 0], "overrides": lights})
        hud.setdefault('overrides', {})["Canvas/Checkpoint/UseButton"] = {"components": [{"type": "Button", "onClick": [{"target": "LevelHud/Canvas/Checkpoint", "type": "CameraCenterRaycast", "method": "onClickUseButton", "arg": "FloodlightLever"}]}]}
    save(n, d)
