// Plays a scenario script against the running game: input, writes, calls and moves at the
// start of their frame, expectations and screenshots at its end. The first failure ends the run.
#pragma once

#include "platform/core/Runtime.h"
#include "scenario/ScenarioScript.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class GameObject;

class ScenarioRunner : public FrameHooks {
public:
    // Writes the picture of the frame just drawn to `path` as PNG; false with `error` set when
    // it cannot. The app supplies it: the harness itself does not draw.
    using PictureTaker = std::function<bool(const std::string& path, std::string& error)>;

    // Throws ScenarioParseError naming the line when a time lies beyond the frames a run can
    // count, or a window ends before it starts.
    ScenarioRunner(ScenarioScript script, double frameTime, PictureTaker takePicture = {});
    ScenarioRunner(const ScenarioRunner&) = delete;
    ScenarioRunner& operator=(const ScenarioRunner&) = delete;

    // Called after each preference a `set pref` line writes, for whoever mirrors the store
    // (the app puts the player's controls into the input map again).
    void SetPreferenceListener(std::function<void()> listener) {
        preferenceListener_ = std::move(listener);
    }

    void BeforeFrame(std::uint64_t frame) override;
    void AfterFrame(std::uint64_t frame) override;

    bool failed() const { return !failure_.empty(); }
    // "line 12, frame 360: at 6s expect text ...: expected ..., found ..."
    const std::string& failure() const { return failure_; }
    // The frame of the script's last line (a window's end); a run without --frames runs
    // through it.
    std::uint64_t lastFrame() const { return lastFrame_; }
    // Whether a screenshot line falls on `frame`: a headless run draws only such frames.
    bool needsPicture(std::uint64_t frame) const;
    bool takesPictures() const { return !pictureFrames_.empty(); }
    // The frame a time names: the first whose run time is at or after it; nullopt beyond the
    // frames a run can count.
    static std::optional<std::uint64_t> FrameOf(const ScriptTime& time, double frameTime);
    // Checks one expectation of the script language ("expect active ADDRESS true", no time)
    // against the game as it is now: empty when it holds, else what failed. For drivers that
    // keep their own clock, such as the browser test.
    static std::string CheckNow(std::string_view expectation);

private:
    struct Scheduled {
        const ScriptLine* line;
        std::uint64_t first;
        std::uint64_t last; // a window's end; `first` otherwise
    };

    static Scheduled Schedule(const ScriptLine& line, double frameTime);
    void RunAct(const ScriptLine& line);
    void RunCapture(const ScriptLine& line);
    void RunCheck(const ScriptLine& line);
    void WatchWindows(std::uint64_t frame);
    void Fail(const ScriptLine& line, const std::string& message);

    ScenarioScript script_;
    PictureTaker takePicture_;
    std::vector<Scheduled> timeline_;       // by first frame, file order within a frame
    std::size_t nextStart_ = 0;             // the next line for BeforeFrame
    std::size_t nextEnd_ = 0;               // the next line for AfterFrame
    std::vector<const Scheduled*> windows_; // open and not yet held
    std::vector<std::uint64_t> pictureFrames_;
    std::uint64_t lastFrame_ = 0;
    std::uint64_t frame_ = 0;
    std::string failure_;
    std::function<void()> preferenceListener_;
    std::vector<Ref<GameObject>> pendingEndDrags_;
};
