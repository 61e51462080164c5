// Registers the career's screens and car scripts with the engine.
#pragma once

#include "engine/script.h"

namespace career {

void RegisterCareerScripts(engine::ScriptRegistry& registry);

}  // namespace career
