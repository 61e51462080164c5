// The best lap's ghost: its file beside the store, damaged files, and the ghost's drive.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "common/ticks.h"
#include "race/lap_ghost.h"
#include "race_session.h"

namespace racetest {
namespace {

using race::GhostPose;

// The ghost lies in the folder of the preferences store and carries the track tag TST, the same
// tag that ends the key "BestLapTST".
std::filesystem::path GhostFileOf(RaceSession& race) {
  return race.Prefs().File().parent_path() / "ghostTST.txt";
}

// The run-up crossing, then one lap through both checkpoints.
void DriveOneLap(RaceSession& race) {
  // Call this after the fly-in. Its 100 frames, these 60 and the touch make 161 frames, about 2.68
  // s, so the crossing passes the 2000 ms rule and is timed.
  race.Frames(60);
  race.Touch(kFinishZ);
  // Brings the first checkpoint to about 4.2 s after the scene start, past the 4.001 s from which
  // checkpoints count.
  race.Frames(90);
  race.Touch(kCheck1Z);
  race.Touch(kCheck2Z);
  race.Frames(126);
  race.Touch(kFinishZ);
}

TEST(GhostFile, KeepsTheLapAndRefusesDamagedFiles) {
  testsupport::TempDir dir;
  // A pose is seconds, position and rotation with w first. The car gains 4 in z each half second
  // while turning about y by 0, 45 and 90 degrees.
  const std::vector<GhostPose> lap = {{0.0f, {0, 0, 0}, {1, 0, 0, 0}},
                                      {0.5f, {1, 0, 4}, {0.9239f, 0, 0.3827f, 0}},
                                      {1.0f, {2, 0, 8}, {0.7071f, 0, 0.7071f, 0}}};
  const auto file = dir.Path() / "ghostTST.txt";
  ASSERT_TRUE(race::SaveGhostLap(file, lap));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "ghostTST.txt.part"));
  // The text a stream writes with nine digits: the form every ghost file so far holds.
  std::ostringstream expected;
  // The header line and the pose count come first, then one line of eight numbers for each pose.
  expected << "tiltrace-ghost 1\n3\n";
  // Nine significant digits are enough to read any float back exactly.
  expected.precision(9);
  for (const GhostPose& p : lap) {
    expected << p.seconds << ' ' << p.position.x << ' ' << p.position.y << ' ' << p.position.z
             << ' ' << p.rotation.w << ' ' << p.rotation.x << ' ' << p.rotation.y << ' '
             << p.rotation.z << "\n";
  }
  std::ifstream written(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), expected.str());
  std::string problem;
  const auto read = race::LoadGhostLap(file, problem);
  ASSERT_TRUE(read) << problem;
  ASSERT_EQ(read->size(), 3u);
  EXPECT_NEAR((*read)[1].position.z, 4.0f, 1e-5f);
  EXPECT_NEAR((*read)[2].rotation.y, 0.7071f, 1e-4f);
  // 0.75 s falls between the poses at 0.5 s (z 4) and 1.0 s (z 8), which gives z 6.
  const GhostPose between = race::GhostPoseAt(*read, 0.75f);
  EXPECT_NEAR(between.position.z, 6.0f, 1e-4f) << "halfway between the poses around it";
  EXPECT_NEAR(race::GhostPoseAt(*read, 5.0f).position.z, 8.0f, 1e-5f) << "held at the end";

  struct Damaged {
    const char* what;
    std::string text;  // empty: no file at all
  } cases[] = {
      {"missing", ""},
      {"another format", "hello\n2\n"},
      {"cut short", "tiltrace-ghost 1\n3\n0 0 0 0 1 0 0 0\n0.5 1 0 4 1 0 0 0\n"},
      {"not a number", "tiltrace-ghost 1\n2\n0 0 0 0 1 0 0 0\n0.5 x 0 4 1 0 0 0\n"},
      {"not finite", "tiltrace-ghost 1\n2\n0 0 0 0 1 0 0 0\n0.5 nan 0 4 1 0 0 0\n"},
      {"time running back", "tiltrace-ghost 1\n2\n1 0 0 0 1 0 0 0\n0.5 1 0 4 1 0 0 0\n"},
      {"absurd count", "tiltrace-ghost 1\n99999999999\n"},
      {"a rotation of all zeros", "tiltrace-ghost 1\n2\n0 0 0 0 1 0 0 0\n0.5 1 0 4 0 0 0 0\n"},
      {"a rotation far from unit length",
       "tiltrace-ghost 1\n2\n0 0 0 0 2 0 0 0\n0.5 1 0 4 1 0 0 0\n"},
  };
  for (const Damaged& c : cases) {
    const auto damaged = dir.Path() / "damaged.txt";
    // Without this, a case with empty text would load the file left by the case before it.
    std::filesystem::remove(damaged);
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // load.
    if (!c.text.empty()) std::ofstream(damaged) << c.text;
    // Cleared so that an earlier case's message cannot satisfy the file name check.
    problem.clear();
    EXPECT_FALSE(race::LoadGhostLap(damaged, problem)) << c.what;
    EXPECT_NE(problem.find("damaged.txt"), std::string::npos) << c.what << ": " << problem;
  }
}

TEST(Ghost, TheBestLapIsWrittenBesideTheStoreWhenItIsStored) {
  RaceSession race;
  ASSERT_TRUE(race.Booted());
  race.SkipFlyIn();
  DriveOneLap(race);
  race.Frames(1);
  const race::RaceState& s = race.State();
  ASSERT_EQ(race.Prefs().GetString("BestLapTST"), common::TicksText(s.timing.bestLapTicks));
  std::string problem;
  const auto lap = race::LoadGhostLap(GhostFileOf(race), problem);
  ASSERT_TRUE(lap) << problem;
  const float lapSeconds =
      std::chrono::duration<float>(common::FromTicks(s.timing.bestLapTicks)).count();
  // One pose a frame from the lap clock's restart to the frame before the lap was timed.
  EXPECT_NEAR(lap->back().seconds, lapSeconds, 1.5f / 60.0f);
  // With one frame for each touch the lap is 90 + 2 + 126 + 1 = 219 frames, or 3.65 s, so about
  // 219 poses are expected.
  EXPECT_NEAR(static_cast<float>(lap->size()), lapSeconds * 60.0f, 2.0f);
  EXPECT_NEAR(lap->back().position.z, kParkZ, 0.5f) << "the car's pose, parked between touches";
}

struct ReplayCase {
  // Also serves as the test's name suffix, so it may hold only letters, digits and underscores.
  const char* what;
  bool damaged;
};

class GhostReplay : public ::testing::TestWithParam<ReplayCase> {};

TEST_P(GhostReplay, DrivesTheRecordedPosesFromTheRaceClocksStart) {
  const ReplayCase& c = GetParam();
  RaceSession race(RaceSeed().Laps(3));
  ASSERT_TRUE(race.Booted());
  // Ten seconds from z 0 to z 100, turned a quarter round on the way.
  if (c.damaged) {
    // Promises two poses but breaks off after seven of the first one's eight numbers. Either file
    // is written after boot, as its folder comes from the session, and before the race begins.
    std::ofstream(GhostFileOf(race)) << "tiltrace-ghost 1\n2\n0 0 0 0 1 0 0";
  } else {
    ASSERT_TRUE(race::SaveGhostLap(
        GhostFileOf(race),
        {{0.0f, {0, 0, 0}, {1, 0, 0, 0}}, {10.0f, {0, 0, 100}, {0.7071f, 0, 0.7071f, 0}}}));
  }
  race.SkipFlyIn();
  engine::Object& ghost = race.Object("Ghost");
  // Together with the fly-in these put the crossing at about 2.18 s, late enough to be timed and
  // so to start the race clock.
  race.Frames(30);
  EXPECT_FALSE(ghost.ShownSelf()) << c.what << ": no ghost before the race clock runs";
  race.Touch(kFinishZ);  // the race clock starts
  race.Frames(119);
  const float raced = std::chrono::duration<float>(race.State().timing.raceClock.Elapsed()).count();
  // A clock that had barely run would let a ghost standing at z 0 pass the position check.
  ASSERT_GT(raced, 1.9f);
  EXPECT_EQ(ghost.ShownSelf(), !c.damaged) << c.what;
  if (c.damaged) return;
  // The recording covers 100 in z over 10 s, so after 1.98 s the ghost should be near z 19.8.
  EXPECT_NEAR(ghost.WorldPosition().z, raced * 10.0f, 1e-2f);
  EXPECT_EQ(ghost.GetCollider(), nullptr) << "the ghost never collides";
  EXPECT_NEAR(race.Object("supercar").WorldPosition().z, kParkZ, 0.5f)
      << "the car is where the race put it";
}

INSTANTIATE_TEST_SUITE_P(Files, GhostReplay,
                         ::testing::Values(ReplayCase{"recorded_lap", false},
                                           ReplayCase{"damaged_file", true}),
                         [](const ::testing::TestParamInfo<ReplayCase>& info) {
                           return std::string(info.param.what);
                         });

TEST(Ghost, AHalfWrittenCopyLeftByAKilledRunIsRemovedWhenTheRaceBegins) {
  RaceSession race;
  ASSERT_TRUE(race.Booted());
  // The suffix is added to the whole name, giving "ghostTST.txt.part", the name that saving must
  // not leave behind.
  const std::filesystem::path part = GhostFileOf(race).string() + ".part";
  std::ofstream(part) << "tiltrace-ghost 1\n400\n0 0 0";
  race.SkipFlyIn();
  race.Frames(1);
  EXPECT_FALSE(std::filesystem::exists(part));
}

}  // namespace
}  // namespace racetest
