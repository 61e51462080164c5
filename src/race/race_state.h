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
#include "race/race_online.h"
#include "race/race_presentation.h"
#include "race/replay_tape.h"
#include "race/skid_marks.h"

namespace race {

// The longest tilt history any controller keeps.
inline constexpr int kMaxTiltHistory = 6;

// A clock that never moves, for the stopwatches of a record that no scene has started yet.
const engine::Clock& IdleClock();

// Fields keep the names the race rules use. Scene references are null until the scene start binds
// them, and stay null (with one log line) when the scene lacks the object.

// The car's numbers for this race: the setup level's row, the career stage, the sensitivities.
// How the player holds the phone: the tilt the car steers by is the accelerometer's x less the
// resting tilt, turned the other way round when inverted.
struct TiltHold {
  bool inverted = false;
  float resting = 0.0f;  // in g
};

struct CarSetup {
  float BrakePow = 0.0f;
  float cavalli = 0.0f;
  float AiPesoVar = 0.0f;
  float Grip = 0.0f;
  float RollioVar = 0.0f;
  float TiltCorrector = 0.0f;
  TiltHold hold;
  int SensCamera = 0;
  int Game = 0;
  int SetupLevel = 0;
};

// The car's objects and the materials the scene gives for painting them.
struct CarParts {
  engine::Object* Car = nullptr;
  engine::Object* Telaio = nullptr;
  engine::Object* RuoteStd = nullptr;
  engine::Object* ruoteGrosse = nullptr;
  engine::Object* bodyKit = nullptr;
  engine::Object* spoiler = nullptr;
  std::shared_ptr<engine::Material> ColYellow;
  std::shared_ptr<engine::Material> SkinYellow;
  std::shared_ptr<engine::Material> SkinMartPanda;
  std::shared_ptr<engine::Material> SkinMartBodyKit;
  std::shared_ptr<engine::Material> SkinMartSpoiler;
};

// The engine, skid and impact sounds.
struct Sounds {
  engine::AudioSource* Rumore = nullptr;
  engine::AudioSource* Sgomma = nullptr;
  engine::Object* BottoGo = nullptr;
  engine::AudioSource* BottoAS = nullptr;
  bool Scioked = false;  // the impact sound has played and is not re-armed yet
};

// A side distance of 100 means that ray's last cast met nothing; 101 for the top ray.
inline constexpr float kSideRayMissed = 100.0f;
inline constexpr float kTopRayMissed = 101.0f;

// The six rays from the car: what they met, how far, and where the top and centre rays start and
// point.
struct Sensors {
  std::optional<engine::RayHit> hitC;
  std::optional<engine::RayHit> hitFR;
  std::optional<engine::RayHit> hitFL;
  std::optional<engine::RayHit> hitRR;
  std::optional<engine::RayHit> hitRL;
  std::optional<engine::RayHit> hitT;
  engine::Vec3 RayTPos{0.0f};
  engine::Vec3 RayTRot{0.0f};
  engine::Vec3 RayCPos{0.0f};
  engine::Vec3 RayCRot{0.0f};
  float FRd = 0.0f;
  float FLd = 0.0f;
  float RRd = 0.0f;
  float RLd = 0.0f;
  float Td = 0.0f;
  float Cd = 0.0f;
  std::string CollidiCon;
};

// The track guidance and the steering value made from it and the driver's input; chassis roll.
struct Guidance {
  float Delta = 0.0f;
  float AiSlide = 0.0f;
  float AiRot = 0.0f;
  float AiPeso = 0.4f;
  float Inclina = 0.0f;
  float InclinaAbs = 0.0f;
  float Roll = 0.0f;
  float PrevRoll = 0.0f;
};

// The car's speed and the reverse delay.
struct Drive {
  explicit Drive(const engine::Clock& clock) : RetroDelay(clock) {}
  float Velocita = 0.0f;
  engine::Stopwatch RetroDelay;
  common::Ticks RetroTicks = 0;
};

// The opening fly-in and the chase camera: the car's recorded pose, swing and tilt history.
struct ChaseCamera {
  float PrimiUpdates = 0.0f;
  engine::Vec3 Pos{0.0f};
  engine::Quat Rot{0.0f, 0.0f, 0.0f, 0.0f};  // all zero until first recorded: no rotation
  float Curve = 0.0f;
  // The history length Qta is the controller's (RaceSettings::Qta); only that many are used.
  std::array<float, kMaxTiltHistory> tUff{};
  float Med = 0.0f;
};

// Laps, checkpoints, clocks, best lap and the race's end.
struct LapTiming {
  explicit LapTiming(const engine::Clock& clock)
      : Cronom(clock), CronomTot(clock), SWfine(clock), swck1(clock), swck2(clock) {}
  bool Fine = false;
  bool Squalificato = false;
  int NumLap = 0;
  int TotLap = 0;
  common::Ticks TimeLimit = 0;
  int check1pass = 0;
  int check2pass = 0;
  engine::Stopwatch Cronom;
  engine::Duration ActCron{0};
  engine::Stopwatch CronomTot;
  engine::Duration CronTotTS{0};
  engine::Stopwatch SWfine;
  engine::Duration SWfineTS{0};
  common::Ticks ActTimeLong = 0;
  common::Ticks BestLapLong = 0;
  std::string BestLap;
  engine::Stopwatch swck1;
  engine::Stopwatch swck2;
};

// The heads-up texts and the result pictures.
struct Hud {
  engine::Widget* TextResults = nullptr;
  engine::Widget* TextLap = nullptr;
  engine::Widget* uiSpeed = nullptr;
  engine::Widget* TempoActual = nullptr;
  engine::Widget* TempoPrev = nullptr;
  engine::Widget* TempoBest = nullptr;
  engine::Widget* LimitTimeTxt = nullptr;
  engine::Widget* TotTimeTxt = nullptr;
  std::int64_t TempoActualShownMs = std::numeric_limits<std::int64_t>::min();
  std::int64_t TotTimeShownMs = std::numeric_limits<std::int64_t>::min();
  std::optional<long long> SpeedShownKmh;  // the speed the speedometer shows, once written
  engine::Object* ImgWin = nullptr;
  engine::Object* ImgLose = nullptr;
  engine::Object* ImgLogo = nullptr;  // the intro's logo, shown at the end of its lap
};

// The on-screen pedals: buttons, whether a pointer is on each, and their hint pictures.
struct Pedals {
  engine::Widget* leftButton = nullptr;
  engine::Widget* rightButton = nullptr;
  bool AccBtn = false;
  bool FreBtn = false;
  engine::Object* ImgAcc = nullptr;
  engine::Object* ImgFre = nullptr;
  bool ImgAccVis = true;
  bool ImgFreVis = true;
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
  ReplayTape replay;
};

}  // namespace race
