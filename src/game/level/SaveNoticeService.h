// Tells the player, once for each cause, when their progress or settings cannot be kept: it
// watches the preference store's problems and shows each new one on the SaveNotice of the
// running scene for a few seconds of real time, in the menu and the levels alike, carried over
// a scene change. Nothing is built in a scene while there is nothing to tell.
#pragma once

#include "game/level/SaveNotice.h"
#include "platform/core/RuntimeService.h"
#include "platform/prefs/PreferenceStore.h"

#include <cstddef>
#include <string>
#include <vector>

class SaveNoticeService final : public RuntimeService {
public:
    // Long enough to read two lines; real time, so a paused game still takes it down.
    static constexpr float kShowSeconds = 6.0f;

    // What the notice says about a problem.
    static std::string TextFor(SaveProblem problem);

    void BeginFrame() override;

private:
    // Takes the problems not told yet; true when there were any.
    bool TakeNewProblems(const PreferenceStore& store);

    const PreferenceStore* store_ = nullptr; // whose problems `told_` counts
    std::size_t told_ = 0;
    std::vector<std::string> showing_;
    float shownFor_ = 0.0f;
    Ref<SaveNotice> notice_; // in the running scene; empty again once that scene is gone
};
