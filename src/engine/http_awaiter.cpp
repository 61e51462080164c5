// `co_await http.Get(url)`: the same on every HTTP client (libcurl, the browser's fetch).
#include "engine/http.h"

namespace engine {

HttpClient::GetAwaiter HttpClient::Get(std::string url) {
  return GetAwaiter(*this, std::move(url));
}

HttpClient::GetAwaiter::~GetAwaiter() {
  if (inFlight_) client_->Cancel(id_);
}

void HttpClient::GetAwaiter::await_suspend(std::coroutine_handle<> waiting) {
  inFlight_ = true;
  // mutable: resuming a handle is not a const operation in every standard library.
  id_ = client_->Start(url_, [this, waiting](HttpResult result) mutable {
    inFlight_ = false;
    result_ = std::move(result);
    waiting.resume();
  });
}

}  // namespace engine
