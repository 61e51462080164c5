// The race's own one-shot sounds: a beep at each number of the start count and a higher one at
// GO, and the finish's jingle, rising for a win and falling for a loss.
#pragma once

#include <memory>

#include "engine/audio.h"
#include "engine/platform.h"
#include "race/start_count.h"

namespace race {

struct SignalSounds {
  // Shared, so a copy of the race's records (a test's) plays the same sources.
  std::shared_ptr<engine::AudioSource> count, go, win, loss;
  int stepsSinceFlyInBegan = 0;
  StartCount heard = StartCount::None;  // the count last beeped
  bool finishHeard = false;
};

// Made at the race's start on the platform's audio device; the menus' music stops.
void StartSignalSounds(SignalSounds& sounds, engine::Platform& platform);
// Every car step from the fly-in's first: beeps as the count changes.
void SoundStartCount(SignalSounds& sounds, int flyInSteps);
// Once, as the race ends (a disqualification is a loss).
void SoundFinish(SignalSounds& sounds, bool won);
// The pause menu cuts whatever signal is sounding; it is not heard again on resume (the count's
// next number beeps as usual).
void StopSignalSounds(SignalSounds& sounds);

}  // namespace race
