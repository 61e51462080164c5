// Checked reads of stored integers and durations, each problem logged once by its key.
#include "common/stored_values.h"

#include <variant>

#include "engine/log.h"

namespace common {

// An absent key gives 0 silently, a text gives 0 after a log line. Neither 0 is checked against
// low..high, so a caller whose range excludes 0 must expect it.
std::int32_t ReadStoredInt(const engine::PreferencesStore& prefs, const std::string& key,
                           std::int32_t low, std::int32_t high, const std::string& who,
                           OutOfRange outOfRange) {
  const std::optional<engine::PreferencesStore::Value> value = prefs.Find(key);
  if (!value) return 0;
  if (const auto* text = std::get_if<std::string>(&*value)) {
    engine::Log(who + ": stored \"" + key + "\" is a text (\"" + *text +
                "\"), not a number; read as 0");
    return 0;
  }
  const std::int32_t number = std::get<std::int32_t>(*value);
  if (number >= low && number <= high) return number;
  // Anything but AsStored clamps to the nearer bound: with 0..10, a stored 12 reads as 10 and -3
  // as 0.
  const std::int32_t read =
      outOfRange == OutOfRange::AsStored ? number : (number < low ? low : high);
  engine::Log(who + ": stored \"" + key + "\" is " + std::to_string(number) + ", out of range " +
              std::to_string(low) + ".." + std::to_string(high) + "; read as " +
              std::to_string(read));
  return read;
}

// An absent key gives nothing without logging; `otherwise` ends the log line and should tell what
// the caller does instead.
std::optional<Ticks> ReadStoredDuration(const engine::PreferencesStore& prefs,
                                        const std::string& key, const std::string& who,
                                        const std::string& otherwise) {
  const std::optional<engine::PreferencesStore::Value> value = prefs.Find(key);
  if (!value) return std::nullopt;
  std::string problem;
  std::optional<Ticks> ticks;
  if (const auto* number = std::get_if<std::int32_t>(&*value)) {
    problem = "is a number (" + std::to_string(*number) + "), not a time text";
  } else {
    const std::string& text = std::get<std::string>(*value);
    ticks = ParseTicks(text);
    if (!ticks) {
      problem = "is not a number (\"" + text + "\")";
    } else if (*ticks <= 0) {
      problem = "is not a positive time (\"" + text + "\")";
      // Zero and negative times parse, so they are cleared here and the caller gets either a
      // positive value or nothing.
      ticks.reset();
    }
  }
  // An empty `problem` means the value passed every check, so a refused value logs exactly one
  // line.
  if (!problem.empty()) engine::Log(who + ": stored \"" + key + "\" " + problem + "; " + otherwise);
  return ticks;
}

}  // namespace common
