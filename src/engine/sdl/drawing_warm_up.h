// One frame of everything the renderers can draw, drawn once before the game's first frame.
#pragma once

#include "engine/math.h"

namespace engine {
class Platform;
}

namespace engine::sdl {

class SceneRenderer;
class UiRenderer;

// A software GPU (a browser's SwiftShader) turns a shader program and its drawing state into
// machine code the first time they draw, which can hold a frame up for seconds. So at start-up,
// behind the loading screen, a small scene draws every kind of thing once into the back buffer:
// plain, textured and translucent meshes, the sky, a blob shadow, an effect quad and a widget.
// The first real frame clears it before anything is shown.
void WarmUpDrawing(Platform& platform, SceneRenderer& sceneRenderer, UiRenderer& uiRenderer,
                   Vec2 screenSize);

}  // namespace engine::sdl
