// Walls on a fixture: a car held against one never passes through or sinks into it, forwards,
// backwards or sideways; markers across the road never push it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "race/car_body.h"
#include "race_session.h"

namespace racetest {
namespace {

// race_wall: the wall "MuroFondo" across the road with its near face at z 59.5 and its far face
// at 60.5, the wall "MuroDestro" along the right of the road with its face at x 7.5, a guide
// line along x 0, and the finish line "TraguardoWAL" at z 30 and "Check1WAL" at 36, both on the
// left half of the road (x -7 to -1).
constexpr float kEndWallNear = 59.5f;
constexpr float kEndWallFar = 60.5f;
constexpr float kSideWall = 7.5f;

TEST(Walls, ACarHeldAgainstAWallNeverSinksIntoIt) {
  struct Case {
    const char* what;
    engine::Vec3 at;
    float heading;
    const char* keys;        // held from the first race frame
    float minZ, maxZ, maxX;  // where the car's origin must stay
  };
  const float noseAtWall = kEndWallNear - race::kBodyHigh.z;
  const float tailAtWall = kEndWallFar - race::kBodyLow.z;
  const Case cases[] = {
      {"nose first, throttle held", {0, 0, 40}, 0, "up", 0, noseAtWall, kSideWall},
      {"nose first, no pedal", {0, 0, noseAtWall - 0.05f}, 0, "", 0, noseAtWall, kSideWall},
      {"reversing into it", {0, 0, tailAtWall + 0.3f}, 0, "down", tailAtWall, 200, kSideWall},
      {"grazing the side wall at 4 degrees", {5.5f, 0, -30}, 4, "up", -30, noseAtWall, kSideWall},
  };
  for (const Case& c : cases) {
    const std::string hold = *c.keys ? "101 key " + std::string(c.keys) + " down\n" : "";
    RaceSession race(RaceSeed().Level(3), hold, "race_wall");
    ASSERT_TRUE(race.Booted()) << race.Session().Failure();
    race.SkipFlyIn();
    race.PlaceCar(c.at, c.heading);
    // The deepest the body got into any wall, and the first frame the origin left its bounds.
    float deepest = 0.0f;
    int escaped = -1;
    for (int frame = 0; frame < 10 * 60 && escaped < 0; ++frame) {
      race.Frames(1);
      deepest = std::max(deepest, glm::length(race.BodyInObstacles()));
      const engine::Vec3 p = race.Object("supercar").WorldPosition();
      if (p.z < c.minZ - 1e-3f || p.z > c.maxZ + 1e-3f ||
          p.x + race::kBodyHigh.x > c.maxX + 1e-3f) {
        escaped = frame;
      }
    }
    EXPECT_EQ(escaped, -1) << c.what << ": the car got past the wall";
    EXPECT_EQ(deepest, 0.0f) << c.what;
  }
}

TEST(Walls, AStallRunsAtMostTheBoundsStepsAndTheCarStaysBeforeTheWall) {
  // Flat out for 2 s, then 7.7 units short of the wall a stall of a third of a second: its 20
  // steps would move the car some 15 units, into the wall; the frame runs only the bound's steps.
  RaceSession race(RaceSeed().Level(3), "101 key up down\n", "race_wall");
  race.SkipFlyIn();
  race.PlaceCar({0, 0, -40}, 0);
  race.Frames(120);
  ASSERT_GT(race.State().drive.speed, 40.0f);
  race.PlaceCar({0, 0, kEndWallNear - race::kBodyHigh.z - 7.7f}, 0);
  const float before = race.Object("supercar").WorldPosition().z;
  EXPECT_EQ(race.Session().GetPlatform().RunFrame(1.0f / 3.0f),
            engine::StepClock::kMaxStepsPerFrame);
  const float moved = race.Object("supercar").WorldPosition().z - before;
  EXPECT_GT(moved, 0.5f);  // the car drove on for the steps that ran
  EXPECT_LT(moved, 7.7f);
  EXPECT_EQ(glm::length(race.BodyInObstacles()), 0.0f);
}

TEST(Walls, TheRaceRulesAcrossTheRoadNeverPushTheCar) {
  // The body overlaps the finish line, then a checkpoint; standing still, it stays where it is.
  for (const float z : {30.0f, 36.0f}) {
    RaceSession race(RaceSeed(), "", "race_wall");
    race.SkipFlyIn();
    race.PlaceCar({-4.0f, 0.0f, z}, 0.0f);
    race.Frames(1);
    const engine::Vec3 p = race.Object("supercar").WorldPosition();
    EXPECT_FLOAT_EQ(p.x, -4.0f) << z;
    EXPECT_NEAR(p.z, z + 15.0f / 60.0f / 60.0f, 1e-4f) << z;  // one coasting step from rest
  }
}

}  // namespace
}  // namespace racetest
