// The gap to the best lap at each checkpoint and at the line, shown for a few seconds.
#pragma once

#include <string>

#include "common/ticks.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/widget.h"

namespace race {

struct LapTiming;

// "+0.42" (slower, red) or "-0.31" (faster, green). The best lap's checkpoint times are known once
// a lap of this race was the best; before that only the line has a gap, to the stored best lap.
struct LapGaps {
  int checkpoint1Passes = 0;
  int checkpoint2Passes = 0;
  int lapsDriven = 0;
  common::Ticks bestLapBefore = 0;       // the best lap before this step's crossing
  common::Ticks lapSplits[2] = {0, 0};   // this lap's lap clock at each checkpoint
  common::Ticks bestSplits[2] = {0, 0};  // the best lap's, once a lap of this race was best
  float shownSeconds = 0.0f;             // how long the gap has been shown
  engine::Object* label = nullptr;       // "CheckpointGap"
};

// How long a gap stays.
inline constexpr float kGapSeconds = 3.0f;

// "+0.42" or "-0.31": a gap in ticks, as seconds with two decimals.
std::string GapText(common::Ticks gap);

// Binds the label, when the scene has it, and hides it.
void BindLapGaps(LapGaps& gaps, engine::Scene& scene);

// Every step: a checkpoint or a driven lap counted this step shows its gap; `storedBest` is the
// track's best lap stored before the race (0: none). Hidden after kGapSeconds and at the end.
void ShowLapGaps(LapGaps& gaps, const LapTiming& timing, common::Ticks storedBest, float dt);

}  // namespace race
