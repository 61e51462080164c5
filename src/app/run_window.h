// Runs the game in a window (SDL2 + GLES3 + OpenAL backend).
#pragma once

#include <string>

#include "app/command_line.h"
#include "engine/script.h"
#include "engine/scripted_input.h"
#include "engine/settings.h"

namespace app {

int RunWindow(const CommandLine& cl, engine::Settings settings, engine::ScriptRegistry registry,
              const std::string& firstScene, engine::ScriptedInput input);

}  // namespace app
