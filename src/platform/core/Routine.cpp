/*
 * Lets nested coroutines run as one chain that shares a RoutineState, whose `current` names the
 * routine to resume. Awaiting another routine links it to its caller and starts it at once; its
 * end hands control back to the caller, while the end of the outermost routine sets `finished`. A
 * wait only records its terms in the state, and control returns to whoever resumed the chain. The
 * outermost promise needs its state, with a scheduler in it, before the first wait or nested
 * await.
 */
#include "platform/core/Routine.h"

#include "platform/core/Debug.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Reflection.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scheduler.h"

#include <exception>

std::coroutine_handle<>
Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    if (p.continuation) {
        // Set before the transfer, so that the caller's next wait resumes the caller and not this
        // ended routine.
        p.state->current = p.continuation;
        return p.continuation;
    }
    if (p.state != nullptr) {
        p.state->finished = true;
    }
    return std::noop_coroutine();
}

void* Routine::promise_type::operator new(std::size_t size) {
    return ObjectPool::Allocate(size);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    ObjectPool::Free(frame, size);
}

void Routine::promise_type::unhandled_exception() {
    // Game logic has no exceptions; one escaping a routine is a programming error.
    Debug::LogError("an exception escaped a routine");
    std::terminate();
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) {
            handle_.destroy();
        }
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

// Destroying a suspended frame also destroys its locals and temporaries, so a Routine held there
// goes too, on down the chain.
Routine::~Routine() {
    if (handle_) {
        handle_.destroy();
    }
}

std::coroutine_handle<> Routine::Awaiter::await_suspend(Handle outer) noexcept {
    promise_type& innerPromise = inner.promise();
    innerPromise.state = outer.promise().state;
    innerPromise.continuation = outer;
    innerPromise.state->current = inner;
    return inner;
}

namespace {
RoutineState& Suspend(Routine::Handle h, RoutineState::Wait wait) {
    RoutineState& state = *h.promise().state;
    state.wait = wait;
    state.setInFrame = state.scheduler->frame();
    return state;
}
} // namespace

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
    RoutineState& state = Suspend(h, RoutineState::Wait::Seconds);
    // At scaled time 10.0, a wait of 2.5 is over once that clock reaches 12.5.
    state.until = state.scheduler->scaledTime() + seconds;
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const noexcept {
    RoutineState& state = Suspend(h, RoutineState::Wait::RealSeconds);
    state.until = state.scheduler->realTime() + seconds;
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    Suspend(h, RoutineState::Wait::NextFrame);
}

void WaitUntil::await_suspend(Routine::Handle h) const noexcept {
    RoutineState& state = Suspend(h, RoutineState::Wait::Condition);
    // Points into the awaiter, not to a copy; a temporary awaiter lives in the suspended frame, so
    // the pointer holds only while that frame does.
    state.condition = &condition;
}

bool Coroutine::running() const {
    // Outside of any run no routine runs.
    const Runtime* runtime = Runtime::TryCurrent();
    return id_ != 0 && runtime != nullptr && runtime->scheduler().IsRunning(id_);
}

const FieldType& Coroutine::ReflectedFieldType() {
    static const FieldType type = [] {
        FieldType t;
        t.kind = FieldKind::Opaque;
        t.typeName = "routine";
        t.describe = [](const void* field) -> std::string {
            const auto* handle = static_cast<const Coroutine*>(field);
            return handle->running() ? "running" : "none";
        };
        return t;
    }();
    return type;
}
