// Audio source state; the device makes the sound.
#include "engine/audio.h"

#include <algorithm>

namespace engine {

bool ClipFromName(const std::string& name, Clip& out) {
  if (name == "engine")
    out = Clip::Engine;
  else if (name == "skid")
    out = Clip::Skid;
  else if (name == "impact")
    out = Clip::Impact;
  else if (name == "click")
    out = Clip::Click;
  else
    return false;
  return true;
}

float ClipSeconds(Clip clip) {
  switch (clip) {
    case Clip::Engine:
    case Clip::Skid:
      return 1.0f;
    case Clip::Impact:
      return 0.45f;
    case Clip::Click:
      return 0.08f;
  }
  return 1.0f;
}

AudioSource::AudioSource(Clip clip, bool loop) : clip_(clip), loop_(loop) {}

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

}  // namespace engine
