// The race controller's field record: everything a race keeps from frame to frame.
#pragma once

#include <array>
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
#include "race/score_submission.h"

namespace race {

// The longest tilt history any controller keeps.
inline constexpr int kMaxTiltHistory = 6;

// A clock that never moves, for the stopwatches of a record that no scene has started yet.
const engine::Clock& IdleClock();

// Fields keep the names the race rules use. Scene references are null until the scene start binds
// them, and stay null (with one log line) when the scene lacks the object.
struct RaceState {
  explicit RaceState(const engine::Clock& clock = IdleClock());
  // Puts every stopwatch on `clock`, stopped at zero; done once the scene's clock is known.
  void UseClock(const engine::Clock& clock);

  float BrakePow = 0.0f;
  bool Fine = false;
  engine::Object* RuoteStd = nullptr;
  engine::Object* ruoteGrosse = nullptr;
  engine::Object* bodyKit = nullptr;
  engine::Object* spoiler = nullptr;
  engine::Object* Ombra = nullptr;
  engine::Object* ImgWin = nullptr;
  engine::Object* ImgLose = nullptr;
  engine::Object* Telaio = nullptr;
  engine::Object* Car = nullptr;
  engine::Object* BottoGo = nullptr;
  float Velocita = 0.0f;
  engine::Vec3 Pos{0.0f};
  engine::Quat Rot{0.0f, 0.0f, 0.0f, 0.0f};  // all zero until first recorded: no rotation
  float InclinaAbs = 0.0f;
  float DeviceTilt = 0.0f;
  float cavalli = 0.0f;
  float AiPesoVar = 0.0f;
  float Grip = 0.0f;
  float RollioVar = 0.0f;
  std::optional<engine::RayHit> hitC;
  std::optional<engine::RayHit> hitFR;
  std::optional<engine::RayHit> hitFL;
  std::optional<engine::RayHit> hitRR;
  std::optional<engine::RayHit> hitRL;
  std::optional<engine::RayHit> hitT;
  engine::Vec3 CarPos{0.0f};
  engine::Vec3 CarRot{0.0f};
  engine::Vec3 Ray1Pos{0.0f};
  engine::Vec3 Ray1Rot{0.0f};
  engine::Vec3 Ray2Pos{0.0f};
  engine::Vec3 Ray2Rot{0.0f};
  engine::Vec3 Ray3Pos{0.0f};
  engine::Vec3 Ray3Rot{0.0f};
  engine::Vec3 Ray4Pos{0.0f};
  engine::Vec3 Ray4Rot{0.0f};
  engine::Vec3 RayTPos{0.0f};
  engine::Vec3 RayTRot{0.0f};
  engine::Vec3 RayCPos{0.0f};
  engine::Vec3 RayCRot{0.0f};
  float Roll = 0.0f;
  float PrevRoll = 0.0f;
  float FRd = 0.0f;
  float FLd = 0.0f;
  float RRd = 0.0f;
  float RLd = 0.0f;
  float Td = 0.0f;
  float Cd = 0.0f;
  engine::Stopwatch RetroDelay;
  engine::Duration RetroLag{0};
  common::Ticks RetroTicks = 0;
  engine::Widget* TextResults = nullptr;
  engine::Widget* TextLap = nullptr;
  engine::Widget* uiSpeed = nullptr;
  engine::Widget* TempoActual = nullptr;
  engine::Widget* TempoPrev = nullptr;
  engine::Widget* TempoBest = nullptr;
  engine::Widget* LimitTimeTxt = nullptr;
  engine::Widget* TotTimeTxt = nullptr;
  engine::Widget* leftButton = nullptr;
  engine::Widget* rightButton = nullptr;
  bool AccBtn = false;
  bool FreBtn = false;
  int TouchPow = 0;
  engine::Object* ImgAcc = nullptr;
  engine::Object* ImgFre = nullptr;
  float Inclina = 0.0f;
  float TiltCorrector = 0.0f;
  std::string CollidiCon;
  engine::Stopwatch Cronom;
  engine::Duration ActCron{0};
  engine::Stopwatch CronomTot;
  engine::Duration CronTotTS{0};
  engine::Stopwatch SWfine;
  engine::Duration SWfineTS{0};
  common::Ticks ActTimeLong = 0;
  common::Ticks BestLapLong = 0;
  std::string BestLap;
  float Curve = 0.0f;
  engine::AudioSource* Rumore = nullptr;
  engine::AudioSource* Sgomma = nullptr;
  engine::AudioSource* BottoAS = nullptr;
  float AiRot = 0.0f;
  float AiSlide = 0.0f;
  float Delta = 0.0f;
  float AiPeso = 0.4f;
  float PrimiUpdates = 0.0f;
  int NumLap = 0;
  int Game = 0;
  int SetupLevel = 0;
  int TotLap = 0;
  common::Ticks TimeLimit = 0;
  std::shared_ptr<engine::Material> ColYellow;
  std::shared_ptr<engine::Material> ColGray;
  std::shared_ptr<engine::Material> SkinYellow;
  std::shared_ptr<engine::Material> SkinGray;
  std::shared_ptr<engine::Material> SkinMartPanda;
  std::shared_ptr<engine::Material> SkinMartBodyKit;
  std::shared_ptr<engine::Material> SkinMartSpoiler;
  int check1pass = 0;
  int check2pass = 0;
  engine::Stopwatch swck1;
  engine::Stopwatch swck2;
  bool Scioked = false;
  bool ImgAccVis = true;
  bool ImgFreVis = true;
  // The history length Qta is the controller's (RaceSettings::Qta); only that many are used.
  std::array<float, kMaxTiltHistory> tUff{};
  float Med = 0.0f;
  RaceOnline online;
  int SensCamera = 0;
  int SensTilt = 0;
  bool Squalificato = false;
  float LoopAvvio = 100.0f;
};

}  // namespace race
