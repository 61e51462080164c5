// Fuzz target: the write reply reader gives one of its three texts for any reply, and an error
// or unrecognised reply is shown whole.
#include <cstddef>
#include <cstdint>
#include <string>

#include "online/score_replies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string reply(reinterpret_cast<const char*>(data), size);
  const std::string shown = online::WriteReplyText(reply);
  const bool saved = online::ReadWriteReply(reply) == online::WriteReply::Saved;
  if (saved ? shown != "Saved successfully on Sever." : shown.find(reply) == std::string::npos) {
    __builtin_trap();
  }
  return 0;
}
