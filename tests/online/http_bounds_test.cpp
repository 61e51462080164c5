// The bounds of the HTTP client that the online mode relies on: the reply body limit and the
// overall time-out, each ending as a transport failure that names the cause.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/http.h"
#include "support/test_http_server.h"

namespace {

using engine::HttpClient;
using engine::HttpOptions;
using engine::HttpResult;
using ::testing::HasSubstr;
using testsupport::TestHttpServer;
using namespace std::chrono_literals;

// Starts one request and polls until its callback has filled the result, for at most 100 rounds of
// 1 s. The check is an EXPECT because gtest's ASSERT macros need a function that returns void;
// without a reply the caller gets a default result.
HttpResult GetOnce(HttpClient& client, const std::string& url) {
  std::optional<HttpResult> result;
  client.Start(url, [&](HttpResult r) { result = std::move(r); });
  for (int round = 0; round < 100 && !result; ++round) client.Poll(1s);
  EXPECT_TRUE(result.has_value()) << url;
  return result.value_or(HttpResult{});
}

TEST(HttpBounds, ABodyUpToTheLimitArrivesAndOneByteMoreIsATransportFailure) {
  struct Case {
    const char* what;
    std::size_t bytes;
    bool announced;  // with a Content-Length
    bool fits;
  };
  // The limit is inclusive: 1 << 20 is 1048576 bytes, which the first case meets and the second
  // exceeds by one.
  const Case cases[] = {{"exactly 1 MiB", 1 << 20, true, true},
                        {"1 MiB and a byte", (1 << 20) + 1, true, false},
                        {"10 MB", 10'000'000, true, false},
                        {"1 MiB and a byte, unannounced", (1 << 20) + 1, false, false}};
  for (const Case& c : cases) {
    TestHttpServer server;
    std::optional<testsupport::RawReplyServer> raw;
    std::string url = server.BaseUrl() + "big";
    if (c.announced) {
      server.Reply("/big", {200, std::string(c.bytes, 'x')});
    } else {
      // With no Content-Length the body ends when the connection closes, so the client can only
      // notice the excess by counting what arrives.
      raw.emplace("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(c.bytes, 'x'));
      url = raw->BaseUrl();
    }
    HttpClient client;
    const HttpResult result = GetOnce(client, url);
    if (c.fits) {
      EXPECT_TRUE(result.Ok()) << c.what << ": " << result.error;
      EXPECT_EQ(result.body.size(), c.bytes) << c.what;
    } else {
      EXPECT_EQ(result.outcome, HttpResult::Outcome::TransportFailure) << c.what;
      EXPECT_THAT(result.error, HasSubstr("larger than 1048576 bytes")) << c.what;
      // An oversized reply hands over nothing, not even the bytes that would have fitted.
      EXPECT_TRUE(result.body.empty()) << c.what;
    }
  }
}

TEST(HttpBounds, AServerThatNeverAnswersEndsAtTheOverallTimeOut) {
  TestHttpServer server;
  // The last value holds the reply back until a Release, which this test never gives, so the
  // client's own 300 ms limit has to end the request.
  server.Fallback({200, "too late", 0ms, true});
  HttpOptions options;
  options.totalTimeout = 300ms;
  HttpClient client(options);
  const HttpResult result = GetOnce(client, server.BaseUrl() + "stalled");
  EXPECT_EQ(result.outcome, HttpResult::Outcome::TransportFailure);
  EXPECT_THAT(result.error, HasSubstr("timed out"));
}

}  // namespace
