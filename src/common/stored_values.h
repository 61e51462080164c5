// Checked reads of the store's values that the game's screens write for one another: a value of
// the wrong kind or out of range (a hand-edited or foreign store) is logged by its key and read
// as a safe one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/ticks.h"
#include "engine/preferences.h"

namespace common {

// What a number out of its range reads as: the nearest end, or itself (the reader has its own
// rule for it), logged either way.
enum class OutOfRange { Nearest, AsStored };

// An integer in low..high. Absent reads 0 without a word; a text reads 0 and a number out of the
// range as `outOfRange` says, each with one log line (`who` names the reader).
std::int32_t ReadStoredInt(const engine::PreferencesStore& prefs, const std::string& key,
                           std::int32_t low, std::int32_t high, const std::string& who,
                           OutOfRange outOfRange = OutOfRange::Nearest);

// A positive duration stored as a Ticks text. Absent is nothing without a word; an integer, a
// text that is not Ticks, or a duration of 0 or less is nothing, with one log line saying why and
// then `otherwise` (what the reader does instead).
std::optional<Ticks> ReadStoredDuration(const engine::PreferencesStore& prefs,
                                        const std::string& key, const std::string& who,
                                        const std::string& otherwise);

}  // namespace common
