// Several score server processes on one PostgreSQL database: shared boards, one write interval
// for all of them, and no acknowledged write lost when a process is killed or stopped.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/http.h"
#include "support/test_http_server.h"
#include "support/test_postgres.h"

namespace {

using engine::HttpClient;
using engine::HttpResult;
using testsupport::ScoreServerProcess;
using testsupport::ScoreServerSetup;
using testsupport::TestPostgres;
using namespace std::chrono_literals;

constexpr auto kWait = 20s;

// Low floors so any small time is plausible; one write per device in 10 s, and no budget per
// address (every test client is 127.0.0.1).
ScoreServerSetup SharedRules() {
  return {"1.0",
          nullptr,
          {"--address-writes", "0", "--floor", "TrackITA=1", "--floor", "TrackSPA=1", "--floor",
           "TrackFRA=1", "--floor", "TrackFIN=1"}};
}

// The reply body of one GET, or nullopt on a transport failure or error status.
std::optional<std::string> Get(HttpClient& client, const std::string& url) {
  std::optional<HttpResult> result;
  client.Start(url, [&](HttpResult r) { result = std::move(r); });
  client.Poll(kWait);
  if (!result || !result->Ok()) return std::nullopt;
  return result->body;
}

std::string WriteQuery(const std::string& time, const std::string& user,
                       const std::string& device) {
  return "?Stato=Scrivi&OnTrack=TrackITA&Time=" + time + "&User=" + user + "&DeviceId=" + device;
}

class ScoreServerClusterTest : public testing::Test {
 protected:
  void SetUp() override {
    TestPostgres& postgres = TestPostgres::Shared();
    if (postgres.Missing()) GTEST_SKIP() << postgres.Failure();
    ASSERT_TRUE(postgres.Ok()) << postgres.Failure();
    database_ = postgres.NewDatabase();
    ASSERT_FALSE(database_.empty()) << postgres.Failure();
    first_.emplace(database_, SharedRules());
    ASSERT_TRUE(first_->Started()) << first_->Failure();
    second_.emplace(database_, SharedRules());
    ASSERT_TRUE(second_->Started()) << second_->Failure();
  }

  std::string database_;
  std::optional<ScoreServerProcess> first_;
  std::optional<ScoreServerProcess> second_;
  HttpClient client_;
};

TEST_F(ScoreServerClusterTest, TwoProcessesShareTheBoardsAndOneWriteInterval) {
  const auto stored =
      Get(client_, first_->BaseUrl() + WriteQuery("200000000", "Shared%20Board", "phone"));
  ASSERT_TRUE(stored.has_value());
  EXPECT_NE(stored->find("-Scrittura sul file terminata-"), std::string::npos) << *stored;
  const auto board = Get(client_, second_->BaseUrl() + "?Stato=Leggi&Track=TrackITA");
  ASSERT_TRUE(board.has_value());
  EXPECT_NE(board->find("<p>200000000|Shared Board</p>"), std::string::npos) << *board;

  // The device's second write within the interval is refused by the other process too.
  const auto again =
      Get(client_, second_->BaseUrl() + WriteQuery("190000000", "Shared%20Board", "phone"));
  ASSERT_TRUE(again.has_value());
  EXPECT_NE(again->find("Error9999"), std::string::npos) << *again;
  const auto other =
      Get(client_, second_->BaseUrl() + WriteQuery("210000000", "Other%20Phone", "tablet"));
  ASSERT_TRUE(other.has_value());
  EXPECT_NE(other->find("terminata"), std::string::npos) << *other;
  EXPECT_EQ(TestPostgres::Shared().Query(database_,
                                         "SELECT time FROM best_times WHERE device = "
                                         "'phone'"),
            "200000000");
}

TEST_F(ScoreServerClusterTest, ABoardOneProcessReadShowsTheOthersWriteSoon) {
  const std::string board = second_->BaseUrl() + "?Stato=Leggi&Track=TrackSPA";
  ASSERT_TRUE(Get(client_, board).has_value());  // the second process now holds this board
  const auto stored =
      Get(client_, first_->BaseUrl() +
                       "?Stato=Scrivi&OnTrack=TrackSPA&Time=300000000&User=Elsewhere&DeviceId=e");
  ASSERT_TRUE(stored.has_value());
  ASSERT_NE(stored->find("terminata"), std::string::npos) << *stored;
  // A board is kept for a second at most; three seconds bound the wait.
  bool shown = false;
  for (int tries = 0; !shown && tries < 30; ++tries) {
    shown = Get(client_, board).value_or("").find("300000000|Elsewhere") != std::string::npos;
    if (!shown) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(shown);
}

TEST_F(ScoreServerClusterTest, SameDeviceWritingThroughBothAtOnceIsStoredOnce) {
  // Both processes race to take the device's one write of the interval: every writer is ready
  // before any sends.
  constexpr int kWriters = 16;
  std::atomic<int> ready{0};
  std::atomic<int> acknowledged{0};
  std::vector<std::thread> writers;
  writers.reserve(kWriters);
  for (int i = 0; i < kWriters; ++i) {
    writers.emplace_back([&, i] {
      HttpClient client;
      ScoreServerProcess& server = i % 2 ? *first_ : *second_;
      const std::string url =
          server.BaseUrl() + WriteQuery(std::to_string(200000000 + i), "Racing%20Twins", "twin");
      ++ready;
      while (ready < kWriters) std::this_thread::yield();
      const auto reply = Get(client, url);
      if (reply && reply->find("terminata") != std::string::npos) ++acknowledged;
    });
  }
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(acknowledged, 1);
}

// How a process ends in the middle of a burst of writes.
struct Ending {
  const char* name;
  bool kill;  // SIGKILL at once; else SIGTERM, answered by an orderly stop
};
void PrintTo(const Ending& ending, std::ostream* out) {
  *out << ending.name;
}

class ScoreServerEndingTest : public ScoreServerClusterTest,
                              public testing::WithParamInterface<Ending> {};

TEST_P(ScoreServerEndingTest, AProcessEndingMidBurstLosesNoAcknowledgedWrite) {
  std::mutex mutex;
  std::set<std::string> acknowledged;
  std::atomic<bool> stop{false};
  std::vector<std::thread> writers;
  writers.reserve(4);
  for (int w = 0; w < 4; ++w) {
    writers.emplace_back([&, w] {
      HttpClient client;
      for (int i = 0; !stop && i < 2000; ++i) {
        const std::string device = "burst-" + std::to_string(w) + "-" + std::to_string(i);
        const auto reply = Get(client, first_->BaseUrl() + WriteQuery(std::to_string(100000000 + i),
                                                                      "Burst%20Driver", device));
        if (!reply) break;  // the process is gone
        // A reply is whole or not there: an orderly stop answers what it is serving in full.
        EXPECT_TRUE(reply->find("</html>") != std::string::npos || reply->rfind("Error999", 0) == 0)
            << *reply;
        if (reply->find("-Scrittura sul file terminata-") != std::string::npos) {
          std::lock_guard lock(mutex);
          acknowledged.insert(device);
        }
      }
    });
  }
  for (int waited = 0; waited < 2000; ++waited) {
    {
      std::lock_guard lock(mutex);
      if (acknowledged.size() >= 60) break;
    }
    std::this_thread::sleep_for(5ms);
  }
  if (GetParam().kill) {
    first_->Kill();
  } else {
    EXPECT_EQ(first_->Stop(), 0);
  }
  stop = true;
  for (std::thread& writer : writers) writer.join();
  ASSERT_GE(acknowledged.size(), 60u);

  std::istringstream stored(
      TestPostgres::Shared().Query(database_, "SELECT device FROM best_times"));
  std::set<std::string> devices;
  for (std::string device; std::getline(stored, device);) devices.insert(device);
  for (const std::string& device : acknowledged) {
    EXPECT_EQ(devices.count(device), 1u) << device << " was acknowledged but is not stored";
  }
  // The other process serves on, and a restarted one comes up on the same database.
  EXPECT_TRUE(Get(client_, second_->BaseUrl() + "?Stato=Leggi&Track=TrackITA").has_value());
  first_.emplace(database_, SharedRules());
  EXPECT_TRUE(first_->Started()) << first_->Failure();
}

const Ending kEndings[] = {{"Killed", true}, {"Terminated", false}};
INSTANTIATE_TEST_SUITE_P(Endings, ScoreServerEndingTest, testing::ValuesIn(kEndings),
                         [](const testing::TestParamInfo<Ending>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
