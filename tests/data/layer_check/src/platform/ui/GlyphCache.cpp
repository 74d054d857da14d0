// clang-format off
// A ui source that includes an engine library outside its backend.
#include "platform/render/Texture.h"
  # include <stb_truetype.h>
