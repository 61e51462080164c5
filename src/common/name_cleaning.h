// Cleaning of player names and device identifiers before they are stored or sent.
#pragma once

#include <string>

namespace common {

// Keeps only the letters A-Z and a-z, the digits, the space and the hyphen, in their order:
// every character matched by "[^a-zA-Z0-9 -]" is removed (each byte of a non-ASCII character).
std::string CleanNameText(const std::string& text);

}  // namespace common
