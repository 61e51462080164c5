// The car setup tables and the settings of each race controller.
#include "race/race_settings.h"

#include <chrono>

namespace race {

namespace {

// BrakePow, cavalli, AiPesoVar, Grip, RollioVar; chassis drop; bodyKit, spoiler, RuoteStd,
// ruoteGrosse, scarico.
constexpr SetupRow kEngineLevels[] = {
    {0.5f, 0.3f, 0.4f, 20.0f, 6.0f, true, -0.05f, false, false, true, false, false},
    {0.6f, 0.6f, 0.4f, 27.0f, 3.0f, true, -0.01f, false, false, false, true, false},
    {0.65f, 1.0f, 0.35f, 30.0f, 2.6f, true, -0.01f, true, false, false, true, false},
    {0.65f, 1.5f, 0.35f, 32.0f, 2.3f, true, -0.01f, true, true, false, true, false},
    {0.65f, 2.1f, 0.35f, 35.0f, 2.3f, true, -0.01f, true, true, false, true, true},
    {0.85f, 2.1f, 0.35f, 41.0f, 2.2f, true, -0.01f, true, true, false, true, true},
};

// Levels outside the table keep the car as the scene built it.
constexpr SetupRow kUnknownLevel = {0.6f, 0.5f,  0.4f,  20.0f, 4.0f,  false,
                                    0.0f, false, false, false, false, false};

}  // namespace

const SetupRow& SetupTable::Row(int level) const {
  if (level >= 0 && static_cast<std::size_t>(level) < levels.size()) {
    return levels[static_cast<std::size_t>(level)];
  }
  return otherLevels;
}

const SetupTable kEngineSetupTable = {kEngineLevels, kUnknownLevel};

const RaceSettings kEngineSettings = {
    .className = "Engine",
    .centreRayOrigin = {0.0f, 0.8f, -2.0f},
    .centreHitBelow = 3.8f,
    .shortestLap = std::chrono::milliseconds(2000),
    .LoopAvvio = 100.0f,
    .noGroundCreep = 10.0f,
    .Qta = 4,
    .welcomeAfterSeconds = 2.5,
    .netWarsAfterSeconds = 5.5,
    .timePrefix = "TIME: ",
    .fixedTiltCorrector = 85.0f,
    .fixedCameraRoll = 15,
    .martiniLivery = true,
    .setupTable = &kEngineSetupTable,
};

PaintScheme PaintFor(int game, const RaceSettings& settings) {
  if (game == 0) return PaintScheme::Yellow;
  if (game > 8 && settings.martiniLivery) return PaintScheme::Martini;
  return PaintScheme::SceneMaterials;
}

}  // namespace race
