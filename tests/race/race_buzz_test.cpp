// The phone buzzes once at an impact (not on every frame the car stays at the wall) and at the
// finish, on the fixture tracks.
#include <gtest/gtest.h>

#include "race/race_presentation.h"
#include "race_session.h"

namespace racetest {
namespace {

TEST(RaceBuzz, AWallHitBuzzesOnceWhileTheCarStaysThere) {
  RaceSession race(RaceSeed().Level(3), "101 key up down\n", "race_wall");
  ASSERT_TRUE(race.Booted()) << race.Session().Failure();
  engine::Device& device = race.Session().GetPlatform().GetDevice();
  race.SkipFlyIn();
  race.PlaceCar({0, 0, 40}, 0);
  EXPECT_EQ(device.TakeVibration(), 0) << "no buzz before the impact";
  const int before = device.VibrationsRequested();
  for (int frame = 0; !race.State().sounds.impactPlayed && frame < 10 * 60; ++frame) race.Frames(1);
  ASSERT_TRUE(race.State().sounds.impactPlayed) << "the car never hit the wall";
  EXPECT_EQ(device.TakeVibration(), race::kImpactBuzzMs);
  // The accelerator stays held: the car keeps pushing at the wall for a second.
  race.Frames(60);
  EXPECT_EQ(device.VibrationsRequested(), before + 1) << "one buzz for one impact";
}

TEST(RaceBuzz, TheFinishBuzzesOnce) {
  RaceSession race(RaceSeed().Limit("600000000"));
  ASSERT_TRUE(race.Booted());
  engine::Device& device = race.Session().GetPlatform().GetDevice();
  race.SkipFlyIn();
  race.Frames(60);
  race.Touch(kFinishZ);
  race.Frames(90);
  race.Touch(kCheck1Z);
  race.Touch(kCheck2Z);
  race.Frames(126);
  EXPECT_FALSE(race.State().timing.ended);
  const int before = device.VibrationsRequested();
  race.Touch(kFinishZ);
  race.Frames(1);
  ASSERT_TRUE(race.State().timing.ended);
  EXPECT_EQ(device.TakeVibration(), race::kFinishBuzzMs);
  race.Frames(60);
  EXPECT_EQ(device.VibrationsRequested(), before + 1) << "one buzz for the finish";
}

}  // namespace
}  // namespace racetest
