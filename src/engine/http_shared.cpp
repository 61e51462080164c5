// What every HTTP client shares: how a completion runs, and `co_await http.Get(url)` (or Post).
#include "engine/http_shared.h"

#include <exception>
#include <string>

#include "engine/log.h"

namespace engine {

void RunCompletion(const HttpClient::Completion& done, HttpResult result) {
  if (!done) return;
  try {
    done(std::move(result));
  } catch (const std::exception& error) {
    Log(std::string("http completion failed: ") + error.what());
  } catch (...) {
    Log("http completion failed: unknown error");
  }
}

HttpClient::GetAwaiter HttpClient::Get(std::string url) {
  return GetAwaiter(*this, std::move(url));
}

HttpClient::GetAwaiter HttpClient::Post(std::string url, HttpPostBody body) {
  return GetAwaiter(*this, std::move(url), std::move(body));
}

HttpClient::GetAwaiter::~GetAwaiter() {
  if (inFlight_) client_->Cancel(id_);
}

void HttpClient::GetAwaiter::await_suspend(std::coroutine_handle<> waiting) {
  inFlight_ = true;
  // mutable: resuming a handle is not a const operation in every standard library.
  id_ = client_->Start(
      url_,
      [this, waiting](HttpResult result) mutable {
        inFlight_ = false;
        result_ = std::move(result);
        waiting.resume();
      },
      std::move(post_));
}

}  // namespace engine
