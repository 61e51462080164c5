// What a race keeps from frame to frame, in records named by what they hold.
#pragma once

#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "common/ticks.h"
#include "engine/audio.h"
#include "engine/components.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/time.h"
#include "engine/widget.h"
#include "race/driver_input.h"
#include "race/impact_sparks.h"
#include "race/lap_ghost.h"
#include "race/race_guide.h"
#include "race/race_online.h"
#include "race/race_presentation.h"
#include "race/race_sounds.h"
#include "race/replay_tape.h"
#include "race/skid_marks.h"

namespace race {

// The longest tilt history any controller keeps.
inline constexpr int kMaxTiltHistory = 6;

// A clock that never moves, for the stopwatches of a record that no scene has started yet.
const engine::Clock& IdleClock();

// Fields have English names; the scene objects they bind keep the scene's names (scene_start.cpp).
// Scene references are null until the scene start binds them, and stay null (with one log line)
// when the scene lacks the object.

// The car's numbers for this race: the setup level's row, the career stage, the sensitivities.
// How the player holds the phone: the tilt the car steers by is the accelerometer's x less the
// resting tilt, turned the other way round when inverted.
struct TiltHold {
  bool inverted = false;
  float resting = 0.0f;  // in g
};

struct CarSetup {
  float brakePower = 0.0f;
  float horsepower = 0.0f;
  float guidanceWeightCeiling = 0.0f;
  float grip = 0.0f;
  float rollPerSteer = 0.0f;
  float turnRate = 0.0f;
  TiltHold hold;
  int cameraRollGain = 0;
  int careerStage = 0;
  int setupLevel = 0;
};

// The car's objects and the materials the scene gives for painting them.
struct CarParts {
  engine::Object* car = nullptr;
  engine::Object* chassis = nullptr;
  engine::Object* standardWheels = nullptr;
  engine::Object* bigWheels = nullptr;
  engine::Object* bodyKit = nullptr;
  engine::Object* spoiler = nullptr;
  std::shared_ptr<engine::Material> yellowColour;
  std::shared_ptr<engine::Material> yellowSkin;
  std::shared_ptr<engine::Material> specialSkinBody;
  std::shared_ptr<engine::Material> specialSkinBodyKit;
  std::shared_ptr<engine::Material> specialSkinSpoiler;
};

// The engine, skid and impact sounds.
struct Sounds {
  engine::AudioSource* engineHum = nullptr;
  engine::AudioSource* skid = nullptr;
  engine::Object* impactObject = nullptr;
  engine::AudioSource* impact = nullptr;
  bool impactPlayed = false;  // the impact sound has played and is not re-armed yet
  SignalSounds signals;       // start beeps and finish jingles
};

// A side distance of 100 means that ray's last cast met nothing; 101 for the top ray.
inline constexpr float kSideRayMissed = 100.0f;
inline constexpr float kTopRayMissed = 101.0f;

// The six rays from the car: what they met, how far, and where the top and centre rays start and
// point.
struct Sensors {
  std::optional<engine::RayHit> centreHit;
  std::optional<engine::RayHit> frontRightHit;
  std::optional<engine::RayHit> frontLeftHit;
  std::optional<engine::RayHit> rearRightHit;
  std::optional<engine::RayHit> rearLeftHit;
  std::optional<engine::RayHit> topHit;
  engine::Vec3 topRayOrigin{0.0f};
  engine::Vec3 topRayDirection{0.0f};
  engine::Vec3 centreRayOrigin{0.0f};
  engine::Vec3 centreRayDirection{0.0f};
  float frontRightDistance = 0.0f;
  float frontLeftDistance = 0.0f;
  float rearRightDistance = 0.0f;
  float rearLeftDistance = 0.0f;
  float topDistance = 0.0f;
  float centreDistance = 0.0f;
  std::string centreHitName;
};

// The track guidance and the steering value made from it and the driver's input; chassis roll.
struct Guidance {
  float headingError = 0.0f;
  float sideOffset = 0.0f;
  float guidanceSteer = 0.0f;
  float guidanceWeight = 0.4f;
  float steer = 0.0f;
  float steerMagnitude = 0.0f;
  float roll = 0.0f;
  float previousRoll = 0.0f;
};

// The car's speed and the reverse delay.
struct Drive {
  explicit Drive(const engine::Clock& clock) : reverseDelay(clock) {}
  float speed = 0.0f;
  engine::Stopwatch reverseDelay;
  common::Ticks reverseDelayTicks = 0;
};

// The opening fly-in and the chase camera: the car's recorded pose, swing and tilt history.
struct ChaseCamera {
  float flyInFrames = 0.0f;
  engine::Vec3 position{0.0f};
  engine::Quat rotation{0.0f, 0.0f, 0.0f, 0.0f};  // all zero until first recorded: no rotation
  float swing = 0.0f;
  // The history length tiltHistoryLength is the controller's (RaceSettings::tiltHistoryLength);
  // only that many are used.
  std::array<float, kMaxTiltHistory> tiltHistory{};
  float tiltAverage = 0.0f;
};

// Laps, checkpoints, clocks, best lap and the race's end.
struct LapTiming {
  explicit LapTiming(const engine::Clock& clock)
      : lapClock(clock),
        raceClock(clock),
        endClock(clock),
        checkpoint1Debounce(clock),
        checkpoint2Debounce(clock) {}
  bool ended = false;
  bool disqualified = false;
  int lapsDriven = 0;
  int totalLaps = 0;
  common::Ticks timeLimit = 0;
  int checkpoint1Passes = 0;
  int checkpoint2Passes = 0;
  engine::Stopwatch lapClock;
  engine::Duration lapTime{0};
  engine::Stopwatch raceClock;
  engine::Duration raceTime{0};
  engine::Stopwatch endClock;
  engine::Duration sinceEnd{0};
  common::Ticks lapTicks = 0;
  common::Ticks bestLapTicks = 0;
  std::string bestLapText;
  engine::Stopwatch checkpoint1Debounce;
  engine::Stopwatch checkpoint2Debounce;
};

// The heads-up texts and the result pictures.
struct Hud {
  engine::Widget* resultsText = nullptr;
  engine::Widget* lapText = nullptr;
  engine::Widget* speedText = nullptr;
  engine::Widget* lapTimeText = nullptr;
  engine::Widget* previousLapText = nullptr;
  engine::Widget* bestLapTimeText = nullptr;
  engine::Widget* limitText = nullptr;
  engine::Widget* raceTimeText = nullptr;
  std::int64_t lapTimeShownMs = std::numeric_limits<std::int64_t>::min();
  std::int64_t raceTimeShownMs = std::numeric_limits<std::int64_t>::min();
  std::optional<long long> speedShownKmh;  // the speed the speedometer shows, once written
  engine::Object* winPicture = nullptr;
  engine::Object* losePicture = nullptr;
  engine::Object* logoPicture = nullptr;  // the intro's logo, shown at the end of its lap
};

// The on-screen pedals: buttons, whether a pointer is on each, and their hint pictures.
struct Pedals {
  engine::Widget* leftButton = nullptr;
  engine::Widget* rightButton = nullptr;
  bool fingerOnThrottle = false;
  bool fingerOnBrake = false;
  engine::Object* throttleHint = nullptr;
  engine::Object* brakeHint = nullptr;
  bool throttleHintShown = true;
  bool brakeHintShown = true;
};

struct RaceState {
  explicit RaceState(const engine::Clock& clock = IdleClock());
  // Puts every stopwatch on `clock`, stopped at zero; done once the scene's clock is known.
  void UseClock(const engine::Clock& clock);

  CarSetup setup;
  CarParts parts;
  Sounds sounds;
  Sensors sensors;
  Guidance guidance;
  Drive drive;
  ChaseCamera camera;
  LapTiming timing;
  Hud hud;
  Pedals pedals;
  DriverInput input;
  RaceOnline online;
  Presentation presentation;  // drawn only: no rule of the race reads it
  LapGhost ghost;             // drawn only, like the presentation
  ImpactSparks sparks;        // drawn only
  SkidMarks skids;            // drawn only
  RaceGuide guide;            // drawn only
  ReplayTape replay;
};

}  // namespace race
