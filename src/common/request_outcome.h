// How a score server request ended, handed to the screen that asked for it on the main thread.
#pragma once

#include <functional>
#include <string>

namespace common {

struct RequestOutcome {
  enum class Kind {
    Reply,            // the server answered with a body: `body`
    NetworkError,     // no connection, name resolution, TLS, time-out, a reply over the limit
    UnreadableReply,  // the server answered with nothing at all
    HttpStatus,       // the server answered with status 400 or above: `status` (and `body`)
  };
  Kind kind = Kind::NetworkError;
  std::string body;
  long status = 0;

  bool IsReply() const { return kind == Kind::Reply; }
};

// Runs once, inside the frame's routine stage, when the request has ended; never after the
// routine that asked was destroyed with its scene.
using OutcomeHandler = std::function<void(const RequestOutcome&)>;

}  // namespace common
