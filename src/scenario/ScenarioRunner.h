// Plays a scenario script against the running game: input, writes and calls at the start of
// their frame, expectations at its end. The first failure ends the run.
#pragma once

#include "platform/core/Runtime.h"
#include "scenario/ScenarioScript.h"

#include <cstdint>
#include <string>
#include <vector>

class GameObject;
class Component;

class ScenarioRunner : public FrameHooks {
public:
    ScenarioRunner(ScenarioScript script, double frameTime);

    void BeforeFrame(std::uint64_t frame) override;
    void AfterFrame(std::uint64_t frame) override;

    bool failed() const { return !failure_.empty(); }
    // "line 12, frame 360: expect text ...: expected ..., found ..."
    const std::string& failure() const { return failure_; }
    // The frame of the script's last line; a run without --frames runs through it.
    std::uint64_t lastFrame() const { return lastFrame_; }
    // The frame a line belongs to: the first whose run time is at or after the line's time.
    static std::uint64_t FrameOf(const ScriptTime& time, double frameTime);

private:
    struct Timed {
        std::uint64_t frame;
        const ScriptLine* line;
    };

    void Apply(const ScriptLine& line);
    void Check(const ScriptLine& line);
    void Fail(const ScriptLine& line, const std::string& message);
    GameObject* Resolve(const ScriptLine& line, const Address& address);
    Component* ComponentOf(const ScriptLine& line, GameObject& object, const std::string& type);
    // The first component on `object` with a field `name` of the given kind.
    Component* WithField(GameObject& object, const std::string& name, int kind,
                         const struct FieldInfo** field);

    ScenarioScript script_;
    std::vector<Timed> timeline_;
    std::size_t next_ = 0;
    std::uint64_t lastFrame_ = 0;
    std::uint64_t frame_ = 0;
    std::string failure_;
    std::vector<Ref<GameObject>> pendingEndDrags_;
};
