// OpenAL Soft sources: play from the start, stop, gain = volume, pitch, looping, pan.
#include "engine/sdl/openal_device.h"

#include <algorithm>
#include <cmath>

namespace engine::sdl {

namespace {
// OpenAL takes only pitches above zero; a source asked for 0 is all but stopped.
constexpr float kMinPitch = 0.01f;
}  // namespace

std::unique_ptr<OpenAlDevice> OpenAlDevice::Open() {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (device == nullptr) return nullptr;
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (context == nullptr) {
    alcCloseDevice(device);
    return nullptr;
  }
  return std::unique_ptr<OpenAlDevice>(new OpenAlDevice(device, context));
}

OpenAlDevice::OpenAlDevice(ALCdevice* device, ALCcontext* context)
    : device_(device), context_(context) {}

void OpenAlDevice::ClipRegistered(const std::string& name, const PcmClip& clip) {
  MakeCurrent();
  ALuint& buffer = buffers_[name];
  alGenBuffers(1, &buffer);
  alBufferData(buffer, clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
               clip.samples.data(),
               static_cast<ALsizei>(clip.samples.size() * sizeof(std::int16_t)), clip.rate);
}

OpenAlDevice::~OpenAlDevice() {
  MakeCurrent();
  for (auto& [name, buffer] : buffers_) alDeleteBuffers(1, &buffer);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context_);
  alcCloseDevice(device_);
}

void OpenAlDevice::MakeCurrent() const {
  if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
}

void OpenAlDevice::Attach(AudioSource& source) {
  MakeCurrent();
  ALuint name = 0;
  alGenSources(1, &name);
  if (alGetError() != AL_NO_ERROR) return;  // out of sources: this one stays silent
  source.deviceHandle = name;
  // The game's sounds are not placed in the world: they play at the listener.
  alSourcei(name, AL_SOURCE_RELATIVE, AL_TRUE);
  auto buffer = buffers_.find(source.ClipName());
  if (buffer != buffers_.end()) alSourcei(name, AL_BUFFER, static_cast<ALint>(buffer->second));
  Changed(source);
}

void OpenAlDevice::Detach(AudioSource& source) {
  if (source.deviceHandle == 0) return;
  MakeCurrent();
  ALuint name = source.deviceHandle;
  alSourceStop(name);
  alDeleteSources(1, &name);
  source.deviceHandle = 0;
}

void OpenAlDevice::Play(AudioSource& source) {
  if (source.deviceHandle == 0) return;
  MakeCurrent();
  alSourceRewind(source.deviceHandle);
  alSourcePlay(source.deviceHandle);
}

void OpenAlDevice::Stop(AudioSource& source) {
  if (source.deviceHandle == 0) return;
  MakeCurrent();
  alSourceStop(source.deviceHandle);
}

bool OpenAlDevice::IsPlaying(const AudioSource& source) const {
  if (source.deviceHandle == 0) return false;
  MakeCurrent();
  ALint state = AL_STOPPED;
  alGetSourcei(source.deviceHandle, AL_SOURCE_STATE, &state);
  // A paused source (app in the background) still counts as playing for the game.
  return state == AL_PLAYING || state == AL_PAUSED;
}

void OpenAlDevice::Changed(AudioSource& source) {
  if (source.deviceHandle == 0) return;
  MakeCurrent();
  alSourcef(source.deviceHandle, AL_GAIN, source.Volume());
  alSourcef(source.deviceHandle, AL_PITCH, std::max(source.Pitch(), kMinPitch));
  alSourcei(source.deviceHandle, AL_LOOPING, source.Loop() ? AL_TRUE : AL_FALSE);
  // The pan places the source on a unit circle in front of the listener: -1 left, 1 right.
  const float pan = source.Pan();
  alSource3f(source.deviceHandle, AL_POSITION, pan, 0.0f, -std::sqrt(1.0f - pan * pan));
}

void OpenAlDevice::PauseAll(bool paused) {
  // Pausing the whole device keeps every source where it was; without the extension the
  // sounds run on, which does no harm.
  if (alcIsExtensionPresent(device_, "ALC_SOFT_pause_device") != ALC_TRUE) return;
  const char* name = paused ? "alcDevicePauseSOFT" : "alcDeviceResumeSOFT";
  auto call = reinterpret_cast<void(ALC_APIENTRY*)(ALCdevice*)>(alcGetProcAddress(device_, name));
  if (call != nullptr) call(device_);
}

void OpenAlDevice::SetMasterGain(float gain) {
  MakeCurrent();
  alListenerf(AL_GAIN, gain);
}

}  // namespace engine::sdl
