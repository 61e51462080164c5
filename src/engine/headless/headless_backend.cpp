// The headless backend: scripted input, silent audio that still keeps time.
#include "engine/headless/headless_backend.h"

#include <algorithm>

#include "engine/platform.h"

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
  const double lengthTicks = ClipSeconds(source.GetClip()) / pitch * 1e7;
  const std::int64_t now = clock_ != nullptr ? clock_->Now().count() : 0;
  return static_cast<double>(now - it->second) < lengthTicks;
}

HeadlessBackend::HeadlessBackend(ScriptedInput input) : input_(std::move(input)) {}

void HeadlessBackend::AttachPlatform(Platform& platform) {
  audio_.SetClock(platform.GetClock());
  platform.UseScriptedInput(std::move(input_));
}

}  // namespace engine
