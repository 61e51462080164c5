// Fuzz target: the leaderboard reader and the error code cut take any reply without fault, and
// every record they accept has a decimal time.
#include <cstddef>
#include <cstdint>
#include <string>

#include "online/score_replies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string reply(reinterpret_cast<const char*>(data), size);
  if (const auto records = online::ReadLeaderboard(reply)) {
    for (const online::RankRecord& record : *records) {
      if (record.time.empty() ||
          record.time.find_first_not_of("-0123456789") != std::string::npos ||
          record.user.find('|') != std::string::npos) {
        __builtin_trap();
      }
    }
  }
  const std::string code = online::ErrorCode(reply);
  if (online::IsError(reply) && code.size() > 10 && code != reply) __builtin_trap();
  return 0;
}
