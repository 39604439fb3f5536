// Multi-frame routines as C++20 coroutines. A routine `co_await`s a wait in seconds of game time and
// is resumed by the engine on the first frame at which the wait has passed. The engine owns a started
// routine; it ends when its body returns or when the component that started it is destroyed.
#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace engine
{

/// A wait of a number of seconds of game time; `co_await WaitSeconds{1.5}`.
struct WaitSeconds
{
    double seconds = 0;
};

/// A wait for the next frame; `co_await NextFrame{}`.
struct NextFrame
{
};

/// The handle a routine function returns; hand it to Component::startRoutine.
class Routine
{
  public:
    struct promise_type
    {
        /// Game time at which the routine wants to go on; negative: next frame.
        double wakeAt = -1;
        /// The clock the waits are measured on; set by the scheduler before the first resumption.
        const double* clock = nullptr;

        Routine get_return_object()
        {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }

        auto await_transform(WaitSeconds wait)
        {
            wakeAt = (clock ? *clock : 0) + wait.seconds;
            return std::suspend_always{};
        }
        auto await_transform(NextFrame)
        {
            wakeAt = -1;
            return std::suspend_always{};
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : handle_(handle) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept
    {
        if (this != &other)
        {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    /// True once the body has returned (or for an empty routine).
    bool done() const { return !handle_ || handle_.done(); }
    /// Runs the body up to its next wait.
    void resume()
    {
        if (!done())
            handle_.resume();
    }
    /// Game time of the next resumption (negative: next frame).
    double wakeAt() const { return handle_ ? handle_.promise().wakeAt : 0; }
    void setClock(const double* clock)
    {
        if (handle_)
            handle_.promise().clock = clock;
    }

  private:
    void reset()
    {
        if (handle_)
            handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

} // namespace engine
