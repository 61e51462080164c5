// Audio sources on scene objects and the device interface the backends implement.
#pragma once

#include <string>

namespace engine {

class AudioDevice;

// The clips the engine synthesizes at start-up; no binary assets are needed.
enum class Clip { Engine, Skid, Impact, Click };
bool ClipFromName(const std::string& name, Clip& out);
float ClipSeconds(Clip clip);  // length of one pass through the clip at pitch 1

// A sound source: play, playing, volume 0..1, pitch, loop. State lives here; the device makes
// the noise (or, headless, only keeps time).
class AudioSource {
 public:
  AudioSource(Clip clip, bool loop);
  ~AudioSource();
  AudioSource(const AudioSource&) = delete;
  AudioSource& operator=(const AudioSource&) = delete;

  void Play();  // from the start; restarts a playing source
  void Stop();
  bool IsPlaying() const;

  void SetVolume(float volume);  // clamped to 0..1
  float Volume() const { return volume_; }
  void SetPitch(float pitch);
  float Pitch() const { return pitch_; }
  void SetLoop(bool loop);
  bool Loop() const { return loop_; }
  Clip GetClip() const { return clip_; }

  // Called by the platform when the source joins a scene; the device outlives the source.
  void AttachDevice(AudioDevice* device);
  // Device-private slot (for example an OpenAL source name).
  unsigned deviceHandle = 0;

 private:
  Clip clip_;
  bool loop_;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  AudioDevice* device_ = nullptr;
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual void Attach(AudioSource& source) = 0;
  virtual void Detach(AudioSource& source) = 0;
  virtual void Play(AudioSource& source) = 0;
  virtual void Stop(AudioSource& source) = 0;
  virtual bool IsPlaying(const AudioSource& source) const = 0;
  virtual void Changed(AudioSource& source) = 0;  // volume, pitch or loop changed
  // Scales the whole mix (the player's volume; 0 mutes). A silent device has nothing to scale.
  virtual void SetMasterGain(float /*gain*/) {}
};

}  // namespace engine
