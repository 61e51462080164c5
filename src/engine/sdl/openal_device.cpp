// OpenAL Soft sources: play from the start, stop, gain = volume, pitch, looping.
#include "engine/sdl/openal_device.h"

#include <algorithm>

#include "engine/audio_clips.h"

namespace engine::sdl {

namespace {
// OpenAL takes only pitches above zero; a source asked for 0 is all but stopped.
constexpr float kMinPitch = 0.01f;
constexpr Clip kClips[] = {Clip::Engine, Clip::Skid, Clip::Impact, Clip::Click};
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
    : device_(device), context_(context) {
  MakeCurrent();
  alGenBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
  for (Clip clip : kClips) {
    const std::vector<std::int16_t> samples = SynthesizeClip(clip);
    alBufferData(buffers_[static_cast<int>(clip)], AL_FORMAT_MONO16, samples.data(),
                 static_cast<ALsizei>(samples.size() * sizeof(std::int16_t)), kClipSampleRate);
  }
}

OpenAlDevice::~OpenAlDevice() {
  MakeCurrent();
  alDeleteBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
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
  alSource3f(name, AL_POSITION, 0.0f, 0.0f, 0.0f);
  alSourcei(name, AL_BUFFER, static_cast<ALint>(buffers_[static_cast<int>(source.GetClip())]));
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
