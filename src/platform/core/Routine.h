// Resumable routines (C++20 coroutines) and the waits they may co_await.
//
// g++ 12 has coroutine faults that these types steer clear of: routines start lazily (the
// scheduler resumes the first step), take parameters by value, and must not be capturing
// lambdas or co_await inside braced initialisers.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
#else
// The browser build's C++ library still keeps coroutines under std::experimental.
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace std
#endif
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

class Scheduler;
class Behaviour;
struct FieldType;

// What the innermost running routine of a chain waits for; shared by every routine of the chain.
struct RoutineState {
    enum class Wait { None, NextFrame, Seconds, RealSeconds, Condition };
    Wait wait = Wait::None;
    double until = 0.0;           // Seconds / RealSeconds: the clock value to reach
    std::uint64_t setInFrame = 0; // a wait is never over in the frame that set it
    const std::function<bool()>* condition = nullptr;
    std::coroutine_handle<> current; // the innermost routine, resumed when the wait is over
    bool finished = false;
    Scheduler* scheduler = nullptr;
};

class [[nodiscard]] Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        std::coroutine_handle<> continuation; // the routine that co_awaits this one

        // Frames come from the object pool, as scene objects do: routines started by the
        // dozen in a fight (every attack, every found mark) then reuse the frames of those
        // that ended instead of asking the heap. Routines run on the main thread only.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    ~Routine();

    bool valid() const { return static_cast<bool>(handle_); }
    Handle handle() const { return handle_; }

    // `co_await Other()` runs the other routine from its start and resumes here at its end.
    struct Awaiter {
        Handle inner;
        bool await_ready() const noexcept { return !inner || inner.done(); }
        std::coroutine_handle<> await_suspend(Handle outer) noexcept;
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() && noexcept { return Awaiter{handle_}; }
    Awaiter operator co_await() & noexcept { return Awaiter{handle_}; }

private:
    Handle handle_;
};

// Waits. Each suspends the whole chain of routines until it is over.
struct WaitForSeconds {
    double seconds; // scaled time: a time scale of 0 holds it
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    double seconds; // real time: runs on while the game is paused
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> condition; // checked once a frame, from the next frame on
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// The handle StartCoroutine returns; empty when nothing was started.
class Coroutine {
public:
    Coroutine() = default;
    explicit Coroutine(std::uint64_t id) : id_(id) {}
    std::uint64_t id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    bool operator==(const Coroutine&) const = default;
    // True while the routine has neither ended nor been stopped.
    bool running() const;

    static const FieldType& ReflectedFieldType();

private:
    std::uint64_t id_ = 0;
};
