/*
 * Runs the scanner: a beam cast from firePoint in Update opens a circle in the clothing it meets
 * and finds infection marks. LateUpdate turns firePoint toward what the centre of the view rests
 * on, and Shoot casts along that direction. A cloth hit moves the circle and the beam particles; a
 * mark hit changes the person's health and infection once and, in Level1 and Level2, queues an
 * alert that ends by scheduling the tutorial hint. A miss clears circle, beam and hum. isScanning,
 * set by cloth hits, ties the shots to the Level1 scan meter.
 */
#include "game/checkpoint/GunShootCloth.h"

#include "game/audio/AudioManager.h"
#include "game/checkpoint/CharacterAI.h"
#include "game/checkpoint/MarkGlowPool.h"
#include "game/checkpoint/QueueManager.h"
#include "game/level/CheckpointRules.h"
#include "game/level/GameManager.h"
#include "game/level/OptionalRefs.h"
#include "game/level/Tutorial.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/Reflection.h"
#include "platform/core/Rotation.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Shader.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <string>

namespace {
constexpr glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr glm::vec4 kYellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
constexpr glm::vec4 kGreen{0.0f, 1.0f, 0.0f, 1.0f};
constexpr glm::vec4 kNoHitPosition{9999.0f, 9999.0f, 9999.0f, 0.0f};
constexpr float kAlertFlip = 0.3f;
constexpr float kAlertLength = 2.0f;
constexpr float kHintDelay = 1.0f;
// A fire point this far from its place on the device was put somewhere else (by a script or a
// tool) and keeps the aim it was given.
constexpr float kMovedOffDevice = 1e-4f;
// An aim point less than this beyond the fire point (along the view) would turn the beam
// across the view, or back toward the eye.
constexpr float kNearestAimBeyondOrigin = 0.05f;
// More marks than any level holds: finding one does not grow the record.
constexpr std::size_t kMarksRecorded = 32;

constexpr const char* kScanDoneHint =
    "<color=#00FF00>Well done!</color> You’ve scanned her, and there are <color=#00FF00>no signs "
    "of symptoms</color> on her body.";
constexpr const char* kQuarantineHint =
    "As you see, <color=yellow>virus detected</color> and infection meter is "
    "<color=yellow>🟡 Yellow</color> — that means the victim should go to <b>Quarantine</b>.";
constexpr const char* kEliminationHint =
    "Well done! You’ve found <b>2 infection marks</b> on the victim’s body, and the <color=red>"
    "infection meter is RED</color>. That means — send the victim to the <b>Elimination "
    "Zone</b>.";

// True only with a live GameManager, so code behind a true result may use GameManager::Instance
// without testing it again.
bool InLevel(const char* name) {
    return GameManager::Instance && GameManager::Instance->LevelName == name;
}

glm::vec4 InfectionColour(std::int32_t infection) {
    // CheckpointRules holds the thresholds, so the meter's colour changes where the zone does.
    // Safe leaves the switch and takes the green below.
    switch (CheckpointRules::ForInfection(infection)) {
    case CheckpointRules::Zone::Elimination:
        return kRed;
    case CheckpointRules::Zone::Quarantine:
        return kYellow;
    case CheckpointRules::Zone::Safe:
        break;
    }
    return kGreen;
}
} // namespace

const int GunShootCloth::ID_HitPos = Shader::PropertyToID("_HitWorldPos");
const int GunShootCloth::ID_Radius = Shader::PropertyToID("_HitWorldRadius");
const int GunShootCloth::ID_Softness = Shader::PropertyToID("_HoleSoftness");

// The pending virus alerts: routines cannot be shown, only counted.
template <> struct FieldTraits<std::deque<Routine>> {
    // This specialisation has to stand before the reflection block below, where registering
    // alertQueue uses it. The descriptor is built once, on the first call, and shared afterwards.
    static const FieldType& Type() {
        static const FieldType type = [] {
            FieldType t;
            t.kind = FieldKind::Opaque;
            t.typeName = "routine queue";
            t.describe = [](const void* field) {
                const auto* queue = static_cast<const std::deque<Routine>*>(field);
                return "pending: " + std::to_string(queue->size());
            };
            return t;
        }();
        return type;
    }
};

REFLECT_BEGIN(GunShootCloth, Behaviour) {
    t.Field("firePoint", &GunShootCloth::firePoint);
    t.Field("range", &GunShootCloth::range);
    t.Field("holeRadiusWorld", &GunShootCloth::holeRadiusWorld);
    t.Field("holeSoftness", &GunShootCloth::holeSoftness);
    t.Field("lastRenderer", &GunShootCloth::lastRenderer);
    t.Field("mpb", &GunShootCloth::mpb);
    t.Field("detectionMask", &GunShootCloth::detectionMask);
    t.Field("alertActive", &GunShootCloth::alertActive);
    t.Field("hitViruses", &GunShootCloth::hitViruses);
    t.Field("beamParticles", &GunShootCloth::beamParticles);
    t.Field("smoothedHitPoint", &GunShootCloth::smoothedHitPoint);
    t.Field("hasLastHit", &GunShootCloth::hasLastHit);
    t.Field("smoothSpeed", &GunShootCloth::smoothSpeed);
    t.Field("isScanning", &GunShootCloth::isScanning);
    t.Field("currentScanValue", &GunShootCloth::currentScanValue);
    t.Field("scanIncreaseRate", &GunShootCloth::scanIncreaseRate);
    t.Field("scanMeterImage", &GunShootCloth::scanMeterImage);
    t.Field("alertQueue", &GunShootCloth::alertQueue);
    // ShowVirusAlert schedules this method through Invoke by the same string, so the two must be
    // changed together.
    t.Method("ShowPanelAfterVirusDetectTutorial",
             &GunShootCloth::ShowPanelAfterVirusDetectTutorial);
}

glm::vec3 GunShootCloth::AimFromViewCentre(const Transform& eye, glm::vec3 origin, float range) {
    const glm::vec3 from = eye.position();
    const glm::vec3 view = eye.forward();
    float reach = range;
    RaycastHit hit;
    if (Physics::Raycast(from, view, hit, range, Layers::kDefaultRaycastMask,
                         QueryTriggerInteraction::Ignore)) {
        // A person's walk-through capsule is not seen: past it, the eye sees the clothes.
        const bool capsule = hit.collider->gameObject()->GetComponent<CharacterAI>() != nullptr;
        // A capsule is an object that itself carries a CharacterAI. The second cast sees only
        // cloth and marks, so if it passes the body by, reach stays at the full range.
        if (!capsule) {
            reach = hit.distance;
        } else if (Physics::Raycast(from, view, hit, range, Layers::GetMask({"cloth", "virus"}),
                                    QueryTriggerInteraction::Ignore)) {
            reach = hit.distance;
        }
    }
    const float originDepth = glm::dot(origin - from, view);
    // Both depths are measured along the view. With the fire point 0.4 ahead of the eye and a wall
    // at 0.42, 0.42 is below 0.45, so the beam runs parallel to the view instead of bending
    // sideways. A wall at 3 gets a beam that converges on the point seen.
    if (reach < originDepth + kNearestAimBeyondOrigin) {
        return view;
    }
    return glm::normalize(from + view * reach - origin);
}

// The nearest hit decides: a mark met from its back counts as a miss, and the ray is not continued
// past it. hit is filled in even then, so callers must go by the return value.
bool GunShootCloth::CastBeam(glm::vec3 origin, glm::vec3 direction, float range, std::uint32_t mask,
                             RaycastHit& hit) {
    if (!Physics::Raycast(origin, direction, hit, range, mask, QueryTriggerInteraction::Ignore)) {
        return false;
    }
    const GameObject* met = hit.collider->gameObject();
    // A positive dot product means the beam travels the way the mark faces, so it arrives from
    // behind; a beam straight at its front gives -1.
    const bool markFromBehind = Layers::LayerToName(met->layer()) == "virus" &&
                                glm::dot(direction, met->transform()->forward()) > 0.0f;
    return !markFromBehind;
}

void GunShootCloth::Start() {
    detectionMask = static_cast<std::int32_t>(Layers::GetMask({"cloth", "virus"}));
    if (firePoint) {
        firePointRest_ = firePoint->localPosition();
    }
    mpb.Clear();
    hitViruses.reserve(kMarksRecorded);
    if (!beamParticles) {
        beamParticles = GetComponentInChildren<ParticleSystem>();
    }
}

void GunShootCloth::Update() {
    // The meter steps first; its one false result, a full meter after the tutorial was shown,
    // drops this frame's shot.
    if (StepScanMeter()) {
        Shoot();
    }
}

void GunShootCloth::LateUpdate() {
    AimAtViewCentre();
}

void GunShootCloth::AimAtViewCentre() {
    Transform* origin = firePoint.get();
    // The eye that holds the device; the level's other cameras (the intro's, the zones') may
    // also carry the main camera's tag.
    const Camera* view =
        origin != nullptr ? origin->gameObject()->GetComponentInParent<Camera>() : nullptr;
    if (view == nullptr) {
        view = Camera::main();
    }
    if (view == nullptr || origin == nullptr ||
        glm::length(origin->localPosition() - firePointRest_) > kMovedOffDevice) {
        return;
    }
    const Transform* eye = view->transform();
    const glm::vec3 direction = AimFromViewCentre(*eye, origin->position(), range);
    // Only the rotation is written, so the moved-off test above keeps measuring the same local
    // position. The eye's up vector makes the beam roll with the head.
    origin->setRotation(Rotation::LookRotation(direction, eye->up()));
}

bool GunShootCloth::StepScanMeter() {
    Tutorial* tutorial = Tutorial::Instance.get();
    if (!InLevel("Level1") || tutorial == nullptr || !tutorial->ShowRays || !isScanning) {
        return true;
    }
    // Grows by rate times frame time while cloth is hit and holds its value on a miss: a rate of
    // 0.5 fills it in 2 seconds. The clamp ends the climb at exactly 1, which the test below looks
    // for.
    currentScanValue =
        std::clamp(currentScanValue + scanIncreaseRate * Time::deltaTime(), 0.0f, 1.0f);
    SetFillIfSet(scanMeterImage, currentScanValue);
    if (currentScanValue < 1.0f) {
        return true;
    }
    isScanning = false;
    if (tutorial->tutorialShown) {
        return false;
    }
    // Set before the panels open, so a later full meter does not open them again.
    tutorial->tutorialShown = true;
    SetActiveIfSet(tutorial->SelectZone, true);
    SetActiveIfSet(tutorial->IntroPanel, true);
    SetTextIfSet(tutorial->TutorialText, kScanDoneHint);
    return true;
}

void GunShootCloth::Shoot() {
    if (!firePoint) {
        return;
    }
    RaycastHit hit;
    const bool hitSomething = CastBeam(firePoint->position(), firePoint->forward(), range,
                                       static_cast<std::uint32_t>(detectionMask), hit);
    AudioSource* hum =
        AudioManager::Instance ? AudioManager::Instance->ScannerAudio.get() : nullptr;
    if (!hitSomething) {
        if (InLevel("Level1")) {
            // Stops the Level1 meter at its present value until cloth is hit again.
            isScanning = false;
        }
        ClearLastCircle();
        if (hum != nullptr && hum->isPlaying()) {
            hum->Pause();
        }
        return;
    }
    const std::string layer = Layers::LayerToName(hit.collider->gameObject()->layer());
    if (layer == "virus") {
        HandleVirus(hit);
    } else if (layer == "cloth") {
        ApplyClothHitEffectWorld(hit);
    } else {
        return;
    }
    ShowTemperature(hit);
    if (hum != nullptr && !hum->isPlaying()) {
        hum->Play();
    }
}

void GunShootCloth::ShowTemperature(const RaycastHit& hit) {
    if (!InLevel("Level6") || !GameManager::Instance->PlayerTemp) {
        return;
    }
    if (auto* person = hit.collider->gameObject()->GetComponentInParent<CharacterAI>()) {
        GameManager::Instance->PlayerTemp->text = FormatFloat(person->Temp) + " °F";
    }
}

void GunShootCloth::ApplyClothHitEffectWorld(const RaycastHit& hit) {
    auto* clothing = hit.collider->gameObject()->GetComponent<SkinnedMeshRenderer>();
    if (clothing == nullptr) {
        return;
    }
    // The first hit after a miss snaps to its point, so the circle does not slide in from the old
    // place. Later hits close a share of the gap: a smoothSpeed of 10 and a 0.02 s frame give 0.2,
    // so a gap of 1 shrinks to 0.8. The cap at 1 stops a long frame from overshooting.
    if (hasLastHit) {
        const float k = std::clamp(Time::deltaTime() * smoothSpeed, 0.0f, 1.0f);
        smoothedHitPoint += (hit.point - smoothedHitPoint) * k;
    } else {
        smoothedHitPoint = hit.point;
        hasLastHit = true;
    }
    // Read, change, write back: overrides the renderer already carries go back with the three new
    // values.
    clothing->GetPropertyBlock(mpb);
    mpb.SetVector(ID_HitPos, glm::vec4(smoothedHitPoint, 0.0f));
    mpb.SetFloat(ID_Radius, holeRadiusWorld);
    mpb.SetFloat(ID_Softness, holeSoftness);
    clothing->SetPropertyBlock(mpb);
    isScanning = true;
    FireBeam(smoothedHitPoint);
    lastRenderer = clothing;
}

void GunShootCloth::FireBeam(glm::vec3 target) {
    if (!beamParticles) {
        return;
    }
    const glm::vec3 origin = firePoint->position();
    Transform* beam = beamParticles->transform();
    beam->setPosition(origin);
    glm::vec3 direction = target - origin;
    // A target on top of the fire point has no direction, and normalising a zero vector would give
    // NaN.
    direction = glm::length(direction) > 0.00001f ? glm::normalize(direction) : glm::vec3(0.0f);
    beam->setRotation(Rotation::LookRotation(direction, {0.0f, 1.0f, 0.0f}));
    const float distance = glm::length(origin - target);
    // Particles fly the whole way in their lifetime. A speed of 0 (a previous hit right at the
    // fire point) would make the lifetime endless, so it keeps the lifetime it had.
    if (beamParticles->startSpeed() > 0.0f) {
        // startSpeed still holds the value from before this hit. With a steady distance of 4 the
        // lifetime is 4 / 4 = 1 second, and the speed of 4 set below covers 4 units in it.
        beamParticles->setStartLifetime(distance / beamParticles->startSpeed());
    }
    beamParticles->setStartSpeed(distance);
    beamParticles->setShapeLength(distance - 0.05f);
    // "Playing" is the emitter's state: particles still dying after a stop must not keep a new
    // beam from starting.
    if (!beamParticles->isEmitting()) {
        beamParticles->Play();
    }
}

void GunShootCloth::ClearLastCircle() {
    if (InLevel("Level6") && GameManager::Instance->PlayerTemp) {
        GameManager::Instance->PlayerTemp->text.clear();
    }
    hasLastHit = false;
    if (beamParticles && beamParticles->isEmitting()) {
        // Listed once per beam: a steady frame does not allocate.
        if (beamSystems_.empty() || beamSystems_.front() != beamParticles.get()) {
            // The list holds good while its first entry is the current beam; another beam rebuilds
            // it.
            beamSystems_ = beamParticles->gameObject()->GetComponentsInChildren<ParticleSystem>();
        }
        for (ParticleSystem* system : beamSystems_) {
            system->Stop();
        }
    }
    if (lastRenderer) {
        lastRenderer->GetPropertyBlock(mpb);
        // Radius 0 and a far-off centre close the circle; dropping lastRenderer afterwards lets
        // further misses skip this work.
        mpb.SetFloat(ID_Radius, 0.0f);
        mpb.SetVector(ID_HitPos, kNoHitPosition);
        lastRenderer->SetPropertyBlock(mpb);
        lastRenderer = nullptr;
    }
}

void GunShootCloth::HandleVirus(const RaycastHit& hit) {
    GameObject* mark = hit.collider->gameObject();
    const Ref<GameObject> markRef = mark;
    if (std::find(hitViruses.begin(), hitViruses.end(), markRef) != hitViruses.end()) {
        return;
    }
    hitViruses.push_back(markRef);
    CharacterAI* person = mark->GetComponentInParent<CharacterAI>();
    mark->SetActive(false);
    // The mark is gone from the rules at once; its glow shows the player where it was.
    if (MarkGlowPool::Instance) {
        MarkGlowPool::Instance->ShowAt(*mark->transform());
    }
    if (person != nullptr && GameManager::Instance) {
        GameManager* level = GameManager::Instance.get();
        // HealthDown 30 and InfectionUp 40 turn 100 and 0 into 70% and 40%, shown as fills of 0.7
        // and 0.4; a second such mark gives 40% and 80%. The totals live on the person, so several
        // marks add up.
        person->StartingHealth -= person->HealthDown;
        SetTextIfSet(level->HealthbarText, std::to_string(person->StartingHealth) + "%");
        SetFillIfSet(level->healthImage, static_cast<float>(person->StartingHealth) / 100.0f);
        person->StartingInfection += person->InfectionUp;
        SetTextIfSet(level->InfectionText, std::to_string(person->StartingInfection) + "%");
        SetFillIfSet(level->InfectionImage, static_cast<float>(person->StartingInfection) / 100.0f);
        if (level->InfectionImage) {
            level->InfectionImage->color = InfectionColour(person->StartingInfection);
        }
    }
    if (!InLevel("Level1") && !InLevel("Level2")) {
        return;
    }
    // ProcessAlertQueue awaits the alerts one after another, so marks found close together take
    // turns on the shared panel. The sound plays only for a mark that starts the queue, not for
    // one that joins it.
    alertQueue.push_back(ShowVirusAlert());
    if (!alertActive) {
        StartCoroutine(ProcessAlertQueue());
        if (AudioManager::Instance && AudioManager::Instance->VirusDetect) {
            AudioManager::Instance->VirusDetect->Play();
        }
    }
}

Routine GunShootCloth::ProcessAlertQueue() {
    alertActive = true;
    while (!alertQueue.empty()) {
        // Moved into a local and popped before waiting: the routine stays alive here while new
        // hits push onto the deque.
        Routine alert = std::move(alertQueue.front());
        alertQueue.pop_front();
        co_await alert;
    }
    alertActive = false;
}

Routine GunShootCloth::ShowVirusAlert() {
    GameObject* panel =
        GameManager::Instance ? GameManager::Instance->virusAlertPanel.get() : nullptr;
    if (panel != nullptr) {
        panel->SetActive(true);
    }
    Text* text = panel != nullptr ? panel->GetComponentInChildren<Text>() : nullptr;
    float shown = 0.0f;
    // Flips in 0.3 second steps until the total reaches 2: six waits give 1.8, the seventh 2.1, so
    // an alert lasts about 2.1 seconds. It runs that long without a panel too.
    do {
        if (text != nullptr) {
            text->setEnabled(!text->enabled());
        }
        co_await WaitForSeconds{kAlertFlip};
        shown += kAlertFlip;
    } while (shown < kAlertLength);
    if (panel != nullptr) {
        panel->SetActive(false);
    }
    // Every alert schedules its own call, and the Level2 count below relies on one call per mark.
    Invoke("ShowPanelAfterVirusDetectTutorial", kHintDelay);
}

void GunShootCloth::ShowPanelAfterVirusDetectTutorial() {
    Tutorial* tutorial = Tutorial::Instance.get();
    if (!InLevel("Level2") || !QueueManager::instance || tutorial == nullptr) {
        return;
    }
    const std::int32_t cleared = QueueManager::instance->CurrentPlayersClear;
    if (cleared == 0) {
        SetActiveIfSet(tutorial->IntroPanel, true);
        SetTextIfSet(tutorial->TutorialText, kQuarantineHint);
        SetActiveIfSet(tutorial->SelectZone, true);
        SetActiveIfSet(tutorial->QourntineButton, true);
    } else if (cleared == 1) {
        // Counts hints only while the cleared count is 1, so those shown at count 0 do not add to
        // it. The first call here just counts; the second reaches 2 and opens the elimination
        // hint.
        tutorial->VirusDetect += 1;
        if (tutorial->VirusDetect >= 2) {
            SetActiveIfSet(tutorial->IntroPanel, true);
            if (QueueManager::instance->ZoneSelect) {
                QueueManager::instance->ZoneSelect->gameObject()->SetActive(true);
            }
            SetActiveIfSet(tutorial->Elimination, true);
            SetActiveIfSet(tutorial->QourntineButton, false);
            SetActiveIfSet(tutorial->CrouchButton, true);
            SetTextIfSet(tutorial->TutorialText, kEliminationHint);
        }
    }
}
