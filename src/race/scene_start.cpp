// The race scene's start: store values, bindings, car setup and livery, sounds and clocks.
#include "race/scene_start.h"

#include <string>

#include "common/duration_text.h"
#include "common/ticks.h"
#include "engine/log.h"
#include "race/labels.h"
#include "race/wrapping_add.h"

namespace race {

namespace {

void LogMissing(RaceContext& context, std::string_view name, std::string_view what) {
  engine::Log(std::string(context.settings.className) + ": scene object \"" + std::string(name) +
              "\" " + std::string(what) + "; the race runs on without it");
}

void ShowIf(engine::Object* object, bool shown) {
  if (object != nullptr) object->SetShown(shown);
}

// Paints the shown object of that name, when the scene assigned the material. The lookup runs
// after the setup step, so a part that level hides is not found and not painted.
void Paint(RaceContext& context, std::string_view objectName,
           const std::shared_ptr<engine::Material>& material, std::string_view materialField) {
  engine::Object* object = context.scene.Find(objectName);
  const std::string who = std::string(context.settings.className) + ": ";
  if (object == nullptr) {
    engine::Log(who + "\"" + std::string(objectName) + "\" is missing or hidden; not painted");
  } else if (material == nullptr) {
    engine::Log(who + "the scene assigns no material \"" + std::string(materialField) + "\"; \"" +
                std::string(objectName) + "\" keeps its own");
  } else {
    object->SetMaterial(material);
  }
}

}  // namespace

engine::Object* BindObject(RaceContext& context, std::string_view name) {
  engine::Object* object = context.scene.Find(name);
  if (object == nullptr) LogMissing(context, name, "is missing or hidden");
  return object;
}

engine::Widget* BindWidget(RaceContext& context, std::string_view name) {
  engine::Object* object = BindObject(context, name);
  if (object == nullptr) return nullptr;
  if (object->GetWidget() == nullptr) LogMissing(context, name, "has no widget");
  return object->GetWidget();
}

void ReadSensitivity(RaceState& state, RaceContext& context) {
  if (!context.settings.readsSensitivity) {
    state.TiltCorrector = context.settings.fixedTiltCorrector;
    return;
  }
  engine::PreferencesStore& prefs = context.platform.Prefs();
  state.SensCamera = WrappingAdd(prefs.GetInt("SliderCam"), 15);
  state.SensTilt = prefs.GetInt("SliderTilt");
  state.TiltCorrector = static_cast<float>(WrappingAdd(state.SensTilt, 85));
}

void StartCheckpointClocks(RaceState& state) {
  state.swck1.Start();
  state.swck2.Start();
  state.Scioked = false;
}

void BindCar(RaceState& state, RaceContext& context) {
  state.Car = BindObject(context, "supercar");
  state.Velocita = 0.0f;
  state.Telaio = BindObject(context, "Telaio");
  state.RuoteStd = BindObject(context, "RuoteStd");
  state.ruoteGrosse = BindObject(context, "ruoteGrosse");
  state.bodyKit = BindObject(context, "bodyKit");
  state.spoiler = BindObject(context, "spoiler");
  state.Ombra = BindObject(context, "Ombra");
  state.ImgWin = BindObject(context, "ImgWin");
  state.ImgLose = BindObject(context, "ImgLose");
  ShowIf(state.ImgWin, false);
  ShowIf(state.ImgLose, false);
}

void ReadRaceParameters(RaceState& state, RaceContext& context) {
  engine::PreferencesStore& prefs = context.platform.Prefs();
  state.Game = prefs.GetInt("Game");
  state.TotLap = prefs.GetInt("TotLap");
  // A missing or unreadable limit is taken as 0: the race runs, but no finish can win it.
  const std::string limitText = prefs.GetString("TimeLimit");
  const std::optional<common::Ticks> limit = common::ParseTicks(limitText);
  state.TimeLimit = limit.value_or(0);
  if (!limit) {
    engine::Log(
        std::string(context.settings.className) + ": \"TimeLimit\" is " +
        (limitText.empty() ? std::string("not stored") : "not a number (\"" + limitText + "\")") +
        "; the race runs with no time that can win");
  }
  state.SetupLevel = prefs.GetInt("SetupLevel");
  state.online.NetWar = prefs.GetInt("NetWar");
}

void ApplySetup(RaceState& state, RaceContext& context) {
  const SetupRow& row = context.settings.setupTable->Row(state.SetupLevel);
  state.BrakePow = row.BrakePow;
  state.cavalli = row.cavalli;
  state.AiPesoVar = row.AiPesoVar;
  state.Grip = row.Grip;
  state.RollioVar = row.RollioVar;
  if (!row.shapesBody) return;
  if (state.Telaio != nullptr) state.Telaio->Translate({0.0f, row.chassisDrop, 0.0f});
  ShowIf(state.bodyKit, row.bodyKit);
  ShowIf(state.spoiler, row.spoiler);
  ShowIf(state.RuoteStd, row.RuoteStd);
  ShowIf(state.ruoteGrosse, row.ruoteGrosse);
  // The exhaust is no field: it is looked up by name here only.
  if (engine::Object* exhaust = BindObject(context, "scarico")) exhaust->SetShown(row.scarico);
}

void ApplyPaint(RaceState& state, RaceContext& context) {
  switch (PaintFor(state.Game, context.settings)) {
    case PaintScheme::Yellow:
      Paint(context, "bodyKit", state.ColYellow, "ColYellow");
      Paint(context, "spoiler", state.ColYellow, "ColYellow");
      Paint(context, "panda", state.SkinYellow, "SkinYellow");
      break;
    case PaintScheme::Martini:
      Paint(context, "bodyKit", state.SkinMartBodyKit, "SkinMartBodyKit");
      Paint(context, "spoiler", state.SkinMartSpoiler, "SkinMartSpoiler");
      Paint(context, "panda", state.SkinMartPanda, "SkinMartPanda");
      break;
    case PaintScheme::SceneMaterials:
      break;
  }
}

void StartSounds(RaceState& state, RaceContext& context) {
  state.BottoGo = BindObject(context, "Botta");
  state.Rumore = state.Car != nullptr ? state.Car->Audio() : nullptr;
  state.Sgomma = context.camera.Audio();
  state.BottoAS = state.BottoGo != nullptr ? state.BottoGo->Audio() : nullptr;
  if (state.Car != nullptr && state.Rumore == nullptr)
    LogMissing(context, "supercar", "has no engine sound");
  if (state.Sgomma == nullptr) LogMissing(context, context.camera.Name(), "has no skid sound");
  if (state.BottoGo != nullptr && state.BottoAS == nullptr)
    LogMissing(context, "Botta", "has no impact sound");
  // Both loop for the whole scene; the race changes only their volume and pitch.
  if (state.Sgomma != nullptr) {
    state.Sgomma->SetVolume(0.0f);
    state.Sgomma->Play();
  }
  if (state.Rumore != nullptr) state.Rumore->Play();
}

void BindPedalButtons(RaceState& state, RaceContext& context) {
  state.rightButton = BindWidget(context, "ButtonAcc");
  state.leftButton = BindWidget(context, "ButtonFre");
}

void BindTimeLabels(RaceState& state, RaceContext& context) {
  state.uiSpeed = BindWidget(context, "speedo");
  state.LimitTimeTxt = BindWidget(context, "LimitTime");
  state.TotTimeTxt = BindWidget(context, "TotTime");
  state.TempoActual = BindWidget(context, "LapTime");
  state.TempoPrev = BindWidget(context, "TempoPrev");
  state.TempoBest = BindWidget(context, "TempoBest");
  ShowText(state.LimitTimeTxt, common::trasformaTempo(common::FromTicks(state.TimeLimit)));
  state.TextLap = BindWidget(context, "TextLap");
  ShowText(state.TextLap, LapText(state));
}

void BindResultLabels(RaceState& state, RaceContext& context) {
  state.BestLap = context.platform.Prefs().GetString("BestLap");
  state.TextResults = BindWidget(context, "TextResults");
  state.online.NetSaveResults = BindWidget(context, "NetSaveResults");
  ShowText(state.TextResults, "");
  ShowText(state.online.NetSaveResults, "");
  // An unreadable stored best lap counts as none: the label keeps the scene's text.
  if (!state.BestLap.empty()) {
    if (std::optional<common::Ticks> best = common::ParseTicks(state.BestLap)) {
      state.BestLapLong = *best;
      ShowText(state.TempoBest, "Best: " + common::trasformaTempo(common::FromTicks(*best)));
    } else {
      engine::Log(std::string(context.settings.className) +
                  ": stored \"BestLap\" is not a number; treated as no best lap");
    }
  }
  state.check1pass = 0;
  state.check2pass = 0;
}

void BindPedalPictures(RaceState& state, RaceContext& context) {
  state.ImgAcc = BindObject(context, "ImgAcceleratore");
  state.ImgFre = BindObject(context, "ImgFreno");
}

void StartLapClock(RaceState& state, RaceContext& context) {
  context.platform.GetDevice().KeepScreenOn(true);
  state.Cronom.Start();
}

}  // namespace race
