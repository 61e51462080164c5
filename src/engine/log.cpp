// The diagnostic log: one line to standard error.
#include "engine/log.h"

#include <cstdio>

namespace engine {

void Log(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace engine
