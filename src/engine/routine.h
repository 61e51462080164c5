// Routines: C++20 coroutines owned by a script, resumed on the main thread between frames.
#pragma once

#include <coroutine>
#include <exception>

namespace engine {

// A routine runs at once up to its first co_await, then is resumed by the engine when what it
// waits for completes (HTTP replies, in stage 3 of the frame). Destroying the Routine destroys
// the coroutine frame and with it every awaiter, which cancels a transfer still in flight, so a
// routine whose scene is gone is never resumed.
class Routine {
 public:
  struct promise_type {
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;  // logs the error; the routine ends
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool Done() const { return !handle_ || handle_.done(); }

 private:
  explicit Routine(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
  std::coroutine_handle<promise_type> handle_;
};

}  // namespace engine
