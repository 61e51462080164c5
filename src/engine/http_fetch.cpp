// HTTP GET and POST through the browser's fetch (emscripten's Fetch API): replies arrive between
// frames and are handed out only inside Poll(), as the libcurl client does.
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/http.h"
#include "engine/http_shared.h"
#include "engine/log.h"

namespace engine {
namespace {

// One request in the browser. The browser may answer after the client that asked is gone: the
// ticket then has no owner and only frees itself.
struct FetchTicket {
  HttpClient::RequestId id = 0;
  std::size_t maxBodyBytes = 0;
  std::optional<HttpPostBody> post;  // kept until the browser has answered
  std::deque<std::pair<HttpClient::RequestId, HttpResult>>* arrived = nullptr;  // null: no owner
};

// The browser reports a network failure, a refused connection, a time-out or a blocked request
// alike as status 0.
HttpResult ResultOf(const emscripten_fetch_t& fetch, std::size_t maxBodyBytes) {
  HttpResult result;
  if (fetch.status == 0) {
    result.outcome = HttpResult::Outcome::TransportFailure;
    result.error = fetch.statusText[0] != '\0' ? std::string(fetch.statusText)
                                               : std::string("no reply from the server");
    return result;
  }
  if (fetch.numBytes > maxBodyBytes) {
    result.outcome = HttpResult::Outcome::TransportFailure;
    result.error = "reply body larger than " + std::to_string(maxBodyBytes) + " bytes";
    return result;
  }
  result.status = fetch.status;
  result.outcome =
      result.status >= 400 ? HttpResult::Outcome::HttpStatus : HttpResult::Outcome::Body;
  if (fetch.data != nullptr)
    result.body.assign(fetch.data, static_cast<std::size_t>(fetch.numBytes));
  return result;
}

void Arrived(emscripten_fetch_t* fetch) {
  auto* ticket = static_cast<FetchTicket*>(fetch->userData);
  if (ticket->arrived != nullptr) {
    ticket->arrived->emplace_back(ticket->id, ResultOf(*fetch, ticket->maxBodyBytes));
  }
  delete ticket;
  emscripten_fetch_close(fetch);
}

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

}  // namespace

struct HttpClient::Impl {
  struct Transfer {
    Completion done;
    FetchTicket* ticket = nullptr;  // null once the reply has arrived or for a refused address
  };

  HttpOptions options;
  RequestId nextId = 1;
  std::unordered_map<RequestId, Transfer> transfers;     // an id missing here was cancelled
  std::deque<std::pair<RequestId, HttpResult>> arrived;  // filled between frames by the browser

  void Disown(Transfer& transfer) {
    if (transfer.ticket != nullptr) transfer.ticket->arrived = nullptr;
    transfer.ticket = nullptr;
  }

  // Runs the completions of the replies that arrived; one cancelled meanwhile is skipped.
  void Deliver() {
    std::deque<std::pair<RequestId, HttpResult>> batch;
    batch.swap(arrived);
    for (auto& [id, result] : batch) {
      const auto it = transfers.find(id);
      if (it == transfers.end()) continue;
      Completion done = std::move(it->second.done);
      transfers.erase(it);
      RunCompletion(done, std::move(result));
    }
  }
};

std::string EscapeQueryValue(const std::string& value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (const char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsUnreserved(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

HttpClient::HttpClient(HttpOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
}

HttpClient::~HttpClient() {
  CancelAll();
}

HttpClient::RequestId HttpClient::Start(const std::string& url, Completion done,
                                        std::optional<HttpPostBody> post) {
  const RequestId id = impl_->nextId++;
  Impl::Transfer& transfer = impl_->transfers[id];
  transfer.done = std::move(done);
  // Only web addresses; the browser itself keeps a page to its own origin's rules.
  const bool webAddress = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
  if (!webAddress || (post && post->data.size() > impl_->options.maxBodyBytes)) {
    HttpResult refused;
    refused.outcome = HttpResult::Outcome::TransportFailure;
    refused.error = !webAddress ? "not an http or https address: " + url
                                : "request body larger than " +
                                      std::to_string(impl_->options.maxBodyBytes) + " bytes";
    impl_->arrived.emplace_back(id, std::move(refused));
    return id;
  }
  auto* ticket = new FetchTicket{id, impl_->options.maxBodyBytes, std::move(post), &impl_->arrived};
  transfer.ticket = ticket;
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, ticket->post ? "POST" : "GET");
  const char* headers[] = {"Content-Type", nullptr, nullptr};
  if (ticket->post) {
    headers[1] = ticket->post->contentType.c_str();
    attr.requestHeaders = headers;
    attr.requestData = ticket->post->data.data();
    attr.requestDataSize = ticket->post->data.size();
  }
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = static_cast<unsigned long>(impl_->options.totalTimeout.count());
  attr.userData = ticket;
  attr.onsuccess = &Arrived;
  attr.onerror = &Arrived;
  emscripten_fetch(&attr, url.c_str());
  return id;
}

void HttpClient::Cancel(RequestId id) {
  const auto it = impl_->transfers.find(id);
  if (it == impl_->transfers.end()) return;
  impl_->Disown(it->second);
  impl_->transfers.erase(it);
}

void HttpClient::CancelAll() {
  for (auto& [id, transfer] : impl_->transfers) impl_->Disown(transfer);
  impl_->transfers.clear();
  impl_->arrived.clear();
}

// The browser delivers replies between frames only, so there is nothing to wait for here: a
// reply that has not arrived is handed out by a later frame's Poll.
void HttpClient::Poll(std::chrono::milliseconds) {
  impl_->Deliver();
}

void HttpClient::WaitForAll(std::chrono::milliseconds) {
  impl_->Deliver();
}

std::size_t HttpClient::InFlight() const {
  return impl_->transfers.size();
}

}  // namespace engine
