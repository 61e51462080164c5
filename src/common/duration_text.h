// The duration text shown for lap and race times: "mm:ss.fff".
#pragma once

#include <string>

#include "engine/time.h"

namespace common {

// Minutes component (0..59, hours dropped), seconds and whole milliseconds (truncated), padded
// to "mm:ss.fff": 22 s give "00:22.000", 61 min 5 s give "01:05.000". A negative duration gives
// its magnitude's text after a '-' ("-00:01.500"), so a wrong sign shows instead of hiding.
std::string LapClockText(engine::Duration duration);

// The same for a duration given as the decimal text of a Ticks value. A text that is not one
// (empty, letters, a fraction, too large) gives kNoDurationText rather than a made-up time.
std::string LapClockTextOfTicks(const std::string& ticksText);

inline constexpr const char* kNoDurationText = "--:--.---";

}  // namespace common
