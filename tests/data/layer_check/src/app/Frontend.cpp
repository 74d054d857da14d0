// clang-format off
// An app source, which may include the engine libraries and the backends.
#include "platform/render/backend/GlRenderer.h"
#include <SDL.h>
#include <imgui.h>
