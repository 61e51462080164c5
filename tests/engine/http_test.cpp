// The HTTP client against real servers on 127.0.0.1: outcomes, waiting, cancelling; and the
// reference score server as the online mode's peer.
#include "engine/http.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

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
  for (int round = 0; round < 2000 && !done(); ++round) client.Poll(10ms);
  return done();
}

struct OutcomeCase {
  std::string name;
  std::string target;  // requested from the test server; empty: a port where nothing listens
  Outcome outcome;
  long status;
  std::string body;
};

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
  server.Reply("/moved", {302, "moved away", 0ms, false, "/?Stato=Versione"});
  const std::string url =
      c.target.empty() ? "http://127.0.0.1:" + std::to_string(TestHttpServer::ClosedPort()) + "/"
                       : "http://127.0.0.1:" + std::to_string(server.Port()) + c.target;

  HttpClient client;
  std::optional<HttpResult> result;
  client.Start(url, [&](HttpResult r) { result = std::move(r); });
  client.Poll(kWait);

  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->outcome, c.outcome);
  EXPECT_EQ(result->Ok(), c.outcome == Outcome::Body);
  EXPECT_EQ(result->status, c.status);
  EXPECT_EQ(result->body, c.body);
  EXPECT_EQ(result->error.empty(), c.outcome != Outcome::TransportFailure) << result->error;
  EXPECT_EQ(client.InFlight(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, HttpOutcomeTest,
    testing::Values(OutcomeCase{"Body", "/?Stato=Versione", Outcome::Body, 200,
                                "VersioneAttuale=1.4"},
                    OutcomeCase{"ServerError", "/?Stato=Leggi&Track=TrackITA", Outcome::HttpStatus,
                                500, "Error9990 internal"},
                    OutcomeCase{"NotFound", "/elsewhere", Outcome::HttpStatus, 404, "not found"},
                    // A redirect is the answer; nobody configured the address it points to.
                    OutcomeCase{"RedirectNotFollowed", "/moved", Outcome::Body, 302, "moved away"},
                    // A player name with a space goes out percent-encoded.
                    OutcomeCase{"SpaceInAddress", "/?Stato=Scrivi&User=Player One", Outcome::Body,
                                200, "-Scrittura sul file terminata-"},
                    OutcomeCase{"ConnectionRefused", "", Outcome::TransportFailure, 0, ""}),
    [](const testing::TestParamInfo<OutcomeCase>& info) { return info.param.name; });

TEST(HttpClientTest, MalformedAddressIsATransportFailureOnTheNextPoll) {
  for (const std::string url : {"http://", "ftp://127.0.0.1/file", ""}) {
    HttpClient client;
    std::optional<HttpResult> result;
    client.Start(url, [&](HttpResult r) { result = std::move(r); });
    EXPECT_FALSE(result.has_value()) << url << ": completions run only inside Poll";
    client.Poll();
    ASSERT_TRUE(result.has_value()) << url;
    EXPECT_EQ(result->outcome, Outcome::TransportFailure) << url;
    EXPECT_FALSE(result->error.empty()) << url;
  }
}

TEST(HttpClientTest, SlowReplyArrivesOnALaterPollAndWaitingPollWaitsForIt) {
  TestHttpServer server;
  server.Reply("/slow", {200, "late", 300ms});
  HttpClient client;
  std::optional<HttpResult> result;
  client.Start(server.BaseUrl() + "slow", [&](HttpResult r) { result = std::move(r); });

  client.Poll();
  EXPECT_FALSE(result.has_value());
  EXPECT_EQ(client.InFlight(), 1u);

  client.Poll(kWait);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->body, "late");
  EXPECT_EQ(client.InFlight(), 0u);
}

TEST(HttpClientTest, TwoRequestsInFlightCompleteIndependently) {
  TestHttpServer server;
  server.Reply("/first", {200, "one", 0ms, true});
  server.Reply("/second", {200, "two"});
  HttpClient client;
  std::vector<std::string> arrived;
  client.Start(server.BaseUrl() + "first", [&](HttpResult r) { arrived.push_back(r.body); });
  client.Start(server.BaseUrl() + "second", [&](HttpResult r) { arrived.push_back(r.body); });

  // The second reply does not wait for the first, which the server holds back.
  ASSERT_TRUE(PollUntil(client, [&] { return !arrived.empty(); }));
  EXPECT_EQ(arrived, std::vector<std::string>{"two"});
  EXPECT_EQ(client.InFlight(), 1u);

  server.Release("/first");
  client.Poll(kWait);
  EXPECT_EQ(arrived, (std::vector<std::string>{"two", "one"}));
}

TEST(HttpClientTest, CancelledRequestNeverCompletes) {
  TestHttpServer server;
  server.Reply("/cancelled", {200, "unwanted", 0ms, true});
  server.Reply("/kept", {200, "wanted", 0ms, true});
  HttpClient client;
  bool cancelledRan = false;
  std::optional<HttpResult> kept;
  const auto id =
      client.Start(server.BaseUrl() + "cancelled", [&](HttpResult) { cancelledRan = true; });
  client.Start(server.BaseUrl() + "kept", [&](HttpResult r) { kept = std::move(r); });
  // Both requests reach the server before one is cancelled.
  ASSERT_TRUE(PollUntil(client, [&] { return server.TotalRequests() == 2; }));

  client.Cancel(id);
  EXPECT_EQ(client.InFlight(), 1u);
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
  HttpClient::RequestId a = 0;
  HttpClient::RequestId b = 0;
  // Whichever finishes first cancels the other, even when both ended in the same Poll.
  a = client.Start(server.BaseUrl() + "a", [&](HttpResult) {
    ++ran;
    client.Cancel(b);
  });
  b = client.Start(server.BaseUrl() + "b", [&](HttpResult) {
    ++ran;
    client.Cancel(a);
  });
  client.Poll(kWait);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(client.InFlight(), 0u);
}

TEST(HttpClientTest, ACompletionMayStartTheNextRequestAndAWaitingPollFinishesIt) {
  TestHttpServer server;
  server.Reply("/?Stato=Versione", {200, "VersioneAttuale=1.0"});
  server.Reply("/?Stato=Leggi&Track=TrackSPA", {200, "board"});
  HttpClient client;
  std::vector<std::string> bodies;
  client.Start(server.BaseUrl() + "?Stato=Versione", [&](HttpResult first) {
    bodies.push_back(first.body);
    client.Start(server.BaseUrl() + "?Stato=Leggi&Track=TrackSPA",
                 [&](HttpResult second) { bodies.push_back(second.body); });
  });
  client.Poll(kWait);
  EXPECT_EQ(bodies, (std::vector<std::string>{"VersioneAttuale=1.0", "board"}));
}

TEST(HttpClientTest, CancelAllDropsEveryRequest) {
  TestHttpServer server;
  server.Reply("/held", {200, "never read", 0ms, true});
  HttpClient client;
  int ran = 0;
  client.Start(server.BaseUrl() + "held", [&](HttpResult) { ++ran; });
  client.Start(server.BaseUrl() + "held", [&](HttpResult) { ++ran; });
  ASSERT_TRUE(PollUntil(client, [&] { return server.Requests("/held") == 2; }));

  client.CancelAll();
  EXPECT_EQ(client.InFlight(), 0u);
  server.Release("/held");
  client.Poll(kWait);
  EXPECT_EQ(ran, 0);

  // The client stays usable.
  std::optional<HttpResult> later;
  client.Start(server.BaseUrl() + "held", [&](HttpResult r) { later = std::move(r); });
  client.Poll(kWait);
  ASSERT_TRUE(later.has_value());
  EXPECT_EQ(later->body, "never read");
}

// --- The reference score server, run as its own process ---------------------------------------

class ScoreServerTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tiltrace_score_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    database_ = folder_ / "scores.sqlite";
    server_.emplace(database_, "1.4");
    ASSERT_TRUE(server_->Started()) << server_->Failure();
  }
  void TearDown() override {
    server_.reset();
    std::filesystem::remove_all(folder_);
  }

  // The reply body of one GET; a transport failure or error status fails the test.
  std::string Get(const std::string& query) {
    std::optional<HttpResult> result;
    client_.Start(server_->BaseUrl() + "?" + query, [&](HttpResult r) { result = std::move(r); });
    client_.Poll(kWait);
    if (!result) {
      ADD_FAILURE() << query << ": no reply";
      return {};
    }
    EXPECT_EQ(result->outcome, Outcome::Body) << query << ": " << result->error;
    EXPECT_EQ(result->status, 200) << query;
    return result->body;
  }

  std::string Write(const std::string& track, const std::string& time, const std::string& user,
                    const std::string& device) {
    return Get("Stato=Scrivi&OnTrack=" + track + "&Time=" + time + "&User=" + user +
               "&DeviceId=" + device);
  }

  // The records of a leaderboard reply as "TIME|USER", in the order sent.
  std::vector<std::string> Board(const std::string& track) {
    const std::string body = Get("Stato=Leggi&Track=" + track);
    const std::string start = "<p>InizioDatiTracciato</p>";
    const std::string end = "<p>FineDatiTracciato</p>";
    const auto from = body.find(start);
    const auto to = body.find(end, from == std::string::npos ? 0 : from);
    if (from == std::string::npos || to == std::string::npos) {
      ADD_FAILURE() << "no data block in: " << body;
      return {};
    }
    std::vector<std::string> records;
    std::string block = body.substr(from + start.size(), to - from - start.size());
    while (!block.empty()) {
      const auto close = block.find("</p>");
      if (block.rfind("<p>", 0) != 0 || close == std::string::npos) {
        ADD_FAILURE() << "malformed record block: " << block;
        break;
      }
      records.push_back(block.substr(3, close - 3));
      block.erase(0, close + 4);
    }
    return records;
  }

  long long RowsInDatabase() {
    sqlite3* db = nullptr;
    long long rows = -1;
    if (sqlite3_open_v2(database_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* count = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM scores", -1, &count, nullptr) == SQLITE_OK &&
          sqlite3_step(count) == SQLITE_ROW) {
        rows = sqlite3_column_int64(count, 0);
      }
      sqlite3_finalize(count);
    }
    sqlite3_close(db);
    return rows;
  }

  std::filesystem::path folder_;
  std::filesystem::path database_;
  std::optional<testsupport::ScoreServerProcess> server_;
  HttpClient client_;
};

TEST_F(ScoreServerTest, AnswersTheVersionItWasGiven) {
  EXPECT_NE(Get("Stato=Versione").find("VersioneAttuale=1.4"), std::string::npos);
}

TEST_F(ScoreServerTest, WrittenRecordIsListedAndTheBoardIsBestFirst) {
  EXPECT_NE(Write("TrackITA", "250000000", "Player One", "device-1")
                .find("-Scrittura sul file terminata-"),
            std::string::npos);
  EXPECT_EQ(Board("TrackITA"), std::vector<std::string>{"250000000|Player One"});

  Write("TrackITA", "90000000", "Fast Lane", "device-2");
  Write("TrackITA", "1200000000", "Slow-Coach", "device-3");
  Write("TrackSPA", "10", "Other Track", "device-4");
  EXPECT_EQ(Board("TrackITA"),
            (std::vector<std::string>{"90000000|Fast Lane", "250000000|Player One",
                                      "1200000000|Slow-Coach"}));
  EXPECT_EQ(Board("TrackFIN"), std::vector<std::string>{});
}

TEST_F(ScoreServerTest, ADeviceKeepsOnlyItsBestTimePerTrack) {
  Write("TrackFRA", "500", "Racer Six", "phone");
  Write("TrackFRA", "300", "Racer Six", "phone");
  Write("TrackFRA", "400", "Racer Six", "phone");  // slower: ignored
  Write("TrackSPA", "700", "Racer Six", "phone");  // another track keeps its own
  EXPECT_EQ(Board("TrackFRA"), std::vector<std::string>{"300|Racer Six"});
  EXPECT_EQ(Board("TrackSPA"), std::vector<std::string>{"700|Racer Six"});
}

TEST_F(ScoreServerTest, BoardListsTheFiftyBest) {
  for (int device = 1; device <= 51; ++device) {
    Write("TrackFIN", std::to_string(1000 + device), "Driver " + std::to_string(device),
          "d" + std::to_string(device));
  }
  const auto board = Board("TrackFIN");
  ASSERT_EQ(board.size(), 50u);
  EXPECT_EQ(board.front(), "1001|Driver 1");
  EXPECT_EQ(board.back(), "1050|Driver 50");
}

TEST_F(ScoreServerTest, BadRequestsAnswerAnErrorCodeAndStoreNothing) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Stato=Cancella", "Error9990"},
      {"", "Error9990"},
      {"Stato=Leggi&Track=TrackXYZ", "Error9994"},
      {"Stato=Leggi", "Error9994"},
      {"Stato=Scrivi&OnTrack=Moon&Time=5&User=Player One&DeviceId=d", "Error9994"},
      {"Stato=Scrivi&OnTrack=TrackITA&Time=-5&User=Player One&DeviceId=d", "Error9995"},
      {"Stato=Scrivi&OnTrack=TrackITA&Time=0&User=Player One&DeviceId=d", "Error9995"},
      {"Stato=Scrivi&OnTrack=TrackITA&Time=12.5&User=Player One&DeviceId=d", "Error9995"},
      {"Stato=Scrivi&OnTrack=TrackITA&Time=99999999999999999999&User=Player One&DeviceId=d",
       "Error9995"},
      {"Stato=Scrivi&OnTrack=TrackITA&User=Player One&DeviceId=d", "Error9995"},
      {"Stato=Scrivi&OnTrack=TrackITA&Time=5&User=Short&DeviceId=d", "Error9996"},
      {"Stato=Scrivi&OnTrack=TrackITA&Time=5&User=" + std::string(31, 'a') + "&DeviceId=d",
       "Error9996"},
      {"Stato=Scrivi&OnTrack=TrackITA&Time=5&User=Bad%3CName%3E&DeviceId=d", "Error9996"},
      {"Stato=Scrivi&OnTrack=TrackITA&Time=5&User=Player One", "Error9997"},
      {"Stato=Scrivi&OnTrack=TrackITA&Time=5&User=Player One&DeviceId=a%2Fb", "Error9997"},
  };
  for (const auto& [query, code] : cases) {
    EXPECT_NE(Get(query).find(code), std::string::npos) << query;
  }
  EXPECT_EQ(RowsInDatabase(), 0);
}

TEST_F(ScoreServerTest, SqlInAUserNameIsRejectedOrStoredAsPlainText) {
  Write("TrackITA", "100", "Honest Player", "dev-a");
  // Quotes and semicolons are outside the allowed characters.
  EXPECT_NE(Write("TrackITA", "50", "x%27)%3B DROP TABLE scores%3B--", "dev-b").find("Error9996"),
            std::string::npos);
  EXPECT_NE(Write("TrackITA", "50", "a%27 OR %271%27=%271", "dev-c").find("Error9996"),
            std::string::npos);
  EXPECT_EQ(RowsInDatabase(), 1);
  // Within the allowed characters SQL is just a name.
  Write("TrackITA", "60", "DROP TABLE scores --", "dev-d");
  EXPECT_EQ(Board("TrackITA"),
            (std::vector<std::string>{"60|DROP TABLE scores --", "100|Honest Player"}));
}

TEST(ScoreServerStartTest, ADatabaseThatCannotBeOpenedKeepsTheServerDown) {
  testsupport::ScoreServerProcess server("/nonexistent-folder/scores.sqlite");
  EXPECT_FALSE(server.Started());
  EXPECT_EQ(server.Stop(), 1);
}

TEST_F(ScoreServerTest, RecordsSurviveARestartAndTheServerStopsCleanly) {
  Write("TrackSPA", "4242", "Keeps Going", "dev");
  EXPECT_EQ(server_->Stop(), 0);
  server_.emplace(database_, "1.4");
  ASSERT_TRUE(server_->Started()) << server_->Failure();
  EXPECT_EQ(Board("TrackSPA"), std::vector<std::string>{"4242|Keeps Going"});
}

}  // namespace
