// The online end of a race on the straight fixture track: the one score write of a win, the
// server's answer on the race screen, nothing sent for a loss, and the road back to "NetWars".
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/duration_text.h"
#include "common/ticks.h"
#include "netwars_session.h"
#include "race/track_race.h"

namespace onlinetest {
namespace {

using ::testing::HasSubstr;
using testsupport::TestHttpServer;

// The straight fixture track (tests/fixtures/scenes/race_straight.json): fault box at z -40, the
// finish line at 20, the checkpoints at 60 and 100; nothing within the centre ray's reach at -20.
constexpr float kFaultBoxZ = -40.0f;
constexpr float kFinishZ = 20.0f;
constexpr float kCheck1Z = 60.0f;
constexpr float kCheck2Z = 100.0f;
constexpr float kParkZ = -20.0f;
constexpr int kFlyInFrames = 100;
constexpr float kDt = 1.0f / 60.0f;

// Drives the straight by placing the car: one frame just before an object, then parked again.
class Driver {
 public:
  explicit Driver(NetWarsSession& screen) : screen_(screen) {}
  void Place(float z) {
    engine::Object* car = screen_.Session().CurrentScene().Find("supercar");
    ASSERT_NE(car, nullptr);
    car->SetWorldPosition({0.0f, 0.0f, z});
    car->SetWorldRotation(engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
  }
  void Touch(float z) {
    Place(z - 1.0f);
    screen_.Frames(1);
    Place(kParkZ);
  }
  void Wait(float ms) { screen_.Frames(static_cast<int>(std::ceil(ms / 1000.0f / kDt))); }
  // From the race scene's start: the fly-in, then one counted lap through both checkpoints.
  void OneLap() {
    screen_.Frames(kFlyInFrames);
    Place(kParkZ);
    Wait(1000);
    Touch(kFinishZ);
    Wait(1500);
    Touch(kCheck1Z);
    Touch(kCheck2Z);
    Wait(2100);
    Touch(kFinishZ);
  }
  race::TrackRace& Controller() {
    race::TrackRace* engine = screen_.Session().FindScript<race::TrackRace>("Camera");
    EXPECT_NE(engine, nullptr);
    return *engine;
  }

 private:
  NetWarsSession& screen_;
};

int Writes(const std::vector<std::string>& received) {
  return static_cast<int>(std::count_if(received.begin(), received.end(), [](const std::string& r) {
    return r.rfind("/?Stato=Scrivi", 0) == 0;
  }));
}

TEST(OnlineRoad, AWonRaceSendsOneWriteThatTheNextLeaderboardLists) {
  ReferenceServer server({"--write-interval", "0", "--floor", "TrackITA=1"});
  ASSERT_EQ(server.Failure(), "");
  NetWarsSession screen(server.BaseUrl(), server.CaFile(),
                        "1 type InputNome Racer One\n1 submit InputNome\n3 click BtnGo\n");
  screen.Prefs().SetInt("SetupLevel", 3);
  ASSERT_TRUE(screen.Boot());
  screen.Frames(2);
  EXPECT_EQ(screen.Text("TextRank"), "");  // nobody has raced yet
  screen.Frames(1);
  ASSERT_EQ(screen.SceneName(), "TargetsITA");
  // The target screen would start "Italy"; the straight fixture track races the same controller
  // in a few seconds.
  screen.Session().GetPlatform().RequestSceneLoad("race_straight");
  screen.Frames(1);
  ASSERT_EQ(screen.SceneName(), "race_straight");

  Driver driver(screen);
  driver.OneLap();
  const race::RaceState& race = driver.Controller().State();
  ASSERT_TRUE(race.timing.ended);
  ASSERT_THAT(screen.Text("TextResults"), ::testing::StartsWith("WIN: "));
  const std::string time = common::TicksText(common::ToTicks(race.timing.raceTime));
  // A headless frame waits for the reply, so the answer replaces "Saving..." in the frame the
  // race ended.
  EXPECT_EQ(screen.Text("NetSaveResults"), "Saved successfully on Sever.");

  const std::string device = screen.Prefs().GetString("DeviceId");
  const auto received = server.Received();
  EXPECT_EQ(Writes(received), 1);
  EXPECT_THAT(received, ::testing::Contains("/?Stato=Scrivi&OnTrack=TrackITA&Time=" + time +
                                            "&User=Racer%20One&DeviceId=" + device));

  // 5.5 s after the finish the leaderboard comes back and lists the time.
  screen.Frames(static_cast<int>(5.5f / kDt) + 2);
  ASSERT_EQ(screen.SceneName(), "NetWars");
  EXPECT_EQ(screen.Listing(), "\n" + common::LapClockTextOfTicks(time) + " ---> Racer One");
  EXPECT_EQ(Writes(server.Received()), 1);
}

// The store the leaderboard screen leaves for an online race.
void SeedOnlineRace(NetWarsSession& screen, const std::string& timeLimit) {
  screen.Prefs().SetInt("NetWar", 1);
  screen.Prefs().SetInt("TotLap", 1);
  screen.Prefs().SetInt("SetupLevel", 3);
  screen.Prefs().SetString("TimeLimit", timeLimit);
  screen.Prefs().SetString("Track", "TrackFIN");
  screen.Prefs().SetString("PlayerNome", "Racer One");
  screen.Prefs().SetString("DeviceId", "dev-1");
}

TEST(OnlineRaceEnd, ALostOrDisqualifiedRaceSendsNothingAndReturnsToNetWars) {
  for (const bool disqualified : {false, true}) {
    TestHttpServer server;
    NetWarsSession screen(server.BaseUrl(), {}, "", "race_straight");
    SeedOnlineRace(screen, disqualified ? "600000000" : "1");
    ASSERT_TRUE(screen.Boot());
    Driver driver(screen);
    if (disqualified) {
      screen.Frames(kFlyInFrames);
      driver.Place(kParkZ);
      driver.Touch(kFaultBoxZ);
      screen.Frames(1);
      EXPECT_EQ(screen.Text("TextResults"), "DISQUALIFIED!");
    } else {
      driver.OneLap();
      EXPECT_THAT(screen.Text("TextResults"), ::testing::StartsWith("LOSE: "));
    }
    EXPECT_EQ(screen.Text("NetSaveResults"), "");
    screen.Frames(static_cast<int>(5.5f / kDt) + 2);
    EXPECT_EQ(screen.SceneName(), "NetWars");
    screen.Frames(1);
    EXPECT_EQ(server.Requests("/?Stato=Scrivi&OnTrack=TrackFIN"), 0);
    EXPECT_EQ(server.TotalRequests(), 1) << "only the leaderboard read of NetWars";
  }
}

TEST(OnlineRaceEnd, TheRaceScreenShowsWhatTheServerAnsweredToTheWrite) {
  struct Case {
    const char* what;
    int status;
    std::string reply;
    std::string shown;
  };
  const std::string saved = "<p>-Scrittura sul file terminata-</p>";
  const Case cases[] = {
      {"saved", 200, saved, "Saved successfully on Sever."},
      {"refused by the server", 200, "<p>Error9999: one write per device</p>",
       "Error saving or connecting to server( <p>Error9999: one write per device</p> )."},
      {"unrecognised", 200, "<p>maintenance</p>",
       "Unknow error from to server( <p>maintenance</p> )."},
      {"empty reply", 200, "",
       "Error saving or connecting to server( Error9992: unreadable reply )."},
      {"http error", 503, saved,
       "Error saving or connecting to server( Error9993: error when saving on network )."},
  };
  for (const Case& c : cases) {
    TestHttpServer server;
    server.Fallback({c.status, c.reply});
    NetWarsSession screen(server.BaseUrl(), {}, "", "race_straight");
    SeedOnlineRace(screen, "600000000");
    ASSERT_TRUE(screen.Boot());
    Driver driver(screen);
    driver.OneLap();
    EXPECT_EQ(screen.Text("NetSaveResults"), c.shown) << c.what;
    screen.Frames(60);
    EXPECT_EQ(screen.Text("NetSaveResults"), c.shown) << c.what << ": shown once, then kept";
    EXPECT_EQ(server.TotalRequests(), 1) << c.what;
  }
}

TEST(OnlineRaceEnd, AWriteThatCannotConnectShowsTheClientErrorText) {
  NetWarsSession screen("http://127.0.0.1:" + std::to_string(TestHttpServer::ClosedPort()) + "/",
                        {}, "", "race_straight");
  SeedOnlineRace(screen, "600000000");
  ASSERT_TRUE(screen.Boot());
  Driver driver(screen);
  driver.OneLap();
  screen.Frames(1);
  EXPECT_EQ(screen.Text("NetSaveResults"),
            "Error saving or connecting to server( Error9993: error when saving on network ).");
}

}  // namespace
}  // namespace onlinetest
