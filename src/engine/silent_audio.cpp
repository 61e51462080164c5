// Silent audio: a source plays for its clip's length at its pitch, on the engine clock.
#include "engine/silent_audio.h"

#include <algorithm>

namespace engine {

void SilentAudioDevice::Detach(AudioSource& source) {
  startedAtTicks_.erase(&source);
}

void SilentAudioDevice::Play(AudioSource& source) {
  startedAtTicks_[&source] = clock_ != nullptr ? clock_->Now().count() : 0;
}

void SilentAudioDevice::Stop(AudioSource& source) {
  startedAtTicks_.erase(&source);
}

bool SilentAudioDevice::IsPlaying(const AudioSource& source) const {
  auto it = startedAtTicks_.find(&source);
  if (it == startedAtTicks_.end()) return false;
  if (source.Loop()) return true;
  const double pitch = std::max(0.01f, source.Pitch());
  const double lengthTicks = ClipSeconds(source.ClipName()) / pitch * 1e7;
  const std::int64_t now = clock_ != nullptr ? clock_->Now().count() : 0;
  return static_cast<double>(now - it->second) < lengthTicks;
}

}  // namespace engine
