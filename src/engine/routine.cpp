// Routines: ownership of the coroutine frame and the end of a routine that threw.
#include "engine/routine.h"

#include <string>

#include "engine/log.h"

namespace engine {

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

// Destroying the frame runs the destructors of everything suspended in it, so an awaiter that
// is still waiting cancels its request and the routine is never resumed.
Routine::~Routine() {
  if (handle_) handle_.destroy();
}

void Routine::promise_type::unhandled_exception() noexcept {
  try {
    throw;
  } catch (const std::exception& error) {
    Log(std::string("routine failed: ") + error.what());
  } catch (...) {
    Log("routine failed: unknown error");
  }
}

}  // namespace engine
