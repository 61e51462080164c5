// HTTP GET on libcurl's multi interface: transfers are driven and completed inside Poll().
#include "engine/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <exception>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/http_shared.h"
#include "engine/log.h"

namespace engine {
namespace {

// The longest single wait inside Poll(waitFor): short enough that a completion which starts a new
// request gets that request driven promptly.
constexpr std::chrono::milliseconds kPollSlice{50};

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Where a transfer's reply goes; a body past the limit stops the transfer.
struct BodySink {
  std::string body;
  std::size_t limit = 0;
  bool overLimit = false;
};

size_t AppendBody(char* data, size_t size, size_t count, void* userdata) {
  auto* sink = static_cast<BodySink*>(userdata);
  const std::size_t bytes = size * count;
  if (bytes > sink->limit - sink->body.size()) {
    sink->overLimit = true;
    return 0;  // curl ends the transfer with a write error
  }
  sink->body.append(data, bytes);
  return bytes;
}

std::string OverLimitText(std::size_t limit) {
  return "reply body larger than " + std::to_string(limit) + " bytes";
}

}  // namespace

struct HttpClient::Impl {
  struct Transfer {
    CURL* easy = nullptr;  // null when the transfer could not be set up
    Completion done;
    std::string url;
    std::chrono::steady_clock::time_point startedAt = std::chrono::steady_clock::now();
    BodySink sink;
    char errorText[CURL_ERROR_SIZE] = {};
    std::string setupError;            // why the transfer never started; delivered on the next Poll
    std::optional<HttpPostBody> post;  // a POST's body, sent from here as it is
    curl_slist* headers = nullptr;
  };

  HttpOptions options;
  CURLM* multi = nullptr;
  bool multiTried = false;
  RequestId nextId = 1;
  // Transfers by id; an id missing here was cancelled (or already completed).
  std::unordered_map<RequestId, std::unique_ptr<Transfer>> transfers;

  // The transfer set, made (with curl's and its TLS library's set-up) at the first request, so
  // that a run which asks nothing of the network pays for neither.
  CURLM* TransferSet() {
    if (!multiTried) {
      multiTried = true;
      InitCurlOnce();
      multi = curl_multi_init();
      if (!multi) Log("http: could not create the transfer set; every request will fail");
    }
    return multi;
  }

  void Detach(Transfer& transfer) {
    if (!transfer.easy) return;
    curl_multi_remove_handle(multi, transfer.easy);
    curl_easy_cleanup(transfer.easy);
    transfer.easy = nullptr;
    curl_slist_free_all(transfer.headers);
    transfer.headers = nullptr;
  }

  bool SetUp(RequestId id, Transfer& transfer) {
    const std::optional<HttpPostBody>& post = transfer.post;
    if (post && post->data.size() > options.maxBodyBytes) {
      transfer.setupError =
          "request body larger than " + std::to_string(options.maxBodyBytes) + " bytes";
      return false;
    }
    CURL* easy = curl_easy_init();
    if (!easy) {
      transfer.setupError = "could not create a transfer";
      return false;
    }
    transfer.easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, transfer.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<uintptr_t>(id)));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &AppendBody);
    transfer.sink.limit = options.maxBodyBytes;
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer.sink);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(options.maxBodyBytes));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(options.connectTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorText);
    // No signals: we run inside a game loop that owns its signal handling.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Plain web requests only, and a redirect is reported as the answer it is (a 3xx status with
    // its body) rather than followed to an address nobody configured.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, options.caFile.c_str());
    if (post) {
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(post->data.size()));
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, post->data.c_str());
      const std::string type = "Content-Type: " + post->contentType;
      transfer.headers = curl_slist_append(nullptr, type.c_str());
      curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers);
    }
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
      curl_easy_cleanup(easy);
      transfer.easy = nullptr;
      curl_slist_free_all(transfer.headers);
      transfer.headers = nullptr;
      transfer.setupError = "could not start the transfer";
      return false;
    }
    return true;
  }

  // Results of the transfers that ended since the last call, in the order curl reports them.
  std::vector<std::pair<RequestId, HttpResult>> CollectFinished() {
    std::vector<std::pair<RequestId, HttpResult>> finished;
    for (auto& [id, transfer] : transfers) {
      if (transfer->easy || transfer->setupError.empty()) continue;
      HttpResult result;
      result.outcome = HttpResult::Outcome::TransportFailure;
      result.error = transfer->setupError;
      finished.emplace_back(id, std::move(result));
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      void* priv = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &priv);
      const auto id = static_cast<RequestId>(reinterpret_cast<uintptr_t>(priv));
      const auto it = transfers.find(id);
      if (it == transfers.end()) continue;
      Transfer& transfer = *it->second;
      HttpResult result;
      if (message->data.result == CURLE_OK) {
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &result.status);
        result.outcome =
            result.status >= 400 ? HttpResult::Outcome::HttpStatus : HttpResult::Outcome::Body;
        result.body = std::move(transfer.sink.body);
      } else {
        result.outcome = HttpResult::Outcome::TransportFailure;
        if (transfer.sink.overLimit || message->data.result == CURLE_FILESIZE_EXCEEDED) {
          result.error = OverLimitText(transfer.sink.limit);
        } else {
          result.error = transfer.errorText[0] != '\0' ? std::string(transfer.errorText)
                                                       : curl_easy_strerror(message->data.result);
        }
      }
      Detach(transfer);  // invalidates `message`
      finished.emplace_back(id, std::move(result));
    }
    return finished;
  }

  // Runs the completions; a request cancelled by an earlier completion of the same batch is
  // skipped because its entry is gone.
  void Deliver(std::vector<std::pair<RequestId, HttpResult>>& finished) {
    for (auto& [id, result] : finished) {
      const auto it = transfers.find(id);
      if (it == transfers.end()) continue;
      Completion done = std::move(it->second->done);
      transfers.erase(it);
      RunCompletion(done, std::move(result));
    }
  }

  // Ends, as transport failures, the transfers that started `limit` or longer before `now`, in the
  // order they started. False when there were none.
  bool EndOverdue(std::chrono::steady_clock::time_point now, std::chrono::milliseconds limit) {
    std::vector<std::pair<RequestId, HttpResult>> overdue;
    for (auto& [id, transfer] : transfers) {
      if (now - transfer->startedAt < limit) continue;
      Detach(*transfer);
      HttpResult result;
      result.outcome = HttpResult::Outcome::TransportFailure;
      result.error = "no reply within " + std::to_string(limit.count()) + " ms";
      overdue.emplace_back(id, std::move(result));
    }
    std::sort(overdue.begin(), overdue.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    Deliver(overdue);
    return !overdue.empty();
  }
};

std::string EscapeQueryValue(const std::string& value) {
  InitCurlOnce();
  char* escaped = curl_easy_escape(nullptr, value.data(), static_cast<int>(value.size()));
  if (escaped == nullptr) return {};
  std::string out(escaped);
  curl_free(escaped);
  return out;
}

HttpClient::HttpClient(HttpOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
}

HttpClient::~HttpClient() {
  CancelAll();
  if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

HttpClient::RequestId HttpClient::Start(const std::string& url, Completion done,
                                        std::optional<HttpPostBody> post) {
  const RequestId id = impl_->nextId++;
  auto transfer = std::make_unique<Impl::Transfer>();
  transfer->done = std::move(done);
  transfer->url = url;
  transfer->post = std::move(post);
  Impl::Transfer& added = *transfer;
  impl_->transfers.emplace(id, std::move(transfer));
  if (!impl_->TransferSet()) {
    added.setupError = "no transfer set";
  } else {
    impl_->SetUp(id, added);
  }
  return id;
}

void HttpClient::Cancel(RequestId id) {
  const auto it = impl_->transfers.find(id);
  if (it == impl_->transfers.end()) return;
  impl_->Detach(*it->second);
  impl_->transfers.erase(it);
}

void HttpClient::CancelAll() {
  for (auto& [id, transfer] : impl_->transfers) impl_->Detach(*transfer);
  impl_->transfers.clear();
}

void HttpClient::Poll(std::chrono::milliseconds waitFor) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::max(waitFor, std::chrono::milliseconds(0));
  while (true) {
    int running = 0;
    if (impl_->multi) curl_multi_perform(impl_->multi, &running);
    auto finished = impl_->CollectFinished();
    impl_->Deliver(finished);
    if (waitFor <= std::chrono::milliseconds(0) || impl_->transfers.empty() || !impl_->multi) {
      return;
    }
    const auto now = Clock::now();
    if (now >= deadline) return;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    const auto slice = std::clamp(left, std::chrono::milliseconds(1), kPollSlice);
    curl_multi_poll(impl_->multi, nullptr, 0, static_cast<int>(slice.count()), nullptr);
  }
}

void HttpClient::WaitForAll(std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  while (true) {
    Poll();
    if (impl_->transfers.empty()) return;
    const auto now = Clock::now();
    if (impl_->EndOverdue(now, limit)) continue;
    auto firstDue = Clock::time_point::max();
    for (const auto& [id, transfer] : impl_->transfers) {
      firstDue = std::min(firstDue, transfer->startedAt + limit);
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(firstDue - now);
    const auto slice = std::clamp(left, std::chrono::milliseconds(1), kPollSlice);
    if (impl_->multi) {
      curl_multi_poll(impl_->multi, nullptr, 0, static_cast<int>(slice.count()), nullptr);
    }
  }
}

std::size_t HttpClient::InFlight() const {
  return impl_->transfers.size();
}

}  // namespace engine
