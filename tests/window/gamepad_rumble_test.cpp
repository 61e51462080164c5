// A gamepad's motors under Xvfb: a virtual pad (SDL's own virtual joystick, which records what
// the game asks of its motors) rumbles when the car meets a wall, unless vibration is off.
#include <gtest/gtest.h>

#include <vector>

#include "race/race_controller.h"
#include "window_session.h"

namespace windowtest {
namespace {

// One request to the pad's motors: both 0 stops them.
struct MotorRequest {
  Uint16 low, high;
};

// A virtual game controller attached before the window backend starts, so the backend opens it
// as the connected pad; detached after the backend has closed it.
class VirtualPad {
 public:
  VirtualPad() {
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "tiltrace test pad";
    desc.userdata = this;
    desc.Rumble = [](void* self, Uint16 low, Uint16 high) {
      static_cast<VirtualPad*>(self)->requests.push_back({low, high});
      return 0;
    };
    index_ = SDL_JoystickAttachVirtualEx(&desc);
  }
  ~VirtualPad() {
    if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  bool Attached() const { return index_ >= 0; }
  // Requests that start the motors (SDL stops them by itself when the time is up).
  int Rumbles() const {
    int started = 0;
    for (const MotorRequest& r : requests) started += (r.low != 0 || r.high != 0) ? 1 : 0;
    return started;
  }
  std::vector<MotorRequest> requests;

 private:
  int index_ = -1;
};

race::RaceController& ControllerOf(WindowSession& session) {
  for (engine::Script* script : session.Scene().Find("Camera")->Scripts()) {
    if (auto* controller = dynamic_cast<race::RaceController*>(script)) return *controller;
  }
  throw std::runtime_error("no race controller on the camera");
}

TEST(GamepadRumble, AWallHitRumblesThePadUnlessVibrationIsOff) {
  struct Case {
    const char* what;
    bool vibration;
    bool rumbles;
  } cases[] = {
      {"vibration on", true, true},
      {"vibration off", false, false},
  };
  for (const Case& c : cases) {
    VirtualPad pad;  // outlives the session, which closes it
    ASSERT_TRUE(pad.Attached()) << SDL_GetError();
    WindowSession session;
    session.GetPlatform().GetDevice().AllowVibration(c.vibration);
    session.GetPlatform().Prefs().SetInt("SetupLevel", 3);
    session.GetPlatform().Prefs().SetInt("TotLap", 1);
    session.GetPlatform().Prefs().SetString("TimeLimit", "600000000");
    ASSERT_TRUE(session.Boot("race_wall")) << session.GetPlatform().Failure();
    for (int frame = 0; frame < 101; ++frame) session.Frame();  // the fly-in
    EXPECT_EQ(pad.Rumbles(), 0) << c.what << ": a rumble before any impact";

    // Full throttle at the end wall.
    session.Scene().Find("supercar")->SetWorldPosition({0, 0, 40});
    PushKey(SDL_KEYDOWN, SDLK_UP);
    const race::RaceState& state = ControllerOf(session).State();
    for (int frame = 0; !state.sounds.impactPlayed && frame < 10 * 60; ++frame) session.Frame();
    ASSERT_TRUE(state.sounds.impactPlayed) << c.what << ": the car never met the wall";
    if (!c.rumbles) {
      EXPECT_EQ(pad.Rumbles(), 0) << c.what;
      continue;
    }
    ASSERT_GE(pad.Rumbles(), 1) << c.what << ": the impact did not rumble the pad";
    // The low motor softer than the high one: a knock more than a drone.
    EXPECT_GT(pad.requests.front().high, pad.requests.front().low) << c.what;
    EXPECT_GT(pad.requests.front().low, 0) << c.what;
  }
}

}  // namespace
}  // namespace windowtest
