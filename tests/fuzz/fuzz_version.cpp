// Fuzz target: the intro's version check takes any reply without fault, and a reply without the
// marker never announces a newer version.
#include <cstddef>
#include <cstdint>
#include <string>

#include "race/version_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string reply(reinterpret_cast<const char*>(data), size);
  const bool newer = race::AnnouncesNewerVersion("1.0", reply);
  if (newer && reply.find("VersioneAttuale=") == std::string::npos) __builtin_trap();
  // The reply read as the application's own version text: never newer than itself.
  if (race::AnnouncesNewerVersion(reply, "VersioneAttuale=" + reply)) __builtin_trap();
  return 0;
}
