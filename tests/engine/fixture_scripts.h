// Small scripts that the engine's fixture scenes use to show what the engine does.
#pragma once

#include <string>
#include <vector>

#include "engine/script.h"

namespace enginetest {

// Every Start() and Update() in order, as "Start A", "Update A 3" (object name, frame).
std::vector<std::string>& CallLog();

void RegisterFixtureScripts(engine::ScriptRegistry& registry);

}  // namespace enginetest
