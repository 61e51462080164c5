// The ghost chosen on "NetWars": any verified entry of the board can be chosen (keys, pad and
// touch reach the choice), its replay is prepared a bounded number of steps a frame and becomes
// the ghost of the next online race; leaving midway, or a replay that is not one, stores nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/duration_text.h"
#include "common/ticks.h"
#include "netwars_session.h"
#include "online/online_tracks.h"
#include "online/ranking.h"
#include "online_italy_race.h"
#include "race/lap_ghost.h"
#include "race/replay_format.h"
#include "race/track_race.h"

namespace onlinetest {
namespace {

using testsupport::TestHttpServer;

constexpr long kLapSteps = 1300;  // the scripted lap of Italy has ended by then
const std::string kBoard = "/?Stato=Leggi&Track=TrackITA";
const std::string kVerified = "/?Stato=Verified&Track=TrackITA";

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A race that the score server would hold as verified: its time and its replay.
struct VerifiedRace {
  std::string user;
  std::string time;
  std::string replay;
};

// Every event after the first (the throttle at the start) six steps later: a driver a little late
// at every bend, so another race a little apart.
std::string SixStepsLater(const std::string& script) {
  std::istringstream in(script);
  std::ostringstream out;
  bool first = true;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    long step = 0;
    if (!(fields >> step)) continue;  // a comment
    std::string rest;
    std::getline(fields, rest);
    out << (first ? step : step + 6) << rest << '\n';
    first = false;
  }
  return out.str();
}

// The scripted lap of Italy as an online race, as written or six steps late, driven once per test
// program; with no server its write goes nowhere, but its replay is kept.
const VerifiedRace& ItalyRace(bool late) {
  static std::map<bool, VerifiedRace> races;
  if (auto found = races.find(late); found != races.end()) return found->second;
  VerifiedRace& race = races[late];
  race.user = late ? "Late Driver" : "Lap Driver";
  testsupport::SessionOptions options;
  options.scene = "Italy";
  const std::string lap = ReadFile(TILTRACE_SOURCE_DIR "/docs/examples/italy-lap.input");
  options.input = late ? SixStepsLater(lap) : lap;
  testsupport::HeadlessSession session(options);
  SeedOnlineItaly(session.Prefs(), race.user);
  if (!session.Boot()) {
    ADD_FAILURE() << session.Failure();
    return race;
  }
  const race::TrackRace* controller = session.FindScript<race::TrackRace>("Camera");
  for (long frame = 0;
       frame < kLapSteps && controller != nullptr && !controller->State().replay.kept; ++frame) {
    session.RunFrames(1);
  }
  if (controller == nullptr || !controller->State().replay.kept) {
    ADD_FAILURE() << race.user << ": the race kept no replay";
    return race;
  }
  race.time = common::TicksText(common::ToTicks(controller->State().timing.raceTime));
  race.replay = controller->State().replay.keptText;
  return race;
}

// A score server that lists `races` (fastest first) as verified and holds their replays.
void ServeVerified(TestHttpServer& server, const std::vector<const VerifiedRace*>& races) {
  std::string board = "<p>InizioDatiTracciato</p>", verified;
  for (const VerifiedRace* race : races) {
    board += "<p>" + race->time + "|" + race->user + "</p>";
    verified += race->user + "\t" + race->time + "\n";
    server.Reply("/?Stato=ReplayOf&Track=TrackITA&User=" + engine::EscapeQueryValue(race->user),
                 {200, race->replay});
  }
  server.Reply(kBoard, {200, board + "<p>FineDatiTracciato</p>"});
  server.Reply(kVerified, {200, verified});
}

// Runs frames (a bounded number) until "TextGhost" no longer says the ghost is on its way.
std::string GhostOnceSettled(NetWarsSession& screen) {
  for (int frame = 0; frame < 120; ++frame) {
    std::string text = screen.Text("TextGhost");
    if (text.starts_with("GHOST READY") || text.starts_with("NO GHOST")) return text;
    screen.Frames(1);
  }
  return screen.Text("TextGhost");
}

// The replay as if driven on another version of its track's content.
std::string OtherContentVersion(std::string replay) {
  std::string problem;
  const std::optional<race::RaceReplay> read = race::ReadReplay(replay, problem);
  if (!read) return replay;
  const std::size_t at = replay.find(read->contentVersion);
  if (at != std::string::npos) {
    replay.replace(at, read->contentVersion.size(), std::string(read->contentVersion.size(), '0'));
  }
  return replay;
}

std::filesystem::path LeaderFile(NetWarsSession& screen) {
  return screen.Prefs().File().parent_path() / "leaderITA.txt";
}

std::string Clock(const VerifiedRace& race) {
  return common::LapClockTextOfTicks(race.time);
}

TEST(GhostChoice, TheSecondVerifiedEntrysGhostIsPreparedOverFramesAndDrivesTheNextRace) {
  const VerifiedRace* slow = &ItalyRace(false);
  const VerifiedRace* fast = &ItalyRace(true);
  ASSERT_FALSE(slow->replay.empty());
  ASSERT_FALSE(fast->replay.empty());
  if (std::stoll(fast->time) > std::stoll(slow->time)) std::swap(fast, slow);
  ASSERT_NE(fast->time, slow->time) << "two races that tell their ghosts apart";
  TestHttpServer server;
  ServeVerified(server, {fast, slow});

  // The choice steps on by the ">" button, by touch (a click) and by keys (focus it, Enter).
  NetWarsSession screen(server.BaseUrl(), {}, "5 click ButtonGhostNext\n7 click ButtonGhost\n");
  ASSERT_TRUE(screen.Boot());
  screen.Frames(4);
  EXPECT_EQ(screen.Text("RankVerified"), "\n*\n*");
  EXPECT_EQ(screen.Text("TextGhost"), "GHOST: " + fast->user + " " + Clock(*fast));
  EXPECT_EQ(screen.Text("ButtonGhost"), "LEADER'S GHOST");
  screen.Frames(1);
  EXPECT_EQ(screen.Text("TextGhost"), "GHOST: " + slow->user + " " + Clock(*slow));
  EXPECT_EQ(screen.Text("ButtonGhost"), "GET GHOST");

  // The replay arrives in the frame that asked for it; its drive is spread over the frames after,
  // each showing how far it has got, and nothing is stored before it has ended.
  screen.Frames(2);
  EXPECT_EQ(server.Requests("/?Stato=ReplayOf&Track=TrackITA&User=" +
                            engine::EscapeQueryValue(slow->user)),
            1);
  EXPECT_EQ(server.Requests("/?Stato=ReplayOf&Track=TrackITA&User=" +
                            engine::EscapeQueryValue(fast->user)),
            0);
  std::vector<std::string> shown;
  for (int frame = 0; frame < 120 && !screen.Text("TextGhost").starts_with("GHOST READY");
       ++frame) {
    shown.push_back(screen.Text("TextGhost"));
    EXPECT_FALSE(std::filesystem::exists(LeaderFile(screen))) << shown.back();
    screen.Frames(1);
  }
  // At most a frame's share of steps a frame: the drive takes at least steps ÷ share frames.
  std::string problem;
  const std::optional<race::RaceReplay> replay = race::ReadReplay(slow->replay, problem);
  ASSERT_TRUE(replay) << problem;
  EXPECT_GE(static_cast<std::int64_t>(shown.size()),
            replay->Steps() / online::Ranking::kGhostStepsPerFrame)
      << "the drive is spread over frames";
  EXPECT_EQ(shown.back().substr(0, 16), "PREPARING GHOST ");
  EXPECT_EQ(screen.Text("TextGhost"), "GHOST READY: " + slow->user + " " + Clock(*slow));
  EXPECT_EQ(screen.Text("ButtonGhost"), "GHOST READY");

  const std::optional<std::vector<race::GhostPose>> poses =
      race::LoadGhostLap(LeaderFile(screen), problem);
  ASSERT_TRUE(poses) << problem;
  EXPECT_NEAR(poses->back().seconds, std::stoll(slow->time) / 1e7, 0.05)
      << "the ghost is the chosen race, not the leader's";
  ExpectGhostInNextRace(screen.Prefs().File(), *poses);
}

TEST(GhostChoice, TheChoiceWrapsAndKeysReachIt) {
  const VerifiedRace* slow = &ItalyRace(false);
  const VerifiedRace* fast = &ItalyRace(true);
  if (std::stoll(fast->time) > std::stoll(slow->time)) std::swap(fast, slow);
  TestHttpServer server;
  ServeVerified(server, {fast, slow});
  // Tab from RACE ONLINE (focused at the start) reaches the ghost's buttons, in scene order; two
  // presses of Enter on ">" step to the second entry and round to the first.
  NetWarsSession screen(server.BaseUrl(), {},
                        "5 press tab\n6 press tab\n7 press enter\n8 press enter\n");
  ASSERT_TRUE(screen.Boot());
  screen.Frames(6);
  const engine::Widget* focus = screen.Session().GetPlatform().Ui().KeyFocus();
  EXPECT_EQ(focus, &screen.Widget("ButtonGhostNext"));
  screen.Frames(1);
  EXPECT_EQ(screen.Text("TextGhost"), "GHOST: " + slow->user + " " + Clock(*slow));
  screen.Frames(1);
  EXPECT_EQ(screen.Text("TextGhost"), "GHOST: " + fast->user + " " + Clock(*fast));
}

TEST(GhostChoice, LeavingMidPreparationStoresNothing) {
  const VerifiedRace& race = ItalyRace(false);
  struct Case {
    const char* what;
    const char* leave;
    const char* sceneAfter;
  };
  const Case cases[] = {{"back to the menu", "ButtonMenu", "MainMenu"},
                        {"another track", "ButtonSPA", "NetWars"}};
  for (const Case& c : cases) {
    TestHttpServer server;
    ServeVerified(server, {&race});
    NetWarsSession screen(server.BaseUrl(), {},
                          "5 click ButtonGhost\n12 click " + std::string(c.leave) + "\n");
    ASSERT_TRUE(screen.Boot());
    screen.Frames(11);
    EXPECT_EQ(screen.Text("TextGhost").substr(0, 16), "PREPARING GHOST ") << c.what;
    screen.Frames(60);
    EXPECT_EQ(screen.SceneName(), c.sceneAfter) << c.what;
    EXPECT_FALSE(std::filesystem::exists(LeaderFile(screen))) << c.what;
    EXPECT_FALSE(std::filesystem::exists(LeaderFile(screen).string() + ".part")) << c.what;
  }
}

TEST(GhostChoice, AReplayThatIsNotOneShowsWhyAndKeepsTheStoredGhost) {
  const VerifiedRace& race = ItalyRace(false);
  struct Case {
    const char* what;
    testsupport::CannedReply reply;
    const char* shown;
  };
  const Case cases[] = {
      {"not a replay", {200, "tiltrace-replay 9\nnonsense"}, "NO GHOST: the replay is damaged"},
      {"cut short",
       {200, race.replay.substr(0, race.replay.size() / 2)},
       "NO GHOST: the replay is damaged"},
      {"refused", {404, "NoReplay"}, "NO GHOST: the server sent no replay"},
      {"another version of the track",
       {200, OtherContentVersion(race.replay)},
       "NO GHOST: another version of the track"},
  };
  for (const Case& c : cases) {
    TestHttpServer server;
    ServeVerified(server, {&race});
    server.Reply("/?Stato=ReplayOf&Track=TrackITA&User=" + engine::EscapeQueryValue(race.user),
                 c.reply);
    NetWarsSession screen(server.BaseUrl(), {}, "5 click ButtonGhost\n");
    const std::string kept = "a ghost fetched before";
    ASSERT_TRUE(screen.Boot());
    { std::ofstream(LeaderFile(screen)) << kept; }
    EXPECT_EQ(GhostOnceSettled(screen), c.shown) << c.what;
    EXPECT_EQ(screen.Text("ButtonGhost"), "NO GHOST") << c.what;
    EXPECT_EQ(ReadFile(LeaderFile(screen)), kept) << c.what;
  }
}

}  // namespace
}  // namespace onlinetest
