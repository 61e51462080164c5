// The car setup tables and the settings of each race controller.
#include "race/race_settings.h"

#include <chrono>

namespace race {

namespace {

// brakePower, horsepower, guidanceWeightCeiling, Grip, rollPerSteer; chassis drop; bodyKit,
// spoiler, standardWheels, bigWheels, exhaust.
constexpr SetupRow kEngineLevels[] = {
    {0.5f, 0.3f, 0.4f, 20.0f, 6.0f, true, -0.05f, false, false, true, false, false},
    {0.6f, 0.6f, 0.4f, 27.0f, 3.0f, true, -0.01f, false, false, false, true, false},
    {0.65f, 1.0f, 0.35f, 30.0f, 2.6f, true, -0.01f, true, false, false, true, false},
    {0.65f, 1.5f, 0.35f, 32.0f, 2.3f, true, -0.01f, true, true, false, true, false},
    {0.65f, 2.1f, 0.35f, 35.0f, 2.3f, true, -0.01f, true, true, false, true, true},
    {0.85f, 2.1f, 0.35f, 41.0f, 2.2f, true, -0.01f, true, true, false, true, true},
};

// TrackRace's rows 0 to 4, with less roll at level 0.
constexpr SetupRow kEngineSpecialLevels[] = {
    {0.5f, 0.3f, 0.4f, 20.0f, 4.0f, true, -0.05f, false, false, true, false, false},
    kEngineLevels[1],
    kEngineLevels[2],
    kEngineLevels[3],
    kEngineLevels[4],
};

// Levels outside the table keep the car as the scene built it.
constexpr SetupRow kUnknownLevel = {0.6f, 0.5f,  0.4f,  20.0f, 4.0f,  false,
                                    0.0f, false, false, false, false, false};

}  // namespace

// A negative level is ruled out before the cast to an unsigned size. Level 5 is the sixth row of
// TrackRace's table, but the hidden track's table has five rows, so there it takes otherLevels,
// whose shapesBody is false.
const SetupRow& SetupTable::Row(int level) const {
  if (level >= 0 && static_cast<std::size_t>(level) < levels.size()) {
    return levels[static_cast<std::size_t>(level)];
  }
  return otherLevels;
}

const SetupTable kTrackRaceSetupTable = {kEngineLevels, kUnknownLevel};

// The base that the other three settings copy before overriding some fields, so a value changed
// here reaches each of them that does not set its own. It must stay defined above them, because
// they read it while they are being initialised.
const RaceSettings kTrackRaceSettings = {
    .className = "Engine",
    .centreRayOrigin = {0.0f, 0.8f, -2.0f},
    .centreHitBelow = 3.8f,
    .shortestLap = std::chrono::milliseconds(2000),
    .flyInLength = 100.0f,
    .openingFrames = 0,
    .noGroundCreep = 10.0f,
    .tiltHistoryLength = 4,
    .welcomeAfterSeconds = 2.5,
    .netWarsAfterSeconds = 5.5,
    .timePrefix = "TIME: ",
    .fixedTiltCorrector = 85.0f,
    .fixedCameraRoll = 15,
    .martiniLivery = true,
    .alwaysYellowBody = false,
    .setupTable = &kTrackRaceSetupTable,
};

namespace {

// Reaches the same 1.8 units ahead of the car's origin as Engine's ray, and nothing behind it.
RaceSettings WithRayAboveOrigin(RaceSettings settings) {
  settings.centreRayOrigin = {0.0f, 0.8f, 0.0f};
  // The ray starts 2 units further forward, so its limit drops by 2 as well: -2.0 + 3.8 and 0.0 +
  // 1.8 both end at 1.8.
  settings.centreHitBelow = 1.8f;
  return settings;
}

RaceSettings SpecSettings() {
  RaceSettings s = WithRayAboveOrigin(kTrackRaceSettings);
  s.className = "EngineSpec";
  return s;
}

RaceSettings SpecialSettings() {
  RaceSettings s = WithRayAboveOrigin(kTrackRaceSettings);
  s.className = "EngineSpecial";
  s.flyInLength = 0.0f;
  s.openingFrames = 5;
  // Fills the whole kMaxTiltHistory array; a longer history needs that constant raised first.
  s.tiltHistoryLength = 6;
  s.welcomeAfterSeconds = 2.1;
  s.timePrefix = "TEMPO: ";
  s.fixedCameraRoll = 26;
  s.martiniLivery = false;
  // Only the address is taken here, so the table itself may be defined further down.
  s.setupTable = &kHiddenTrackSetupTable;
  return s;
}

RaceSettings IntroLapSettings() {
  RaceSettings s = WithRayAboveOrigin(kTrackRaceSettings);
  s.className = "Calibrazione";
  s.shortestLap = std::chrono::milliseconds(1000);
  s.flyInLength = 0.0f;
  s.noGroundCreep = 0.1f;
  s.welcomeAfterSeconds = 2.1;
  s.timePrefix = "TEMPO: ";
  s.martiniLivery = false;
  // PaintFor tests this before the stage, so martiniLivery makes no difference to its answer here.
  s.alwaysYellowBody = true;
  return s;
}

}  // namespace

const RaceSettings kRaisedRaySettings = SpecSettings();
const SetupTable kHiddenTrackSetupTable = {kEngineSpecialLevels, kUnknownLevel};
const RaceSettings kHiddenTrackSettings = SpecialSettings();
const RaceSettings kIntroLapSettings = IntroLapSettings();

// The order of the tests matters: the always-yellow flag overrides the stage. Stage 8 gives
// SceneMaterials, stage 9 gives Martini where the settings allow it and SceneMaterials otherwise,
// and a negative stage also ends at SceneMaterials.
PaintScheme PaintFor(int game, const RaceSettings& settings) {
  if (settings.alwaysYellowBody) return PaintScheme::YellowBody;
  if (game == 0) return PaintScheme::Yellow;
  if (game > 8 && settings.martiniLivery) return PaintScheme::Martini;
  return PaintScheme::SceneMaterials;
}

}  // namespace race
