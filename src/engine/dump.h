// The text a headless run prints at its end with --dump.
#pragma once

#include <string>

namespace engine {

class Platform;

// "scene: NAME", "frame: N", then every shown, drawn label as "label OBJECTNAME: TEXT" (line
// breaks as \n), then every store key as `pref KEY = 12` or `pref KEY = "text"`; each group
// sorted by name.
std::string DumpState(Platform& platform);

}  // namespace engine
