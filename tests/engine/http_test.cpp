// The HTTP client against real servers on 127.0.0.1: outcomes, waiting, cancelling.
#include "engine/http.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/test_http_server.h"

namespace {

using engine::HttpClient;
using engine::HttpResult;
using Outcome = HttpResult::Outcome;
using testsupport::CannedReply;
using testsupport::TestHttpServer;
using namespace std::chrono_literals;

// Long enough for any reply on the loopback; Poll returns as soon as nothing is in flight.
constexpr auto kWait = 20s;

// Polls without waiting until `done` holds; a bounded number of rounds keeps a broken client from
// hanging the test.
template <typename Condition>
bool PollUntil(HttpClient& client, Condition done) {
  // The condition is asked before each Poll, so nothing is polled once it holds. With up to 10 ms
  // a round, 2000 rounds end after about 20 seconds at most.
  for (int round = 0; round < 2000 && !done(); ++round) client.Poll(10ms);
  // Asked once more so that a condition met in the last round still counts; it must therefore bear
  // being called repeatedly.
  return done();
}

// One request and all that its result must show. The status is 0 where no HTTP answer came back at
// all.
struct OutcomeCase {
  std::string name;
  std::string target;  // requested from the test server; empty: a port where nothing listens
  Outcome outcome;
  long status;
  std::string body;
};

// GoogleTest finds PrintTo by the type's namespace and prints the case's name in place of its raw
// bytes.
class HttpOutcomeTest : public testing::TestWithParam<OutcomeCase> {};
void PrintTo(const OutcomeCase& c, std::ostream* out) {
  *out << c.name;
}

TEST_P(HttpOutcomeTest, ReportsWhatTheServerDid) {
  const OutcomeCase& c = GetParam();
  TestHttpServer server;
  server.Reply("/?Stato=Versione", {200, "VersioneAttuale=1.4"});
  server.Reply("/?Stato=Leggi&Track=TrackITA", {500, "Error9990 internal"});
  server.Reply("/?Stato=Scrivi&User=Player%20One", {200, "-Scrittura sul file terminata-"});
  // The further fields are the delay, whether the reply is held until Release, and where a
  // redirect points. The target here answers 200 with the version text, so a client that followed
  // the redirect would show that and not 302.
  server.Reply("/moved", {302, "moved away", 0ms, false, "/?Stato=Versione"});
  const std::string url =
      c.target.empty() ? "http://127.0.0.1:" + std::to_string(TestHttpServer::ClosedPort()) + "/"
                       : "http://127.0.0.1:" + std::to_string(server.Port()) + c.target;

  HttpClient client;
  std::optional<HttpResult> result;
  client.Start(url, [&](HttpResult r) { result = std::move(r); });
  // Returns as soon as the request has ended; the 20 seconds are only the limit.
  client.Poll(kWait);

  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->outcome, c.outcome);
  // Ok follows the outcome and not the status number, so the redirect's 302 counts as Ok here.
  EXPECT_EQ(result->Ok(), c.outcome == Outcome::Body);
  EXPECT_EQ(result->status, c.status);
  EXPECT_EQ(result->body, c.body);
  // The error text is filled for transport failures and empty otherwise. A 500 has no error text:
  // its status and body say what happened.
  EXPECT_EQ(result->error.empty(), c.outcome != Outcome::TransportFailure) << result->error;
  EXPECT_EQ(client.InFlight(), 0u);
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Replies, HttpOutcomeTest,
    testing::Values(OutcomeCase{"Body", "/?Stato=Versione", Outcome::Body, 200,
                                "VersioneAttuale=1.4"},
                    OutcomeCase{"ServerError", "/?Stato=Leggi&Track=TrackITA", Outcome::HttpStatus,
                                500, "Error9990 internal"},
                    OutcomeCase{"NotFound", "/elsewhere", Outcome::HttpStatus, 404, "not found"},
                    // A redirect is the answer; nobody configured the address it points to.
                    OutcomeCase{"RedirectNotFollowed", "/moved", Outcome::Body, 302, "moved away"},
                    // The address goes out as it is: query values are escaped where the query
                    // is built, so an unescaped space is a broken address.
                    OutcomeCase{"SpaceInAddress", "/?Stato=Scrivi&User=Player One",
                                Outcome::TransportFailure, 0, ""},
                    OutcomeCase{"EscapedSpace", "/?Stato=Scrivi&User=Player%20One", Outcome::Body,
                                200, "-Scrittura sul file terminata-"},
                    OutcomeCase{"ConnectionRefused", "", Outcome::TransportFailure, 0, ""}),
    [](const testing::TestParamInfo<OutcomeCase>& info) { return info.param.name; });

TEST(HttpClientTest, MalformedAddressIsATransportFailureOnTheNextPoll) {
  for (const std::string url : {"http://", "ftp://127.0.0.1/file", ""}) {
    HttpClient client;
    std::optional<HttpResult> result;
    client.Start(url, [&](HttpResult r) { result = std::move(r); });
    EXPECT_FALSE(result.has_value()) << url << ": completions run only inside Poll";
    // No waiting time is given: such an address never gets as far as a server, so its failure must
    // be ready at the first Poll.
    client.Poll();
    ASSERT_TRUE(result.has_value()) << url;
    EXPECT_EQ(result->outcome, Outcome::TransportFailure) << url;
    EXPECT_FALSE(result->error.empty()) << url;
  }
}

TEST(HttpClientTest, SlowReplyArrivesOnALaterPollAndWaitingPollWaitsForIt) {
  TestHttpServer server;
  // The delay of 300 ms leaves room for the first Poll, which does not wait, to return well before
  // the reply.
  server.Reply("/slow", {200, "late", 300ms});
  HttpClient client;
  std::optional<HttpResult> result;
  client.Start(server.BaseUrl() + "slow", [&](HttpResult r) { result = std::move(r); });

  client.Poll();
  EXPECT_FALSE(result.has_value());
  EXPECT_EQ(client.InFlight(), 1u);

  // This Poll returns when the reply is in, after some 300 ms, and not at the end of its 20
  // seconds.
  client.Poll(kWait);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->body, "late");
  EXPECT_EQ(client.InFlight(), 0u);
}

TEST(HttpClientTest, TwoRequestsInFlightCompleteIndependently) {
  TestHttpServer server;
  // The fourth field holds the reply back until Release. A Poll(kWait) before that would sit out
  // its full 20 seconds, since it waits for all requests in flight; that is why PollUntil is used
  // first.
  server.Reply("/first", {200, "one", 0ms, true});
  server.Reply("/second", {200, "two"});
  HttpClient client;
  std::vector<std::string> arrived;
  client.Start(server.BaseUrl() + "first", [&](const HttpResult& r) { arrived.push_back(r.body); });
  client.Start(server.BaseUrl() + "second",
               [&](const HttpResult& r) { arrived.push_back(r.body); });

  // The second reply does not wait for the first, which the server holds back.
  ASSERT_TRUE(PollUntil(client, [&] { return !arrived.empty(); }));
  EXPECT_EQ(arrived, std::vector<std::string>{"two"});
  EXPECT_EQ(client.InFlight(), 1u);

  server.Release("/first");
  client.Poll(kWait);
  // The order is that of arrival, not of starting: the request started first comes in last.
  EXPECT_EQ(arrived, (std::vector<std::string>{"two", "one"}));
}

TEST(HttpClientTest, CancelledRequestNeverCompletes) {
  TestHttpServer server;
  // Both replies are held, so neither request can finish before the cancelling and the test does
  // not depend on timing.
  server.Reply("/cancelled", {200, "unwanted", 0ms, true});
  server.Reply("/kept", {200, "wanted", 0ms, true});
  HttpClient client;
  bool cancelledRan = false;
  std::optional<HttpResult> kept;
  const auto id =
      client.Start(server.BaseUrl() + "cancelled", [&](const HttpResult&) { cancelledRan = true; });
  client.Start(server.BaseUrl() + "kept", [&](HttpResult r) { kept = std::move(r); });
  // Both requests reach the server before one is cancelled.
  ASSERT_TRUE(PollUntil(client, [&] { return server.TotalRequests() == 2; }));

  client.Cancel(id);
  // Cancel takes the request out at once, without a Poll in between.
  EXPECT_EQ(client.InFlight(), 1u);
  // The cancelled reply is let go as well, so that a client still listening for it would have
  // something to deliver and the flag below would show it.
  server.Release("/cancelled");
  server.Release("/kept");
  client.Poll(kWait);

  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->body, "wanted");
  EXPECT_FALSE(cancelledRan);
  client.Cancel(id);  // cancelling again, or a finished request, is harmless
}

TEST(HttpClientTest, ACompletionMayCancelAnotherFinishedRequest) {
  TestHttpServer server;
  server.Reply("/a", {200, "a"});
  server.Reply("/b", {200, "b"});
  HttpClient client;
  int ran = 0;
  // Declared ahead because each callback needs the other's id. They capture by reference and read
  // the ids when they run, which is inside Poll and so after both Start calls have returned.
  HttpClient::RequestId a = 0;
  HttpClient::RequestId b = 0;
  // Whichever finishes first cancels the other, even when both ended in the same Poll.
  a = client.Start(server.BaseUrl() + "a", [&](const HttpResult&) {
    ++ran;
    client.Cancel(b);
  });
  b = client.Start(server.BaseUrl() + "b", [&](const HttpResult&) {
    ++ran;
    client.Cancel(a);
  });
  client.Poll(kWait);
  // Exactly one may run. Two would mean that a reply already in was still delivered after its
  // request was cancelled.
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(client.InFlight(), 0u);
}

TEST(HttpClientTest, ACompletionMayStartTheNextRequestAndAWaitingPollFinishesIt) {
  TestHttpServer server;
  server.Reply("/?Stato=Versione", {200, "VersioneAttuale=1.0"});
  server.Reply("/?Stato=Leggi&Track=TrackSPA", {200, "board"});
  HttpClient client;
  std::vector<std::string> bodies;
  // The second Start happens inside a completion, while Poll is still working, so the client must
  // allow its requests to change there. The inner callback refers only to the list, which outlives
  // the outer callback.
  client.Start(server.BaseUrl() + "?Stato=Versione", [&](const HttpResult& first) {
    bodies.push_back(first.body);
    client.Start(server.BaseUrl() + "?Stato=Leggi&Track=TrackSPA",
                 [&](const HttpResult& second) { bodies.push_back(second.body); });
  });
  // A single Poll has to see both through: the request added on the way counts as in flight and
  // prolongs the wait.
  client.Poll(kWait);
  EXPECT_EQ(bodies, (std::vector<std::string>{"VersioneAttuale=1.0", "board"}));
}

TEST(HttpClientTest, CancelAllDropsEveryRequest) {
  TestHttpServer server;
  server.Reply("/held", {200, "never read", 0ms, true});
  HttpClient client;
  int ran = 0;
  client.Start(server.BaseUrl() + "held", [&](const HttpResult&) { ++ran; });
  client.Start(server.BaseUrl() + "held", [&](const HttpResult&) { ++ran; });
  // Cancelling waits until both requests have reached the server, so it hits requests under way
  // and not ones still to be sent.
  ASSERT_TRUE(PollUntil(client, [&] { return server.Requests("/held") == 2; }));

  client.CancelAll();
  EXPECT_EQ(client.InFlight(), 0u);
  // The replies are released after the cancelling, and the Poll that follows gives a leftover
  // completion its chance to run and be counted.
  server.Release("/held");
  client.Poll(kWait);
  EXPECT_EQ(ran, 0);

  // The client stays usable.
  std::optional<HttpResult> later;
  // The release above still holds for this target, so a third request is answered without another
  // one.
  client.Start(server.BaseUrl() + "held", [&](HttpResult r) { later = std::move(r); });
  client.Poll(kWait);
  ASSERT_TRUE(later.has_value());
  EXPECT_EQ(later->body, "never read");
}

}  // namespace
