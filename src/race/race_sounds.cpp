// Start beeps and finish jingles on sources of the race's own.
#include "race/race_sounds.h"

#include "common/game_sounds.h"
#include "common/menu_music.h"

namespace race {

namespace {
// Plays the race's signals from four non-looping sources that StartSignalSounds creates. The step
// counter and flags in SignalSounds keep a signal from repeating while SoundStartCount runs every
// step. Without sources, SoundStartCount and SoundFinish stay silent but still record the signal
// as heard.
std::shared_ptr<engine::AudioSource> OneShot(const char* clip, engine::Platform& platform) {
  auto source = std::make_shared<engine::AudioSource>(clip, /*loop=*/false);
  source->AttachDevice(&platform.GetBackend().Audio());
  return source;
}
}  // namespace

void StartSignalSounds(SignalSounds& sounds, engine::Platform& platform) {
  common::StopMenuMusic(platform);
  sounds.count = OneShot(common::clips::kCount, platform);
  sounds.go = OneShot(common::clips::kGo, platform);
  sounds.win = OneShot(common::clips::kWin, platform);
  sounds.loss = OneShot(common::clips::kLoss, platform);
}

void SoundStartCount(SignalSounds& sounds, int flyInSteps) {
  // The first call reads step 0, and the counter advances even when nothing new is due, so a
  // skipped or doubled call shifts the later beeps.
  const StartCount now = StartCountAt(sounds.stepsSinceFlyInBegan++, flyInSteps);
  if (now == sounds.heard) return;
  sounds.heard = now;
  engine::AudioSource* beep = now == StartCount::Go     ? sounds.go.get()
                              : now == StartCount::None ? nullptr
                                                        : sounds.count.get();
  if (beep != nullptr) beep->Play();
}

void SoundFinish(SignalSounds& sounds, bool won) {
  if (sounds.finishHeard) return;
  sounds.finishHeard = true;
  engine::AudioSource* jingle = won ? sounds.win.get() : sounds.loss.get();
  if (jingle != nullptr) jingle->Play();
}

void StopSignalSounds(SignalSounds& sounds) {
  // The heard and finishHeard records are left alone, which keeps the next call from restarting a
  // signal cut here.
  for (const auto* source : {&sounds.count, &sounds.go, &sounds.win, &sounds.loss}) {
    if (*source != nullptr) (*source)->Stop();
  }
}

}  // namespace race
