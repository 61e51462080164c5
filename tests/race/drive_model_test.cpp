// The drive model: throttle bands, brakes and the reverse delay, coasting, no ground ahead,
// engine pitch and the speedometer.
#include <gtest/gtest.h>

#include "race/drive_model.h"
#include "race/steering.h"
#include "race_session.h"

namespace racetest {
namespace {

// Checks the car's speed rules at two depths. The table tests call pure functions with speeds on
// both sides of their band edges. The fixture tests then advance one frame at a time on a race
// record of their own, so a test can set a speed, take one step and compare it with hand-worked
// arithmetic. The last tests drive a whole session by key input and read its own record, sounds
// and pictures. Step sizes below are per frame of kDt, so a rate of 15 moves the speed by 0.25.
constexpr float kDt = 1.0f / 60.0f;

TEST(ThrottleRate, FallsBandByBandWithTheLowerBoundIncluded) {
  struct Case {
    float velocita;
    float horsepower;
    float rate;
  };
  // The rate is a band value times horsepower: 21.99 still gives 20, while 22 already gives 15.
  // The comparison is exact, so the product must come out as the same float.
  const Case cases[] = {
      {-15.0f, 1.0f, 20.0f}, {0.0f, 0.3f, 20.0f * 0.3f},  {21.99f, 1.0f, 20.0f},
      {22.0f, 1.0f, 15.0f},  {34.9f, 2.1f, 15.0f * 2.1f}, {35.0f, 1.0f, 12.0f},
      {55.0f, 1.0f, 9.0f},   {80.0f, 1.5f, 6.0f * 1.5f},  {119.9f, 1.0f, 6.0f},
      {120.0f, 1.0f, 3.0f},  {400.0f, 2.1f, 3.0f * 2.1f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(race::ThrottleRate(c.velocita, c.horsepower), c.rate) << c.velocita;
  }
}

TEST(EnginePitch, DropsAtEachBandEdge) {
  struct Case {
    float velocita;
    float pitch;
  };
  // From 3 upwards the pitch is the speed over a divisor that grows with the band: 21.9 / 11 is
  // about 1.99, then 22 / 18 falls to about 1.22. Below 3, reversing included, it stays at 0.5.
  const Case cases[] = {
      {-15.0f, 0.5f},         {2.9f, 0.5f},           {3.0f, 3.0f / 11.0f},
      {21.9f, 21.9f / 11.0f}, {22.0f, 22.0f / 18.0f}, {35.0f, 35.0f / 28.0f},
      {55.0f, 55.0f / 40.0f}, {80.0f, 80.0f / 60.0f}, {200.0f, 200.0f / 60.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(race::EnginePitch(c.velocita), c.pitch) << c.velocita;
}

TEST(SpeedText, RoundsKmhToNearestWithHalvesToEven) {
  struct Case {
    float velocita;
    const char* text;
  };
  // Metres per second times 3.6: 1.25 gives 4.5 and rounds to 4, 3.75 gives 13.5 and rounds to 14.
  // A small negative speed, -0.36 km/h, must print without a minus sign.
  const Case cases[] = {
      {25.0f, "90 Km/h"}, {-15.0f, "-54 Km/h"}, {1.25f, "4 Km/h"},
      {3.75f, "14 Km/h"}, {11.25f, "40 Km/h"},  {-1.25f, "-4 Km/h"},
      {0.1f, "0 Km/h"},   {-0.1f, "0 Km/h"},    {10.416667f, "38 Km/h"},
  };
  for (const Case& c : cases) EXPECT_EQ(race::SpeedText(c.velocita), c.text) << c.velocita;
}

// Single speed-update steps on a record of the car's numbers.
class SpeedUpdate : public ::testing::Test {
 protected:
  // The record takes the session's clock, so `race` has to be declared before `state`; members are
  // built in that order.
  SpeedUpdate() : state(race.Session().GetPlatform().GetClock()) {
    state.setup.horsepower = 1.0f;
    state.setup.brakePower = 0.5f;
    state.sensors.topDistance = 1.0f;  // ground ahead
  }
  // One frame of the engine clock, then one speed step.
  void Step(int touchPow) {
    // The reverse delay is measured on the engine clock, so without this frame it would never run
    // out.
    race.Frames(1);
    race::UpdateSpeed(state.drive, state.setup, state.sounds, touchPow, state.sensors.topDistance,
                      race::kTrackRaceSettings, kDt);
  }

  RaceSession race;
  race::RaceState state;
};

TEST_F(SpeedUpdate, BrakeStopsThenHoldsHalfASecondThenReversesToTheFloor) {
  state.drive.speed = 10.0f;
  for (int frame = 1; frame <= 10; ++frame) Step(-1);
  EXPECT_NEAR(state.drive.speed, 5.0f, 1e-4f);  // 0.5 a frame at 60 frames per second
  while (state.drive.speed > 0.0f) Step(-1);
  EXPECT_FALSE(state.drive.reverseDelay.IsRunning());

  Step(-1);  // the first braking frame at a standstill starts the delay
  EXPECT_TRUE(state.drive.reverseDelay.IsRunning());
  for (int frame = 0; frame < 28; ++frame) Step(-1);
  EXPECT_EQ(state.drive.speed, 0.0f);  // held, 0.48 s into the delay
  // The delay passes half a second within these four frames, leaving room for at most two
  // reversing steps of 0.25, hence the -0.5 bound.
  for (int frame = 0; frame < 4; ++frame) Step(-1);
  EXPECT_LT(state.drive.speed, 0.0f);
  EXPECT_GE(state.drive.speed, -0.5f);

  for (int frame = 0; frame < 120; ++frame) Step(-1);
  const float floor = state.drive.speed;
  EXPECT_LE(floor, -15.0f);
  // The limit is tested before a step is taken, so the speed may pass -15 by less than one step,
  // then stays put.
  EXPECT_GT(floor, -15.0f - 15.0f * kDt);
  Step(-1);
  EXPECT_EQ(state.drive.speed, floor);
}

TEST_F(SpeedUpdate, ReverseDelayReArmsOnlyStrictlyBetweenOneAndThree) {
  struct Case {
    float velocita;
    bool reset;
  };
  for (const Case c :
       {Case{2.0f, true}, Case{1.0f, false}, Case{3.0f, false}, Case{-2.0f, false}}) {
    state.drive.reverseDelay.Restart();
    // Lets some time build up, so that zero elapsed ticks can only come from a reset.
    race.Frames(1);
    state.drive.speed = c.velocita;
    race::ResetReverseDelay(state.drive);
    EXPECT_EQ(!state.drive.reverseDelay.IsRunning(), c.reset) << c.velocita;
    EXPECT_EQ(state.drive.reverseDelay.ElapsedTicks() == 0, c.reset) << c.velocita;
  }
}

TEST_F(SpeedUpdate, DelayLeftRunningFromAnEarlierReverseReversesAtOnce) {
  state.drive.reverseDelay.Start();
  race.Frames(40);            // 0.67 s: the delay is long over
  state.drive.speed = -4.0f;  // skipped the 1..3 band, as after an obstacle rebound
  Step(-1);
  EXPECT_FLOAT_EQ(state.drive.speed, -4.0f - 15.0f * kDt);
}

TEST_F(SpeedUpdate, CoastingDriftsTowardsZeroAndCreepsFromZero) {
  struct Case {
    float before;
    float after;
  };
  // Zero counts with the negative speeds and is pushed up by 0.25; a positive speed is pulled down
  // by the same amount.
  for (const Case c : {Case{0.0f, 15.0f * kDt}, Case{10.0f, 10.0f - 15.0f * kDt},
                       Case{-3.0f, -3.0f + 15.0f * kDt}}) {
    state.drive.speed = c.before;
    Step(0);
    EXPECT_FLOAT_EQ(state.drive.speed, c.after) << c.before;
  }
}

TEST_F(SpeedUpdate, WithoutGroundAheadThrottlePullsTowards22AndBrakesHalf) {
  state.sensors.topDistance = race::kTopRayMissed;
  // An engine above 1 shows that the pull towards 22 ignores horsepower. At exactly 22 the speed
  // still rises, by 10 * kDt.
  state.setup.horsepower = 2.1f;
  struct Case {
    int touchPow;
    float before;
    float after;
  };
  const Case cases[] = {
      {1, 30.0f, 30.0f - 50.0f * kDt},
      {1, 22.0f, 22.0f + 10.0f * kDt},
      {1, -5.0f, -5.0f + 10.0f * kDt},
      {-1, 10.0f, 10.0f - 0.5f * 30.0f * kDt},
  };
  for (const Case& c : cases) {
    state.drive.speed = c.before;
    Step(c.touchPow);
    EXPECT_FLOAT_EQ(state.drive.speed, c.after) << c.touchPow << " from " << c.before;
  }
}

TEST_F(SpeedUpdate, ThrottleAt22ReArmsTheImpactSoundAndOnlyThere) {
  // The speed before the step decides: 21.9 ends the step near 22.23 yet does not re-arm, while
  // 34.9 re-arms although it ends above 35.
  for (const float velocita : {21.9f, 22.0f, 34.9f, 35.0f}) {
    state.sounds.impactPlayed = true;
    state.drive.speed = velocita;
    Step(1);
    EXPECT_EQ(state.sounds.impactPlayed, !(velocita >= 22.0f && velocita < 35.0f)) << velocita;
  }
}

// Through the real controller: the engine sound, the car's movement and the pedal pictures.
TEST(DriveModel, FullThrottleReaches22AfterAbout1Point1SecondsAtLevel2) {
  RaceSession race(RaceSeed().Level(2), "101 key up down\n");
  race.SkipFlyIn();
  EXPECT_TRUE(race.Object("ImgAcceleratore").ShownSelf());
  // 66 frames are 1.1 s, and 20 a second for that long gives 22.
  race.Frames(66);
  const race::RaceState& state = race.State();
  EXPECT_NEAR(state.drive.speed, 22.0f, 0.3f);
  EXPECT_FLOAT_EQ(state.sounds.engineHum->Volume(), 1.0f);
  // Pitch is compared with the speed after the frame, so the sound must be set from the updated
  // speed, not the previous one.
  EXPECT_FLOAT_EQ(state.sounds.engineHum->Pitch(), race::EnginePitch(state.drive.speed));
  // The car has moved by the integrated speed along +z: about 22 * 1.1 / 2.
  EXPECT_NEAR(state.parts.car->WorldPosition().z, 12.1f, 0.5f);
  EXPECT_FALSE(race.Object("ImgAcceleratore").ShownSelf());
  EXPECT_FALSE(race.Object("ImgFreno").ShownSelf());
  EXPECT_EQ(race.Text("speedo"), race::SpeedText(state.drive.speed));
}

TEST(DriveModel, CoastingLeavesThePedalPicturesAndSetsHalfVolume) {
  RaceSession race;
  race.SkipFlyIn();
  race.Frames(30);
  EXPECT_TRUE(race.Object("ImgAcceleratore").ShownSelf());
  EXPECT_TRUE(race.Object("ImgFreno").ShownSelf());
  EXPECT_FLOAT_EQ(race.State().sounds.engineHum->Volume(), 0.5f);
  // Coasting from rest adds 0.25 and then takes it off again, so the speed stays under 0.3 instead
  // of building up.
  EXPECT_LT(race.State().drive.speed, 0.3f);
}

}  // namespace
}  // namespace racetest
