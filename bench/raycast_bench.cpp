// One race frame's ray casts (top, four side rays, centre ray) on a track-sized collision world.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>

#include "engine/object.h"
#include "engine/scene.h"

namespace {

using engine::Object;
using engine::Vec3;

constexpr int kSegments = 100;     // pieces around the loop
constexpr float kRadius = 200.0f;  // of the loop's centre line
constexpr float kHalfWidth = 9.0f;

void AddBox(engine::Scene& scene, const std::string& name, Vec3 position, float headingDegrees,
            Vec3 size) {
  Object& object = scene.CreateObject(name);
  object.SetLocalPosition(position);
  object.SetLocalRotation(engine::AngleAxis(headingDegrees, {0, 1, 0}));
  object.AddCollider().size = size;
  object.SetStatic(true);
}

// A closed loop: per piece a road slab, two walls, a guide post and a kerb, with the finish
// line and checkpoints as a few more boxes (about 500 in all).
void BuildTrack(engine::Scene& scene) {
  const float pieceLength = 2 * std::numbers::pi_v<float> * kRadius / kSegments + 0.5f;
  for (int i = 0; i < kSegments; ++i) {
    const float angle = 2 * std::numbers::pi_v<float> * i / kSegments;
    const Vec3 centre{kRadius * std::cos(angle), 0, kRadius * std::sin(angle)};
    const Vec3 outward{std::cos(angle), 0, std::sin(angle)};
    // Own z along the loop: the tangent, turned from +z by this heading.
    const float heading = -angle * 180.0f / std::numbers::pi_v<float>;
    const std::string n = std::to_string(i);
    AddBox(scene, "Road" + n, centre + Vec3{0, -0.5f, 0}, heading,
           {2 * kHalfWidth, 1, pieceLength});
    AddBox(scene, "WallOut" + n, centre + outward * kHalfWidth + Vec3{0, 1, 0}, heading,
           {0.5f, 2, pieceLength});
    AddBox(scene, "WallIn" + n, centre - outward * kHalfWidth + Vec3{0, 1, 0}, heading,
           {0.5f, 2, pieceLength});
    AddBox(scene, "Traiettoria" + n, centre + Vec3{0, 3, 0}, heading, {0.1f, 1, pieceLength});
    AddBox(scene, "Kerb" + n, centre + outward * (kHalfWidth - 1) + Vec3{0, 0.1f, 0}, heading,
           {1, 0.2f, pieceLength});
  }
  AddBox(scene, "Traguardo", {kRadius, 1, 0}, 0, {2 * kHalfWidth, 2, 0.5f});
  AddBox(scene, "Check1", {-kRadius, 1, 0}, 0, {2 * kHalfWidth, 2, 0.5f});
  AddBox(scene, "Check2", {0, 1, kRadius}, 90, {2 * kHalfWidth, 2, 0.5f});
}

// The rays of one race frame, placed in the car's own space.
struct Ray {
  Vec3 origin, direction;
  float length;
};
constexpr Ray kFrameRays[] = {
    {{0, 0.8f, -2}, {0, 0, 1}, 5},  // centre
    {{0, 1, 6}, {0, -1, 0}, 11},    // top
    {{-15, 3, 15}, {1, 0, 0}, 40},  // front-left
    {{15, 3, 15}, {-1, 0, 0}, 40},  // front-right
    {{-15, 3, 0}, {1, 0, 0}, 40},   // rear-left
    {{15, 3, 0}, {-1, 0, 0}, 40},   // rear-right
};

// Each iteration drives the car one frame along the loop, then casts the six rays. Argument 1
// gives the car a collider of its own, which then moves in the world every frame.
void BM_SixRaysPerFrame(benchmark::State& state) {
  engine::Scene scene("bench");
  BuildTrack(scene);
  Object& car = scene.CreateObject("supercar");
  if (state.range(0) == 1) {
    engine::Collider& body = car.AddCollider();
    body.size = {1.8f, 1.2f, 4};
    body.center = {0, 0.6f, 0};
  }
  scene.BuildPhysics();
  auto& physics = scene.Physics();

  int frame = 0;
  int hits = 0;
  for (auto _ : state) {
    const float angle = 2 * std::numbers::pi_v<float> * (frame++ % 3600) / 3600.0f;
    car.SetWorldPosition({kRadius * std::cos(angle), 0, kRadius * std::sin(angle)});
    car.SetWorldRotation(engine::AngleAxis(-angle * 180.0f / std::numbers::pi_v<float>, {0, 1, 0}));
    for (const Ray& ray : kFrameRays) {
      const auto hit = physics.Raycast(car.TransformPoint(ray.origin),
                                       car.TransformDirection(ray.direction), ray.length);
      hits += hit.has_value();
    }
  }
  benchmark::DoNotOptimize(hits);
  state.counters["colliders"] = static_cast<double>(physics.ColliderCount());
  state.counters["hits/frame"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SixRaysPerFrame)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
