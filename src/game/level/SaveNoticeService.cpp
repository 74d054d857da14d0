/*
 * Once a frame, collects the preference store's new problems as lines of text and keeps them on
 * the scene's notice until their time runs out. TakeNewProblems copies them from the store's list
 * to showing_, and BeginFrame shows that list and clears it when shownFor_ reaches kShowSeconds.
 */
#include "game/level/SaveNoticeService.h"

#include "platform/core/Runtime.h"
#include "platform/core/Time.h"
#include "platform/prefs/PreferenceService.h"

std::string SaveNoticeService::TextFor(SaveProblem problem) {
    switch (problem) {
    case SaveProblem::NotKept:
        return "Progress and settings cannot be saved here: they last until the game closes.";
    case SaveProblem::ReadOnly:
        return "Saved progress cannot be changed here: new progress and settings are not kept.";
    case SaveProblem::Reset:
        return "Saved progress was damaged and could not be read: the game starts afresh.";
    case SaveProblem::DiskFull:
        return "The disk is full: progress and settings are not being saved.";
    case SaveProblem::WriteFailing:
        return "Progress and settings cannot be saved right now: the game keeps trying.";
    }
    return "Progress and settings cannot be saved.";
}

bool SaveNoticeService::TakeNewProblems(const PreferenceStore& store) {
    // told_ is an index into one store's list, so another store starts again from 0.
    if (&store != store_) {
        store_ = &store;
        told_ = 0;
    }
    const std::vector<SaveProblem>& problems = store.Problems();
    const bool any = told_ < problems.size();
    for (; told_ < problems.size(); ++told_) {
        showing_.push_back(TextFor(problems[told_]));
        // A new problem restarts the time for the lines already up as well.
        shownFor_ = 0.0f;
    }
    return any;
}

void SaveNoticeService::BeginFrame() {
    Runtime& runtime = Runtime::Current();
    const PreferenceService* prefs = runtime.Find<PreferenceService>();
    Scene* scene = runtime.activeScene();
    if (prefs == nullptr || scene == nullptr) {
        return;
    }
    bool changed = TakeNewProblems(prefs->store());
    if (showing_.empty()) {
        return;
    }
    shownFor_ += Time::unscaledDeltaTime();
    // Empty in a new scene: lines still showing then go to that scene's notice, with the time they
    // have left.
    if (!notice_) {
        notice_ = &SaveNotice::In(*scene);
        changed = true;
    }
    if (shownFor_ >= kShowSeconds) {
        showing_.clear();
        notice_->Show(showing_);
    } else if (changed) {
        notice_->Show(showing_);
    }
}
