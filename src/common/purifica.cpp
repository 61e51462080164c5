// Removes the characters a name or identifier may not carry, by regular-expression replacement.
#include "common/purifica.h"

#include <regex>

namespace common {

std::string Purifica(const std::string& Dato) {
  static const std::regex kNotAllowed("[^a-zA-Z0-9 -]");
  return std::regex_replace(Dato, kNotAllowed, "");
}

}  // namespace common
