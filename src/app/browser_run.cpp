// The browser's animation frames drive the same frame step as the desktop loop.
#include "app/browser_run.h"

#include <emscripten.h>

#include <cstdio>
#include <optional>
#include <string>

#include "engine/dump.h"
#include "engine/web/device_motion.h"
#include "engine/web/html_text_field.h"
#include "engine/web/page_signals.h"

namespace app {

namespace {

// Everything a browser run holds; it lives as long as the page.
struct BrowserRun {
  std::unique_ptr<engine::Platform> platform;
  engine::sdl::SdlBackend& backend;
  engine::sdl::WindowFrames frames;
  engine::sdl::SteadyFrameTimer timer;
  engine::web::DeviceMotion motion;
  engine::web::HtmlTextField textField;
  bool dump = false;
  bool firstFrameShown = false;
  bool screenKeptOn = false;
};

BrowserRun* theRun = nullptr;        // the page's one run, for the page's questions below
std::string* httpOutcome = nullptr;  // the last tiltrace_http_check's outcome

// What the phone itself does for the game after a frame: the screen kept on while a race runs
// and is not paused (in a menu, paused or in the background it may sleep), and the buzzes asked
// for.
void TellPageAboutDevice(BrowserRun& run) {
  engine::Platform& platform = *run.platform;
  const bool keepOn = platform.GetDevice().KeepScreenOnRequested() && !platform.GamePaused() &&
                      !run.backend.Paused();
  if (keepOn != run.screenKeptOn) {
    run.screenKeptOn = keepOn;
    engine::web::SignalKeepScreenOn(keepOn);
  }
  if (const int buzz = platform.GetDevice().TakeVibration()) engine::web::SignalVibrate(buzz);
}

void StepOnAnimationFrame(void* arg) {
  auto& run = *static_cast<BrowserRun*>(arg);
  if (const std::optional<engine::TiltEvent> tilt = run.motion.TakeReading()) {
    run.platform->QueueInput(*tilt);
  }
  run.textField.ApplyPageEdits(*run.platform);
  // The browser must never be kept waiting: a paused game only looks at its events.
  const engine::sdl::FrameStep step = run.frames.Step(run.timer, 0);
  if (step == engine::sdl::FrameStep::Ran && !run.firstFrameShown) {
    run.firstFrameShown = true;
    engine::web::SignalFirstFrame();
  }
  run.textField.ReportToPage(*run.platform, run.backend.ScreenSize());
  TellPageAboutDevice(run);
  if (step != engine::sdl::FrameStep::Over) return;
  emscripten_cancel_main_loop();
  int code = run.frames.Finish();
  if (run.platform->Failed()) code = 2;  // a scene that failed to load: as in a native run
  engine::web::SignalRunOver(code, run.dump ? engine::DumpState(*run.platform) : std::string());
}

}  // namespace

void RunInBrowser(std::unique_ptr<engine::Platform> platform, engine::sdl::SdlBackend& backend,
                  const engine::sdl::WindowRunOptions& options, bool dump) {
  engine::Platform& booted = *platform;
  auto* run = new BrowserRun{std::move(platform),
                             backend,
                             engine::sdl::WindowFrames(booted, backend, options),
                             {},
                             {},
                             {},
                             dump,
                             false,
                             false};
  theRun = run;
  // 0: at the browser's animation frames; no simulated endless loop, so this returns.
  emscripten_set_main_loop_arg(&StepOnAnimationFrame, run, 0, 0);
  // Measuring: frames as fast as they draw, not held to the display's refresh.
  if (options.uncapped) emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
}

}  // namespace app

// What the page (and the browser test) may ask the running game, in text: the frame number, the
// tilt the input holds, whether sound plays (OpenAL on Web Audio, not the silent device), and
// where a scene object is: "x y z qx qy qz qw", left out when it is missing.
extern "C" {

EMSCRIPTEN_KEEPALIVE const char* tiltrace_probe(const char* objectName) {
  static std::string answer;
  answer.clear();
  if (app::theRun == nullptr || !app::theRun->platform->HasScene()) return answer.c_str();
  engine::Platform& platform = *app::theRun->platform;
  char text[256];
  const engine::Vec3 tilt = platform.GetInput().Acceleration();
  std::snprintf(text, sizeof text, "frame %lld tilt %.6g %.6g %.6g sound %d",
                static_cast<long long>(platform.FrameNumber()), tilt.x, tilt.y, tilt.z,
                app::theRun->backend.HasSound() ? 1 : 0);
  answer = text;
  if (objectName != nullptr && *objectName != '\0') {
    if (const engine::Object* object = platform.CurrentScene().Find(objectName)) {
      const engine::Vec3 at = object->WorldPosition();
      const engine::Quat turn = object->WorldRotation();
      std::snprintf(text, sizeof text, " object %.6g %.6g %.6g %.6g %.6g %.6g %.6g", at.x, at.y,
                    at.z, turn.x, turn.y, turn.z, turn.w);
      answer += text;
    }
  }
  return answer.c_str();
}

// Starts a GET of `url` on the game's own HTTP client; its outcome, once a frame's Poll has handed
// it out, is what tiltrace_http_outcome answers: "Body STATUS BODY", "HttpStatus STATUS" or
// "TransportFailure ERROR" (empty while in flight).
EMSCRIPTEN_KEEPALIVE void tiltrace_http_check(const char* url) {
  if (app::httpOutcome == nullptr) app::httpOutcome = new std::string();
  std::string* outcome = app::httpOutcome;
  outcome->clear();
  if (app::theRun == nullptr) return;
  app::theRun->platform->Http().Start(url, [outcome](engine::HttpResult result) {
    switch (result.outcome) {
      case engine::HttpResult::Outcome::Body:
        *outcome = "Body " + std::to_string(result.status) + " " + result.body;
        break;
      case engine::HttpResult::Outcome::HttpStatus:
        *outcome = "HttpStatus " + std::to_string(result.status);
        break;
      case engine::HttpResult::Outcome::TransportFailure:
        *outcome = "TransportFailure " + result.error;
        break;
    }
  });
}

EMSCRIPTEN_KEEPALIVE const char* tiltrace_http_outcome() {
  return app::httpOutcome != nullptr ? app::httpOutcome->c_str() : "";
}

// The page's HTML text field (touch screens): the player typed, pressed Enter (or the
// keyboard's OK), tapped into the field or left it. Applied before the next frame's events.
EMSCRIPTEN_KEEPALIVE void tiltrace_text_typed(const char* objectName, const char* text) {
  if (app::theRun != nullptr) app::theRun->textField.TypedOnPage(objectName, text);
}

EMSCRIPTEN_KEEPALIVE void tiltrace_text_submitted(const char* objectName) {
  if (app::theRun != nullptr) app::theRun->textField.SubmittedOnPage(objectName);
}

EMSCRIPTEN_KEEPALIVE void tiltrace_text_focused(const char* objectName, int focused) {
  if (app::theRun != nullptr) app::theRun->textField.FocusedOnPage(objectName, focused != 0);
}

// The text a scene's widget holds (a label's, or what a text input holds), or empty.
EMSCRIPTEN_KEEPALIVE const char* tiltrace_widget_text(const char* objectName) {
  static std::string answer;
  answer.clear();
  if (app::theRun == nullptr || !app::theRun->platform->HasScene()) return answer.c_str();
  const engine::Object* object = app::theRun->platform->CurrentScene().Find(objectName);
  if (object != nullptr && object->GetWidget() != nullptr) answer = object->GetWidget()->Text();
  return answer.c_str();
}

}  // extern "C"
