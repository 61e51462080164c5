// Moving to another screen, and the lookups the screens share.
#pragma once

#include <string>

#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/widget.h"

namespace career {

// Requests the scene `name`. A scene the game does not have yet (a track or screen still to come)
// gets one line on the log naming it, and the player stays on the current screen.
void GoTo(engine::Platform& platform, const std::string& name);

// The widget on the shown object of that name, or null; a missing or hidden object is named on
// the log by `who` (common::FindShown).
engine::Widget* FindWidget(const engine::Scene& scene, const std::string& who,
                           const std::string& name);
// Shows or hides that object; a missing one is named on the log and left alone.
void SetShown(const engine::Scene& scene, const std::string& who, const std::string& name,
              bool shown);

}  // namespace career
