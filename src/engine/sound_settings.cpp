// Reading and writing dataDir/sound.json.
#include "engine/sound_settings.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/log.h"

namespace engine {

namespace {
std::filesystem::path SoundFile(const std::filesystem::path& dataDir) {
  return dataDir / "sound.json";
}
}  // namespace

SoundSettings LoadSoundSettings(const std::filesystem::path& dataDir) {
  SoundSettings sound;
  std::ifstream in(SoundFile(dataDir));
  // A file that cannot be opened for whatever reason gives the defaults without a log line.
  if (!in) return sound;
  const nlohmann::json json = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  // The order matters: each test relies on the one before it, since indexing a const JSON object
  // with an absent key is undefined and get would throw on the wrong type.
  const bool valid = json.is_object() && json.contains("volume") && json["volume"].is_number() &&
                     json.contains("muted") && json["muted"].is_boolean() &&
                     std::isfinite(json["volume"].get<double>());
  if (!valid) {
    Log("Sound settings " + SoundFile(dataDir).string() + " are damaged: full volume, not muted");
    return sound;
  }
  // A stored 1.7 loads as 1.0 and -0.2 as 0.0.
  sound.volume = std::clamp(json["volume"].get<float>(), 0.0f, 1.0f);
  sound.muted = json["muted"].get<bool>();
  return sound;
}

bool SaveSoundSettings(const std::filesystem::path& dataDir, const SoundSettings& sound) {
  std::error_code error;
  // A failure here is not tested at once: without the folder the part file cannot be opened, and
  // the stream test below returns false.
  std::filesystem::create_directories(dataDir, error);
  const std::filesystem::path file = SoundFile(dataDir);
  std::filesystem::path part = file;
  part += ".part";
  {
    std::ofstream out(part, std::ios::trunc);
    out << nlohmann::json{{"volume", sound.volume}, {"muted", sound.muted}}.dump() << "\n";
    // Flushing first brings a failed write of buffered text to light before the test; on failure
    // the previous sound.json stays as it was.
    out.flush();
    if (!out) return false;
  }
  std::filesystem::rename(part, file, error);
  return !error;
}

}  // namespace engine
