// One race frame step of the controller on each track (or the straight fixture when the tracks
// have not been generated), with its heap allocations per frame, beside the same six rays through
// the engine and through bare Bullet.
#include <benchmark/benchmark.h>

#include <btBulletCollisionCommon.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/platform.h"
#include "game_platform.h"
#include "race/race_controller.h"

// Counts heap allocations, so the frame benchmark can show that a steady race frame makes none.
// GCC takes the replaced pair for a mismatch when it inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::size_t allocations = 0;
}  // namespace
void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> ContentDirs() {
  std::vector<fs::path> dirs = engine::DefaultContentDirs();
  dirs.emplace_back(TILTRACE_FIXTURE_CONTENT_DIR);
  return dirs;
}

// Every generated track, by the benchmarks' argument.
const char* const kTracks[] = {"Italy", "Spain", "France", "Finland", "SpecialTrack"};

// A race on the track, past its fly-in, with the up arrow held.
struct RaceOnTrack {
  explicit RaceOnTrack(const std::string& track)
      : folder(fs::temp_directory_path() / ("tiltrace-bench-" + std::to_string(::getpid()))) {
    fs::create_directories(folder);
    engine::Settings settings;
    settings.dataDir = folder;
    settings.prefsFile = folder / "prefs.sqlite";
    settings.serverUrl = "http://127.0.0.1:9/";
    settings.contentDirs = ContentDirs();
    platform = checkcontent::HeadlessGame(std::move(settings));
    engine::PreferencesStore& prefs = platform->Prefs();
    prefs.SetInt("Game", 3);
    prefs.SetInt("SetupLevel", 3);
    prefs.SetInt("TotLap", 3);
    prefs.SetString("TimeLimit", "600000000");
    scene = platform->Content().SceneFile(track) ? track : "race_straight";
    if (!platform->Boot(scene)) return;
    platform->GetInput().SetKey(engine::Key::Up, true);
    for (int frame = 0; frame < 160; ++frame) platform->RunFrame(1.0f / 60.0f);
    for (const auto& script : platform->CurrentScene().Scripts()) {
      if (auto* found = dynamic_cast<race::RaceController*>(script.get())) controller = found;
    }
  }

  ~RaceOnTrack() {
    platform.reset();  // closes the store before its folder goes
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  fs::path folder;
  std::unique_ptr<engine::Platform> platform;
  std::string scene;
  race::RaceController* controller = nullptr;
};

// One step from the car's pose, and the six rays from it: out of line, so that an instruction
// count can take exactly one loop body (callgrind --toggle-collect='*StepFromPose*').
[[gnu::noinline]] void StepFromPose(race::RaceController& controller, engine::Object& car,
                                    engine::Vec3 position, engine::Quat rotation) {
  car.SetWorldPosition(position);
  car.SetWorldRotation(rotation);
  controller.Update();
}

void BM_RaceFrameStep(benchmark::State& state) {
  RaceOnTrack race(kTracks[state.range(0)]);
  if (race.controller == nullptr) {
    state.SkipWithError("no race scene could be started");
    return;
  }
  // The car is put back on its pose on the track each step, so every step senses the same
  // stretch of road instead of wandering off it over millions of steps.
  engine::Object& car = *race.controller->State().parts.car;
  const engine::Vec3 position = car.WorldPosition();
  const engine::Quat rotation = car.WorldRotation();
  const std::size_t allocationsBefore = allocations;
  for (auto _ : state) {
    StepFromPose(*race.controller, car, position, rotation);
    benchmark::DoNotOptimize(race.controller->State().drive.speed);
  }
  state.counters["allocations/frame"] =
      benchmark::Counter(static_cast<double>(allocations - allocationsBefore) /
                         static_cast<double>(state.iterations()));
  state.SetLabel(race.scene);
}
BENCHMARK(BM_RaceFrameStep)->DenseRange(0, std::size(kTracks) - 1);

// The scene's solid colliders as plain Bullet boxes in a plain collision world.
struct BareWorld {
  explicit BareWorld(const engine::Scene& scene)
      : dispatcher(&configuration), world(&dispatcher, &broadphase, &configuration) {
    for (engine::Object* object : scene.Objects()) {
      const engine::Collider* collider = object->GetCollider();
      if (collider == nullptr || collider->trigger || !object->Shown()) continue;
      const engine::Mat4 matrix = object->WorldMatrix();
      const engine::Vec3 scale{glm::length(engine::Vec3(matrix[0])),
                               glm::length(engine::Vec3(matrix[1])),
                               glm::length(engine::Vec3(matrix[2]))};
      const engine::Vec3 half = collider->size * scale * 0.5f;
      const engine::Vec3 centre = object->TransformPoint(collider->center);
      const engine::Quat rotation = object->WorldRotation();
      auto shape = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
      auto body = std::make_unique<btCollisionObject>();
      body->setCollisionShape(shape.get());
      body->setWorldTransform(
          btTransform(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w),
                      btVector3(centre.x, centre.y, centre.z)));
      world.addCollisionObject(body.get());
      shapes.push_back(std::move(shape));
      bodies.push_back(std::move(body));
    }
    world.updateAabbs();
  }
  ~BareWorld() {
    for (auto& body : bodies) world.removeCollisionObject(body.get());
  }

  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btCollisionWorld world;
  std::vector<std::unique_ptr<btBoxShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> bodies;
};

// The controller's six rays in the car's own space: centre, top and the four side rays.
struct Ray {
  engine::Vec3 origin, direction;
  float length;
};
constexpr Ray kCarRays[] = {
    {{0, 0.8f, -2}, {0, 0, 1}, 5}, {{0, 1, 6}, {0, -1, 0}, 11},  {{-15, 3, 15}, {1, 0, 0}, 40},
    {{15, 3, 15}, {-1, 0, 0}, 40}, {{-15, 3, 0}, {1, 0, 0}, 40}, {{15, 3, 0}, {-1, 0, 0}, 40},
};

// The six rays from the car's pose, out of line as the step is ('*SixRaysFromPose*'): the car
// is put back on its pose first, as the step does, so its collider is synced each time.
[[gnu::noinline]] int SixRaysFromPose(engine::PhysicsWorld& physics, engine::Object& car,
                                      engine::Vec3 position, engine::Quat rotation) {
  car.SetWorldPosition(position);
  car.SetWorldRotation(rotation);
  int hits = 0;
  for (const Ray& ray : kCarRays) {
    const auto hit = physics.Raycast(car.TransformPoint(ray.origin),
                                     car.TransformDirection(ray.direction), ray.length);
    hits += hit.has_value() ? 1 : 0;
  }
  return hits;
}

// The step above against this in one run gives the race step's cost in ray casts: the same six
// rays through the engine's own ray cast, from the same pose on the same world.
void BM_SixEngineRays(benchmark::State& state) {
  RaceOnTrack race(kTracks[state.range(0)]);
  if (race.controller == nullptr) {
    state.SkipWithError("no race scene could be started");
    return;
  }
  engine::Object& car = *race.controller->State().parts.car;
  engine::PhysicsWorld& physics = race.platform->CurrentScene().Physics();
  const engine::Vec3 position = car.WorldPosition();
  const engine::Quat rotation = car.WorldRotation();
  int hits = 0;
  for (auto _ : state) {
    hits += SixRaysFromPose(physics, car, position, rotation);
    benchmark::DoNotOptimize(hits);
  }
  state.SetLabel(race.scene);
}
BENCHMARK(BM_SixEngineRays)->DenseRange(0, std::size(kTracks) - 1);

void BM_SixBareBulletRays(benchmark::State& state) {
  RaceOnTrack race(kTracks[state.range(0)]);
  if (race.controller == nullptr) {
    state.SkipWithError("no race scene could be started");
    return;
  }
  BareWorld bare(race.platform->CurrentScene());
  // The controller's six rays from the car's present pose.
  const engine::Object& car = *race.controller->State().parts.car;
  std::vector<std::pair<btVector3, btVector3>> segments;
  for (const Ray& ray : kCarRays) {
    const engine::Vec3 from = car.TransformPoint(ray.origin);
    const engine::Vec3 to = from + car.TransformDirection(ray.direction) * ray.length;
    segments.emplace_back(btVector3(from.x, from.y, from.z), btVector3(to.x, to.y, to.z));
  }
  int hits = 0;
  for (auto _ : state) {
    for (const auto& [from, to] : segments) {
      btCollisionWorld::ClosestRayResultCallback result(from, to);
      bare.world.rayTest(from, to, result);
      hits += result.hasHit() ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetLabel(race.scene + ", " + std::to_string(bare.bodies.size()) + " colliders");
}
BENCHMARK(BM_SixBareBulletRays)->DenseRange(0, std::size(kTracks) - 1);

}  // namespace

BENCHMARK_MAIN();
