// The reference score server against clients that try to stop or spoil it: slow and idle
// connections, slow TLS handshakes, oversize bodies, a second server on its port, missing floors,
// the per-address write budget and pooled database connections that died.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/http.h"
#include "support/headless_session.h"
#include "support/loopback_socket.h"
#include "support/test_http_server.h"
#include "support/test_postgres.h"

namespace {

using engine::HttpClient;
using engine::HttpResult;
using testsupport::ScoreServerProcess;
using testsupport::ScoreServerSetup;
using namespace std::chrono_literals;

// A floor of one tick per track lets any positive time through the floor check, so these tests can
// write times without computing a plausible one for the track.
const std::vector<std::string> kLowFloors = {"--floor", "TrackITA=1", "--floor", "TrackSPA=1",
                                             "--floor", "TrackFRA=1", "--floor", "TrackFIN=1"};

// Takes the list by value and adds the floors after the test's own flags, so the caller's list and
// kLowFloors both stay as they were.
std::vector<std::string> WithLowFloors(std::vector<std::string> args) {
  args.insert(args.end(), kLowFloors.begin(), kLowFloors.end());
  return args;
}

// Everything the peer sends until it closes the connection, or until `wait` passes.
struct Received {
  std::string bytes;
  // Stays false after a timeout. A connection that is still open can thus be told from one closed
  // without a byte, where `bytes` is empty as well.
  bool closed = false;  // the peer closed it (false: still open after `wait`)
};
Received ReadToClose(int fd, std::chrono::milliseconds wait) {
  // Splits the wait into whole seconds and the rest in microseconds: 5 s gives {5, 0} and 100 ms
  // gives {0, 100000}. The limit set with it holds for one recv call, so the wait starts again
  // after each piece received.
  timeval timeout{static_cast<time_t>(wait.count() / 1000),
                  static_cast<suseconds_t>(wait.count() % 1000 * 1000)};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  Received received;
  char buffer[4096];
  for (;;) {
    const ssize_t size = recv(fd, buffer, sizeof buffer, 0);
    if (size > 0) {
      received.bytes.append(buffer, static_cast<std::size_t>(size));
      continue;
    }
    // An orderly close reads as 0. A reset counts as closed too, because a peer that closes with
    // unread bytes still waiting may reset the connection instead. A timeout also returns -1, but
    // with another errno, and so leaves `closed` false.
    received.closed = size == 0 || errno == ECONNRESET;
    return received;
  }
}

// One raw request from `from`, and the whole reply.
std::string RawRequest(const std::string& from, int port, const std::string& request) {
  const int fd = testsupport::ConnectFrom(from, port);
  // The text stands in for a reply, so a test looking for a marker fails and prints the reason.
  if (fd < 0) return "no connection";
  // Without MSG_NOSIGNAL, writing to a connection the server has already closed would raise
  // SIGPIPE and end the whole test program.
  send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  // The reply ends when the server closes the connection. If it stays open, what has arrived is
  // returned after 5 s of silence.
  std::string reply = ReadToClose(fd, 5s).bytes;
  close(fd);
  return reply;
}

// The time is a fixed 10 s (100000000 ticks of 100 ns), below Italy's 25 s limit, so the device is
// the one thing that differs between two writes. The leading slash suits a raw request line;
// callers that append to BaseUrl() must drop it.
std::string WriteTarget(const std::string& device) {
  return "/?Stato=Scrivi&OnTrack=TrackITA&Time=100000000&User=Budget%20Racer&DeviceId=" + device;
}

// The body of one GET through the game's own client, which gives up after `wait`; nullopt when
// it got no whole reply.
std::optional<std::string> GameGet(const std::string& url, const std::string& caFile = "",
                                   std::chrono::milliseconds wait = 4s) {
  HttpClient client(
      engine::HttpOptions{.connectTimeout = wait, .totalTimeout = wait, .caFile = caFile});
  // Stays empty if the callback has not run by the time Poll returns, which is treated like a
  // failed request below.
  std::optional<HttpResult> result;
  client.Start(url, [&](HttpResult r) { result = std::move(r); });
  // Two seconds more than the client's own limits, so that its timeout can arrive through the
  // callback before polling ends.
  client.Poll(wait + 2s);
  if (!result || !result->Ok()) return std::nullopt;
  return result->body;
}

// What one bad client does on its connection until the test ends.
struct Attack {
  const char* what;
  bool https;
  // The total over all addresses. They are dealt out in turn, so 300 connections from 60 addresses
  // make five for each address.
  int connections;
  int addresses;  // spread over 127.0.1.1, 127.0.1.2, ...
  // Sent once the connection is made, then one byte of `trickle` every `every` (none: idle).
  std::string opening;
  // Repeated from its start when it runs out. Neither it nor its repetition may complete a
  // request, or the server would rightly answer and the test would fail.
  std::string trickle;
  // The pause between two bytes on the same connection. Idle attacks leave it at zero, and the
  // sending loop then uses a pause of its own.
  std::chrono::milliseconds every;
};

// The first bytes of a TLS ClientHello record: a handshake record announcing 512 bytes.
const std::string kTlsRecordStart = std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11);

// Must stay below kTlsRecordStart, which is copied in while the file's globals are initialised in
// order. The header attacks never send a blank line, so their request never ends. The TLS attack
// sends 11 bytes and at most 80 more, 91 in all, far short of the 512 announced. The attacks from
// many addresses open at most five connections from one address, below the limit of 8 set in the
// test, while those from a single address go well over it.
const Attack kAttacks[] = {
    {"slow headers", false, 40, 1, "GET /?Stato=Versione HTTP/1.1\r\n", "X-Slow: header line\r\n",
     100ms},
    {"slow headers from many addresses", false, 40, 40, "GET /?Stato=Versione HTTP/1.1\r\n",
     "X-Slow: header line\r\n", 100ms},
    {"slow TLS handshakes", true, 20, 20, kTlsRecordStart, std::string(600, '\x01'), 100ms},
    {"idle connections", false, 300, 1, "", "", 0ms},
    {"idle connections from many addresses", false, 300, 60, "", "", 0ms},
};

// Lets GoogleTest print the attack by name in its messages; without it the struct would be shown
// as raw bytes.
void PrintTo(const Attack& attack, std::ostream* out) {
  *out << attack.what;
}

class ScoreServerBadClientsTest : public testing::TestWithParam<Attack> {};

// Two serving threads and a deadline of 2 s: a server that gave a thread to a connection before
// its request was in would have both held by slow clients until the deadline, longer than the
// well-behaved client waits; one without a deadline, for as long as they trickle.
TEST_P(ScoreServerBadClientsTest, WellBehavedReadsAreAnsweredAndBadClientsAreClosedUnanswered) {
  const Attack& attack = GetParam();
  testsupport::TempDir temp;
  std::optional<testsupport::TestCertificates> certificates;
  // The certificate files go into the temporary folder. `temp` and `certificates` are declared
  // before the server, so they outlive the process that was given them.
  if (attack.https) {
    certificates = testsupport::MakeTestCertificates(temp.Path());
    ASSERT_TRUE(certificates->Ok()) << certificates->failure;
  }
  ScoreServerProcess server(
      temp.Path() / "scores.sqlite",
      ScoreServerSetup{"1.0", certificates ? &*certificates : nullptr,
                       WithLowFloors({"--threads", "2", "--request-deadline", "2000",
                                      "--connections-per-address", "8"})});
  ASSERT_TRUE(server.Started()) << server.Failure();

  // Taken before the first connection is made, so the time measured from here covers the start of
  // the attack as well.
  const auto attackStart = std::chrono::steady_clock::now();
  std::atomic<bool> stop{false};
  std::atomic<int> connected{0};
  // The three counters are atomic because one thread per address adds to them at once.
  std::atomic<int> closedUnanswered{0};
  std::atomic<int> answered{0};
  std::vector<std::thread> attackers;
  attackers.reserve(attack.addresses);
  for (int a = 0; a < attack.addresses; ++a) {
    // `a` is copied into the thread because the loop goes on changing it; the rest is shared by
    // reference, so the threads must be joined before this test returns.
    attackers.emplace_back([&, a] {
      const std::string from = "127.0.1." + std::to_string(a + 1);
      std::vector<int> fds;
      // Steps by the number of addresses to take this thread's share: with 300 connections and 60
      // addresses, thread 0 opens numbers 0, 60, 120, 180 and 240.
      for (int c = a; c < attack.connections; c += attack.addresses) {
        const int fd = testsupport::ConnectFrom(from, server.Port());
        // A connection that could not be made is left out of `connected`, so the final comparison
        // covers just those that existed.
        if (fd < 0) continue;
        ++connected;
        send(fd, attack.opening.data(), attack.opening.size(), MSG_NOSIGNAL);
        fds.push_back(fd);
      }
      // The 80 rounds of 100 ms bound the attack at about 8 s; normally `stop` ends it earlier, at
      // about 2.6 s.
      for (std::size_t sent = 0; !stop && sent < 80; ++sent) {
        // Idle attacks sleep as well, so that they watch `stop` without spinning.
        std::this_thread::sleep_for(attack.every.count() > 0 ? attack.every : 100ms);
        if (attack.trickle.empty()) continue;
        for (const int fd : fds) {
          // MSG_DONTWAIT keeps one full connection from holding up the others. The result is
          // ignored because the server may already have closed this one, which is what the test
          // wants.
          send(fd, &attack.trickle[sent % attack.trickle.size()], 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
      }
      for (const int fd : fds) {
        // The deadline is long past by now, so a short wait is enough. A connection that is still
        // open and silent raises neither counter and makes the last comparison fail. Any byte
        // counts as an answer, on a TLS connection too.
        const Received received = ReadToClose(fd, 100ms);
        if (received.closed && received.bytes.empty()) ++closedUnanswered;
        if (!received.bytes.empty()) ++answered;
        close(fd);
      }
    });
  }
  std::this_thread::sleep_for(200ms);  // the attack is in place

  const std::string caFile = certificates ? certificates->caFile.string() : "";
  // The reads run while the attackers hold their connections. Each gets 1.5 s, less than the 2 s
  // after which the deadline would free a held thread.
  for (int read = 0; read < 3; ++read) {
    const auto board = GameGet(server.BaseUrl() + "?Stato=Leggi&Track=TrackITA", caFile, 1500ms);
    // This marker closes a board's data block, so finding it shows that the records arrived to
    // their end.
    EXPECT_NE(board.value_or("no reply").find("FineDatiTracciato"), std::string::npos)
        << attack.what << ": read " << read << ": " << board.value_or("no reply");
  }
  // The attack outlives the deadline before the attackers look at their connections.
  std::this_thread::sleep_until(attackStart + 2600ms);
  // Must be set before the joins, or the threads would run through all their rounds. At 2.6 s the
  // 2 s deadline has passed with 600 ms to spare for connections made a little after the start.
  stop = true;
  for (std::thread& attacker : attackers) attacker.join();
  // Without this check, a run in which no connection was made would pass the last comparison as 0
  // equal to 0.
  EXPECT_GT(connected, 0) << attack.what;
  EXPECT_EQ(answered, 0) << attack.what << ": an unfinished request got a reply";
  EXPECT_EQ(closedUnanswered, connected) << attack.what << ": every bad connection is closed";
}

INSTANTIATE_TEST_SUITE_P(Attacks, ScoreServerBadClientsTest, testing::ValuesIn(kAttacks),
                         [](const testing::TestParamInfo<Attack>& info) {
                           // Test names may hold letters, digits and underscores, so other
                           // characters are replaced: "slow TLS handshakes" becomes
                           // "slow_TLS_handshakes". The results must differ from one another, or
                           // GoogleTest rejects the suite.
                           std::string name;
                           for (const char c : std::string(info.param.what)) {
                             // The cast is needed because isalnum is undefined for a negative
                             // char.
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

TEST(ScoreServerBodyTest, AnOversizeBodyIsRefusedWith413InPlainText) {
  testsupport::TempDir temp;
  ScoreServerProcess server(temp.Path() / "scores.sqlite",
                            ScoreServerSetup{"1.0", nullptr, kLowFloors});
  ASSERT_TRUE(server.Started()) << server.Failure();
  // 1.5 GB announced; a few bytes of it sent.
  const std::string reply = RawRequest("127.0.0.1", server.Port(),
                                       "POST /?Stato=Versione HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                       "Content-Length: 1500000000\r\n\r\n" +
                                           std::string(1000, 'x'));
  // rfind with position 0 finds the text at the very start or not at all, so this is a test for a
  // prefix.
  EXPECT_EQ(reply.rfind("HTTP/1.1 413", 0), 0u) << reply;
  EXPECT_NE(reply.find("Content-Type: text/plain"), std::string::npos) << reply;
  // The code must follow the blank line directly, which makes it the first thing in the body.
  EXPECT_NE(reply.find("\r\n\r\nError9990"), std::string::npos) << reply;
  EXPECT_EQ(reply.find("html"), std::string::npos) << reply;
  EXPECT_EQ(reply.find("EXCEPTION"), std::string::npos) << reply;
  // Refusing the body must leave the server able to answer the next client.
  EXPECT_TRUE(GameGet(server.BaseUrl() + "?Stato=Versione").has_value());
}

TEST(ScoreServerPortTest, ASecondServerOnABusyPortExitsWithAMessage) {
  testsupport::TempDir temp;
  ScoreServerProcess first(temp.Path() / "a.sqlite", ScoreServerSetup{"1.0", nullptr, kLowFloors});
  ASSERT_TRUE(first.Started()) << first.Failure();
  // The second server gets its own database file, so the port is the one thing the two compete
  // for.
  std::vector<std::string> args = WithLowFloors(
      {"--port", std::to_string(first.Port()), "--db", (temp.Path() / "b.sqlite").string()});
  const auto second = testsupport::RunScoreServer(args);
  EXPECT_EQ(second.exitStatus, 1) << second.output;
  EXPECT_NE(second.output.find("Address already in use"), std::string::npos) << second.output;
  // The failed start must not have disturbed the server that holds the port.
  const auto version = GameGet(first.BaseUrl() + "?Stato=Versione");
  ASSERT_TRUE(version.has_value());
  EXPECT_NE(version->find("VersioneAttuale=1.0"), std::string::npos);
}

TEST(ScoreServerFloorsTest, WithoutAFloorForEveryTrackTheServerDoesNotStart) {
  testsupport::TempDir temp;
  const std::filesystem::path empty = temp.Path() / "empty";
  const std::filesystem::path italyOnly = temp.Path() / "italy";
  std::filesystem::create_directories(empty);
  std::filesystem::create_directories(italyOnly);
  std::filesystem::copy_file(
      std::filesystem::path(TILTRACE_SOURCE_DIR) / "content/tracks/Italy.json",
      italyOnly / "Italy.json");
  // The temporary stream closes at the end of this statement, so the file is complete before a
  // server reads it.
  std::ofstream(italyOnly / "Broken.json") << "{ not json";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    // One of the missing tracks is enough. In the last case Italy is described and Spain set by
    // hand, so France is still without a floor.
    const char* missing;  // a track the message names
  };
  const Case cases[] = {
      {"a folder that does not exist", {"--tracks", "/nonexistent-tracks"}, "TrackITA"},
      {"an empty folder", {"--tracks", empty.string()}, "TrackFIN"},
      {"only Italy, and a broken description", {"--tracks", italyOnly.string()}, "TrackSPA"},
      {"only Italy, and Spain set by hand",
       {"--tracks", italyOnly.string(), "--floor", "TrackSPA=1"},
       "TrackFRA"},
  };
  for (const Case& c : cases) {
    // A check and a real start must refuse alike, or a check could pass for a server that then
    // does not come up.
    for (const bool check : {false, true}) {
      // Port 0 lets the system pick a free port, so a busy one cannot be the reason for the exit
      // status 1.
      std::vector<std::string> args = {"--port", "0", "--db", (temp.Path() / "s.sqlite").string()};
      if (check) args.push_back("--check");
      args.insert(args.end(), c.args.begin(), c.args.end());
      const auto run = testsupport::RunScoreServer(args);
      EXPECT_EQ(run.exitStatus, 1) << c.what << (check ? " (--check)" : "") << ": " << run.output;
      EXPECT_NE(run.output.find(std::string("no floor for")), std::string::npos) << run.output;
      EXPECT_NE(run.output.find(c.missing), std::string::npos) << c.what << ": " << run.output;
      // The server must give up before it opens its port, not after.
      EXPECT_EQ(run.output.find("listening on"), std::string::npos) << c.what;
    }
  }
  // Every track described, or set by hand: it starts.
  const auto ready = testsupport::RunScoreServer(WithLowFloors(
      {"--check", "--db", (temp.Path() / "s.sqlite").string(), "--tracks", empty.string()}));
  // The track folder is empty here, so the four floors given by hand must be enough without any
  // description.
  EXPECT_EQ(ready.exitStatus, 0) << ready.output;
}

// The interval per device is switched off, which leaves the budget of three writes per address as
// the rule under test.
TEST(ScoreServerBudgetTest, WritesArePacedPerClientAddressWhateverTheirDevices) {
  testsupport::TempDir temp;
  ScoreServerProcess server(
      temp.Path() / "scores.sqlite",
      ScoreServerSetup{"1.0", nullptr,
                       WithLowFloors({"--write-interval", "0", "--address-writes", "3"})});
  ASSERT_TRUE(server.Started()) << server.Failure();
  // Uses a raw request because that lets the test choose the address it comes from.
  const auto write = [&](const std::string& from, const std::string& device) {
    return RawRequest(from, server.Port(),
                      "GET " + WriteTarget(device) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  };
  for (int device = 1; device <= 3; ++device) {
    EXPECT_NE(write("127.0.0.1", "own-" + std::to_string(device)).find("terminata"),
              std::string::npos)
        << device;
  }
  // This device has not written before, so the refusal can come from nothing but the address.
  const std::string fourth = write("127.0.0.1", "own-4");
  EXPECT_NE(fourth.find("\r\n\r\nError9999"), std::string::npos) << fourth;
  // Another address has its own budget; reads are not counted.
  EXPECT_NE(write("127.0.0.2", "neighbour").find("terminata"), std::string::npos);
  // Read after the budget is spent, so a server that counted reads would refuse it.
  const auto board = GameGet(server.BaseUrl() + "?Stato=Leggi&Track=TrackITA");
  ASSERT_TRUE(board.has_value());
  EXPECT_NE(board->find("Budget Racer"), std::string::npos) << *board;
}

TEST(ScoreServerPostgresTest, PooledConnectionsThatDiedAreReplacedWithoutAFailedRequest) {
  testsupport::TestPostgres& postgres = testsupport::TestPostgres::Shared();
  // A machine without PostgreSQL skips the test; one where PostgreSQL is there but does not work
  // fails it on the next line.
  if (postgres.Missing()) GTEST_SKIP() << postgres.Failure();
  ASSERT_TRUE(postgres.Ok()) << postgres.Failure();
  const std::string database = postgres.NewDatabase();
  ASSERT_FALSE(database.empty()) << postgres.Failure();
  // Both write limits are off, because the writes below come quickly and from one address.
  ScoreServerProcess server(
      database, ScoreServerSetup{"1.0", nullptr,
                                 WithLowFloors({"--threads", "4", "--write-interval", "0",
                                                "--address-writes", "0"})});
  ASSERT_TRUE(server.Started()) << server.Failure();
  const std::string read = server.BaseUrl() + "?Stato=Leggi&Track=TrackITA";
  // The second round ends the connections that replaced the first ones, so recovery has to work
  // more than once.
  for (int round = 0; round < 2; ++round) {
    // Fills the pool, then ends every connection the server holds, as a database restart does.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(GameGet(read).has_value());
    // Limited to this test's database, and it leaves out the session running the query, which
    // would otherwise end itself. The count folds the result into one row.
    postgres.Query(database,
                   "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                   "WHERE datname = current_database() AND pid <> pg_backend_pid()");
    for (int i = 0; i < 3; ++i) {
      const auto board = GameGet(read);
      ASSERT_TRUE(board.has_value());
      EXPECT_NE(board->find("FineDatiTracciato"), std::string::npos) << round << ": " << *board;
      // Reads and writes alternate, so both must get past dead connections. Each write uses a new
      // device, such as "pool-1-2", and substr(1) drops the slash that BaseUrl() already ends
      // with.
      const auto written =
          GameGet(server.BaseUrl() +
                  WriteTarget("pool-" + std::to_string(round) + "-" + std::to_string(i)).substr(1));
      ASSERT_TRUE(written.has_value());
      EXPECT_NE(written->find("terminata"), std::string::npos) << round << ": " << *written;
    }
  }
}

}  // namespace
