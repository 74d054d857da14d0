// Runs routines and delayed calls by name once a frame, on scaled or real time.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Behaviour;
struct MethodInfo;

class Scheduler {
public:
    Scheduler();
    ~Scheduler();

    // Clocks the waits compare against; the runtime sets them at the start of every frame.
    void SetClock(std::uint64_t frame, double scaledTime, double realTime);
    std::uint64_t frame() const { return frame_; }
    double scaledTime() const { return scaledTime_; }
    double realTime() const { return realTime_; }

    Coroutine Start(Behaviour& owner, Routine routine);
    void Stop(std::uint64_t id);
    void StopAllOwnedBy(const Behaviour& owner);
    bool IsRunning(std::uint64_t id) const;
    std::size_t RunningCount() const;

    void Invoke(Behaviour& owner, const MethodInfo& method, double delay, double rate);
    void CancelInvokes(const Behaviour& owner, const std::string* method);
    bool IsInvoking(const Behaviour& owner, const std::string& method) const;

    // Due delayed calls first, then due routines (their place in the frame: Runtime::Step).
    void RunDue();
    // Ends every routine and delayed call without running them (scene teardown).
    void Clear();

private:
    struct Entry;
    struct InvokeEntry;

    void Resume(Entry& entry);
    void StopEntry(Entry& entry);
    bool IsDue(const RoutineState& state) const;
    void Compact();

    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<InvokeEntry> invokes_;
    std::uint64_t nextId_ = 1;
    std::uint64_t frame_ = 0;
    double scaledTime_ = 0.0;
    double realTime_ = 0.0;
    bool needsCompaction_ = false;
};
