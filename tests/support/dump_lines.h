// Dumps compared across frame rates: the race's lines without the one that counts frames.
#pragma once

#include <string>

namespace testsupport {

// `dump` without its "frame:" line, which counts rendered frames rather than game steps.
std::string WithoutFrameLine(const std::string& dump);

}  // namespace testsupport
