// The settings that tell the race controllers apart, and the car setup tables they choose from.
#pragma once

#include <span>
#include <string_view>

#include "engine/math.h"
#include "engine/time.h"

namespace race {

// One row of a car setup table: the five car numbers and, for the levels that shape the body,
// the chassis drop and which parts are shown.
struct SetupRow {
  float brakePower;
  float horsepower;
  float guidanceWeightCeiling;
  float grip;
  float rollPerSteer;
  bool shapesBody;  // false: the chassis and every body part stay as the scene placed them
  float chassisDrop;
  bool bodyKit;
  bool spoiler;
  bool standardWheels;
  bool bigWheels;
  bool exhaust;
};

// A setup table: one row per level from 0, and the row every other level takes.
struct SetupTable {
  std::span<const SetupRow> levels;
  SetupRow otherLevels;

  const SetupRow& Row(int level) const;
};

// Which livery the career stage asks for.
// YellowBody: body kit and body only, whatever the stage.
enum class PaintScheme { Yellow, SceneMaterials, Martini, YellowBody };

// The numbers, texts and tables that tell the race controllers apart. Each controller class holds
// one constant instance; where controllers behave differently they compose the stages
// differently instead.
struct RaceSettings {
  const char* className;  // shown in diagnostics
  // The centre ray that meets the finish line, checkpoints, fault boxes and obstacles.
  engine::Vec3 centreRayOrigin;
  float centreHitBelow;
  // A finish crossing this soon after the last one is the same crossing, not a lap.
  engine::Duration shortestLap;
  // Frames of the opening fly-in.
  float flyInLength;
  // A controller without the fly-in forgets pedal touches for this many opening frames.
  int openingFrames;
  // Without ground ahead the throttle pulls the speed up towards 22 at this rate.
  float noGroundCreep;
  // Length of the tilt history behind the camera roll (one entry fewer is averaged).
  int tiltHistoryLength;
  // Scene changes after the race: offline to "Welcome", online to "NetWars".
  double welcomeAfterSeconds;
  double netWarsAfterSeconds;
  // Prefix of the running lap-time and race-time labels.
  std::string_view timePrefix;
  // Turning rate and camera roll of a controller that reads no sensitivity settings.
  float fixedTiltCorrector;
  int fixedCameraRoll;
  // careerMessage stages above 8 get the special livery.
  bool martiniLivery;
  // The demo car is always yellow in body and kit, whatever the career stage.
  bool alwaysYellowBody;
  const SetupTable* setupTable;
};

// The car setup table of the race controller `TrackRace`.
extern const SetupTable kTrackRaceSetupTable;

// The settings of the race controller `TrackRace`.
extern const RaceSettings kTrackRaceSettings;
// `TrackRaceRaisedRay`: TrackRace with its centre ray starting above the car's origin and reaching
// as far.
extern const RaceSettings kRaisedRaySettings;

// The car setup table of `HiddenTrackRace`: a softer roll at level 0, and no row of its own for 5.
extern const SetupTable kHiddenTrackSetupTable;
// `HiddenTrackRace`: the offline controller of the hidden track.
extern const RaceSettings kHiddenTrackSettings;
// `IntroLap`: the demo lap of the intro.
extern const RaceSettings kIntroLapSettings;

// Livery by career stage: yellow at 0, the special one above 8 when the controller has it.
PaintScheme PaintFor(int game, const RaceSettings& settings);

}  // namespace race
