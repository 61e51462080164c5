// Audio sources on scene objects, the clips they play by name, and the device interface the
// backends implement.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioDevice;

// 16-bit PCM samples of one pass through a clip; two channels are interleaved left, right.
struct PcmClip {
  std::vector<std::int16_t> samples;
  int rate = 44100;
  int channels = 1;
  float Seconds() const;  // one pass at pitch 1
};

// Makes a clip's samples (null when it cannot), called when they are first needed.
using ClipMaker = std::function<std::shared_ptr<const PcmClip>()>;

// A sound source: play, playing, volume 0..1, pitch, loop, pan. It names the clip it plays,
// which the game registered with the device. State lives here; the device makes the noise (or,
// headless, only keeps time).
class AudioSource {
 public:
  AudioSource(std::string clip, bool loop);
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
  // -1 full left .. 1 full right, 0 in the middle (a mono clip; stereo clips keep their own).
  void SetPan(float pan);
  float Pan() const { return pan_; }
  const std::string& ClipName() const { return clip_; }

  // Called by the platform when the source joins a scene; the device outlives the source.
  void AttachDevice(AudioDevice* device);
  // Device-private slot (for example an OpenAL source name).
  unsigned deviceHandle = 0;

 private:
  std::string clip_;
  bool loop_;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  float pan_ = 0.0f;
  AudioDevice* device_ = nullptr;
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  // Keeps a clip under a name for the sources that name it (the game's clips, at start-up).
  // False, with one log line and nothing kept, for a name already taken, an empty clip, a rate
  // that is not positive or channels other than 1 and 2.
  bool RegisterClip(const std::string& name, std::vector<std::int16_t> samples, int rate,
                    int channels);
  // The same for a clip made by `make`: at once on a device that plays samples, on a silent one
  // when its length is first asked for (a race's looped hum never is), so a run without sound
  // makes only the clips whose ends it waits for. A made clip is checked as above; one that
  // fails is then left out, as a source naming no clip is.
  bool RegisterClip(const std::string& name, ClipMaker make);
  bool HasClip(const std::string& name) const {
    return seconds_.count(name) != 0 || unmade_.count(name) != 0;
  }
  // One pass through the named clip at pitch 1; 0 for a clip never registered.
  float ClipSeconds(const std::string& name) const;
  std::vector<std::string> ClipNames() const;

  virtual void Attach(AudioSource& source) = 0;
  virtual void Detach(AudioSource& source) = 0;
  virtual void Play(AudioSource& source) = 0;
  virtual void Stop(AudioSource& source) = 0;
  virtual bool IsPlaying(const AudioSource& source) const = 0;
  virtual void Changed(AudioSource& source) = 0;  // volume, pitch, loop or pan changed
  // Scales the whole mix (the player's volume; 0 mutes). A silent device has nothing to scale.
  virtual void SetMasterGain(float /*gain*/) {}

 protected:
  // A device that plays samples takes them here; a silent one needs only the lengths.
  virtual void ClipRegistered(const std::string& /*name*/, const PcmClip& /*clip*/) {}
  virtual bool PlaysSamples() const { return true; }

 private:
  void Make(const std::string& name);

  std::map<std::string, float> seconds_;
  std::map<std::string, ClipMaker> unmade_;
};

}  // namespace engine
