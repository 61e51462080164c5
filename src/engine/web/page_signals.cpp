// The page's hooks on the Module object, called when the page has set them.
#include "engine/web/page_signals.h"

#include <emscripten.h>

namespace engine::web {

// clang-format off
EM_JS(void, CallFirstFrameHook, (), {
  if (Module.tiltraceFirstFrame) Module.tiltraceFirstFrame();
});
// The dump is decoded into a JavaScript string before the hook runs, so the page may hold on to it
// after the C++ string is gone.
EM_JS(void, CallRunOverHook, (int exitCode, const char* dump), {
  if (Module.tiltraceRunOver) Module.tiltraceRunOver(exitCode, UTF8ToString(dump));
});
EM_JS(void, CallPersistHook, (), {
  if (Module.tiltracePersist) Module.tiltracePersist();
});
// The flag crosses as an int and is turned back into a real boolean, so the page's hook may
// compare it strictly with true or false.
EM_JS(void, CallKeepScreenOnHook, (int on), {
  if (Module.tiltraceKeepScreenOn) Module.tiltraceKeepScreenOn(on !== 0);
});
EM_JS(void, CallVibrateHook, (int milliseconds), {
  if (Module.tiltraceVibrate) Module.tiltraceVibrate(milliseconds);
});
// clang-format on

void SignalFirstFrame() {
  CallFirstFrameHook();
}

// c_str() stays valid for the whole call, as the hook runs before this returns.
void SignalRunOver(int exitCode, const std::string& dump) {
  CallRunOverHook(exitCode, dump.c_str());
}

void PersistBrowserStorage() {
  CallPersistHook();
}

void SignalKeepScreenOn(bool on) {
  CallKeepScreenOnHook(on ? 1 : 0);
}

void SignalVibrate(int milliseconds) {
  CallVibrateHook(milliseconds);
}

}  // namespace engine::web
