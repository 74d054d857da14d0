/*
 * Guarantees an owned store from construction on, and counts frames to pace write retries.
 */
#include "platform/prefs/PreferenceService.h"

#include <cstdio>
#include <cstdlib>

PreferenceService::PreferenceService() : owned_(PreferenceStore::Open(":memory:")) {}

PreferenceService::PreferenceService(std::unique_ptr<PreferenceStore> store)
    : owned_(std::move(store)) {
    // store() dereferences this whenever no other store is lent.
    if (owned_ == nullptr) {
        std::fputs("fatal: a preference service needs a store\n", stderr);
        std::abort();
    }
}

void PreferenceService::BeginFrame() {
    // Counts first, so the 60th call retries, then the 120th.
    if (++framesSinceRetry_ >= kRetryFrames) {
        framesSinceRetry_ = 0;
        store().RetryPending();
    }
}
