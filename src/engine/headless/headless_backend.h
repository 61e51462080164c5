// The headless backend: no window, no audio device, scripted input, a simulated clock.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/backend.h"
#include "engine/headless/scripted_input.h"
#include "engine/time.h"

namespace engine {

// Keeps time for audio sources on the engine clock, so "is playing" behaves as with sound.
class SilentAudioDevice : public AudioDevice {
 public:
  SilentAudioDevice() = default;
  explicit SilentAudioDevice(const Clock& clock) : clock_(&clock) {}
  void SetClock(const Clock& clock) { clock_ = &clock; }
  void Attach(AudioSource&) override {}
  void Detach(AudioSource& source) override;
  void Play(AudioSource& source) override;
  void Stop(AudioSource& source) override;
  bool IsPlaying(const AudioSource& source) const override;
  void Changed(AudioSource&) override {}

 private:
  const Clock* clock_ = nullptr;
  std::map<const AudioSource*, std::int64_t> startedAtTicks_;
};

class HeadlessBackend : public Backend {
 public:
  // The scripted input goes to the platform, which applies it every frame.
  explicit HeadlessBackend(ScriptedInput input = {});

  void AttachPlatform(Platform& platform) override;
  AudioDevice& Audio() override { return audio_; }
  Vec2 ScreenSize() const override { return {1280.0f, 720.0f}; }
  void PumpEvents(Platform&) override {}
  void Draw(Scene&) override {}
  bool WaitsForHttp() const override { return true; }

 private:
  SilentAudioDevice audio_;
  ScriptedInput input_;
};

}  // namespace engine
