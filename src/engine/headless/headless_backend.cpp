// The headless backend: scripted input, silent audio that still keeps time, no browser.
#include "engine/headless/headless_backend.h"

#include "engine/log.h"
#include "engine/platform.h"

namespace engine {

HeadlessBackend::HeadlessBackend(ScriptedInput input) : input_(std::move(input)) {}

void HeadlessBackend::AttachPlatform(Platform& platform) {
  audio_.SetClock(platform.GetClock());
  platform.UseScriptedInput(std::move(input_));
}

void HeadlessBackend::OpenUrl(const std::string& url) {
  lastOpenedUrl_ = url;
  Log("open address: " + url);
}

}  // namespace engine
