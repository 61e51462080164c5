// Dumps compared across frame rates.
#include "support/dump_lines.h"

#include <sstream>

namespace testsupport {

std::string WithoutFrameLine(const std::string& dump) {
  std::istringstream in(dump);
  std::string kept;
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("frame: ")) kept += line + '\n';
  }
  return kept;
}

}  // namespace testsupport
