/*
 * Finds the registry through the current runtime at each call.
 */
#include "platform/render/RenderRegistry.h"

#include "platform/core/Runtime.h"

RenderRegistry& RenderRegistry::Current() {
    return Runtime::Current().Get<RenderRegistry>();
}
