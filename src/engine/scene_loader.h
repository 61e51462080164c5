// Builds a Scene from its JSON file: objects, components, materials, scripts and bindings.
#pragma once

#include <memory>
#include <string>

#include "engine/scene.h"

namespace engine {

class ContentLibrary;
class Platform;
class ScriptRegistry;

// Reads the scene's compact form when the build made one that is not older than its JSON file
// (a damaged one is set aside with a log line). Returns null and sets `error` (naming the file
// and the problem) when the scene is unknown (the message lists the known ones), the file does
// not parse, a script class is unknown or a binding names an operation that does not exist.
std::unique_ptr<Scene> LoadSceneByName(const std::string& name, const ContentLibrary& content,
                                       const ScriptRegistry& registry, Platform& platform,
                                       std::string& error);

// The same for a JSON text already read (`sourceName` names it in messages).
std::unique_ptr<Scene> LoadSceneFromText(const std::string& name, const std::string& text,
                                         const std::string& sourceName,
                                         const ScriptRegistry& registry, Platform& platform,
                                         std::string& error);

}  // namespace engine
