// Writing the race's heads-up texts; a label the scene lacks is simply not written.
#pragma once

#include <string>

#include "engine/widget.h"
#include "race/race_state.h"

namespace race {

inline void ShowText(engine::Widget* label, std::string text) {
  if (label != nullptr) label->SetText(std::move(text));
}

// "LAP: " counted crossings "/" laps to drive.
inline std::string LapText(const LapTiming& timing) {
  return "LAP: " + std::to_string(timing.NumLap) + "/" + std::to_string(timing.TotLap);
}

}  // namespace race
