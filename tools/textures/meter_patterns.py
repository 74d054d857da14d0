# Run from the repository root: python3 tools/textures/meter_patterns.py
# Makes the two infection-meter patterns: diagonal stripes (quarantine), a cross-hatch
# (elimination), dark and half transparent, in a capsule the size of the meter's track.
import struct, zlib, math
W, H, R = 412, 28, 14
def png(path, alpha_at):
    raw = b''
    for y in range(H):
        raw += b'\x00'
        for x in range(W):
            # capsule mask with a one-pixel ramp
            cx = min(max(x + 0.5, R), W - R); d = math.hypot(x + 0.5 - cx, y + 0.5 - R) - (R - 0.5)
            cover = min(max(0.5 - d, 0.0), 1.0)
            a = int(round(alpha_at(x + 0.5, y + 0.5) * cover * 255))
            raw += bytes((0, 0, 0, a))
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    out = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', W, H, 8, 6, 0, 0, 0))
    out += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    open(path, 'wb').write(out)
def band(u, period, width):
    # distance to the nearest stripe centre, anti-aliased
    f = (u % period) - period / 2
    return min(max(width / 2 - abs(f) + 0.5, 0.0), 1.0)
png('assets/textures/meter_stripes.png', lambda x, y: 0.45 * band(x + y, 12, 4))
png('assets/textures/meter_crosshatch.png', lambda x, y: 0.5 * max(band(x + y, 10, 3), band(x - y, 10, 3)))
