// The sound device of a game without sound: keeps time on the engine clock, makes no noise.
#pragma once

#include <cstdint>
#include <map>

#include "engine/audio.h"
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

 protected:
  bool PlaysSamples() const override { return false; }

 private:
  const Clock* clock_ = nullptr;
  std::map<const AudioSource*, std::int64_t> startedAtTicks_;
};

}  // namespace engine
