// The saved preferences of one runtime: the store that PlayerPrefs reaches while it runs.
#pragma once

#include "platform/core/RuntimeService.h"
#include "platform/prefs/PreferenceStore.h"

#include <memory>

class PreferenceService final : public RuntimeService {
public:
    // A store that is not kept, until the game installs its own.
    PreferenceService();
    explicit PreferenceService(std::unique_ptr<PreferenceStore> store);

    // The store in use; never null.
    PreferenceStore& store() const { return borrowed_ != nullptr ? *borrowed_ : *owned_; }
    // Lends another store (it must outlive its use here); nullptr goes back to the own one.
    void Use(PreferenceStore* store) { borrowed_ = store; }

    // Writes that failed are tried again every kRetryFrames frames (a second at 60 frames a
    // second), so that none is dropped while the game runs, even when no new write comes.
    static constexpr unsigned kRetryFrames = 60;
    void BeginFrame() override;

private:
    unsigned framesSinceRetry_ = 0;
    std::unique_ptr<PreferenceStore> owned_;
    PreferenceStore* borrowed_ = nullptr;
};
