// A number as printf's "%.*g" writes it, without printf where the library can.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdio>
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

}  // namespace race
