// The reference score server as the online mode's peer, on each of its stores (SQLite, and the
// tests' own PostgreSQL): boards, validation, floors, the write interval, the race-length check,
// schema migration; and, store aside, HTTPS, the request record, the log and the flags.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/http.h"
#include "support/headless_session.h"
#include "support/test_http_server.h"
#include "support/test_postgres.h"

namespace {

using engine::HttpClient;
using engine::HttpResult;
using Outcome = HttpResult::Outcome;
using testsupport::ScoreServerProcess;
using testsupport::ScoreServerSetup;
using testsupport::TestPostgres;
using namespace std::chrono_literals;

// A generous upper limit for one request, so that a slow machine does not fail a test.
constexpr auto kWait = 20s;

// Low floors and no write interval nor address budget, so the board tests can use any small times
// and devices.
ScoreServerSetup PlainRules() {
  // Zero switches off the write interval and the address budget. The null pointer means no
  // certificate, so the server speaks plain HTTP, and "1.4" is the version the first test expects
  // back.
  return {"1.4",
          nullptr,
          {"--write-interval", "0", "--address-writes", "0", "--floor", "TrackITA=1", "--floor",
           "TrackSPA=1", "--floor", "TrackFRA=1", "--floor", "TrackFIN=1"}};
}

enum class Store { Sqlite, Postgres };
struct StoreCase {
  const char* name;
  Store store;
};
// Both suites below run their tests once for each entry, so a test may use nothing that just one
// store offers unless it asks for the store first.
const StoreCase kStores[] = {{"SQLite", Store::Sqlite}, {"PostgreSQL", Store::Postgres}};
void PrintTo(const StoreCase& store, std::ostream* out) {
  *out << store.name;
}
// The name becomes part of the test's name, so it must be made of letters and digits and be unique
// among the stores.
std::string StoreName(const testing::TestParamInfo<StoreCase>& info) {
  return info.param.name;
}

// Each test gets a store of its own and a real server process on it. Tests talk to the server over
// HTTP with Get, Write and Board, and look behind it with Sql, which opens the store directly. A
// derived class changes the server's flags by overriding Rules.
class ScoreServerTest : public testing::TestWithParam<StoreCase> {
 protected:
  // The rules the server of a test runs with.
  virtual ScoreServerSetup Rules() { return PlainRules(); }

  // PostgreSQL tests get a new database each and SQLite tests a file in their own temporary
  // folder, so no records pass from one test to another. A skip or a fatal failure here keeps the
  // test body from running.
  void SetUp() override {
    if (GetParam().store == Store::Postgres) {
      TestPostgres& postgres = TestPostgres::Shared();
      if (postgres.Missing()) GTEST_SKIP() << postgres.Failure();
      ASSERT_TRUE(postgres.Ok()) << postgres.Failure();
      database_ = postgres.NewDatabase();
      ASSERT_FALSE(database_.empty()) << postgres.Failure();
    } else {
      database_ = (temp_.Path() / "scores.sqlite").string();
    }
    Start();
  }

  // Also used for restarts: it replaces the process object but keeps `database_`, so the new
  // server finds the old one's records. Rules() is called from here and not from a constructor, so
  // a derived class's version is the one used.
  void Start() {
    server_.emplace(database_, Rules());
    ASSERT_TRUE(server_->Started()) << server_->Failure();
  }

  // The rows a query answers, one a line with "|" between columns (as psql -A -t prints them).
  std::string Sql(const std::string& sql) {
    // Both branches give the same text format, so a test can compare results without knowing the
    // store.
    if (GetParam().store == Store::Postgres) return TestPostgres::Shared().Query(database_, sql);
    sqlite3* db = nullptr;
    std::string rows;
    // Errors come back as text starting with "ERROR: ", because an empty string is the normal
    // result of statements that return no rows, and tests compare with it.
    if (sqlite3_open(database_.c_str(), &db) != SQLITE_OK) return "ERROR: cannot open";
    char* message = nullptr;
    // It captures nothing, so it can be passed as the plain function pointer that sqlite3_exec
    // takes; the text to append to arrives through `out`.
    const auto addRow = [](void* out, int columns, char** values, char**) {
      auto& text = *static_cast<std::string*>(out);
      // The line break goes before a row, not after it, so the result has none at its end and a
      // single value can be compared directly, as in "4".
      if (!text.empty()) text += "\n";
      for (int c = 0; c < columns; ++c)
        text += (c ? "|" : "") + std::string(values[c] ? values[c] : "");
      // Any other value would make sqlite3_exec stop with an error.
      return 0;
    };
    // sqlite3_exec runs all the statements in the string, which lets the migration test drop and
    // create its tables in one call.
    if (sqlite3_exec(db, sql.c_str(), addRow, &rows, &message) != SQLITE_OK) {
      rows = std::string("ERROR: ") + (message ? message : "");
      // SQLite allocated the message, so it must be released with SQLite's own function.
      sqlite3_free(message);
    }
    sqlite3_close(db);
    return rows;
  }

  // The reply body of one GET; a transport failure or error status fails the test.
  std::string Get(const std::string& query) {
    std::optional<HttpResult> result;
    // The callback writes to a local variable, so the request is polled to its end within this
    // method.
    client_->Start(server_->BaseUrl() + "?" + query, [&](HttpResult r) { result = std::move(r); });
    client_->Poll(kWait);
    if (!result) {
      ADD_FAILURE() << query << ": no reply";
      return {};
    }
    EXPECT_EQ(result->outcome, Outcome::Body) << query << ": " << result->error;
    // Refused requests pass this check as well: the server answers them with status 200 and puts
    // the error code in the body. Tests for refusals can therefore use Get and look at the text.
    EXPECT_EQ(result->status, 200) << query;
    return result->body;
  }

  // Only the user name is escaped. Track, time and device go into the URL as given, so they must
  // not hold characters with a meaning there.
  std::string Write(const std::string& track, const std::string& time, const std::string& user,
                    const std::string& device) {
    return Get("Stato=Scrivi&OnTrack=" + track + "&Time=" + time +
               "&User=" + engine::EscapeQueryValue(user) + "&DeviceId=" + device);
  }

  // The records of a leaderboard reply as "TIME|USER", in the order sent.
  std::vector<std::string> Board(const std::string& track) {
    // Cuts out what lies between the two marker paragraphs and takes it apart record by record. An
    // empty board still has both markers and gives an empty list, while a missing marker fails the
    // test.
    const std::string body = Get("Stato=Leggi&Track=" + track);
    const std::string start = "<p>InizioDatiTracciato</p>";
    const std::string end = "<p>FineDatiTracciato</p>";
    const auto from = body.find(start);
    // The end is searched for from the start marker on, so a marker before it cannot be taken for
    // the end of the block.
    const auto to = body.find(end, from == std::string::npos ? 0 : from);
    if (from == std::string::npos || to == std::string::npos) {
      ADD_FAILURE() << "no data block in: " << body;
      return {};
    }
    std::vector<std::string> records;
    std::string block = body.substr(from + start.size(), to - from - start.size());
    while (!block.empty()) {
      const auto close = block.find("</p>");
      // A record must begin exactly where the last one ended, so stray text between two records
      // fails the test.
      if (block.rfind("<p>", 0) != 0 || close == std::string::npos) {
        ADD_FAILURE() << "malformed record block: " << block;
        // Leaving the loop is necessary, since the malformed block would not get any shorter.
        break;
      }
      // For "<p>150000000|Player One</p>" the closing tag is at 23, so the 20 characters after the
      // opening tag are kept and 27 are removed from the block.
      records.push_back(block.substr(3, close - 3));
      block.erase(0, close + 4);
    }
    return records;
  }

  // Returns text, as Sql does, so tests compare it with "0" or "2".
  std::string RowsInDatabase() { return Sql("SELECT COUNT(*) FROM best_times"); }

  // Declared first and so destroyed last: the folder with the SQLite file must outlive the server
  // process that uses it.
  testsupport::TempDir temp_;
  std::string database_;
  std::optional<ScoreServerProcess> server_;
  // Built in place with the default options and kept for the whole test, so the requests of one
  // test share a client.
  std::optional<HttpClient> client_{std::in_place};
};

TEST_P(ScoreServerTest, AnswersTheVersionItWasGiven) {
  EXPECT_NE(Get("Stato=Versione").find("VersioneAttuale=1.4"), std::string::npos);
}

TEST_P(ScoreServerTest, WrittenRecordIsListedAndTheBoardIsBestFirst) {
  EXPECT_NE(Write("TrackITA", "150000000", "Player One", "device-1")
                .find("-Scrittura sul file terminata-"),
            std::string::npos);
  EXPECT_EQ(Board("TrackITA"), std::vector<std::string>{"150000000|Player One"});

  // The times arrive out of order and have different lengths. Sorted as text, "150000000" would
  // come before "90000000", so the expected order shows that times are compared as numbers.
  Write("TrackITA", "90000000", "Fast Lane", "device-2");
  Write("TrackITA", "249999999", "Slow-Coach", "device-3");
  // Faster than all the Italian times, so it would head that board if tracks were mixed.
  Write("TrackSPA", "10", "Other Track", "device-4");
  EXPECT_EQ(Board("TrackITA"),
            (std::vector<std::string>{"90000000|Fast Lane", "150000000|Player One",
                                      "249999999|Slow-Coach"}));
  EXPECT_EQ(Board("TrackFIN"), std::vector<std::string>{});
}

// Several writes from one device to one track can follow at once because the times are tiny: 500
// ticks are 50 microseconds, so the check on a race's length has nothing to wait for.
TEST_P(ScoreServerTest, ABoardListsEachNameOnceWithItsBestTime) {
  Write("TrackFRA", "500", "Racer Six", "phone");
  Write("TrackFRA", "300", "Racer Six", "phone");
  Write("TrackFRA", "400", "Racer Six", "phone");    // slower: ignored
  Write("TrackFRA", "450", "Racer Seven", "phone");  // another name on the same device
  Write("TrackFRA", "350", "Racer Six", "tablet");   // the same name on another device
  Write("TrackSPA", "700", "Racer Six", "phone");    // another track keeps its own
  // Racer Six has 300 from the phone and 350 from the tablet, and the better one stands for the
  // name. The 450 of Racer Seven stays, since a device may hold several names.
  EXPECT_EQ(Board("TrackFRA"), (std::vector<std::string>{"300|Racer Six", "450|Racer Seven"}));
  EXPECT_EQ(Board("TrackSPA"), std::vector<std::string>{"700|Racer Six"});
}

// Sixty devices are more than the 50 places of a board, and their times of 2000 to 2059 all beat
// 2500. If each device took a place, the honest racer would not be listed.
TEST_P(ScoreServerTest, OneNameFromManyDevicesTakesOnePlace) {
  for (int device = 0; device < 60; ++device) {
    Write("TrackFIN", std::to_string(2000 + device), "Board Filler",
          "made-up-" + std::to_string(device));
  }
  Write("TrackFIN", "2500", "Honest Racer", "own-phone");
  EXPECT_EQ(Board("TrackFIN"),
            (std::vector<std::string>{"2000|Board Filler", "2500|Honest Racer"}));
}

TEST_P(ScoreServerTest, BoardListsTheFiftyBest) {
  // Written slowest first, so a board in order of arrival would fail. The first write, 1051 by
  // Driver 51, is the one that must drop off, which leaves 1001 to 1050.
  for (int device = 51; device >= 1; --device) {
    Write("TrackFIN", std::to_string(1000 + device), "Driver " + std::to_string(device),
          "d" + std::to_string(device));
  }
  const auto board = Board("TrackFIN");
  ASSERT_EQ(board.size(), 50u);
  EXPECT_EQ(board.front(), "1001|Driver 1");
  EXPECT_EQ(board.back(), "1050|Driver 50");
}

TEST_P(ScoreServerTest, BadRequestsAnswerAnErrorCodeAndStoreNothing) {
  // A valid name and device for the cases that test the track or the time, so the field under test
  // is the one thing wrong with the request.
  const std::string ok = "&User=Player%20One&DeviceId=d";
  struct Case {
    const char* what;
    std::string query;
    const char* code;
  };
  // One tick is 100 ns, so Italy's 25 s are 250000000, and a time equal to the limit is already
  // refused. The 20 nines do not fit in 64 bits and must be refused, not wrapped into some valid
  // time. "%2B5" arrives as "+5"; a bare plus sign in a query could be read as a space.
  const std::vector<Case> cases = {
      {"unknown operation", "Stato=Cancella", "Error9990"},
      {"no operation", "", "Error9990"},
      {"unknown board", "Stato=Leggi&Track=TrackXYZ", "Error9994"},
      {"board without track", "Stato=Leggi", "Error9994"},
      {"write to an unknown track", "Stato=Scrivi&OnTrack=Moon&Time=5" + ok, "Error9994"},
      {"negative time", "Stato=Scrivi&OnTrack=TrackITA&Time=-5" + ok, "Error9995"},
      {"zero time", "Stato=Scrivi&OnTrack=TrackITA&Time=0" + ok, "Error9995"},
      {"fraction", "Stato=Scrivi&OnTrack=TrackITA&Time=12.5" + ok, "Error9995"},
      {"beyond 64 bits", "Stato=Scrivi&OnTrack=TrackITA&Time=99999999999999999999" + ok,
       "Error9995"},
      {"plus sign", "Stato=Scrivi&OnTrack=TrackITA&Time=%2B5" + ok, "Error9995"},
      {"no time", "Stato=Scrivi&OnTrack=TrackITA" + ok, "Error9995"},
      // Only a won race submits, and a race is won below its track's limit.
      {"Italy at its 25 s limit", "Stato=Scrivi&OnTrack=TrackITA&Time=250000000" + ok, "Error9995"},
      {"Spain at its 60 s limit", "Stato=Scrivi&OnTrack=TrackSPA&Time=600000000" + ok, "Error9995"},
      {"France at its 80 s limit", "Stato=Scrivi&OnTrack=TrackFRA&Time=800000000" + ok,
       "Error9995"},
      {"Finland at its 70 s limit", "Stato=Scrivi&OnTrack=TrackFIN&Time=700000000" + ok,
       "Error9995"},
      {"an hour", "Stato=Scrivi&OnTrack=TrackFIN&Time=36000000000" + ok, "Error9995"},
      // The game reads "error" in a board as a refusal of the whole board.
      {"name holding an error code",
       "Stato=Scrivi&OnTrack=TrackITA&Time=5&User=Error999xyz&DeviceId=d", "Error9996"},
      {"name holding error in another case",
       "Stato=Scrivi&OnTrack=TrackITA&Time=5&User=Big%20eRRoR%20Racer&DeviceId=d", "Error9996"},
      {"name of 5", "Stato=Scrivi&OnTrack=TrackITA&Time=5&User=Short&DeviceId=d", "Error9996"},
      {"name of 31",
       "Stato=Scrivi&OnTrack=TrackITA&Time=5&User=" + std::string(31, 'a') + "&DeviceId=d",
       "Error9996"},
      {"name with markup", "Stato=Scrivi&OnTrack=TrackITA&Time=5&User=Bad%3CName%3E&DeviceId=d",
       "Error9996"},
      {"name with a record separator",
       "Stato=Scrivi&OnTrack=TrackITA&Time=5&User=Evil%7C%3C%2Fp%3EName&DeviceId=d", "Error9996"},
      {"no device", "Stato=Scrivi&OnTrack=TrackITA&Time=5&User=Player%20One", "Error9997"},
      {"device with a slash",
       "Stato=Scrivi&OnTrack=TrackITA&Time=5&User=Player%20One&DeviceId=a%2Fb", "Error9997"},
      {"device too long",
       "Stato=Scrivi&OnTrack=TrackITA&Time=5&User=Player%20One&DeviceId=" + std::string(129, 'd'),
       "Error9997"},
  };
  for (const Case& c : cases) {
    // A refusal is the bare code and reason, with no page around it for the game to show.
    const std::string reply = Get(c.query);
    // The reply must start with the code, a colon and a space, so an error code further inside a
    // page does not pass.
    EXPECT_EQ(reply.rfind(std::string(c.code) + ": ", 0), 0u) << c.what << ": " << reply;
    EXPECT_EQ(reply.find('<'), std::string::npos) << c.what << ": " << reply;
  }
  // Checked once after all the cases: one refused request that stored something is enough to fail
  // it.
  EXPECT_EQ(RowsInDatabase(), "0");
  // Just below each limit is a won race.
  struct Limit {
    const char* track;
    const char* justBelow;
  };
  // One tick below the refused values above, so the two sets together fix where the limit lies.
  // The same device can write all four at once because they are on different tracks.
  for (const Limit& limit : {Limit{"TrackITA", "249999999"}, Limit{"TrackSPA", "599999999"},
                             Limit{"TrackFRA", "799999999"}, Limit{"TrackFIN", "699999999"}}) {
    EXPECT_NE(Write(limit.track, limit.justBelow, "Limit Racer", "d").find("terminata"),
              std::string::npos)
        << limit.track;
  }
}

TEST_P(ScoreServerTest, SqlInAUserNameIsRejectedOrStoredAsPlainText) {
  // This record is here to be lost: it shows below that the table and its contents survived.
  Write("TrackITA", "100", "Honest Player", "dev-a");
  // Quotes and semicolons are outside the allowed characters.
  EXPECT_NE(Write("TrackITA", "50", "x') ; DROP TABLE best_times;--", "dev-b").find("Error9996"),
            std::string::npos);
  // The time of 50 is valid and faster than 100, so the name is the one reason to refuse it.
  EXPECT_NE(Write("TrackITA", "50", "a' OR '1'='1", "dev-c").find("Error9996"), std::string::npos);
  EXPECT_EQ(RowsInDatabase(), "1");
  // Within the allowed characters SQL is just a name.
  Write("TrackITA", "60", "DROP TABLE besttimes --", "dev-d");
  // The name comes back letter for letter and the earlier record is still there, so the text was
  // stored and not run.
  EXPECT_EQ(Board("TrackITA"),
            (std::vector<std::string>{"60|DROP TABLE besttimes --", "100|Honest Player"}));
}

TEST(ScoreServerStartTest, AStoreThatCannotBeOpenedKeepsTheServerDown) {
  struct Case {
    const char* what;
    std::string address;
  };
  const Case cases[] = {
      {"file in a missing folder", "/nonexistent-folder/scores.sqlite"},
      {"PostgreSQL where none listens", "postgresql:///scores?host=/nonexistent-folder"},
  };
  for (const Case& c : cases) {
    ScoreServerProcess server(c.address);
    EXPECT_FALSE(server.Started()) << c.what;
    // The process has ended by itself, and Stop gives its exit status: 1 for a failed start, where
    // an orderly stop gives 0.
    EXPECT_EQ(server.Stop(), 1) << c.what;
    // A check must open the store as a real start does, so it has to fail on the same addresses.
    const auto check = testsupport::RunScoreServer({"--check", "--db", c.address});
    EXPECT_EQ(check.exitStatus, 1) << c.what << ": " << check.output;
  }
}

TEST(ScoreServerStartTest, HelpAndVersionAnswerAndABadFlagIsOneMessage) {
  const auto help = testsupport::RunScoreServer({"--help"});
  EXPECT_EQ(help.exitStatus, 0);
  // A flag added to the server should be added here too, so that the help text cannot leave it out
  // unnoticed.
  for (const char* flag : {"--db", "--host", "--port", "--cert", "--key", "--game-version",
                           "--tracks", "--floor", "--write-interval", "--address-writes",
                           "--threads", "--max-connections", "--connections-per-address",
                           "--request-deadline", "--record", "--check", "--help", "--version"}) {
    EXPECT_NE(help.output.find(flag), std::string::npos) << flag;
  }
  const auto version = testsupport::RunScoreServer({"--version"});
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_EQ(version.output.rfind("tiltrace_score_server ", 0), 0u) << version.output;
  // One line break means one line of output, which a script can read without searching.
  EXPECT_EQ(std::count(version.output.begin(), version.output.end(), '\n'), 1) << version.output;

  struct Bad {
    const char* what;
    std::vector<std::string> args;
    const char* message;
  };
  // "5s" begins with a digit, so a parser that stopped at the first other character would wrongly
  // accept it; 70000 lies above the highest port, 65535.
  const Bad bad[] = {
      {"unknown flag", {"--frobnicate", "1"}, "unknown flag: --frobnicate"},
      {"bare word", {"serve"}, "unexpected argument: serve"},
      {"missing value", {"--port"}, "missing value after --port"},
      {"port out of range", {"--port", "70000"}, "--port takes 0 to 65535"},
      {"no threads", {"--threads", "0"}, "--threads takes 1 to 256"},
      {"deadline not a number", {"--request-deadline", "5s"}, "--request-deadline takes"},
      {"floor without ticks", {"--floor", "TrackITA"}, "--floor takes TRACK=TICKS"},
  };
  for (const Bad& b : bad) {
    const auto run = testsupport::RunScoreServer(b.args);
    // Status 2 stands for a wrong command line and 1 for a server that could not start, so a
    // caller can tell the two apart.
    EXPECT_EQ(run.exitStatus, 2) << b.what;
    EXPECT_NE(run.output.find(b.message), std::string::npos) << b.what << ": " << run.output;
    // Exactly one line: the message must not be followed by the whole help text.
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1)
        << b.what << ": one message: " << run.output;
  }
}

TEST(ScoreServerLogTest, LogsOneLinePerRequestWithItsStatusAndDuration) {
  testsupport::TempDir temp;
  ScoreServerProcess server(temp.Path() / "scores.sqlite");
  ASSERT_TRUE(server.Started()) << server.Failure();
  HttpClient client;
  // The second target is a path the server does not know, so the log is checked for a failed
  // request as well.
  for (const char* target : {"?Stato=Versione", "elsewhere"}) {
    // The reply is ignored, because this test looks at the log alone.
    client.Start(server.BaseUrl() + target, [](const HttpResult&) {});
    client.Poll(kWait);
  }
  EXPECT_EQ(server.Stop(), 0);  // the log is complete once the server has stopped
  const std::string log = server.Log();
  // The space after the status is part of the search, so another field must follow it on the line.
  EXPECT_NE(log.find("GET /?Stato=Versione 200 "), std::string::npos) << log;
  EXPECT_NE(log.find("GET /elsewhere 404 "), std::string::npos) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << "two requests and the stop: " << log;
  EXPECT_NE(log.find(" ms\n"), std::string::npos) << log;
}

TEST(ScoreServerStartTest, ACertificateWithoutItsKeyOrUnreadableKeepsTheServerDown) {
  testsupport::TempDir temp;
  // A certificate without a key must stop the start; falling back to plain HTTP would go unnoticed
  // by whoever set it up.
  ScoreServerProcess halfHttps(temp.Path() / "a.sqlite",
                               ScoreServerSetup{"1.0", nullptr, {"--cert", "/nonexistent.pem"}});
  EXPECT_FALSE(halfHttps.Started());
  // Here both flags are given, so the refusal has to come from reading the files.
  ScoreServerProcess unreadable(
      temp.Path() / "b.sqlite",
      ScoreServerSetup{
          "1.0", nullptr, {"--cert", "/nonexistent.pem", "--key", "/nonexistent.key"}});
  EXPECT_FALSE(unreadable.Started());
}

TEST_P(ScoreServerTest, RecordsSurviveARestartAndTheServerStopsCleanly) {
  Write("TrackSPA", "4242", "Keeps Going", "dev");
  EXPECT_EQ(server_->Stop(), 0);
  // The same database with a new process, so the record can come from nowhere but the store.
  Start();
  EXPECT_EQ(Board("TrackSPA"), std::vector<std::string>{"4242|Keeps Going"});
}

TEST_P(ScoreServerTest, ARaceCannotEndSoonerAfterTheDevicesLastOneThanItLasted) {
  // 0.8 s and then 20 s at once on one track: the faster of the two, 0.8 s, has not passed.
  EXPECT_NE(Write("TrackITA", "8000000", "Quick Racer", "phone").find("terminata"),
            std::string::npos);
  // The device's last race took 0.8 s and this one claims 20 s. The shorter of the two has to pass
  // between the writes, and hardly any time has.
  const std::string tooSoon = Write("TrackITA", "200000000", "Quick Racer", "phone");
  EXPECT_NE(tooSoon.find("Error9999"), std::string::npos) << tooSoon;
  // Another track, or another device, is another race.
  EXPECT_NE(Write("TrackSPA", "8000000", "Quick Racer", "phone").find("terminata"),
            std::string::npos);
  EXPECT_NE(Write("TrackITA", "7000000", "Quick Racer", "tablet").find("terminata"),
            std::string::npos);
  // Just longer than the 0.8 s that must pass, and far less than the 20 s of the new race, which
  // shows that the shorter time counts.
  std::this_thread::sleep_for(900ms);
  EXPECT_NE(Write("TrackITA", "200000000", "Quick Racer", "phone").find("terminata"),
            std::string::npos);
  // The board shows the tablet's 0.7 s, the best this name has on any device.
  EXPECT_EQ(Board("TrackITA"), std::vector<std::string>{"7000000|Quick Racer"});
  // The 20 s write was accepted but is slower, so the phone keeps its 0.8 s in the store.
  EXPECT_EQ(Sql("SELECT time FROM best_times WHERE device = 'phone' AND track = 'TrackITA'"),
            "8000000");
}

// Sets the store's schema version as the server keeps it.
std::string SetVersionSql(Store store, int version) {
  const std::string text = std::to_string(version);
  return store == Store::Sqlite
             ? "PRAGMA user_version = " + text
             : "DELETE FROM schema_version; INSERT INTO schema_version VALUES (" + text + ")";
}
// Gives the query that reads back what SetVersionSql sets; Sql returns the number as text for both
// stores.
std::string VersionSql(Store store) {
  return store == Store::Sqlite ? "PRAGMA user_version" : "SELECT version FROM schema_version";
}

TEST_P(ScoreServerTest, AnOlderStoreIsMigratedWithItsRecordsAndANewerOneIsRefused) {
  const Store store = GetParam().store;
  // The server must be down before its tables are dropped and rebuilt as an old store.
  EXPECT_EQ(server_->Stop(), 0);
  // The first servers' store: the scores table alone (an SQLite file of theirs wrote no version).
  ASSERT_EQ(Sql("DROP TABLE replay_jobs; DROP TABLE best_names; DROP TABLE device_writes;"
                "DROP TABLE best_times;"
                "CREATE TABLE best_times (track TEXT NOT NULL, \"user\" TEXT NOT NULL,"
                " device TEXT NOT NULL, time BIGINT NOT NULL,"
                " PRIMARY KEY (track, \"user\", device));"
                "INSERT INTO best_times VALUES ('TrackFIN', 'Old Timer', 'dev', 123456);"
                "INSERT INTO best_times VALUES ('TrackFIN', 'Old Timer', 'old-tablet', 123999);" +
                (store == Store::Sqlite ? SetVersionSql(store, 0) : SetVersionSql(store, 1))),
            "");
  // Starting is what migrates the store; no separate command is run.
  Start();
  // A new schema version has to be entered here and in the check's output below.
  EXPECT_EQ(Sql(VersionSql(store)), "4");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM replay_jobs"), "0") << "the replays' jobs table is made";
  EXPECT_NE(Write("TrackFIN", "120000", "New Timer", "dev2").find("terminata"), std::string::npos);
  // The old store holds two rows for Old Timer, 123456 and 123999. The board must show the name
  // once with the better time, taken from the old rows, since the other tables had been dropped.
  EXPECT_EQ(Board("TrackFIN"), (std::vector<std::string>{"120000|New Timer", "123456|Old Timer"}));

  const auto ready = testsupport::RunScoreServer({"--check", "--db", database_});
  EXPECT_EQ(ready.exitStatus, 0) << ready.output;
  EXPECT_NE(ready.output.find("schema version 4"), std::string::npos) << ready.output;
  EXPECT_EQ(ready.output.find("postgresql://"), std::string::npos) << "the address is not shown";

  EXPECT_EQ(server_->Stop(), 0);
  // 99 is higher than the 4 this server knows, which makes the store look as if a later server had
  // written it.
  ASSERT_EQ(Sql(SetVersionSql(store, 99)), "");
  const auto refused = testsupport::RunScoreServer({"--check", "--db", database_});
  EXPECT_EQ(refused.exitStatus, 1) << refused.output;
  EXPECT_NE(refused.output.find("newer"), std::string::npos) << refused.output;
  // Two rows from the old store and the one written after the migration.
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM best_times"), "3") << "a refused store is left as it was";
}

// With its own rules: floors from the track descriptions and one write per device in 10 s.
class ScoreServerRulesTest : public ScoreServerTest {
 protected:
  // With no flags the server falls back on its defaults, which are what the derived suite tests.
  ScoreServerSetup Rules() override { return ScoreServerSetup{"1.0", nullptr, {}}; }
};

TEST_P(ScoreServerRulesTest, TimesBelowTheTracksFloorAreRefused) {
  // Italy's estimate gives the best car an 11.3 s lap: its floor is 60 % of that, 6.8 s. Spain's
  // longer track has a floor of its own above 7 s.
  struct Case {
    const char* what;
    const char* track;
    const char* time;
    bool stored;
  };
  // 60 % of 11.3 s is 6.78 s, so 6.5 s is refused for Italy and 7 s stored. The same 7 s is
  // refused for Spain, which shows that floors belong to a track.
  const Case cases[] = {
      {"Italy in 6.5 s", "TrackITA", "65000000", false},
      {"Italy in 7 s", "TrackITA", "70000000", true},
      {"Spain in 7 s", "TrackSPA", "70000000", false},
      {"Spain in 30 s", "TrackSPA", "300000000", true},
  };
  // A new device for each case, so the limit of one write in 10 s cannot be what refuses it.
  int device = 0;
  for (const Case& c : cases) {
    const std::string reply =
        Write(c.track, c.time, "Honest Driver", "d" + std::to_string(++device));
    // Comparing with `stored` covers both directions: a wrong refusal fails as well as a wrong
    // acceptance.
    EXPECT_EQ(reply.find("-Scrittura sul file terminata-") != std::string::npos, c.stored)
        << c.what << ": " << reply;
    if (!c.stored) {
      EXPECT_NE(reply.find("Error9995"), std::string::npos) << c.what;
    }
  }
  EXPECT_EQ(RowsInDatabase(), "2");
}

TEST_P(ScoreServerRulesTest, ADeviceWritesOnceInTenSeconds) {
  EXPECT_NE(Write("TrackITA", "200000000", "First Write", "phone").find("terminata"),
            std::string::npos);
  // Faster than the first write, so it would have changed the board if it had been let through.
  const std::string again = Write("TrackITA", "190000000", "First Write", "phone");
  EXPECT_NE(again.find("Error9999"), std::string::npos) << again;
  // A refused write does not count: the other device is free, and a bad write takes no slot.
  EXPECT_NE(Write("TrackITA", "5", "Other Phone", "tablet").find("Error9995"), std::string::npos);
  // Sent right after the refused one, so it can succeed only if that write did not use up the
  // device's turn.
  EXPECT_NE(Write("TrackITA", "210000000", "Other Phone", "tablet").find("terminata"),
            std::string::npos);
  // The phone's first time is still there, so the refused write changed nothing.
  EXPECT_EQ(Board("TrackITA"),
            (std::vector<std::string>{"200000000|First Write", "210000000|Other Phone"}));
}

INSTANTIATE_TEST_SUITE_P(Stores, ScoreServerTest, testing::ValuesIn(kStores), StoreName);
// The derived suite needs a line of its own; the one above runs just the tests declared for the
// base class.
INSTANTIATE_TEST_SUITE_P(Stores, ScoreServerRulesTest, testing::ValuesIn(kStores), StoreName);

TEST(ScoreServerHttpsTest, ServesHttpsAndIsTrustedOnlyThroughItsAuthority) {
  testsupport::TempDir temp;
  const testsupport::TestCertificates certificates = testsupport::MakeTestCertificates(temp.Path());
  ASSERT_TRUE(certificates.Ok()) << certificates.failure;
  // The setup holds a pointer to the certificates, which are declared earlier and so outlive the
  // server.
  ScoreServerProcess server(temp.Path() / "scores.sqlite",
                            ScoreServerSetup{"2.3", &certificates, {}});
  ASSERT_TRUE(server.Started()) << server.Failure();
  ASSERT_EQ(server.BaseUrl().rfind("https://", 0), 0u);

  // The same request twice, with the authority as the one difference, so the failure of the second
  // comes from trust and not from the server.
  for (const bool trusted : {true, false}) {
    HttpClient client(engine::HttpOptions{.caFile = trusted ? certificates.caFile.string() : ""});
    std::optional<HttpResult> result;
    client.Start(server.BaseUrl() + "?Stato=Versione",
                 [&](HttpResult r) { result = std::move(r); });
    client.Poll(kWait);
    // Stops the test when no result came, because both branches below read from it.
    ASSERT_TRUE(result.has_value());
    if (trusted) {
      EXPECT_NE(result->body.find("VersioneAttuale=2.3"), std::string::npos) << result->error;
    } else {
      EXPECT_EQ(result->outcome, Outcome::TransportFailure);  // the system does not know our CA
    }
  }
}

TEST(ScoreServerRecordTest, RecordsEveryRequestTargetAsItArrived) {
  testsupport::TempDir temp;
  // The file lies in the temporary folder and goes away with it.
  const auto record = temp.Path() / "requests.txt";
  ScoreServerProcess server(temp.Path() / "scores.sqlite",
                            ScoreServerSetup{"1.0", nullptr, {"--record", record.string()}});
  ASSERT_TRUE(server.Started()) << server.Failure();
  HttpClient client;
  // One request is finished before the next one starts, so the order of the lines in the file is
  // fixed.
  for (const char* query : {"?Stato=Versione", "?Stato=Leggi&Track=TrackITA"}) {
    client.Start(server.BaseUrl() + query, [](const HttpResult&) {});
    client.Poll(kWait);
  }
  // The server is still running, so a target must already be in the file when its reply has
  // arrived, not just when the server stops.
  std::ifstream in(record);
  std::string first, second;
  std::getline(in, first);
  std::getline(in, second);
  // The target is kept with its slash and query just as it stood in the request line.
  EXPECT_EQ(first, "/?Stato=Versione");
  EXPECT_EQ(second, "/?Stato=Leggi&Track=TrackITA");
}

}  // namespace
