// The player's sound volume and mute, kept in the data folder and applied to the whole mix.
#pragma once

#include <filesystem>

namespace engine {

struct SoundSettings {
  float volume = 1.0f;  // 0..1, over every sound
  bool muted = false;
  float Gain() const { return muted ? 0.0f : volume; }
};

// dataDir/sound.json; defaults when it is missing, and (with one log line) when it is damaged.
SoundSettings LoadSoundSettings(const std::filesystem::path& dataDir);
// Written to a part file first and renamed over, so a crash keeps the old settings or the new.
bool SaveSoundSettings(const std::filesystem::path& dataDir, const SoundSettings& sound);

}  // namespace engine
