// Fuzz target: the version reader takes any reply without fault and reads only small numbers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "online/score_replies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string reply(reinterpret_cast<const char*>(data), size);
  // Three characters without their points: never above 999, never negative.
  if (const auto version = online::ReadVersion(reply);
      version && (*version < 0 || *version > 999)) {
    __builtin_trap();
  }
  if (const auto installed = online::VersionNumber(reply);
      installed && (*installed < 0 || *installed > 999)) {
    __builtin_trap();
  }
  return 0;
}
