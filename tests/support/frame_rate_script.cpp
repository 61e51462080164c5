// Input scripts moved onto the steps that begin a frame at every rate.
#include "support/frame_rate_script.h"

#include <gtest/gtest.h>

#include <sstream>

namespace testsupport {

std::string OnOddSteps(const std::string& script) {
  std::istringstream in(script);
  std::ostringstream out;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    long step = 0;
    if (!(fields >> step)) continue;  // a comment or an empty line
    std::string rest;
    std::getline(fields, rest);
    out << (step % 2 == 0 ? step - 1 : step) << rest << '\n';
  }
  return out.str();
}

std::string AtFrameRate(const std::string& stepScript, long fps) {
  std::istringstream in(stepScript);
  std::ostringstream out;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    long step = 0;
    fields >> step;
    std::string rest;
    std::getline(fields, rest);
    const long frame = (step * fps + 59) / 60;
    EXPECT_EQ((frame - 1) * 60 / fps + 1, step) << "step " << step << " begins no frame at " << fps;
    out << frame << rest << '\n';
  }
  return out.str();
}

}  // namespace testsupport
