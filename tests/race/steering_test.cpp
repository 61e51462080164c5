// Steering: the sensor rays on the fixture track, guidance terms, the assistance weight in float
// arithmetic, steering limits, skid and roll, turning, and the chase camera.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input.h"
#include "race/pedals.h"
#include "race/steering.h"
#include "race_session.h"

namespace racetest {
namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kHalfLine = 0.1f;  // the guide line colliders are 0.2 wide

// Side distances and guidance as the real rays find them, the car parked at `z` for one frame.
TEST(SensorRays, MeasureTheGuideLineAndTheGround) {
  struct Case {
    float z;
    float frontLeftDistance, frontRightDistance, rearLeftDistance, rearRightDistance;
    float headingError, sideOffset, guidanceSteer;
    float topDistance;
  };
  const float l2 = 17.0f - kHalfLine, r2 = 13.0f - kHalfLine;  // line 2 right of the car
  const float l4 = 19.0f - kHalfLine, r4 = 11.0f - kHalfLine;  // line 4 right of the car
  const Case cases[] = {
      {0.0f, l2, r2, l2, r2, 0.0f, 4.0f, 0.2f, 1.0f},
      // Line 2 right at the car and 4 right 15 ahead: heading error 2, offset term 4.
      {140.0f, l4, r4, l2, r2, 2.0f, 4.0f, 0.6f, 1.0f},
      // Past the end of the ground and of the guide line: every ray misses.
      {260.0f, 100.0f, 100.0f, 100.0f, 100.0f, 0.0f, 0.0f, 0.0f, race::kTopRayMissed},
  };
  for (const Case& c : cases) {
    RaceSession race;
    race.SkipFlyIn();
    race.PlaceCar(c.z);
    race.Frames(1);
    const race::RaceState& s = race.State();
    EXPECT_NEAR(s.sensors.frontLeftDistance, c.frontLeftDistance, 1e-3f) << c.z;
    EXPECT_NEAR(s.sensors.frontRightDistance, c.frontRightDistance, 1e-3f) << c.z;
    EXPECT_NEAR(s.sensors.rearLeftDistance, c.rearLeftDistance, 1e-3f) << c.z;
    EXPECT_NEAR(s.sensors.rearRightDistance, c.rearRightDistance, 1e-3f) << c.z;
    EXPECT_NEAR(s.guidance.headingError, c.headingError, 1e-3f) << c.z;
    EXPECT_NEAR(s.guidance.sideOffset, c.sideOffset, 1e-3f) << c.z;
    EXPECT_NEAR(s.guidance.guidanceSteer, c.guidanceSteer, 1e-3f) << c.z;
    EXPECT_NEAR(s.sensors.topDistance, c.topDistance, 1e-3f) << c.z;
    EXPECT_NEAR(s.sensors.topRayOrigin.z, c.z + 6.0f, 1e-3f);
  }
}

TEST(SensorRays, AMissDropsTheAssistanceAndItClimbsBackByFrames) {
  RaceSession race(RaceSeed().Level(3));  // ceiling 0.35
  race.SkipFlyIn();
  race.Frames(5);
  EXPECT_FLOAT_EQ(race.State().guidance.guidanceWeight,
                  0.4f);  // above the ceiling until the first miss
  race.PlaceCar(260.0f);
  race.Frames(1);
  EXPECT_EQ(race.State().guidance.guidanceWeight, 0.0f);
  race.PlaceCar(0.0f);
  race.Frames(10);
  EXPECT_NEAR(race.State().guidance.guidanceWeight, 0.05f, 1e-5f);
  race.Frames(100);
  EXPECT_NEAR(race.State().guidance.guidanceWeight, 0.355f, 1e-5f);
}

TEST(SensorRays, AHitOnAnythingButTheGuideLineKeepsTheLastDistance) {
  struct Case {
    float before;  // where the car stands the frame before it reaches the pole
    float rearLeftDistance;
  };
  // At z 170 the rear-left ray finds the line 4 right; at 260 it finds nothing.
  for (const Case c : {Case{170.0f, 19.0f - kHalfLine}, Case{260.0f, 100.0f}}) {
    RaceSession race;
    race.SkipFlyIn();
    race.PlaceCar(c.before);
    race.Frames(1);
    race.PlaceCar(180.0f);  // the pole left of the road blocks the rear-left ray
    race.Frames(1);
    const race::RaceState& s = race.State();
    ASSERT_TRUE(s.sensors.rearLeftHit.has_value());
    EXPECT_EQ(s.sensors.rearLeftHit->Name(), "Lampione");
    EXPECT_NEAR(s.sensors.rearLeftDistance, c.rearLeftDistance, 1e-3f) << c.before;
    EXPECT_EQ(s.guidance.guidanceWeight == 0.0f, c.rearLeftDistance == 100.0f) << c.before;
  }
}

TEST(AssistanceWeight, ClimbsInFloatStepsToJustAboveItsCeiling) {
  struct Case {
    float ceiling;
    int framesBelow;  // frames that still find it below the ceiling
    float end;        // where 32-bit float steps of 0.005 from 0 stop
  };
  for (const Case c : {Case{0.4f, 80, 0x1.9eb842p-2f}, Case{0.35f, 70, 0x1.6b8512p-2f}}) {
    race::RaceState s;
    s.sensors.frontLeftDistance = s.sensors.frontRightDistance = s.sensors.rearLeftDistance =
        s.sensors.rearRightDistance = 15.0f;
    s.guidance.guidanceWeight = 0.0f;
    s.setup.guidanceWeightCeiling = c.ceiling;
    const race::DriverInput input;
    auto step = [&] { race::ComputeSteering(s.guidance, s.sensors, s.setup, input); };
    for (int frame = 0; frame < c.framesBelow; ++frame) step();
    EXPECT_LT(s.guidance.guidanceWeight, c.ceiling);
    step();
    EXPECT_EQ(s.guidance.guidanceWeight, c.end) << c.ceiling;
    step();
    EXPECT_EQ(s.guidance.guidanceWeight, c.end) << c.ceiling;
  }
}

TEST(SteeringValue, BlendsPlayerAndGuidanceAndCapsOnlyFromAbove) {
  struct Case {
    float axis, tiltX, guidanceSteer, guidanceWeight;
    float inclina;
  };
  const Case cases[] = {
      {0.5f, 0.1f, 0.6f, 0.4f, 0.6f * 0.4f + 0.7f * 0.6f},
      {1.0f, 1.0f, 0.0f, 0.0f, 1.0f},     // 3 is capped to 1
      {-1.0f, -1.0f, 0.0f, 0.0f, -3.0f},  // a hard left passes below -1
      {0.0f, 0.0f, 1.0f, 0.4f, 0.4f},     // guidance alone
  };
  for (const Case& c : cases) {
    race::RaceState s;
    s.sensors.frontLeftDistance = s.sensors.frontRightDistance = s.sensors.rearLeftDistance =
        s.sensors.rearRightDistance = 15.0f;
    s.guidance.guidanceSteer = c.guidanceSteer;
    s.guidance.guidanceWeight = s.setup.guidanceWeightCeiling = c.guidanceWeight;
    engine::Input input;
    input.SetDirectAxis("Horizontal", c.axis);
    input.SetAcceleration({c.tiltX, -1.0f, 0.0f});
    race::ReadPlayerControls(s.input, s.pedals, input, s.setup.hold);
    race::ComputeSteering(s.guidance, s.sensors, s.setup, s.input);
    EXPECT_FLOAT_EQ(s.guidance.steer, c.inclina) << c.axis << " " << c.tiltX;
    EXPECT_FLOAT_EQ(s.guidance.steerMagnitude, std::fabs(c.inclina));
    EXPECT_EQ(s.input.tilt, c.tiltX);
  }
}

// How the player holds the phone, as the options store it, read by the race at its start.
TEST(TiltHold, TheStoredHoldTurnsAndCentresThePhonesTilt) {
  struct Case {
    const char* what;
    int invert, centre;  // "TiltInvert", "TiltCentre" (thousandths of g)
    float steersBy;      // the tilt the steering gets from a phone leaning 0.3 g right
  };
  const Case cases[] = {
      {"as_the_phone_reads", 0, 0, 0.3f},
      {"inverted_steers_the_other_way", 1, 0, -0.3f},
      {"resting_tilt_centred_steers_straight", 0, 300, 0.0f},
      {"inverted_about_the_resting_tilt", 1, 200, -0.1f},
      {"centre_beyond_one_g_reads_as_one_g", 0, 5000, -0.7f},
      {"unknown_invert_value_reads_as_the_nearest", 7, 0, -0.3f},
      // 0.3f - 0.123f is not the float nearest 0.177: the replay would keep nine digits.
      {"centred_tilt_kept_to_thousandths", 0, 123, 0.177f},
  };
  for (const Case& c : cases) {
    RaceSession race(RaceSeed().Int("TiltInvert", c.invert).Int("TiltCentre", c.centre),
                     "1 tilt 0.3 -1 0\n");
    race.SkipFlyIn();
    race.Frames(1);
    EXPECT_EQ(race.State().input.tilt, c.steersBy) << c.what;
  }
}

// The limits on the real chassis and skid sound of the fixture car.
TEST(SteeringLimits, LowSpeedAndGripLimitTheTurnSkidAndRoll) {
  constexpr float kUnchanged = 0.9f;  // skid volume before the step
  constexpr float kNoRoll = 7.0f;     // roll before the step
  struct Case {
    float velocita, inclina, grip;
    float turn, skid, roll;
  };
  const Case cases[] = {
      {5.0f, 0.8f, 20.0f, 0.5f, kUnchanged, kNoRoll},     // low-speed limit 0.5
      {40.0f, 0.8f, 20.0f, 0.5f, 0.375f, 6.0f * 0.8f},    // slides beyond the grip 0.5
      {40.0f, 0.3f, 20.0f, 0.3f, 0.0f, 6.0f * 0.3f},      // within both limits
      {0.0f, 0.0f, 20.0f, 0.0f, 0.0f, 0.0f},              // standstill: infinite grip
      {0.0f, 0.5f, 20.0f, 0.0f, kUnchanged, kNoRoll},     // standstill: nothing turns
      {-40.0f, 0.8f, 20.0f, -0.5f, 0.375f, 6.0f * 0.8f},  // reversing mirrors the limit
      {-40.0f, 0.3f, 20.0f, 0.3f, 0.0f, 6.0f * 0.3f},     // ... but not a free turn
      {-5.0f, -0.8f, 20.0f, 0.5f, kUnchanged, kNoRoll},
      {5.0f, -0.8f, 20.0f, -0.5f, kUnchanged, kNoRoll},
      {15.0f, -3.0f, 41.0f, -1.0f, kUnchanged, kNoRoll},
  };
  for (const Case& c : cases) {
    RaceSession race(RaceSeed().Level(0));  // roll factor 6
    race::RaceState s = race.State();
    s.drive.speed = c.velocita;
    s.guidance.steer = c.inclina;
    s.guidance.steerMagnitude = std::fabs(c.inclina);
    s.setup.grip = c.grip;
    s.guidance.roll = s.guidance.previousRoll = kNoRoll;
    s.sounds.skid->SetVolume(kUnchanged);
    s.parts.chassis->SetLocalRotation(engine::AngleAxis(kNoRoll, {0.0f, 0.0f, 1.0f}));
    const float turn = race::LimitSteering(s.guidance, s.setup, s.drive, s.sounds, s.parts.chassis);
    EXPECT_FLOAT_EQ(turn, c.turn) << c.velocita << " " << c.inclina;
    EXPECT_FLOAT_EQ(s.sounds.skid->Volume(), c.skid) << c.velocita << " " << c.inclina;
    EXPECT_FLOAT_EQ(s.guidance.previousRoll, c.roll) << c.velocita << " " << c.inclina;
    // The chassis carries exactly the roll of the last step that reached it.
    const engine::Vec3 chassisRight =
        s.parts.chassis->LocalRotation() * engine::Vec3(1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(std::asin(chassisRight.y) * 180.0f / 3.14159265f, c.roll, 1e-3f);
  }
}

TEST(Turning, TurnsTheCarRightByTurnAmountTimesTiltCorrectorTimesDt) {
  RaceSession race(RaceSeed().Int("SliderTilt", 15));  // 100 degrees a second per unit
  race::RaceState s = race.State();
  ASSERT_FLOAT_EQ(s.setup.turnRate, 100.0f);
  race::TurnCar(*s.parts.car, s.setup, 0.6f, kDt);
  const engine::Vec3 forward = s.parts.car->TransformDirection({0.0f, 0.0f, 1.0f});
  EXPECT_NEAR(std::atan2(forward.x, forward.z) * 180.0f / 3.14159265f, 1.0f, 1e-4f);
}

TEST(ChaseCamera, SitsBehindAndAboveByTheSpeedAndSwingsSideways) {
  struct Case {
    float velocita, curve;
    engine::Vec3 offset;
  };
  const Case cases[] = {
      {0.0f, 0.0f, {0.0f, 3.0f, -5.0f}},
      {45.0f, 0.5f, {0.5f, 2.5f, -5.9f}},
      {-15.0f, -1.0f, {-1.0f, 3.0f + 15.0f / 90.0f, -5.0f + 15.0f / 50.0f}},
  };
  for (const Case& c : cases) {
    RaceSession race;
    race::RaceState s = race.State();
    s.camera.position = {1.0f, 0.0f, 10.0f};
    s.camera.rotation = engine::AngleAxis(90.0f, {0.0f, 1.0f, 0.0f});  // car facing +x
    s.drive.speed = c.velocita;
    s.camera.swing = c.curve;
    engine::Object& camera = race.Object("Camera");
    race::PlaceChaseCamera(s.camera, camera, s.drive, s.setup, s.input, race::kTrackRaceSettings);
    // Own x of a car facing +x is world -z; own z is world +x.
    const engine::Vec3 expected =
        s.camera.position + engine::Vec3(c.offset.z, c.offset.y, -c.offset.x);
    const engine::Vec3 at = camera.WorldPosition();
    EXPECT_NEAR(at.x, expected.x, 1e-4f) << c.velocita;
    EXPECT_NEAR(at.y, expected.y, 1e-4f) << c.velocita;
    EXPECT_NEAR(at.z, expected.z, 1e-4f) << c.velocita;
  }
}

TEST(ChaseCamera, RollsAgainstTheMeanTiltOfThePreviousFrames) {
  RaceSession race(RaceSeed().Int("SliderCam", 5));  // 20 degrees per unit of tilt
  race::RaceState s = race.State();
  s.camera.rotation = engine::Quat(1.0f, 0.0f, 0.0f, 0.0f);
  engine::Object& camera = race.Object("Camera");
  struct Frame {
    float tilt;
    float mean;  // of the three frames before
  };
  const Frame frames[] = {{0.3f, 0.0f}, {0.6f, 0.1f}, {0.9f, 0.3f}, {0.0f, 0.6f}, {0.0f, 0.5f}};
  for (const Frame& f : frames) {
    s.input.tilt = f.tilt;
    race::PlaceChaseCamera(s.camera, camera, s.drive, s.setup, s.input, race::kTrackRaceSettings);
    EXPECT_NEAR(s.camera.tiltAverage, f.mean, 1e-6f) << f.tilt;
    const engine::Vec3 right = camera.WorldRotation() * engine::Vec3(1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(std::asin(right.y) * 180.0f / 3.14159265f, -20.0f * f.mean, 1e-3f);
  }
}

TEST(CameraSwing, SettlesNearOnePointSixThreeTimesASteadySteeringValue) {
  race::RaceState s;
  s.guidance.steer = 0.6f;
  race::SwingCamera(s.camera, s.guidance);
  EXPECT_FLOAT_EQ(s.camera.swing, 0.6f / 30.0f * 0.98f);
  for (int frame = 0; frame < 1000; ++frame) race::SwingCamera(s.camera, s.guidance);
  EXPECT_NEAR(s.camera.swing, 0.6f * 0.98f / (30.0f * 0.02f), 1e-4f);
}

}  // namespace
}  // namespace racetest
