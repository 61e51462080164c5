// The headless backend: silent audio that still keeps time, no browser.
#include "engine/headless/headless_backend.h"

#include "engine/log.h"

namespace engine {

void HeadlessBackend::Attach(const Clock& clock, const ContentLibrary& /*content*/) {
  audio_.SetClock(clock);
}

void HeadlessBackend::OpenUrl(const std::string& url) {
  lastOpenedUrl_ = url;
  Log("open address: " + url);
}

}  // namespace engine
