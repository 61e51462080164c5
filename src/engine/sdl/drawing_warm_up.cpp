// The start-up frame that has every shader program and drawing state used once.
#include "engine/sdl/drawing_warm_up.h"

#include <GLES3/gl3.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/platform.h"
#include "engine/quad_list.h"
#include "engine/scene.h"
#include "engine/scene_loader.h"
#include "engine/script.h"
#include "engine/sdl/scene_renderer.h"
#include "engine/sdl/ui_renderer.h"

namespace engine::sdl {

namespace {

// Something of every kind in front of the camera: opaque, textured and translucent meshes, both
// merged (static) and moving, a sky gradient, and a picture on the screen.
constexpr const char* kWarmUpScene = R"({
 "materials": {"Plain": {"color": [0.5, 0.5, 0.5, 1]}, "Textured": {"color": [1, 1, 1, 1], "texture": "white"},
               "Clear": {"color": [0.4, 0.6, 1, 0.5]}},
 "environment": {"sky": [0.6, 0.7, 0.9], "skyTop": [0.3, 0.4, 0.8], "fog": {"color": [0.8, 0.8, 0.8], "start": 10, "end": 100}},
 "objects": [
  {"name": "Camera", "position": [0, 1, -4], "camera": {"fov": 60, "far": 100}},
  {"name": "Ground", "static": true, "mesh": {"shape": "plane", "size": [20, 1, 20], "material": "Textured"}},
  {"name": "Block", "static": true, "position": [-1, 0.5, 0], "mesh": {"shape": "box", "size": [1, 1, 1], "material": "Plain"}},
  {"name": "Glass", "static": true, "position": [1, 0.5, 0], "mesh": {"shape": "box", "size": [1, 1, 1], "material": "Clear"}},
  {"name": "Moving", "position": [0, 0.5, 1], "mesh": {"shape": "box", "size": [1, 1, 1], "material": "Plain"}},
  {"name": "MovingGlass", "position": [0, 1.5, 1], "mesh": {"shape": "box", "size": [1, 1, 1], "material": "Clear"}},
  {"name": "Picture", "widget": {"type": "image", "picture": "builtin:white", "size": [100, 100], "tint": [1, 1, 1, 0.5]}}
 ]
})";

}  // namespace

void WarmUpDrawing(Platform& platform, SceneRenderer& sceneRenderer, UiRenderer& uiRenderer,
                   Vec2 screenSize) {
  std::string error;
  std::unique_ptr<Scene> scene = LoadSceneFromText("warm-up", kWarmUpScene, "the warm-up scene",
                                                   ScriptRegistry(), platform, error);
  if (scene == nullptr) {
    Log("warm-up: " + error);
    return;
  }
  Object& effects = scene->CreateObject("Effects");
  ColouredQuad& quad = effects.AddQuads(1)[0];
  quad.corners = {Vec3(-1, 0.1f, -1), Vec3(1, 0.1f, -1), Vec3(1, 0.1f, 1), Vec3(-1, 0.1f, 1)};
  quad.colour = Vec4(0.2f, 0.2f, 0.2f, 0.6f);
  const std::vector<BlobShadow> shadows = {
      {Vec3(0, 0.01f, 1), Vec3(0.5f, 0, 0), Vec3(0, 0, 0.5f), 1.0f}};
  sceneRenderer.SceneLoaded(*scene);
  sceneRenderer.Draw(*scene, shadows, screenSize);
  uiRenderer.Draw(*scene, platform.Ui(), screenSize, "warm-up");
  sceneRenderer.SceneUnloading();
  // The programs are made into code now, while the loading screen shows, not at the next frame.
  glFinish();
}

}  // namespace engine::sdl
