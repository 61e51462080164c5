// Online times proven by their replays, against the reference server and its verifier: a won
// online race's replay, sent after its write, is driven again and its time listed as verified (at
// 30 fps too); a write sent by hand with a faster time, or with a replay altered by one step, is
// not; replays that cannot be of the write are refused without running; the leader's verified
// race becomes the ghost of another player's next online race; on PostgreSQL, two server
// processes share the jobs and a killed one's job goes to the other.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/duration_text.h"
#include "common/ticks.h"
#include "engine/input_events.h"
#include "engine/widget.h"
#include "netwars_session.h"
#include "online/online_tracks.h"
#include "online/score_requests.h"
#include "online_italy_race.h"
#include "race/lap_ghost.h"
#include "race/track_race.h"
#include "support/frame_rate_script.h"
#include "support/test_postgres.h"

namespace onlinetest {
namespace {

using namespace std::chrono_literals;
using testsupport::TestHttpServer;

constexpr long kLapSteps = 1160;  // the scripted lap of Italy has ended by then

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// What an online race of Italy left: its time, its replay and what the race screen showed.
struct OnlineRace {
  std::string time;
  std::string replay;
  std::string saved;
};

// The scripted lap of Italy as an online race at `fps`, sent to `serverUrl` as the game sends it.
OnlineRace RaceItaly(const std::string& serverUrl, const std::filesystem::path& caFile,
                     const std::string& user, const std::string& device, long fps = 60) {
  testsupport::SessionOptions options;
  options.scene = "Italy";
  options.dt = 1.0f / static_cast<float>(fps);
  options.input = testsupport::AtFrameRate(
      testsupport::OnOddSteps(ReadFile(TILTRACE_SOURCE_DIR "/docs/examples/italy-lap.input")), fps);
  options.serverUrl = serverUrl;
  options.caFile = caFile;
  testsupport::HeadlessSession session(options);
  SeedOnlineItaly(session.Prefs(), user, device);
  OnlineRace race;
  if (!session.Boot()) {
    ADD_FAILURE() << session.Failure();
    return race;
  }
  const race::TrackRace* controller = session.FindScript<race::TrackRace>("Camera");
  if (controller == nullptr) {
    ADD_FAILURE() << "no race controller";
    return race;
  }
  // Up to the frame that ended the race: its clock reads the race time there (at 60 fps the
  // frame is that one step).
  for (long frame = 0; frame < kLapSteps * fps / 60 && !controller->State().replay.kept; ++frame) {
    session.RunFrames(1);
  }
  if (!controller->State().timing.ended) {
    ADD_FAILURE() << "the race did not end";
    return race;
  }
  race.time = common::TicksText(common::ToTicks(controller->State().timing.raceTime));
  race.replay = controller->State().replay.keptText;
  engine::Object* label = session.CurrentScene().Find("NetSaveResults");
  if (label != nullptr && label->GetWidget() != nullptr) race.saved = label->GetWidget()->Text();
  return race;
}

// One request to the server at `base`, GET or (with a body) POST.
engine::HttpResult Fetch(const std::string& base, const std::filesystem::path& caFile,
                         const std::string& query, std::optional<std::string> body = std::nullopt) {
  engine::HttpClient http(engine::HttpOptions{.caFile = caFile.string()});
  engine::HttpResult result;
  std::optional<engine::HttpPostBody> post;
  if (body) post = engine::HttpPostBody{"text/plain", std::move(*body)};
  http.Start(
      base + query, [&](engine::HttpResult r) { result = std::move(r); }, std::move(post));
  http.WaitForAll(10s);
  return result;
}

engine::HttpResult Fetch(const ReferenceServer& server, const std::string& query,
                         std::optional<std::string> body = std::nullopt) {
  return Fetch(server.BaseUrl(), server.CaFile(), query, std::move(body));
}

std::string WriteQuery(const char* operation, const std::string& time, const std::string& user,
                       const std::string& device) {
  return "?Stato=" + std::string(operation) + "&OnTrack=TrackITA&Time=" + time +
         "&User=" + engine::EscapeQueryValue(user) + "&DeviceId=" + device;
}

// The verified board once it reads `expected`, or what it read last after a bounded wait (the
// verifier drives each replay again in a process of its own).
std::string VerifiedOnceIt(const std::string& base, const std::filesystem::path& caFile,
                           const std::string& expected) {
  std::string lines;
  for (const auto until = std::chrono::steady_clock::now() + 20s;
       std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(50ms)) {
    lines = Fetch(base, caFile, "?Stato=Verified&Track=TrackITA").body;
    if (lines == expected) break;
  }
  return lines;
}

std::string VerifiedOnceIt(const ReferenceServer& server, const std::string& expected) {
  return VerifiedOnceIt(server.BaseUrl(), server.CaFile(), expected);
}

std::vector<std::string> VerifyingRules(std::vector<std::string> more) {
  std::vector<std::string> rules = BoardTestRules();
  rules.insert(rules.end(), more.begin(), more.end());
  return rules;
}

TEST(ReplayVerification, AWonOnlineRaceIsVerifiedAtSixtyAndAtThirtyFramesASecond) {
  ReferenceServer server(VerifyingRules({"--verify-workers", "2"}));
  ASSERT_EQ(server.Failure(), "");
  const OnlineRace sixty = RaceItaly(server.BaseUrl(), server.CaFile(), "Racer Sixty", "dev-60");
  const OnlineRace thirty =
      RaceItaly(server.BaseUrl(), server.CaFile(), "Racer Thirty", "dev-30", 30);
  ASSERT_EQ(sixty.saved, "Saved successfully on Sever.");
  ASSERT_EQ(thirty.saved, "Saved successfully on Sever.");
  ASSERT_FALSE(sixty.replay.empty());
  EXPECT_TRUE(thirty.replay == sixty.replay) << "the same race at either rate";

  const std::string both = "Racer Sixty\t" + sixty.time + "\nRacer Thirty\t" + sixty.time + "\n";
  EXPECT_EQ(VerifiedOnceIt(server, both), both);
  const std::vector<std::string> received = server.Received();
  for (const char* operation : {"Scrivi", "Replay"}) {
    EXPECT_THAT(received, ::testing::Contains(
                              "/" + WriteQuery(operation, sixty.time, "Racer Sixty", "dev-60")))
        << operation << ": the upload follows its write with the same values";
  }
  // The replay a verified race is fetched by is the one the race kept.
  EXPECT_EQ(Fetch(server, "?Stato=ReplayOf&Track=TrackITA&User=Racer%20Sixty").body, sixty.replay);
}

TEST(ReplayVerification, TheLeadersVerifiedRaceDrivesAsTheGhostOfTheNextOnlineRace) {
  ReferenceServer server(VerifyingRules({"--verify-workers", "1"}));
  ASSERT_EQ(server.Failure(), "");
  const OnlineRace leader = RaceItaly(server.BaseUrl(), server.CaFile(), "Fast Leader", "dev-1");
  const std::string verified = "Fast Leader\t" + leader.time + "\n";
  ASSERT_EQ(VerifiedOnceIt(server, verified), verified);

  // Another player, on a store with no ghost of its own: "NetWars" marks the leader's entry and
  // offers the ghost; choosing it fetches the replay and drives it again into a ghost.
  NetWarsSession screen(server.BaseUrl(), server.CaFile(), "5 click ButtonGhost\n");
  screen.Prefs().SetString("Track", "TrackITA");
  ASSERT_TRUE(screen.Boot());
  screen.Frames(4);
  EXPECT_EQ(screen.Text("RankVerified"), "\n*");
  EXPECT_TRUE(screen.Session().CurrentScene().FindIncludingHidden("ButtonGhost")->Shown());
  // Its drive is spread over the frames after the replay arrived.
  for (int frame = 0; frame < 120 && screen.Text("ButtonGhost") != "GHOST READY"; ++frame) {
    screen.Frames(1);
  }
  EXPECT_EQ(screen.Text("ButtonGhost"), "GHOST READY");
  const std::filesystem::path ghostFile = screen.Prefs().File().parent_path() / "leaderITA.txt";
  std::string problem;
  const std::optional<std::vector<race::GhostPose>> poses = race::LoadGhostLap(ghostFile, problem);
  ASSERT_TRUE(poses) << problem;
  EXPECT_NEAR(poses->back().seconds, std::stoll(leader.time) / 1e7, 0.05)
      << "the ghost is the leader's whole race";

  // That player's next online race on Italy: the ghost drives the leader's race on its clock.
  ExpectGhostInNextRace(screen.Prefs().File(), *poses);
}

// Where line `line` of "TextRank", a listing of `entries` entries after its blank first line in
// two columns of 16-pixel lines, is drawn on the headless game's 1280x720 screen.
engine::Vec2 ListingLine(NetWarsSession& screen, std::size_t line, std::size_t entries) {
  const engine::Rect rect = engine::PlaceOnScreen(screen.Widget("TextRank").layout, {1280, 720});
  const std::size_t perColumn = (entries + 1) / 2;
  const std::size_t column = (line - 1) / perColumn, row = 1 + (line - 1) % perColumn;
  return {rect.x + rect.width / 2 * static_cast<float>(column) + 40,
          rect.y + 16 * static_cast<float>(row) + 8};
}

// A finger put down and lifted at `point`, at the next frame's start.
void Tap(NetWarsSession& screen, engine::Vec2 point) {
  for (engine::PointerPhase phase : {engine::PointerPhase::Down, engine::PointerPhase::Up}) {
    screen.Session().GetPlatform().QueueInput(engine::PointerInput{1, phase, point});
  }
}

TEST(ReplayVerification, ATapOnAVerifiedRowChoosesItsRaceAsTheGhostAndOnAnUnprovenOneNothing) {
  ReferenceServer server(VerifyingRules({"--verify-workers", "1"}));
  ASSERT_EQ(server.Failure(), "");
  const std::string nowhere = "http://127.0.0.1:" + std::to_string(TestHttpServer::ClosedPort());
  const OnlineRace race = RaceItaly(nowhere + "/", {}, "Racer One", "dev-1");
  ASSERT_FALSE(race.replay.empty());
  // Two drivers proven by the race's replay, and a faster time that nothing proves: the board
  // lists the unproven one first, and the fastest proven one is the ghost chosen at first.
  const std::string faster = std::to_string(std::stoll(race.time) - 10'000'000);
  for (const char* user : {"Racer One", "Racer Two"}) {
    const std::string device = user == std::string("Racer One") ? "dev-1" : "dev-2";
    ASSERT_THAT(Fetch(server, WriteQuery("Scrivi", race.time, user, device)).body,
                ::testing::HasSubstr("terminata"));
    ASSERT_EQ(Fetch(server, WriteQuery("Replay", race.time, user, device), race.replay).body,
              "ReplayQueued");
  }
  ASSERT_THAT(Fetch(server, WriteQuery("Scrivi", faster, "Never Proven", "dev-3")).body,
              ::testing::HasSubstr("terminata"));
  const std::string both = "Racer One\t" + race.time + "\nRacer Two\t" + race.time + "\n";
  ASSERT_EQ(VerifiedOnceIt(server, both), both);

  NetWarsSession screen(server.BaseUrl(), server.CaFile(), "9 click ButtonGhost\n");
  screen.Prefs().SetString("Track", "TrackITA");
  ASSERT_TRUE(screen.Boot());
  screen.Frames(4);
  ASSERT_THAT(screen.Text("TextRank"),
              ::testing::EndsWith("---> Never Proven\n" + common::LapClockTextOfTicks(race.time) +
                                  " ---> Racer One\n" + common::LapClockTextOfTicks(race.time) +
                                  " ---> Racer Two"));
  const std::string clock = " " + common::LapClockTextOfTicks(race.time);
  EXPECT_EQ(screen.Text("TextGhost"), "GHOST: Racer One" + clock);

  struct TapCase {
    const char* what;
    std::size_t line;
    std::string ghost;   // "TextGhost" after the tap
    std::string button;  // "ButtonGhost"
  };
  const TapCase taps[] = {
      {"the second proven row, at the top of the second column", 3, "GHOST: Racer Two" + clock,
       "GET GHOST"},
      {"the unproven row changes nothing", 1, "GHOST: Racer Two" + clock, "GET GHOST"},
      {"the first proven row", 2, "GHOST: Racer One" + clock, "LEADER'S GHOST"},
      {"and the second again", 3, "GHOST: Racer Two" + clock, "GET GHOST"},
  };
  for (const TapCase& tap : taps) {
    Tap(screen, ListingLine(screen, tap.line, 3));
    screen.Frames(1);
    EXPECT_EQ(screen.Text("TextGhost"), tap.ghost) << tap.what;
    EXPECT_EQ(screen.Text("ButtonGhost"), tap.button) << tap.what;
  }

  // The button fetches the tapped row's race, as after a choice by ">"; while it is on its way a
  // tap on another row keeps the choice.
  screen.Frames(1);
  Tap(screen, ListingLine(screen, 2, 3));
  screen.Frames(1);
  EXPECT_THAT(screen.Text("TextGhost"), ::testing::EndsWith("Racer Two" + clock));
  for (int frame = 0; frame < 120 && screen.Text("ButtonGhost") != "GHOST READY"; ++frame) {
    screen.Frames(1);
  }
  EXPECT_EQ(screen.Text("TextGhost"), "GHOST READY: Racer Two" + clock);
  const std::vector<std::string> received = server.Received();
  EXPECT_THAT(received, ::testing::Contains("/?Stato=ReplayOf&Track=TrackITA&User=Racer%20Two"));
  EXPECT_THAT(
      received,
      ::testing::Not(::testing::Contains("/?Stato=ReplayOf&Track=TrackITA&User=Racer%20One")));
}

// One step of the race's input changed: the brake instead of the throttle at its 152nd step.
std::string AlteredByOneStep(const std::string& replay) {
  const std::string held = "\n152 1 0 0\n";
  std::string altered = replay;
  const std::size_t at = altered.find(held);
  if (at == std::string::npos) return {};
  altered.replace(at, held.size(), "\n151 1 0 0\n1 2 0 0\n");
  return altered;
}

TEST(ReplayVerification, OnlyProvenTimesAreListedUnderVerifiedOnly) {
  ReferenceServer server(VerifyingRules({"--verify-workers", "1", "--verified-only"}));
  ASSERT_EQ(server.Failure(), "");
  // The race driven with no server: its write fails, its replay is kept all the same.
  const std::string nowhere = "http://127.0.0.1:" + std::to_string(TestHttpServer::ClosedPort());
  const OnlineRace race = RaceItaly(nowhere + "/", {}, "Racer One", "dev-1");
  ASSERT_FALSE(race.replay.empty());
  const std::string altered = AlteredByOneStep(race.replay);
  ASSERT_FALSE(altered.empty()) << race.replay;
  const std::string faster = std::to_string(std::stoll(race.time) - 10'000'000);

  struct Sent {
    const char* what;
    std::string time;
    std::string user;
    std::string device;
    std::string replay;
  };
  // One worker takes the jobs in the order they came: the honest one last.
  const Sent sent[] = {
      {"a faster time by hand with the real replay", faster, "Fast Faker", "dev-2", race.replay},
      {"the real time with a replay altered by one step", race.time, "Step Changer", "dev-3",
       altered},
      {"the race as it was driven", race.time, "Racer One", "dev-1", race.replay},
  };
  for (const Sent& s : sent) {
    ASSERT_THAT(Fetch(server, WriteQuery("Scrivi", s.time, s.user, s.device)).body,
                ::testing::HasSubstr("terminata"))
        << s.what;
    const engine::HttpResult queued =
        Fetch(server, WriteQuery("Replay", s.time, s.user, s.device), s.replay);
    EXPECT_EQ(queued.status, 200) << s.what;
    EXPECT_EQ(queued.body, "ReplayQueued") << s.what;
  }
  const std::string honest = "Racer One\t" + race.time + "\n";
  EXPECT_EQ(VerifiedOnceIt(server, honest), honest);
  EXPECT_EQ(Fetch(server, "?Stato=Leggi&Track=TrackITA").body,
            "<html><body>\n<p>InizioDatiTracciato</p><p>" + race.time +
                "|Racer One</p><p>FineDatiTracciato</p>\n</body></html>\n");
  const engine::HttpResult none = Fetch(server, "?Stato=ReplayOf&Track=TrackITA&User=Fast%20Faker");
  EXPECT_EQ(none.status, 404);
  EXPECT_EQ(none.body, "NoReplay");
}

// The replay as if driven on another version of the track: one digit of its digest changed.
std::string OtherContent(std::string replay) {
  const std::size_t at = replay.find("\ncontent ") + std::string("\ncontent ").size();
  replay[at] = replay[at] == '0' ? '1' : '0';
  return replay;
}

TEST(ReplayVerification, ReplaysThatCannotProveTheirWriteAreRefusedWithoutRunning) {
  ReferenceServer server(VerifyingRules({"--verify-workers", "1"}));
  ASSERT_EQ(server.Failure(), "");
  const std::string nowhere = "http://127.0.0.1:" + std::to_string(TestHttpServer::ClosedPort());
  const OnlineRace race = RaceItaly(nowhere + "/", {}, "Racer One", "dev-1");
  ASSERT_FALSE(race.replay.empty());
  ASSERT_THAT(Fetch(server, WriteQuery("Scrivi", race.time, "Racer One", "dev-1")).body,
              ::testing::HasSubstr("terminata"));
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = race.replay;
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  const std::string steps = race.replay.substr(race.replay.find("\nsteps "));
  struct Case {
    const char* what;
    std::string time;
    std::string replay;
    int status;
    const char* code;
  };
  const Case cases[] = {
      {"over 64 KiB", race.time, race.replay + std::string(64 * 1024, '#'), 413, "too-large"},
      {"not a replay", race.time, "hello\n", 400, "malformed"},
      {"another content version", race.time, OtherContent(race.replay), 422, "unknown-content"},
      {"more steps than the limit allows", race.time,
       replaced(steps.substr(0, steps.find('\n', 1)), "\nsteps 99999"), 422, "over-budget"},
      {"a career race, not an online one", race.time, replaced("int NetWar 1", "int NetWar 0"), 400,
       "malformed"},
      {"no such write on record", race.time + "1", race.replay, 404, "no-write"},
  };
  for (const Case& c : cases) {
    const engine::HttpResult answer =
        Fetch(server, WriteQuery("Replay", c.time, "Racer One", "dev-1"), c.replay);
    EXPECT_EQ(answer.status, c.status) << c.what;
    EXPECT_EQ(answer.body, std::string("ReplayRefused=") + c.code) << c.what;
  }
  EXPECT_EQ(Fetch(server, "?Stato=Verified&Track=TrackITA").body, "") << "nothing was run";
}

// --- Several verifier processes on one PostgreSQL database ------------------------------------

// Low floors, no write interval or budget; each process verifies with one worker, and a job
// left by a verifier that died goes to another after a lease of 4 s.
testsupport::ScoreServerSetup VerifyingProcess(const std::string& verifier = "") {
  testsupport::ScoreServerSetup setup{
      "1.0", nullptr, VerifyingRules({"--verify-workers", "1", "--verify-lease", "4"})};
  if (!verifier.empty()) setup.extraArgs.insert(setup.extraArgs.end(), {"--verifier", verifier});
  return setup;
}

int VerifiedLines(const std::string& log) {
  const std::regex verified("verifier: replay of .*: verified");
  return static_cast<int>(
      std::distance(std::sregex_iterator(log.begin(), log.end(), verified), {}));
}

class SharedVerifiersTest : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::TestPostgres& postgres = testsupport::TestPostgres::Shared();
    if (postgres.Missing()) GTEST_SKIP() << postgres.Failure();
    ASSERT_TRUE(postgres.Ok()) << postgres.Failure();
    database_ = postgres.NewDatabase();
    ASSERT_FALSE(database_.empty()) << postgres.Failure();
    const std::string nowhere =
        "http://127.0.0.1:" + std::to_string(TestHttpServer::ClosedPort()) + "/";
    race_ = RaceItaly(nowhere, {}, "Racer One", "dev-1");
    ASSERT_FALSE(race_.replay.empty());
  }

  // The race's replay sent for a write of it by `user`, through `server`.
  void Send(const testsupport::ScoreServerProcess& server, const std::string& user) {
    const std::string device = "dev-" + std::to_string(user.size());
    ASSERT_THAT(Fetch(server.BaseUrl(), {}, WriteQuery("Scrivi", race_.time, user, device)).body,
                ::testing::HasSubstr("terminata"));
    EXPECT_EQ(
        Fetch(server.BaseUrl(), {}, WriteQuery("Replay", race_.time, user, device), race_.replay)
            .body,
        "ReplayQueued");
  }

  std::string database_;
  OnlineRace race_;
};

TEST_F(SharedVerifiersTest, TwoProcessesShareTheJobsAndEachIsVerifiedOnce) {
  testsupport::ScoreServerProcess first(database_, VerifyingProcess());
  testsupport::ScoreServerProcess second(database_, VerifyingProcess());
  ASSERT_TRUE(first.Started()) << first.Failure();
  ASSERT_TRUE(second.Started()) << second.Failure();
  std::string expected;
  const char* users[] = {"Driver Aaaaaa",    "Driver Bbbbbbb",    "Driver Cccccccc",
                         "Driver Ddddddddd", "Driver Eeeeeeeeee", "Driver Fffffffffff"};
  for (int i = 0; i < 6; ++i) {
    Send(i % 2 == 0 ? first : second, users[i]);
    expected += std::string(users[i]) + "\t" + race_.time + "\n";
  }
  EXPECT_EQ(VerifiedOnceIt(second.BaseUrl(), {}, expected), expected);
  const int byFirst = VerifiedLines(first.Log());
  const int bySecond = VerifiedLines(second.Log());
  EXPECT_EQ(byFirst + bySecond, 6) << "no job driven twice";
  EXPECT_GT(byFirst, 0);
  EXPECT_GT(bySecond, 0);
}

TEST_F(SharedVerifiersTest, AJobOfAVerifierThatDiedIsTakenByTheOther) {
  testsupport::TempDir folder;
  // A verifier that hangs once it has its job, so that its process is killed while it holds it.
  const std::filesystem::path hanging = folder.Path() / "hanging-verifier.sh";
  const std::filesystem::path took = folder.Path() / "took";
  {
    std::ofstream script(hanging);
    script << "#!/bin/sh\necho $$ > '" << took.string() << ".part'\nmv '" << took.string()
           << ".part' '" << took.string() << "'\nexec sleep 30\n";
  }
  std::filesystem::permissions(hanging, std::filesystem::perms::owner_all);
  testsupport::ScoreServerProcess dying(database_, VerifyingProcess(hanging.string()));
  ASSERT_TRUE(dying.Started()) << dying.Failure();
  Send(dying, "Racer One");
  for (int i = 0; i < 200 && !std::filesystem::exists(took); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(std::filesystem::exists(took)) << dying.Log();
  dying.Kill();
  // Its verifier outlives it, as it would on a machine that lost only the server: it goes too.
  std::ifstream pidFile(took);
  pid_t hung = 0;
  if (pidFile >> hung && hung > 0) kill(hung, SIGKILL);

  testsupport::ScoreServerProcess other(database_, VerifyingProcess());
  ASSERT_TRUE(other.Started()) << other.Failure();
  const std::string expected = "Racer One\t" + race_.time + "\n";
  EXPECT_EQ(VerifiedOnceIt(other.BaseUrl(), {}, expected), expected) << other.Log();
  EXPECT_EQ(VerifiedLines(other.Log()), 1);
}

}  // namespace
}  // namespace onlinetest
