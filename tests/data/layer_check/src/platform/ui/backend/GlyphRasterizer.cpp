// clang-format off
// A backend source: the one place in its layer that may include the engine library.
#include "platform/ui/backend/GlyphRasterizer.h"
#include <stb_truetype.h>
