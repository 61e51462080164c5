// Numbers as printf's "%.*g" writes them, without printf where the library can.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <version>

namespace race {

// Writes `value` with `digits` significant digits into [first, last) as "%.*g" would (the C
// locale's point); returns the end of what it wrote. std::to_chars is several times faster than
// printf, but the browser build's library has no to_chars with a precision: it keeps snprintf,
// whose text is the same.
inline char* GeneralDigits(char* first, char* last, double value, int digits) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  return std::to_chars(first, last, value, std::chars_format::general, digits).ptr;
#else
  const int written =
      std::snprintf(first, static_cast<std::size_t>(last - first), "%.*g", digits, value);
  return written < 0 ? first : first + std::min<std::ptrdiff_t>(written, last - first - 1);
#endif
}

// The fewest significant digits that may read back as `value` (from the shortest form that does),
// 1 to 9; 1 where the library has no float to_chars of its own (the browser build's stand-in
// writes a float as the double it widens to, whose shortest form is up to 17 digits).
inline int FewestDigitsOf(float value) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  char shortest[32];
  const char* const begin = shortest;
  const char* const end =
      std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific).ptr;
  const auto digits =
      std::count_if(begin, std::find(begin, end, 'e'), [](char c) { return c >= '0' && c <= '9'; });
  return std::clamp(static_cast<int>(digits), 1, 9);
#else
  (void)value;
  return 1;
#endif
}

// The decimal in [first, last) read as strtof reads it in the C locale; `whole` tells whether
// the whole text was read. from_chars gives the same correctly rounded float several times
// faster (a replay holds thousands); what it does not take (a leading '+', a value beyond a
// float's range, a library without it) goes to strtof, so every text reads as it did.
inline float ReadDecimal(const char* first, const char* last, bool& whole) {
  float value = 0.0f;
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  const std::from_chars_result read = std::from_chars(first, last, value);
  if (read.ec == std::errc() && read.ptr == last) {
    whole = true;
    return value;
  }
#endif
  const std::string copy(first, last);
  char* end = nullptr;
  value = std::strtof(copy.c_str(), &end);
  whole = end == copy.c_str() + copy.size();
  return value;
}

}  // namespace race
