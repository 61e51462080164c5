// Writing the race's heads-up texts; a label the scene lacks is simply not written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/duration_text.h"
#include "common/ticks.h"
#include "engine/widget.h"
#include "race/race_state.h"

namespace race {

inline void ShowText(engine::Widget* label, std::string text) {
  if (label != nullptr) label->SetText(std::move(text));
}

// A running time: the clock moves on every frame, but the text only when the millisecond it
// shows changes, so it is written (and formatted) only then. `shownMs` keeps that millisecond.
// The prefix is a view: a frame that writes nothing makes no string.
inline void ShowTime(engine::Widget* label, std::string_view prefix, engine::Duration time,
                     std::int64_t& shownMs) {
  const std::int64_t ms = common::ToTicks(time) / 10'000;
  if (label == nullptr || ms == shownMs) return;
  shownMs = ms;
  label->SetText(std::string(prefix) + common::LapClockText(time));
}

// "LAP: " counted crossings "/" laps to drive.
inline std::string LapText(const LapTiming& timing) {
  return "LAP: " + std::to_string(timing.lapsDriven) + "/" + std::to_string(timing.totalLaps);
}

}  // namespace race
