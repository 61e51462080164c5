// Removes the characters a name or identifier may not carry, by regular-expression replacement.
#include "common/name_cleaning.h"

#include <regex>

namespace common {

std::string CleanNameText(const std::string& text) {
  static const std::regex kNotAllowed("[^a-zA-Z0-9 -]");
  return std::regex_replace(text, kNotAllowed, "");
}

}  // namespace common
