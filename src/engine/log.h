// The diagnostic log: one line to standard error. No levels.
#pragma once

#include <string_view>

namespace engine {

void Log(std::string_view line);

}  // namespace engine
