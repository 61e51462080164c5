// The opening fly-in and the pedals: the camera's glide, the forgotten pedal touch, the arrow keys
// from the first race frame, both pedals at once, a finger sliding between pedals.
#include <gtest/gtest.h>

#include "race/pedals.h"
#include "race_session.h"

namespace racetest {
namespace {

TEST(FlyIn, CameraGlidesFromBehindAndAboveToTheChaseOffsetIn100Frames) {
  RaceSession race(RaceSeed(), "1 key up down\n");
  engine::Object& camera = race.Object("Camera");
  struct Step {
    int frames;
    engine::Vec3 at;
  };
  const Step steps[] = {{1, {0.0f, 3.9f, -9.95f}},
                        {49, {0.0f, 3.0f + 50.0f / 110.0f, -7.5f}},
                        {50, {0.0f, 3.0f, -5.0f}}};
  for (const Step& step : steps) {
    race.Frames(step.frames);
    const engine::Vec3 at = camera.WorldPosition();
    EXPECT_NEAR(at.x, step.at.x, 1e-5f);
    EXPECT_NEAR(at.y, step.at.y, 1e-5f);
    EXPECT_NEAR(at.z, step.at.z, 1e-5f);
    // Nothing else runs: the car stands although the up arrow is held.
    EXPECT_EQ(race.State().drive.speed, 0.0f);
    EXPECT_EQ(race.State().input.pedal, 0);
    EXPECT_EQ(race.Text("LapTime"), "");
  }
  race.Frames(1);  // frame 101: the arrow key acts at once
  EXPECT_EQ(race.State().input.pedal, 1);
  EXPECT_GT(race.State().drive.speed, 0.0f);
  // The lap clock has run since the scene started: 101 frames of 1/60 s.
  EXPECT_EQ(race.Text("LapTime"), "TIME: 00:01.683");
}

TEST(FlyIn, APedalTouchedDuringItCountsOnlyWhenEnteredAgain) {
  RaceSession race(RaceSeed(),
                   "50 enter ButtonAcc\n"
                   "120 exit ButtonAcc\n"
                   "121 enter ButtonAcc\n");
  race.Frames(119);
  EXPECT_EQ(race.State().input.pedal, 0);
  EXPECT_FALSE(race.State().pedals.fingerOnThrottle);
  EXPECT_TRUE(race.Object("ImgAcceleratore").ShownSelf());
  race.Frames(2);
  EXPECT_EQ(race.State().input.pedal, 1);
  EXPECT_FALSE(race.Object("ImgAcceleratore").ShownSelf());
}

TEST(Pedals, CommandTable) {
  EXPECT_EQ(race::PedalCommand(true, false), 1);
  EXPECT_EQ(race::PedalCommand(false, true), -1);
  EXPECT_EQ(race::PedalCommand(true, true), 0);
  EXPECT_EQ(race::PedalCommand(false, false), 0);
}

TEST(Pedals, KeysAndButtonsCombineAndBothAtOnceCoasts) {
  // Frame by frame after the fly-in: what is held, and the command it gives.
  RaceSession race(RaceSeed(),
                   "101 key up down\n"
                   "102 enter ButtonFre\n"    // up arrow and brake pedal
                   "103 key up up\n"          // brake pedal alone
                   "104 enter ButtonAcc 1\n"  // a second finger on the accelerator
                   "105 exit ButtonFre\n"     // the first finger lifts: throttle
                   "106 key down down\n"      // accelerator and down arrow
                   "107 exit ButtonAcc 1\n"   // down arrow alone
                   "108 key down up\n");
  race.SkipFlyIn();
  for (const int expected : {1, 0, -1, 0, 1, 0, -1, 0}) {
    race.Frames(1);
    EXPECT_EQ(race.State().input.pedal, expected)
        << "frame " << race.Session().GetPlatform().FrameNumber();
  }
}

}  // namespace
}  // namespace racetest
