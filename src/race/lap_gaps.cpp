// Checkpoint and lap gaps to the best lap, from the lap timing's counts and clocks.
#include "race/lap_gaps.h"

#include <cstdio>
#include <cstdlib>

#include "race/race_state.h"

namespace race {

namespace {

void ShowGap(LapGaps& g, common::Ticks gap) {
  g.shownSeconds = 0.0f;
  if (g.label == nullptr) return;
  g.label->SetShown(true);
  if (engine::Widget* text = g.label->GetWidget()) {
    text->SetText(GapText(gap));
    text->SetColor(gap >= 0 ? engine::Vec4{1.0f, 0.35f, 0.3f, 1.0f}
                            : engine::Vec4{0.4f, 1.0f, 0.5f, 1.0f});
  }
}

}  // namespace

std::string GapText(common::Ticks gap) {
  // Hundredths, rounded half away from zero.
  const long long hundredths = (std::llabs(gap) + 50'000) / 100'000;
  char text[32];
  std::snprintf(text, sizeof text, "%c%lld.%02lld", gap >= 0 ? '+' : '-', hundredths / 100,
                hundredths % 100);
  return text;
}

void BindLapGaps(LapGaps& gaps, engine::Scene& scene) {
  gaps.label = scene.FindIncludingHidden("CheckpointGap");
  if (gaps.label != nullptr) gaps.label->SetShown(false);
}

void ShowLapGaps(LapGaps& g, const LapTiming& timing, common::Ticks storedBest, float dt) {
  const common::Ticks lapNow = timing.lapClock.ElapsedTicks();
  const int passes[2] = {timing.checkpoint1Passes, timing.checkpoint2Passes};
  int* seen[2] = {&g.checkpoint1Passes, &g.checkpoint2Passes};
  for (int i = 0; i < 2; ++i) {
    if (passes[i] <= *seen[i]) continue;
    *seen[i] = passes[i];
    g.lapSplits[i] = lapNow;
    if (g.bestSplits[i] > 0) ShowGap(g, lapNow - g.bestSplits[i]);
  }
  // The crossing that starts the race clock is counted too; only the laps after it have a time.
  if (timing.lapsDriven > g.lapsDriven) {
    // Until a lap of this race is timed against it, the best lap is the one stored before.
    const common::Ticks best = g.bestLapBefore > 0 ? g.bestLapBefore : storedBest;
    if (g.lapsDriven > 0 && best > 0) ShowGap(g, timing.lapTicks - best);
    // This lap became the best: its checkpoint times are the ones to beat.
    if (g.lapsDriven > 0 && timing.bestLapTicks != g.bestLapBefore && timing.bestLapTicks > 0) {
      g.bestSplits[0] = g.lapSplits[0];
      g.bestSplits[1] = g.lapSplits[1];
    }
    g.lapsDriven = timing.lapsDriven;
  }
  g.bestLapBefore = timing.bestLapTicks;
  g.shownSeconds += dt;
  const bool gone = g.shownSeconds > kGapSeconds || timing.ended;
  if (gone && g.label != nullptr && g.label->ShownSelf()) g.label->SetShown(false);
}

}  // namespace race
