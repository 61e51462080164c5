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

// The widget on the shown object of that name, or null.
engine::Widget* FindWidget(const engine::Scene& scene, const std::string& name);

// Shows or hides the shown object of that name; a missing one is left alone.
void SetShown(const engine::Scene& scene, const std::string& name, bool shown);

}  // namespace career
