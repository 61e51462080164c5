// Sound through OpenAL Soft: one AL source per audio source, buffers of the synthesized clips.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <array>
#include <memory>

#include "engine/audio.h"

namespace engine::sdl {

class OpenAlDevice : public AudioDevice {
 public:
  // Opens the default output; null (nothing logged) when there is no device or context.
  static std::unique_ptr<OpenAlDevice> Open();
  ~OpenAlDevice() override;
  OpenAlDevice(const OpenAlDevice&) = delete;
  OpenAlDevice& operator=(const OpenAlDevice&) = delete;

  void Attach(AudioSource& source) override;
  void Detach(AudioSource& source) override;
  void Play(AudioSource& source) override;
  void Stop(AudioSource& source) override;
  bool IsPlaying(const AudioSource& source) const override;
  void Changed(AudioSource& source) override;
  void SetMasterGain(float gain) override;

  // Stops or resumes every playing source (the app went to the background and came back).
  void PauseAll(bool paused);

 private:
  OpenAlDevice(ALCdevice* device, ALCcontext* context);
  void MakeCurrent() const;

  ALCdevice* device_;
  ALCcontext* context_;
  std::array<ALuint, 4> buffers_{};  // by Clip
};

}  // namespace engine::sdl
