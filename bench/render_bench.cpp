// Frames per second and draw calls of a thousand boxes in the window backend (run under Xvfb:
// xvfb-run -a env LIBGL_ALWAYS_SOFTWARE=1 build/<preset>/bench/render_bench).
#include <benchmark/benchmark.h>

#if __has_include(<SDL.h>)

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/game_scripts.h"
#include "engine/platform.h"
#include "engine/sdl/sdl_backend.h"

namespace {

namespace fs = std::filesystem;

// 40 x 25 boxes in three materials on a ground plane, a lit car-sized box with a shadow, a label.
std::string ThousandBoxes(bool isStatic) {
  std::ostringstream json;
  // The literal leaves the "objects" array open after the label. Each box below starts with its
  // own comma, so the last one needs no special case, and the array and the outer object are
  // closed after the loops.
  json
      << R"({"materials": {"Ground": {"color": [0.3, 0.5, 0.3, 1]}, "A": {"color": [0.9, 0.3, 0.2, 1]},
                            "B": {"color": [0.2, 0.4, 0.9, 1]}, "C": {"color": [0.9, 0.8, 0.2, 1]}},
             "objects": [
               {"name": "Camera", "position": [0, 6, -12], "rotation": [12, 0, 0], "camera": {"fov": 60}},
               {"name": "Ground", "static": true, "mesh": {"shape": "plane", "size": [200, 1, 200], "material": "Ground"}},
               {"name": "Car", "position": [0, 0.6, 0], "mesh": {"shape": "box", "size": [1.8, 1.2, 4], "material": "A", "shadow": true}},
               {"name": "Title", "widget": {"type": "label", "anchor": [0.5, 0], "pivot": [0.5, 0], "offset": [0, 20],
                                            "size": [600, 60], "text": "1000 boxes", "fontSize": 40}})";
  const char* materials[] = {"A", "B", "C"};
  // 25 rows of 40 make the thousand. Columns run from x = -60 to 57 and rows from z = 8 to 80,
  // ahead of the camera at z = -12. Every fourth shape along a row is a cylinder, 250 in all. As
  // 40 % 3 is 1, each row starts one material further on: row 0 begins with A, row 1 with B.
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 40; ++column) {
      json << ",{\"name\": \"Box" << row << "_" << column
           << "\", \"static\": " << (isStatic ? "true" : "false") << ", \"position\": ["
           << (column - 20) * 3 << ", 1, " << 8 + row * 3 << "], \"mesh\": {\"shape\": \""
           << ((row + column) % 4 == 0 ? "cylinder" : "box")
           << "\", \"size\": [1.5, 2, 1.5], \"material\": \"" << materials[(row * 40 + column) % 3]
           << "\"}}";
    }
  }
  json << "]}";
  return json.str();
}

// A 1280 x 720 window drawing as fast as it can, or nothing (the benchmark then says why).
std::unique_ptr<engine::sdl::SdlBackend> OpenWindow(benchmark::State& state) {
  engine::sdl::SdlBackendOptions options;
  options.vsync = false;  // measure the drawing, not the display's refresh
  options.sound = false;
  std::string error;
  std::unique_ptr<engine::sdl::SdlBackend> backend =
      engine::sdl::SdlBackend::Create(options, error);
  // The caller has to return on null: the benchmark is already marked as skipped, and there is no
  // backend to hand to a platform.
  if (backend == nullptr) state.SkipWithError(("no window (run under xvfb-run): " + error).c_str());
  return backend;
}

void BM_DrawThousandBoxes(benchmark::State& state) {
  const bool isStatic = state.range(0) != 0;
  // The process id keeps two runs at the same time out of each other's folder.
  const fs::path folder =
      fs::temp_directory_path() / ("tiltrace-render-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder / "scenes");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before Boot reads the scene.
  std::ofstream(folder / "scenes" / "RenderBench.json") << ThousandBoxes(isStatic);

  std::unique_ptr<engine::sdl::SdlBackend> backend = OpenWindow(state);
  if (backend == nullptr) return;
  // Taken before the pointer is moved into the platform, to read the draw calls afterwards. Use it
  // only while the platform lives.
  engine::sdl::SdlBackend& window = *backend;
  engine::Settings settings;
  settings.dataDir = folder / "data";
  settings.prefsFile = folder / "prefs.sqlite";
  settings.contentDirs = {folder};
  engine::ScriptRegistry registry;
  app::RegisterGameScripts(registry);
  {
    // The inner block ends the platform before the folder is removed, so its store is closed by
    // then.
    engine::Platform platform(std::move(settings), std::move(registry), std::move(backend));
    if (!platform.Boot("RenderBench")) {
      state.SkipWithError(platform.Failure().c_str());
      return;
    }
    platform.RunFrame(1.0f / 60.0f);  // warm up: shaders, merged batches
    for (auto _ : state) platform.RunFrame(1.0f / 60.0f);
    // Iterations over elapsed time: 120 frames in 2 seconds give 60. UseRealTime makes that wall
    // time, so drawing done on other threads counts too.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // The count of the last frame alone, not an average.
    state.counters["draw_calls"] = window.LastFrameDrawCalls();
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_DrawThousandBoxes)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("static")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Each generated track scene from the chase camera, the car driving on under full throttle.
void BM_DrawTrack(benchmark::State& state, const char* scene) {
  std::unique_ptr<engine::sdl::SdlBackend> backend = OpenWindow(state);
  if (backend == nullptr) return;
  engine::sdl::SdlBackend& window = *backend;
  const fs::path folder =
      fs::temp_directory_path() / ("tiltrace-track-bench-" + std::to_string(::getpid()));
  engine::Settings settings;
  settings.dataDir = folder / "data";
  settings.prefsFile = folder / "prefs.sqlite";
  settings.contentDirs = engine::DefaultContentDirs();
  engine::ScriptRegistry registry;
  app::RegisterGameScripts(registry);
  {
    engine::Platform platform(std::move(settings), std::move(registry), std::move(backend));
    // Set before Boot, so the scene's scripts find these values from their first call.
    platform.Prefs().SetInt("SetupLevel", 3);
    platform.Prefs().SetInt("TotLap", 1);
    platform.Prefs().SetString("TimeLimit", "600000000");
    if (!platform.Boot(scene)) {
      state.SkipWithError(platform.Failure().c_str());
      return;
    }
    platform.GetInput().SetKey(engine::Key::Up, true);
    // 110 steps are about 1.83 seconds of game time, and they also keep the first frames' setup
    // costs out of the timing.
    for (int i = 0; i < 110; ++i) platform.RunFrame(1.0f / 60.0f);  // past the fly-in
    for (auto _ : state) platform.RunFrame(1.0f / 60.0f);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // The car is not put back between frames, so this count depends on where the last iteration
    // left it, and so on how many iterations ran.
    state.counters["draw_calls"] = window.LastFrameDrawCalls();
  }
  fs::remove_all(folder);
}
// The literal after the name is passed as the scene to boot; the name only labels the result.
BENCHMARK_CAPTURE(BM_DrawTrack, Italy, "Italy")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_DrawTrack, Spain, "Spain")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_DrawTrack, France, "France")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_DrawTrack, Finland, "Finland")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_DrawTrack, SpecialTrack, "SpecialTrack")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Goes through the same preferences, held key and 110 untimed frames as the tracks.
BENCHMARK_CAPTURE(BM_DrawTrack, Intro, "Intro")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

#endif  // the window backend is built

// Kept outside the #if, so that without SDL's header the program still links, with no benchmarks
// registered.
BENCHMARK_MAIN();
