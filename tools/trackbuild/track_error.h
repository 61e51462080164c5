// The one error the track builder reports: a message saying what is wrong with the description.
#pragma once

#include <stdexcept>
#include <string>

namespace trackbuild {

class TrackError : public std::runtime_error {
 public:
  explicit TrackError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace trackbuild
