// Audio source state and the clips registered by name; the device makes the sound.
#include "engine/audio.h"

#include <algorithm>

#include "engine/log.h"

namespace engine {

float PcmClip::Seconds() const {
  if (rate <= 0 || channels <= 0) return 0.0f;
  const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
  return static_cast<float>(frames) / static_cast<float>(rate);
}

bool AudioDevice::RegisterClip(const std::string& name, std::vector<std::int16_t> samples, int rate,
                               int channels) {
  PcmClip clip{std::move(samples), rate, channels};
  if (HasClip(name)) {
    Log("Sound clip '" + name + "' is registered already: the first one is kept");
    return false;
  }
  if (name.empty() || clip.samples.empty() || rate <= 0 || (channels != 1 && channels != 2) ||
      clip.samples.size() % static_cast<std::size_t>(channels) != 0) {
    Log("Sound clip '" + name + "' is not kept: it needs samples, a rate and 1 or 2 channels");
    return false;
  }
  seconds_[name] = clip.Seconds();
  ClipRegistered(name, clip);
  return true;
}

float AudioDevice::ClipSeconds(const std::string& name) const {
  auto it = seconds_.find(name);
  return it != seconds_.end() ? it->second : 0.0f;
}

std::vector<std::string> AudioDevice::ClipNames() const {
  std::vector<std::string> names;
  for (const auto& [name, seconds] : seconds_) names.push_back(name);
  return names;
}

AudioSource::AudioSource(std::string clip, bool loop) : clip_(std::move(clip)), loop_(loop) {}

AudioSource::~AudioSource() {
  if (device_ != nullptr) device_->Detach(*this);
}

void AudioSource::AttachDevice(AudioDevice* device) {
  if (device_ != nullptr) device_->Detach(*this);
  device_ = device;
  if (device_ != nullptr) device_->Attach(*this);
}

void AudioSource::Play() {
  if (device_ != nullptr) device_->Play(*this);
}

void AudioSource::Stop() {
  if (device_ != nullptr) device_->Stop(*this);
}

bool AudioSource::IsPlaying() const {
  return device_ != nullptr && device_->IsPlaying(*this);
}

void AudioSource::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  if (device_ != nullptr) device_->Changed(*this);
}

void AudioSource::SetPitch(float pitch) {
  pitch_ = pitch;
  if (device_ != nullptr) device_->Changed(*this);
}

void AudioSource::SetLoop(bool loop) {
  loop_ = loop;
  if (device_ != nullptr) device_->Changed(*this);
}

void AudioSource::SetPan(float pan) {
  pan_ = std::clamp(pan, -1.0f, 1.0f);
  if (device_ != nullptr) device_->Changed(*this);
}

}  // namespace engine
