// clang-format off
// A game source that reaches up into the app.
#include "platform/core/Component.h"
#  include "app/GameSession.h"

#include <glm/glm.hpp>
