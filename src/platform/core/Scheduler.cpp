#include "platform/core/Scheduler.h"

#include "platform/core/Component.h"
#include "platform/core/MethodBinder.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Reflection.h"

#include <algorithm>

namespace {
// Clocks are sums of frame times; a wait for exactly n frames' worth must not miss by rounding.
constexpr double kTimeEpsilon = 1e-6;
// Repeating calls faster than the frame rate catch up, but never without bound.
constexpr int kMaxRepeatsPerFrame = 100;
} // namespace

struct Scheduler::Entry {
    // From the object pool, like the routine frames they run: starting a routine takes no
    // memory from the heap once one of its size has ended.
    static void* operator new(std::size_t size) { return ObjectPool::Allocate(size); }
    static void operator delete(void* memory, std::size_t size) noexcept {
        ObjectPool::Free(memory, size);
    }

    std::uint64_t id = 0;
    Ref<Behaviour> owner;
    const Behaviour* ownerAddress = nullptr; // for StopAllOwnedBy while the owner is dying
    Routine routine;
    RoutineState state;
    bool stopped = false;
    bool running = false;

    bool alive() const { return !stopped && !state.finished && routine.valid(); }
};

struct Scheduler::InvokeEntry {
    Ref<Behaviour> owner;
    const Behaviour* ownerAddress = nullptr;
    const MethodInfo* method = nullptr;
    double due = 0.0;
    double rate = 0.0;
    std::uint64_t setInFrame = 0;
    bool cancelled = false;
};

namespace {
// Room for the routines and delayed calls of a busy level, so that starting one in play does
// not grow the lists.
constexpr std::size_t kReservedEntries = 256;
} // namespace

Scheduler::Scheduler() {
    entries_.reserve(kReservedEntries);
    invokes_.reserve(kReservedEntries);
}

Scheduler::~Scheduler() {
    Clear();
}

void Scheduler::SetClock(std::uint64_t frame, double scaledTime, double realTime) {
    frame_ = frame;
    scaledTime_ = scaledTime;
    realTime_ = realTime;
}

Coroutine Scheduler::Start(Behaviour& owner, Routine routine) {
    if (!routine.valid()) {
        return {};
    }
    auto entry = std::make_unique<Entry>();
    entry->id = nextId_++;
    entry->owner = &owner;
    entry->ownerAddress = &owner;
    entry->routine = std::move(routine);
    entry->state.scheduler = this;
    entry->state.current = entry->routine.handle();
    // The link has to be in place before Resume below runs the first step of the body.
    entry->routine.handle().promise().state = &entry->state;
    Entry& started = *entry;
    entries_.push_back(std::move(entry));
    // The first step runs inside this call. A routine that ends in it still gets a handle, for
    // which IsRunning returns false.
    Resume(started);
    return Coroutine(started.id);
}

void Scheduler::Resume(Entry& entry) {
    entry.running = true;
    // Clears the previous wait, so that it cannot carry over to the next suspension.
    entry.state.wait = RoutineState::Wait::None;
    entry.state.current.resume();
    entry.running = false;
    // `stopped` can be set here when the step stopped its own routine: StopEntry left the frames
    // alive, and they are freed now.
    if (entry.stopped || entry.state.finished) {
        entry.stopped = true;
        entry.routine = Routine(); // frees the whole chain of frames
        needsCompaction_ = true;
    }
}

void Scheduler::Stop(std::uint64_t id) {
    for (auto& entry : entries_) {
        if (entry->id == id) {
            StopEntry(*entry);
            return;
        }
    }
}

void Scheduler::StopEntry(Entry& entry) {
    if (!entry.alive()) {
        return;
    }
    entry.stopped = true;
    // A routine that stops itself is freed when it next suspends, never in mid-step.
    if (!entry.running) {
        entry.routine = Routine();
    }
    needsCompaction_ = true;
}

void Scheduler::StopAllOwnedBy(const Behaviour& owner) {
    for (auto& entry : entries_) {
        if (entry->ownerAddress == &owner) {
            StopEntry(*entry);
        }
    }
}

bool Scheduler::IsRunning(std::uint64_t id) const {
    for (const auto& entry : entries_) {
        if (entry->id == id) {
            return entry->alive();
        }
    }
    return false;
}

std::size_t Scheduler::RunningCount() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->alive(); }));
}

void Scheduler::Invoke(Behaviour& owner, const MethodInfo& method, double delay, double rate) {
    InvokeEntry entry;
    entry.owner = &owner;
    entry.ownerAddress = &owner;
    entry.method = &method;
    // A negative delay counts as zero. Even then the call waits for a later frame, because RunDue
    // skips entries set in the current one.
    entry.due = scaledTime_ + std::max(0.0, delay);
    entry.rate = rate;
    entry.setInFrame = frame_;
    invokes_.push_back(entry);
}

void Scheduler::CancelInvokes(const Behaviour& owner, const std::string* method) {
    for (InvokeEntry& entry : invokes_) {
        // Without a method name, all delayed calls of the owner are cancelled.
        if (entry.ownerAddress == &owner && (method == nullptr || entry.method->name == *method)) {
            entry.cancelled = true;
            needsCompaction_ = true;
        }
    }
}

bool Scheduler::IsInvoking(const Behaviour& owner, const std::string& method) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const InvokeEntry& e) {
        return !e.cancelled && e.ownerAddress == &owner && e.method->name == method;
    });
}

bool Scheduler::IsDue(const RoutineState& state) const {
    // No wait ends in the frame it was set, so a wait of zero seconds still lasts until the next
    // frame.
    if (frame_ <= state.setInFrame) {
        return false;
    }
    switch (state.wait) {
    case RoutineState::Wait::Seconds:
        // Ten frames of 0.1 can add up to 0.9999999999999999; the tolerance lets a wait until 1.0
        // end there and not one frame later.
        return scaledTime_ + kTimeEpsilon >= state.until;
    case RoutineState::Wait::RealSeconds:
        return realTime_ + kTimeEpsilon >= state.until;
    case RoutineState::Wait::Condition:
        // A missing condition counts as met. A present one is called on each check, so it runs
        // once per RunDue while the routine waits.
        return state.condition == nullptr || (*state.condition)();
    case RoutineState::Wait::NextFrame:
    case RoutineState::Wait::None:
        return true;
    }
    return true;
}

void Scheduler::RunDue() {
    // Indices, not iterators: a call may add delayed calls or start routines.
    const std::size_t invokeCount = invokes_.size();
    for (std::size_t i = 0; i < invokeCount; ++i) {
        // With due 5.0, rate 0.25 and the clock at 6.0, the call is made five times (5.0, 5.25,
        // 5.5, 5.75, 6.0) and is next due at 6.25. Calls beyond the limit stay due and go on in
        // the next frame.
        for (int repeat = 0; repeat < kMaxRepeatsPerFrame; ++repeat) {
            InvokeEntry& entry = invokes_[i];
            if (entry.cancelled || frame_ <= entry.setInFrame ||
                scaledTime_ + kTimeEpsilon < entry.due) {
                break;
            }
            Behaviour* owner = entry.owner.get();
            const MethodInfo* method = entry.method;
            if (owner == nullptr) {
                entry.cancelled = true;
                needsCompaction_ = true;
                break;
            }
            // Advancing from the due time, not from the clock, keeps a repeating call from
            // drifting. The entry is updated before the call, since the call may add entries and
            // so move the list, leaving `entry` dangling.
            if (entry.rate > 0.0) {
                entry.due += entry.rate;
            } else {
                entry.cancelled = true;
                needsCompaction_ = true;
            }
            MethodBinder::Invoke(*method, *owner, MethodArgument{});
            // Looked up again by index for that reason. A repeating call that cancelled itself is
            // caught by the check at the top of the loop.
            if (invokes_[i].rate <= 0.0) {
                break;
            }
        }
    }

    // Counted after the delayed calls, so routines they started are walked too; those started
    // during this walk wait for the next RunDue.
    const std::size_t routineCount = entries_.size();
    for (std::size_t i = 0; i < routineCount; ++i) {
        Entry& entry = *entries_[i];
        // A running entry is met when RunDue is called from inside a routine; a coroutine must not
        // be resumed while it executes.
        if (!entry.alive() || entry.running) {
            continue;
        }
        if (!entry.owner) {
            StopEntry(entry);
            continue;
        }
        if (IsDue(entry.state)) {
            Resume(entry);
        }
    }
    Compact();
}

void Scheduler::Compact() {
    if (!needsCompaction_) {
        return;
    }
    // An entry kept because it is running is not forgotten: Resume sets the flag again when the
    // stopped routine returns.
    needsCompaction_ = false;
    // Entries still inside a resume stay until that resume returns.
    std::erase_if(entries_, [](const auto& e) { return !e->alive() && !e->running; });
    std::erase_if(invokes_, [](const InvokeEntry& e) { return e.cancelled; });
}

void Scheduler::Clear() {
    for (auto& entry : entries_) {
        entry->stopped = true;
    }
    // Frames may run destructors that touch the scheduler; free them after the list is emptied.
    std::vector<std::unique_ptr<Entry>> doomed;
    doomed.swap(entries_);
    doomed.clear();
    invokes_.clear();
}
