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
  if (context.bindings != nullptr) {
    context.bindings->Report("'" + std::string(name) + "' " + std::string(what));
  }
}

void ShowIf(engine::Object* object, bool shown) {
  if (object != nullptr) object->SetShown(shown);
}

// Paints the shown object of that name, when the scene assigned the material. The lookup runs
// after the setup step, so a part that level hides is not found and not painted.
void Paint(RaceContext& context, std::string_view objectName,
           const std::shared_ptr<engine::Material>& material, std::string_view materialField) {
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

engine::Object* BindObject(RaceContext& context, std::string_view name) {
  engine::Object* object = common::FindShown(context.scene, context.settings.className, name,
                                             "when the scene starts; the race runs on without it");
  if (object == nullptr && context.bindings != nullptr) {
    context.bindings->Report("'" + std::string(name) +
                             "' is missing or hidden when the scene starts");
  }
  return object;
}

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
  setup.SensCamera = WrappingAdd(prefs.GetInt(common::keys::kCameraRoll), 15);
  setup.TiltCorrector =
      static_cast<float>(WrappingAdd(prefs.GetInt(common::keys::kTiltCorrection), 85));
}

void UseFixedSensitivity(CarSetup& setup, const RaceSettings& settings) {
  setup.SensCamera = settings.fixedCameraRoll;
  setup.TiltCorrector = settings.fixedTiltCorrector;
}

void ReadTiltHold(CarSetup& setup, RaceContext& context) {
  const engine::PreferencesStore& prefs = context.platform.Prefs();
  setup.hold.inverted = common::ReadStoredInt(prefs, common::keys::kTiltInvert, 0, 1, "race") == 1;
  constexpr std::int32_t kOneG = 1000;  // the store keeps thousandths of g
  setup.hold.resting = static_cast<float>(common::ReadStoredInt(prefs, common::keys::kTiltCentre,
                                                                -kOneG, kOneG, "race")) /
                       static_cast<float>(kOneG);
}

void StartCheckpointClocks(LapTiming& timing, Sounds& sounds) {
  timing.swck1.Start();
  timing.swck2.Start();
  sounds.Scioked = false;
}

void BindCar(RaceState& state, RaceContext& context) {
  CarParts& parts = state.parts;
  parts.Car = BindObject(context, "supercar");
  state.drive.Velocita = 0.0f;
  parts.Telaio = BindObject(context, "Telaio");
  parts.RuoteStd = BindObject(context, "RuoteStd");
  parts.ruoteGrosse = BindObject(context, "ruoteGrosse");
  parts.bodyKit = BindObject(context, "bodyKit");
  parts.spoiler = BindObject(context, "spoiler");
  state.hud.ImgWin = BindObject(context, "ImgWin");
  state.hud.ImgLose = BindObject(context, "ImgLose");
  ShowIf(state.hud.ImgWin, false);
  ShowIf(state.hud.ImgLose, false);
}

void ReadRaceParameters(RaceState& state, RaceContext& context) {
  engine::PreferencesStore& prefs = context.platform.Prefs();
  const std::string who = context.settings.className;
  // A stage the career never writes keeps its own rules (the default livery, a wrapping advance);
  // 0 laps is a race that ends at its first timed crossing.
  state.setup.Game = common::ReadStoredInt(prefs, common::keys::kCareerStage, 0, kLastStageWritten,
                                           who, common::OutOfRange::AsStored);
  state.timing.TotLap = common::ReadStoredInt(prefs, common::keys::kTotalLaps, 0, kMostLaps, who);
  // A missing or unreadable limit is taken as 0: the race runs, but no finish can win it.
  const char* noWin = "the race runs with no time that can win";
  state.timing.TimeLimit =
      common::ReadStoredDuration(prefs, common::keys::kTimeLimit, who, noWin).value_or(0);
  if (!prefs.Find(common::keys::kTimeLimit))
    engine::Log(who + ": \"TimeLimit\" is not stored; " + noWin);
  state.setup.SetupLevel = prefs.GetInt(common::keys::kSetupLevel);
}

void ReadOnlineFlag(RaceOnline& online, RaceContext& context) {
  online.NetWar = context.platform.Prefs().GetInt(common::keys::kOnlineRace);
}

void BindSaveStatus(RaceOnline& online, RaceContext& context) {
  online.NetSaveResults = BindWidget(context, "NetSaveResults", engine::WidgetKind::Label);
  ShowText(online.NetSaveResults, "");
}

void ApplySetup(CarSetup& setup, CarParts& parts, RaceContext& context) {
  const SetupRow& row = context.settings.setupTable->Row(setup.SetupLevel);
  setup.BrakePow = row.BrakePow;
  setup.cavalli = row.cavalli;
  setup.AiPesoVar = row.AiPesoVar;
  setup.Grip = row.Grip;
  setup.RollioVar = row.RollioVar;
  if (!row.shapesBody) return;
  if (parts.Telaio != nullptr) parts.Telaio->Translate({0.0f, row.chassisDrop, 0.0f});
  ShowIf(parts.bodyKit, row.bodyKit);
  ShowIf(parts.spoiler, row.spoiler);
  ShowIf(parts.RuoteStd, row.RuoteStd);
  ShowIf(parts.ruoteGrosse, row.ruoteGrosse);
  // The exhaust is no field: it is looked up by name here only.
  if (engine::Object* exhaust = BindObject(context, "scarico")) exhaust->SetShown(row.scarico);
}

void ApplyPaint(const CarSetup& setup, const CarParts& parts, RaceContext& context) {
  switch (PaintFor(setup.Game, context.settings)) {
    case PaintScheme::Yellow:
      Paint(context, "bodyKit", parts.ColYellow, "ColYellow");
      Paint(context, "spoiler", parts.ColYellow, "ColYellow");
      Paint(context, "panda", parts.SkinYellow, "SkinYellow");
      break;
    case PaintScheme::YellowBody:
      Paint(context, "bodyKit", parts.ColYellow, "ColYellow");
      Paint(context, "panda", parts.SkinYellow, "SkinYellow");
      break;
    case PaintScheme::Martini:
      Paint(context, "bodyKit", parts.SkinMartBodyKit, "SkinMartBodyKit");
      Paint(context, "spoiler", parts.SkinMartSpoiler, "SkinMartSpoiler");
      Paint(context, "panda", parts.SkinMartPanda, "SkinMartPanda");
      break;
    case PaintScheme::SceneMaterials:
      break;
  }
}

void StartSounds(Sounds& sounds, const CarParts& parts, RaceContext& context) {
  sounds.BottoGo = BindObject(context, "Botta");
  sounds.Rumore = parts.Car != nullptr ? parts.Car->Audio() : nullptr;
  sounds.Sgomma = context.camera.Audio();
  sounds.BottoAS = sounds.BottoGo != nullptr ? sounds.BottoGo->Audio() : nullptr;
  if (parts.Car != nullptr && sounds.Rumore == nullptr)
    ReportBinding(context, "supercar", "has no audio source (the engine sound)");
  if (sounds.Sgomma == nullptr) {
    ReportBinding(context, context.camera.Name(), "has no audio source (the skid sound)");
  }
  if (sounds.BottoGo != nullptr && sounds.BottoAS == nullptr)
    ReportBinding(context, "Botta", "has no audio source (the impact sound)");
  // Both loop for the whole scene; the race changes only their volume and pitch.
  if (sounds.Sgomma != nullptr) {
    sounds.Sgomma->SetVolume(0.0f);
    sounds.Sgomma->Play();
  }
  if (sounds.Rumore != nullptr) sounds.Rumore->Play();
}

void BindPedalButtons(Pedals& pedals, RaceContext& context) {
  pedals.rightButton = BindWidget(context, "ButtonAcc", engine::WidgetKind::Button);
  pedals.leftButton = BindWidget(context, "ButtonFre", engine::WidgetKind::Button);
}

void BindTimeLabels(Hud& hud, const LapTiming& timing, RaceContext& context) {
  hud.uiSpeed = BindWidget(context, "speedo", engine::WidgetKind::Label);
  hud.LimitTimeTxt = BindWidget(context, "LimitTime", engine::WidgetKind::Label);
  hud.TotTimeTxt = BindWidget(context, "TotTime", engine::WidgetKind::Label);
  hud.TempoActual = BindWidget(context, "LapTime", engine::WidgetKind::Label);
  hud.TempoPrev = BindWidget(context, "TempoPrev", engine::WidgetKind::Label);
  hud.TempoBest = BindWidget(context, "TempoBest", engine::WidgetKind::Label);
  ShowText(hud.LimitTimeTxt, common::trasformaTempo(common::FromTicks(timing.TimeLimit)));
  hud.TextLap = BindWidget(context, "TextLap", engine::WidgetKind::Label);
  ShowText(hud.TextLap, LapText(timing));
}

void BindResultLabels(LapTiming& timing, Hud& hud, RaceContext& context) {
  timing.BestLap = context.platform.Prefs().GetString(common::keys::kBestLap);
  hud.TextResults = BindWidget(context, "TextResults", engine::WidgetKind::Label);
  ShowText(hud.TextResults, "");
  // A stored best lap that is no positive time counts as none: the label keeps the scene's text.
  if (std::optional<common::Ticks> best =
          common::ReadStoredDuration(context.platform.Prefs(), common::keys::kBestLap,
                                     context.settings.className, "treated as no best lap")) {
    timing.BestLapLong = *best;
    ShowText(hud.TempoBest, "Best: " + common::trasformaTempo(common::FromTicks(*best)));
  }
  timing.check1pass = 0;
  timing.check2pass = 0;
}

void BindPedalPictures(Pedals& pedals, RaceContext& context) {
  pedals.ImgAcc = BindObject(context, "ImgAcceleratore");
  pedals.ImgFre = BindObject(context, "ImgFreno");
}

void CheckChaseCamera(RaceContext& context) {
  if (context.camera.GetCamera() == nullptr) {
    ReportBinding(context, context.camera.Name(), "has no camera (it is the chase camera)");
  }
}

void BuildCar(RaceState& state, RaceContext& context) {
  ApplySetup(state.setup, state.parts, context);
  ApplyPaint(state.setup, state.parts, context);
  StartSounds(state.sounds, state.parts, context);
  CheckChaseCamera(context);
}

void BindHud(RaceState& state, RaceContext& context) {
  BindTimeLabels(state.hud, state.timing, context);
  BindResultLabels(state.timing, state.hud, context);
}

void StartLapClock(LapTiming& timing, RaceContext& context) {
  context.platform.GetDevice().KeepScreenOn(true);
  timing.Cronom.Start();
}

}  // namespace race
