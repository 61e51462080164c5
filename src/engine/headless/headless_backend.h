// The headless backend: no window, no audio device, no events of its own, a simulated clock.
#pragma once

#include <string>

#include "engine/backend.h"
#include "engine/silent_audio.h"

namespace engine {

class HeadlessBackend : public Backend {
 public:
  // Its input is the platform's scripted input (Platform::UseScriptedInput).
  void Attach(const Clock& clock, const ContentLibrary& content) override;
  AudioDevice& Audio() override { return audio_; }
  Vec2 ScreenSize() const override { return {1280.0f, 720.0f}; }
  void PumpEvents(InputQueue&) override {}
  void Draw(Scene&, const UiEvents&) override {}
  bool WaitsForHttp() const override { return true; }
  // No browser and no screen: the address is logged and remembered, the wish is remembered.
  void OpenUrl(const std::string& url) override;
  void KeepScreenOn(bool on) override { screenKeptOn_ = on; }

  const std::string& LastOpenedUrl() const { return lastOpenedUrl_; }
  bool ScreenKeptOn() const { return screenKeptOn_; }

 private:
  SilentAudioDevice audio_;
  std::string lastOpenedUrl_;
  bool screenKeptOn_ = false;
};

}  // namespace engine
