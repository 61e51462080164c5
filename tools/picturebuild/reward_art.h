// The career's reward pictures: the car seen from its side, each upgrade drawn in gold.
#pragma once

#include <string>

#include "engine/picture_canvas.h"

namespace picturebuild {

// At 320 × 200: "car" (the stock car, all in its body colour), then "wheels", "bodykit",
// "spoiler" and "exhaust", each with the parts before it; false for another part.
bool DrawReward(const std::string& part, engine::Picture& out);

}  // namespace picturebuild
