/*
 * Finds the UI's state through the current runtime on each call and caches nothing.
 */
#include "platform/ui/UiState.h"

#include "platform/core/Runtime.h"

UiState& UiState::Current() {
    return Runtime::Current().Get<UiState>();
}
