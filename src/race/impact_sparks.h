// Sparks at an impact: a short burst of small bright streaks where the car met the wall.
#pragma once

#include <array>
#include <cstdint>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/quad_list.h"
#include "race/race_context.h"

namespace race {

struct RaceState;

inline constexpr std::size_t kSparkCount = 24;

struct Spark {
  engine::Vec3 position{0.0f};
  engine::Vec3 velocity{0.0f};
  float age = 0.0f;
  float life = 0.0f;  // 0: burnt out
};

// The pool of sparks, drawn as one quad list ("Sparks") made at the race's first frame.
struct ImpactSparks {
  bool bound = false;
  engine::QuadList* quads = nullptr;
  std::array<Spark, kSparkCount> sparks{};
  bool impactHeard = false;  // the impact sound's flag last frame
  bool drawnOut = false;  // every spark burnt out and its quad cleared: nothing to do till a burst
  std::uint32_t seed = 0x2545f491u;  // the scatter starts alike every race: runs repeat exactly
};

// Every spark of the pool thrown from `at`, away from the wall along `away` and upwards.
void BurstSparks(ImpactSparks& sparks, engine::Vec3 at, engine::Vec3 away);
// Flies and fades the sparks by `dt`, and redraws them as streaks facing `eye`; notes when the
// last one is out and drawn so.
void FlySparks(ImpactSparks& sparks, float dt, engine::Vec3 eye);
// Sparks still burning.
int LiveSparks(const ImpactSparks& sparks);

// Every frame: a burst where the impact sound has just played (its flag rose this frame), at the
// point the centre ray met, or at the body's front when the body touched first.
void RunImpactSparks(RaceState& state, RaceContext& context);

}  // namespace race
