// The renderer's limit on this machine: frames of full-screen layers in the game's own window and
// context, timed, so a track's frame rate can be given as a share of what its overdraw allows.
//
//   fill_limit --mode clear|shaded|rejected [--layers N] [--frames F]
//
// clear: each frame is a clear and a swap. shaded: N layers over the whole screen, each nearer
// than the one before, so every layer's pixels are shaded. rejected: the nearest layer first and
// N - 1 behind it, so the depth test turns all but one layer away before shading (the best a
// frame with that overdraw can do). A fractional N draws its last layer over that share of the
// screen. It prints the frame rate and the memory at the end. Each layer's pixel is lit by the sun
// and fogged, as a lit mesh pixel of the game is.
#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/sdl/frame_stats.h"
#include "engine/sdl/gl_program.h"
#include "engine/sdl/sdl_backend.h"

namespace {

const char* kLayerVertex = R"(#version 300 es
uniform float uDepth;
uniform float uTop;  // the layer covers the screen from its bottom up to this height (-1..1)
out vec3 vNormal;
out float vFog;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1) * 2.0 - 1.0, float((gl_VertexID >> 1) & 1));
  corner.y = mix(-1.0, uTop, corner.y);
  vNormal = vec3(corner.x * 0.5, 1.0, corner.y * 0.5);
  vFog = corner.y * 0.5 + 0.5;
  gl_Position = vec4(corner, uDepth, 1.0);
}
)";

const char* kLayerFragment = R"(#version 300 es
precision highp float;
uniform vec4 uColor;
uniform vec3 uSunDirection;  // towards the sun, unit length
in vec3 vNormal;
in float vFog;
out vec4 fragColor;
void main() {
  float diffuse = max(dot(normalize(vNormal), uSunDirection), 0.0);
  vec3 color = uColor.rgb * (vec3(0.4) + vec3(0.8) * diffuse);
  fragColor = vec4(mix(color, vec3(0.7, 0.75, 0.8), vFog * 0.5), uColor.a);
}
)";

enum class Mode { Clear, Shaded, Rejected };

int Usage() {
  std::fprintf(stderr,
               "usage: fill_limit --mode clear|shaded|rejected [--layers N] [--frames F]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Mode mode = Mode::Clear;
  double layers = 1.0;
  int frames = 600;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i], value = argv[i + 1];
    if (key == "--mode" && value == "clear") {
      mode = Mode::Clear;
    } else if (key == "--mode" && value == "shaded") {
      mode = Mode::Shaded;
    } else if (key == "--mode" && value == "rejected") {
      mode = Mode::Rejected;
    } else if (key == "--layers") {
      layers = std::atof(value.c_str());
    } else if (key == "--frames") {
      frames = std::atoi(value.c_str());
    } else {
      return Usage();
    }
  }
  if (argc % 2 == 0 || layers < 1.0 || frames < 2) return Usage();

  // The game's window and context (as the window backend makes them), unpaced, and nothing
  // else of the game: its memory is a bare window's.
  const char* context = SDL_getenv("TILTRACE_X11_CONTEXT");
  SDL_SetHintWithPriority(SDL_HINT_VIDEO_X11_FORCE_EGL,
                          context != nullptr && std::string(context) == "egl" ? "1" : "0",
                          SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "fill_limit: no window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  engine::sdl::SdlBackendOptions size;
  SDL_Window* window = SDL_CreateWindow(
      "Tiltrace fill limit", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
      size.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_GLContext gl = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
  if (gl == nullptr) {
    std::fprintf(stderr, "fill_limit: no OpenGL ES 3.0 context: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_MakeCurrent(window, gl);
  SDL_GL_SetSwapInterval(0);
  std::string error;
  const GLuint program = engine::sdl::BuildProgram(kLayerVertex, kLayerFragment, error);
  if (program == 0) {
    std::fprintf(stderr, "fill_limit: %s\n", error.c_str());
    return 1;
  }
  const GLint uDepth = glGetUniformLocation(program, "uDepth");
  const GLint uTop = glGetUniformLocation(program, "uTop");
  const GLint uColor = glGetUniformLocation(program, "uColor");
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glUseProgram(program);
  const float sun[3] = {0.3f, 0.9f, 0.3f};
  const float sunLength = std::sqrt(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]);
  glUniform3f(glGetUniformLocation(program, "uSunDirection"), sun[0] / sunLength,
              sun[1] / sunLength, sun[2] / sunLength);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);

  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(window, &width, &height);
  glViewport(0, 0, width, height);
  const int whole = static_cast<int>(std::floor(layers));
  const double part = layers - whole;
  const int count = whole + (part > 0.001 ? 1 : 0);
  // Layer k's depth: shaded mode draws far to near, rejected mode near to far.
  auto depthOf = [&](int k) {
    const float step = 1.8f / static_cast<float>(count + 1);
    const float nearToFar = -0.9f + step * static_cast<float>(k + 1);
    return mode == Mode::Rejected ? nearToFar : -nearToFar;
  };

  using Clock = std::chrono::steady_clock;
  Clock::time_point first;
  for (int frame = 0; frame < frames; ++frame) {
    if (frame == 1) first = Clock::now();  // the first frame compiles shader variants: not timed
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (mode != Mode::Clear) {
      for (int k = 0; k < count; ++k) {
        const bool partial = k == count - 1 && part > 0.001;
        glUniform1f(uDepth, depthOf(k));
        glUniform1f(uTop, partial ? static_cast<float>(part * 2.0 - 1.0) : 1.0f);
        glUniform4f(uColor, 0.3f + 0.1f * static_cast<float>(k % 5), 0.6f, 0.4f, 1.0f);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
      }
    }
    SDL_GL_SwapWindow(window);
  }
  glFinish();
  const double seconds = std::chrono::duration<double>(Clock::now() - first).count();
  // The memory of a bare window with the game's context: the peer of a window race's.
  const engine::sdl::MemoryFigures memory = engine::sdl::ReadMemoryFigures();
  std::printf("limit: fps %.1f\nlimit: resident %.1f MB (anonymous %.1f MB)\n",
              (frames - 1) / seconds, memory.residentMb, memory.anonymousMb);
  glDeleteVertexArrays(1, &vao);
  glDeleteProgram(program);
  SDL_GL_DeleteContext(gl);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
