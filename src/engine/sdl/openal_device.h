// Sound through OpenAL Soft: one AL source per audio source, one buffer per registered clip.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <map>
#include <memory>
#include <string>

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

 protected:
  void ClipRegistered(const std::string& name, const PcmClip& clip) override;

 private:
  OpenAlDevice(ALCdevice* device, ALCcontext* context);
  void MakeCurrent() const;

  ALCdevice* device_;
  ALCcontext* context_;
  std::map<std::string, ALuint> buffers_;  // by clip name
};

}  // namespace engine::sdl
