// Audio source state and the clips registered by name; the device makes the sound.
#include "engine/audio.h"

#include <algorithm>

#include "engine/log.h"

namespace engine {

// Keeps each clip's length by name and passes a source's actions on to its device. A clip given as
// samples is checked and measured at once, while one given as a maker waits in unmade_ until Make
// runs it. Accepted samples are handed to ClipRegistered, and the base class keeps just their
// length. A source stores its own settings, so they hold with no device attached.
float PcmClip::Seconds() const {
  if (rate <= 0 || channels <= 0) return 0.0f;
  // 88200 interleaved stereo samples at 44100 Hz are 44100 frames, so 1 second.
  const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
  return static_cast<float>(frames) / static_cast<float>(rate);
}

namespace {

bool Playable(const std::string& name, const PcmClip* clip) {
  // The null test has to come before the clip is read, and the channel test before the remainder,
  // which would divide by zero on 0 channels. Five stereo samples leave half a frame and are
  // refused.
  if (name.empty() || clip == nullptr || clip->samples.empty() || clip->rate <= 0 ||
      (clip->channels != 1 && clip->channels != 2) ||
      clip->samples.size() % static_cast<std::size_t>(clip->channels) != 0) {
    Log("Sound clip '" + name + "' is not kept: it needs samples, a rate and 1 or 2 channels");
    return false;
  }
  return true;
}

void LogNameTaken(const std::string& name) {
  Log("Sound clip '" + name + "' is registered already: the first one is kept");
}

}  // namespace

bool AudioDevice::RegisterClip(const std::string& name, std::vector<std::int16_t> samples, int rate,
                               int channels) {
  PcmClip clip{std::move(samples), rate, channels};
  if (HasClip(name)) {
    LogNameTaken(name);
    return false;
  }
  if (!Playable(name, &clip)) return false;
  seconds_[name] = clip.Seconds();
  ClipRegistered(name, clip);
  return true;
}

bool AudioDevice::RegisterClip(const std::string& name, ClipMaker make) {
  if (HasClip(name)) {
    LogNameTaken(name);
    return false;
  }
  unmade_[name] = std::move(make);
  if (PlaysSamples()) Make(name);
  // True on a silent device for a maker that has not run yet; after Make, false means the clip
  // failed its check.
  return HasClip(name);
}

void AudioDevice::Make(const std::string& name) {
  auto unmade = unmade_.find(name);
  if (unmade == unmade_.end()) return;
  // Taken out of the map before it runs, so a failed clip leaves its name free and is not made
  // again.
  const ClipMaker make = std::move(unmade->second);
  unmade_.erase(unmade);
  const std::shared_ptr<const PcmClip> clip = make ? make() : nullptr;
  if (!Playable(name, clip.get())) return;
  seconds_[name] = clip->Seconds();
  ClipRegistered(name, *clip);
}

float AudioDevice::ClipSeconds(const std::string& name) const {
  // Asking a length is what makes a silent device's clip; no device is ever a const object.
  if (unmade_.count(name) != 0) const_cast<AudioDevice*>(this)->Make(name);
  auto it = seconds_.find(name);
  return it != seconds_.end() ? it->second : 0.0f;
}

std::vector<std::string> AudioDevice::ClipNames() const {
  std::vector<std::string> names;
  for (const auto& [name, seconds] : seconds_) names.push_back(name);
  for (const auto& [name, make] : unmade_) names.push_back(name);
  // Each map is in order by itself, but the two lists joined are not.
  std::sort(names.begin(), names.end());
  return names;
}

AudioSource::AudioSource(std::string clip, bool loop) : clip_(std::move(clip)), loop_(loop) {}

AudioSource::~AudioSource() {
  if (device_ != nullptr) device_->Detach(*this);
}

void AudioSource::AttachDevice(AudioDevice* device) {
  // The old device lets go first, so two devices never hold the source at once.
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
  // Stored before the device is told, since Changed is given the source and not the new value.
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
