// The race scene's start: store values, bindings, car setup and livery, sounds and clocks.
#include "race/scene_start.h"

#include <cstdint>
#include <optional>
#include <string>

#include "common/duration_text.h"
#include "common/scene_lookup.h"
#include "common/store_keys.h"
#include "common/stored_values.h"
#include "common/ticks.h"
#include "engine/log.h"
#include "race/labels.h"
#include "race/wrapping_add.h"

namespace race {

namespace {

// More laps than any race of the career or the leaderboard asks for, by far.
constexpr std::int32_t kMostLaps = 99;
// The career's stages run 0 to 10; winning the last one stores 11, which the menu turns back to 0.
constexpr std::int32_t kLastStageWritten = 11;

// One log line, and the problem in the controller's binding report.
void ReportBinding(RaceContext& context, std::string_view name, std::string_view what) {
  engine::Log(std::string(context.settings.className) + ": scene object \"" + std::string(name) +
              "\" " + std::string(what) + "; the race runs on without it");
  // The report is optional; without one the log line is all that remains of the problem.
  if (context.bindings != nullptr) {
    context.bindings->Report("'" + std::string(name) + "' " + std::string(what));
  }
}

// Lets callers pass a part that was not bound, since BindObject gives null for a missing one.
void ShowIf(engine::Object* object, bool shown) {
  if (object != nullptr) object->SetShown(shown);
}

// Paints the shown object of that name, when the scene assigned the material. The lookup runs
// after the setup step, so a part that level hides is not found and not painted.
void Paint(RaceContext& context, std::string_view objectName,
           const std::shared_ptr<engine::Material>& material, std::string_view materialField) {
  // The checks run from object to mesh to material and stop at the first that fails, so one call
  // reports at most one problem and leaves the object's material as it was.
  engine::Object* object = context.scene.Find(objectName);
  if (object == nullptr) {
    ReportBinding(context, objectName, "is missing or hidden when it is painted");
  } else if (object->Mesh() == nullptr) {
    ReportBinding(context, objectName, "has no mesh to paint");
  } else if (material == nullptr) {
    ReportBinding(context, context.camera.Name(),
                  "assigns no material '" + std::string(materialField) + "' to paint \"" +
                      std::string(objectName) + "\" with");
  } else {
    object->SetMaterial(material);
  }
}

// The names carry their article because BindWidget puts them after "is not ". The return after the
// switch serves a value outside the listed kinds.
const char* KindName(engine::WidgetKind kind) {
  switch (kind) {
    case engine::WidgetKind::Label:
      return "a label";
    case engine::WidgetKind::Button:
      return "a button";
    case engine::WidgetKind::Slider:
      return "a slider";
    case engine::WidgetKind::Image:
      return "an image";
    case engine::WidgetKind::TextInput:
      return "a text input";
  }
  return "a widget";
}

}  // namespace

// Gives null for a missing or hidden object, and the race goes on, so users of the result must
// check it. ReportBinding is not used here, because FindShown is handed the log wording itself;
// only the report entry is added.
engine::Object* BindObject(RaceContext& context, std::string_view name) {
  engine::Object* object = common::FindShown(context.scene, context.settings.className, name,
                                             "when the scene starts; the race runs on without it");
  if (object == nullptr && context.bindings != nullptr) {
    context.bindings->Report("'" + std::string(name) +
                             "' is missing or hidden when the scene starts");
  }
  return object;
}

// Gives a widget only when it is of the kind asked for, so callers can use it as that kind without
// checking again. A missing object has already been reported by BindObject, hence the silent
// return.
engine::Widget* BindWidget(RaceContext& context, std::string_view name, engine::WidgetKind kind) {
  engine::Object* object = BindObject(context, name);
  if (object == nullptr) return nullptr;
  engine::Widget* widget = object->GetWidget();
  if (widget == nullptr || widget->Kind() != kind) {
    ReportBinding(context, name, std::string("is not ") + KindName(kind));
    return nullptr;
  }
  return widget;
}

void ReadSensitivity(CarSetup& setup, RaceContext& context) {
  engine::PreferencesStore& prefs = context.platform.Prefs();
  // The stored values are offsets from a base: a stored 5 gives a roll gain of 20, and a stored
  // -10 a turn rate of 75. No range is applied to them here, and a plain signed addition could
  // overflow on an extreme value.
  setup.cameraRollGain = WrappingAdd(prefs.GetInt(common::keys::kCameraRoll), 15);
  setup.turnRate = static_cast<float>(WrappingAdd(prefs.GetInt(common::keys::kTiltCorrection), 85));
}

// The counterpart of ReadSensitivity: it sets the same two fields from the settings instead of the
// store, so whichever runs last decides.
void UseFixedSensitivity(CarSetup& setup, const RaceSettings& settings) {
  setup.cameraRollGain = settings.fixedCameraRoll;
  setup.turnRate = settings.fixedTiltCorrector;
}

void ReadTiltHold(CarSetup& setup, RaceContext& context) {
  const engine::PreferencesStore& prefs = context.platform.Prefs();
  setup.hold.inverted = common::ReadStoredInt(prefs, common::keys::kTiltInvert, 0, 1, "race") == 1;
  constexpr std::int32_t kOneG = 1000;  // the store keeps thousandths of g
  // Both sides are made float before dividing: 250 becomes 0.25 g, where an integer division would
  // give 0 for anything short of a full g.
  setup.hold.resting = static_cast<float>(common::ReadStoredInt(prefs, common::keys::kTiltCentre,
                                                                -kOneG, kOneG, "race")) /
                       static_cast<float>(kOneG);
}

// Besides starting both debounce clocks, this clears the impact flag, so a new race does not begin
// with its impact sound marked as played.
void StartCheckpointClocks(LapTiming& timing, Sounds& sounds) {
  timing.checkpoint1Debounce.Start();
  timing.checkpoint2Debounce.Start();
  sounds.impactPlayed = false;
}

// Runs before BuildCar, which moves, shows and hides the parts bound here and takes the engine
// sound from the car.
void BindCar(RaceState& state, RaceContext& context) {
  CarParts& parts = state.parts;
  parts.car = BindObject(context, "supercar");
  state.drive.speed = 0.0f;
  parts.chassis = BindObject(context, "Telaio");
  parts.standardWheels = BindObject(context, "RuoteStd");
  parts.bigWheels = BindObject(context, "ruoteGrosse");
  parts.bodyKit = BindObject(context, "bodyKit");
  parts.spoiler = BindObject(context, "spoiler");
  state.hud.winPicture = BindObject(context, "ImgWin");
  state.hud.losePicture = BindObject(context, "ImgLose");
  // Hidden only after binding: BindObject finds shown objects, so pictures hidden earlier would
  // come back as null.
  ShowIf(state.hud.winPicture, false);
  ShowIf(state.hud.losePicture, false);
}

// Has to run before ApplySetup, ApplyPaint and BindTimeLabels, which use the setup level, the
// career stage, and the limit and lap count read here.
void ReadRaceParameters(RaceState& state, RaceContext& context) {
  engine::PreferencesStore& prefs = context.platform.Prefs();
  const std::string who = context.settings.className;
  // A stage the career never writes keeps its own rules (the default livery, a wrapping advance);
  // 0 laps is a race that ends at its first timed crossing.
  state.setup.careerStage = common::ReadStoredInt(
      prefs, common::keys::kCareerStage, 0, kLastStageWritten, who, common::OutOfRange::AsStored);
  state.timing.totalLaps =
      common::ReadStoredInt(prefs, common::keys::kTotalLaps, 0, kMostLaps, who);
  // A missing or unreadable limit is taken as 0: the race runs, but no finish can win it.
  const char* noWin = "the race runs with no time that can win";
  state.timing.timeLimit =
      common::ReadStoredDuration(prefs, common::keys::kTimeLimit, who, noWin).value_or(0);
  // Looked up separately because value_or(0) makes an absent limit and an unreadable one look the
  // same.
  if (!prefs.Find(common::keys::kTimeLimit))
    engine::Log(who + ": \"TimeLimit\" is not stored; " + noWin);
  // Taken as stored, with no range check here; ApplySetup hands it to the setup table to choose a
  // row.
  state.setup.setupLevel = prefs.GetInt(common::keys::kSetupLevel);
}

void ReadOnlineFlag(RaceOnline& online, RaceContext& context) {
  online.onlineRace = context.platform.Prefs().GetInt(common::keys::kOnlineRace);
}

// The label is emptied at once, so the scene's own text does not pass for a save result.
void BindSaveStatus(RaceOnline& online, RaceContext& context) {
  online.saveStatusText = BindWidget(context, "NetSaveResults", engine::WidgetKind::Label);
  ShowText(online.saveStatusText, "");
}

// Copies the row's driving figures into the setup, then dresses the car to match. The settings
// must hold a setup table, as the pointer is used unchecked. Run it before ApplyPaint, because the
// parts shown here decide what can be painted.
void ApplySetup(CarSetup& setup, CarParts& parts, RaceContext& context) {
  const SetupRow& row = context.settings.setupTable->Row(setup.setupLevel);
  setup.brakePower = row.brakePower;
  setup.horsepower = row.horsepower;
  setup.guidanceWeightCeiling = row.guidanceWeightCeiling;
  setup.grip = row.grip;
  setup.rollPerSteer = row.rollPerSteer;
  // Such a row changes the driving figures alone; chassis, kit, spoiler, wheels and exhaust stay
  // as the scene has them.
  if (!row.shapesBody) return;
  if (parts.chassis != nullptr) parts.chassis->Translate({0.0f, row.chassisDrop, 0.0f});
  ShowIf(parts.bodyKit, row.bodyKit);
  ShowIf(parts.spoiler, row.spoiler);
  ShowIf(parts.standardWheels, row.standardWheels);
  ShowIf(parts.bigWheels, row.bigWheels);
  // The exhaust is no field: it is looked up by name here only.
  if (engine::Object* exhaust = BindObject(context, "scarico")) exhaust->SetShown(row.exhaust);
}

void ApplyPaint(const CarSetup& setup, const CarParts& parts, RaceContext& context) {
  // The career stage and the race's settings choose the livery. Each object is painted by its own
  // call, so one missing part does not stop the others from being painted.
  switch (PaintFor(setup.careerStage, context.settings)) {
    case PaintScheme::Yellow:
      Paint(context, "bodyKit", parts.yellowColour, "ColYellow");
      Paint(context, "spoiler", parts.yellowColour, "ColYellow");
      Paint(context, "panda", parts.yellowSkin, "SkinYellow");
      break;
    // The spoiler is left out here and keeps the scene's material.
    case PaintScheme::YellowBody:
      Paint(context, "bodyKit", parts.yellowColour, "ColYellow");
      Paint(context, "panda", parts.yellowSkin, "SkinYellow");
      break;
    case PaintScheme::Martini:
      Paint(context, "bodyKit", parts.specialSkinBodyKit, "SkinMartBodyKit");
      Paint(context, "spoiler", parts.specialSkinSpoiler, "SkinMartSpoiler");
      Paint(context, "panda", parts.specialSkinBody, "SkinMartPanda");
      break;
    // Nothing to paint: the car keeps the materials the scene gave it.
    case PaintScheme::SceneMaterials:
      break;
  }
}

// Needs the car from BindCar. The skid sound comes from the camera object, the engine from the car
// and the impact from an object of its own. Any of the three may end up null, so later users must
// check.
void StartSounds(Sounds& sounds, const CarParts& parts, RaceContext& context) {
  sounds.impactObject = BindObject(context, "Botta");
  sounds.engineHum = parts.car != nullptr ? parts.car->Audio() : nullptr;
  sounds.skid = context.camera.Audio();
  sounds.impact = sounds.impactObject != nullptr ? sounds.impactObject->Audio() : nullptr;
  // Reported only when the car exists, since a missing car was already reported when it was bound.
  // The impact sound below follows the same rule.
  if (parts.car != nullptr && sounds.engineHum == nullptr)
    ReportBinding(context, "supercar", "has no audio source (the engine sound)");
  if (sounds.skid == nullptr) {
    ReportBinding(context, context.camera.Name(), "has no audio source (the skid sound)");
  }
  if (sounds.impactObject != nullptr && sounds.impact == nullptr)
    ReportBinding(context, "Botta", "has no audio source (the impact sound)");
  // Both loop for the whole scene; the race changes only their volume and pitch.
  if (sounds.skid != nullptr) {
    // Silenced before it starts, so no skid is heard while the car stands still.
    sounds.skid->SetVolume(0.0f);
    sounds.skid->Play();
  }
  if (sounds.engineHum != nullptr) sounds.engineHum->Play();
  StartSignalSounds(sounds.signals, context.platform);
}

// A button that is missing, hidden or of another kind leaves its pointer null and the race runs
// on.
void BindPedalButtons(Pedals& pedals, RaceContext& context) {
  pedals.rightButton = BindWidget(context, "ButtonAcc", engine::WidgetKind::Button);
  pedals.leftButton = BindWidget(context, "ButtonFre", engine::WidgetKind::Button);
}

// ReadRaceParameters must have run: the limit and the lap text are written here from `timing`, and
// would otherwise show whatever it held before.
void BindTimeLabels(Hud& hud, const LapTiming& timing, RaceContext& context) {
  hud.speedText = BindWidget(context, "speedo", engine::WidgetKind::Label);
  hud.limitText = BindWidget(context, "LimitTime", engine::WidgetKind::Label);
  hud.raceTimeText = BindWidget(context, "TotTime", engine::WidgetKind::Label);
  hud.lapTimeText = BindWidget(context, "LapTime", engine::WidgetKind::Label);
  hud.previousLapText = BindWidget(context, "TempoPrev", engine::WidgetKind::Label);
  hud.bestLapTimeText = BindWidget(context, "TempoBest", engine::WidgetKind::Label);
  ShowText(hud.limitText, common::LapClockText(common::FromTicks(timing.timeLimit)));
  hud.lapText = BindWidget(context, "TextLap", engine::WidgetKind::Label);
  ShowText(hud.lapText, LapText(timing));
}

void BindResultLabels(LapTiming& timing, Hud& hud, RaceContext& context) {
  // The stored text is kept as it is, even when it does not parse as a time below; the parsed
  // ticks are held separately.
  timing.bestLapText = context.platform.Prefs().GetString(common::keys::kBestLap);
  hud.resultsText = BindWidget(context, "TextResults", engine::WidgetKind::Label);
  ShowText(hud.resultsText, "");
  // A stored best lap that is no positive time counts as none: the label keeps the scene's text.
  if (std::optional<common::Ticks> best =
          common::ReadStoredDuration(context.platform.Prefs(), common::keys::kBestLap,
                                     context.settings.className, "treated as no best lap")) {
    // Set only for a usable stored time; otherwise bestLapTicks keeps the value it had.
    timing.bestLapTicks = *best;
    ShowText(hud.bestLapTimeText, "Best: " + common::LapClockText(common::FromTicks(*best)));
  }
  // Both counts start from zero, so no crossing from before the start counts towards a lap.
  timing.checkpoint1Passes = 0;
  timing.checkpoint2Passes = 0;
}

// Either picture may be null when the scene lacks it or hides it.
void BindPedalPictures(Pedals& pedals, RaceContext& context) {
  pedals.throttleHint = BindObject(context, "ImgAcceleratore");
  pedals.brakeHint = BindObject(context, "ImgFreno");
}

// Only reports the problem; it binds nothing and does not stop the race.
void CheckChaseCamera(RaceContext& context) {
  if (context.camera.GetCamera() == nullptr) {
    ReportBinding(context, context.camera.Name(), "has no camera (it is the chase camera)");
  }
}

// The order matters: the setup shows and hides parts before the paint looks them up by name.
// BindCar and ReadRaceParameters come before this, as they supply the parts, the setup level and
// the career stage.
void BuildCar(RaceState& state, RaceContext& context) {
  ApplySetup(state.setup, state.parts, context);
  ApplyPaint(state.setup, state.parts, context);
  StartSounds(state.sounds, state.parts, context);
  CheckChaseCamera(context);
}

// The time labels go first because BindResultLabels writes the stored best lap into a label that
// BindTimeLabels binds.
void BindHud(RaceState& state, RaceContext& context) {
  BindTimeLabels(state.hud, state.timing, context);
  BindResultLabels(state.timing, state.hud, context);
}

// The screen is kept on because a race steered by tilt can go a long while without a touch. The
// lap clock runs from this call, so anything done after it counts in the clock's time.
void StartLapClock(LapTiming& timing, RaceContext& context) {
  context.platform.GetDevice().KeepScreenOn(true);
  timing.lapClock.Start();
}

}  // namespace race
