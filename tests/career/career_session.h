// A career screen run headless inside a test: seeded store, scripted input, the log it wrote.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "engine/scripted_input.h"
#include "support/headless_session.h"

namespace careertest {

// Store contents a screen starts with.
struct Seed {
  std::map<std::string, int> ints = {};
  std::map<std::string, std::string> texts = {};
};

class CareerSession {
 public:
  explicit CareerSession(const std::string& scene, const Seed& seed = {}, float dt = 1.0f / 60.0f)
      : session_(Options(scene, dt)) {
    for (const auto& [key, value] : seed.ints) session_.Prefs().SetInt(key, value);
    for (const auto& [key, value] : seed.texts) session_.Prefs().SetString(key, value);
    testing::internal::CaptureStderr();
    booted_ = session_.Boot();
    log_ += testing::internal::GetCapturedStderr();
  }

  bool Booted() const { return booted_; }
  // Runs the events (scripted input lines whose frame numbers count from the next frame, 1)
  // and the frames after them up to `frames` in all.
  void Play(const std::string& events, int frames) {
    std::string shifted, error;
    const std::int64_t base = session_.GetPlatform().FrameNumber();
    std::istringstream lines(events);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::int64_t frame = 0;
      std::string rest;
      if (!(words >> frame)) continue;
      std::getline(words, rest);
      shifted += std::to_string(frame + base) + rest + "\n";
    }
    engine::ScriptedInput input;
    ASSERT_TRUE(input.Parse(shifted, "test", error)) << error;
    session_.GetPlatform().UseScriptedInput(std::move(input));
    Frames(frames);
  }
  void Frames(int count) {
    testing::internal::CaptureStderr();
    session_.RunFrames(count);
    log_ += testing::internal::GetCapturedStderr();
  }

  std::string SceneName() { return session_.GetPlatform().CurrentScene().Name(); }
  engine::PreferencesStore& Prefs() { return session_.Prefs(); }
  engine::Scene& Scene() { return session_.CurrentScene(); }
  testsupport::HeadlessSession& Session() { return session_; }
  const std::string& Log() const { return log_; }
  // The object of that name, hidden ones included; throws (failing the test) when it is missing.
  engine::Object& Object(const std::string& name) {
    engine::Object* object = Scene().FindIncludingHidden(name);
    if (object == nullptr) throw std::runtime_error("no object '" + name + "' in " + SceneName());
    return *object;
  }
  std::string Text(const std::string& name) {
    engine::Widget* widget = Object(name).GetWidget();
    return widget != nullptr ? widget->Text() : "";
  }

 private:
  static testsupport::SessionOptions Options(const std::string& scene, float dt) {
    testsupport::SessionOptions options;
    options.scene = scene;
    options.dt = dt;
    return options;
  }

  testsupport::HeadlessSession session_;
  std::string log_;
  bool booted_ = false;
};

}  // namespace careertest
