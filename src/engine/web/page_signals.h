// What the game tells the page it runs in: its first frame, the end of a run, a store to keep.
#pragma once

#include <string>

namespace engine::web {

// The first frame is on the canvas: the page hides its loading screen.
void SignalFirstFrame();
// The run has ended with `exitCode` (as a native run's); `dump` is the run's dump or empty.
void SignalRunOver(int exitCode, const std::string& dump);
// The store has flushed: the page copies the in-memory files to the browser's storage.
void PersistBrowserStorage();
// The screen should stay on (a race runs, not paused) or may sleep again: the page takes or
// releases the browser's screen wake lock.
void SignalKeepScreenOn(bool on);
// A buzz of `milliseconds`: the page vibrates where the browser can.
void SignalVibrate(int milliseconds);

}  // namespace engine::web
