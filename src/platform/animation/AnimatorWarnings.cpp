/*
 * Looks the service up on each call, so the answer follows the current runtime.
 */
#include "platform/animation/AnimatorWarnings.h"

#include "platform/core/Runtime.h"

AnimatorWarnings& AnimatorWarnings::Current() {
    return Runtime::Current().Get<AnimatorWarnings>();
}
