// HTTP GET (and POST) on libcurl's multi interface, polled on the main thread (no worker threads).
#pragma once

#include <chrono>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {

struct HttpResult {
  // Body: a reply with status below 400. TransportFailure: no connection, name resolution,
  // TLS, time-out or a body above the limit. HttpStatus: the server answered 400 or above.
  enum class Outcome { Body, TransportFailure, HttpStatus };
  Outcome outcome = Outcome::TransportFailure;
  long status = 0;    // HTTP status when the server answered
  std::string body;   // reply body (also kept for HttpStatus)
  std::string error;  // libcurl's description of a transport failure
  bool Ok() const { return outcome == Outcome::Body; }
};

// What a POST sends: its body and that body's type.
struct HttpPostBody {
  std::string contentType;  // "text/plain"
  std::string data;
};

// Bounds of every transfer. A stalled server ends as a transport failure instead of never.
struct HttpOptions {
  std::chrono::milliseconds connectTimeout{10000};
  std::chrono::milliseconds totalTimeout{20000};
  std::size_t maxBodyBytes = 1024 * 1024;  // a longer reply, or POST body, is a transport failure
  std::string caFile;                      // certificates to trust instead of the system's
};

// `value` percent-encoded for a query: letters, digits and "-._~" stay, everything else
// (space, '&', '#', '+', '?', '%', non-ASCII) becomes %XX, so a value cannot change the request.
std::string EscapeQueryValue(const std::string& value);

class HttpClient {
 public:
  using RequestId = std::uint64_t;
  using Completion = std::function<void(HttpResult)>;
  class GetAwaiter;

  explicit HttpClient(HttpOptions options = {});
  ~HttpClient();  // cancels every transfer; no completion runs
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Starts a GET of the full address, sent as it is (query values are escaped where the query is
  // built: EscapeQueryValue); an address that is not a valid URL fails. TLS peers and host names
  // are always verified. Only http and https; a redirect is not followed (its 3xx reply is the
  // result). The options' time-outs and body limit apply. The completion runs only inside Poll,
  // never inside Start, even for an address that cannot be used.
  // With `post`, the request is a POST of that body instead.
  RequestId Start(const std::string& url, Completion done,
                  std::optional<HttpPostBody> post = std::nullopt);
  // The completion of a cancelled request never runs.
  void Cancel(RequestId id);
  void CancelAll();
  // Drives the transfers and runs the completions of those that finished, on this thread.
  // Completions may start and cancel requests; one cancelled by an earlier completion of the
  // same Poll does not run.
  // With `waitFor` above zero, waits up to that long for every transfer in flight to finish
  // (headless runs use this so that a reply is handled at a reproducible frame).
  void Poll(std::chrono::milliseconds waitFor = std::chrono::milliseconds(0));
  // Drives the transfers until none is in flight, running completions as they come (those that
  // start new requests are waited for too). A transfer still unanswered `limit` after it started
  // ends as a transport failure instead. Headless runs wait so at every frame that has a request
  // in flight: each reply is handled at a reproducible frame, and a hung server costs one wait
  // per transfer rather than one per frame.
  void WaitForAll(std::chrono::milliseconds limit);
  std::size_t InFlight() const;

  // `HttpResult r = co_await http.Get(url);` inside a Routine; Post likewise.
  GetAwaiter Get(std::string url);
  GetAwaiter Post(std::string url, HttpPostBody body);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class HttpClient::GetAwaiter {
 public:
  GetAwaiter(HttpClient& client, std::string url, std::optional<HttpPostBody> post = std::nullopt)
      : client_(&client), url_(std::move(url)), post_(std::move(post)) {}
  GetAwaiter(const GetAwaiter&) = delete;
  GetAwaiter& operator=(const GetAwaiter&) = delete;
  ~GetAwaiter();  // cancels a transfer still in flight: its routine is being destroyed

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> waiting);
  HttpResult await_resume() { return std::move(result_); }

 private:
  HttpClient* client_;
  std::string url_;
  std::optional<HttpPostBody> post_;
  RequestId id_ = 0;
  bool inFlight_ = false;
  HttpResult result_;
};

}  // namespace engine
