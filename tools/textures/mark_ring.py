# Run from the repository root: python3 tools/textures/mark_ring.py
# Makes the found-mark glow's ring: a white ring with soft edges round a faint haze, on a
# transparent square; the particles tint it.
import struct, zlib, math
S = 128
RING, WIDTH = 0.78, 0.085   # ring radius and half-width, as shares of the half size
def alpha(x, y):
    r = math.hypot(x - S / 2, y - S / 2) / (S / 2)
    ring = math.exp(-((r - RING) / WIDTH) ** 2)
    haze = 0.28 * max(0.0, 1.0 - r / RING) ** 1.5
    return min(1.0, ring + haze) if r < 1.0 else 0.0
raw = b''
for y in range(S):
    raw += b'\x00'
    for x in range(S):
        raw += bytes((255, 255, 255, int(round(alpha(x + 0.5, y + 0.5) * 255))))
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
out = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', S, S, 8, 6, 0, 0, 0))
out += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
open('assets/textures/mark_ring.png', 'wb').write(out)
