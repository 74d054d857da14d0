# Run from the repository root: python3 tools/textures/hit_feedback.py
# Makes the crosshair's hit marks and the damage vignette, white so the HUD tints them:
# four short ticks on the diagonals (a hit), a full cross (a kill), each with a dark rim so it
# reads on snow and on sky; and a soft frame that is clear in the middle (the vignette).
import struct, zlib, math
def png(path, w, h, pixel):
    raw = b''
    for y in range(h):
        raw += b'\x00'
        for x in range(w):
            raw += bytes(int(round(min(max(c, 0.0), 1.0) * 255)) for c in pixel(x + 0.5, y + 0.5))
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    out = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
    out += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    open(path, 'wb').write(out)
def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)
def strokes(segments, width, rim):
    # white core of `width`, a dark rim of `rim` around it, both anti-aliased
    def pixel(x, y):
        d = min(segment_distance(x, y, *s) for s in segments)
        core = min(max(width / 2 - d + 0.5, 0.0), 1.0)
        outer = min(max(width / 2 + rim - d + 0.5, 0.0), 1.0)
        a = max(core, 0.6 * outer)
        grey = core / a if a > 0 else 0.0
        return (grey, grey, grey, a)
    return pixel
S = 64
C = S / 2
def diagonal_ticks(inner, outer):
    out = []
    for sx in (-1, 1):
        for sy in (-1, 1):
            k = 1 / math.sqrt(2)
            out.append((C + sx * inner * k, C + sy * inner * k, C + sx * outer * k, C + sy * outer * k))
    return out
png('assets/textures/hud/hit_mark.png', S, S, strokes(diagonal_ticks(11, 27), 4.5, 2.0))
png('assets/textures/hud/kill_mark.png', S, S, strokes(diagonal_ticks(4, 29), 6.5, 2.0))
def vignette(x, y):
    u, v = (x / 128.0 - 1.0), (y / 128.0 - 1.0)
    r = math.hypot(u, v) / math.sqrt(2) * 1.25
    t = min(max((r - 0.45) / 0.6, 0.0), 1.0)
    return (1.0, 1.0, 1.0, t * t * (3 - 2 * t))
png('assets/textures/hud/vignette.png', 256, 256, vignette)
