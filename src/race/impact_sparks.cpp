// The sparks' burst, flight and fading.
#include "race/impact_sparks.h"

#include <algorithm>
#include <cmath>

#include "race/car_body.h"
#include "race/race_state.h"

namespace race {

namespace {

// Scatters a fixed pool of sparks at an impact, flies them under gravity and redraws each as a
// fading streak until all are out. RunImpactSparks drives it once a frame: it binds the quads on
// first use, bursts when the impact flag rises, then flies and draws. A life of 0 marks a spark as
// out, and drawnOut lets idle frames skip the work.
constexpr float kGravity = 14.0f;
constexpr float kShortestLife = 0.22f;  // seconds
constexpr float kLongestLife = 0.5f;
constexpr float kStreakSeconds = 0.05f;  // a streak is as long as this much of its flight
constexpr float kStreakWidth = 0.09f;
const engine::Vec3 kHot{1.0f, 0.92f, 0.35f};
const engine::Vec3 kCooling{1.0f, 0.35f, 0.02f};

// 0..1, from a small generator of the pool's own.
float Next(std::uint32_t& seed) {
  // A xorshift step: a seed of 0 would stay 0 for good, so the seed must start nonzero.
  seed ^= seed << 13;
  seed ^= seed >> 17;
  seed ^= seed << 5;
  // The low 24 bits fit a float exactly, so both 0 and 1 can come out.
  return static_cast<float>(seed & 0xffffffu) / static_cast<float>(0xffffffu);
}

float Between(std::uint32_t& seed, float low, float high) {
  return low + (high - low) * Next(seed);
}

void Bind(ImpactSparks& sparks, RaceContext& context) {
  sparks.bound = true;
  engine::Object& carrier = context.scene.CreateObject("Sparks");
  sparks.quads = &carrier.AddQuads(kSparkCount);
}

void DrawSpark(engine::ColouredQuad& quad, const Spark& spark, engine::Vec3 eye) {
  // Zero alpha is enough to hide the quad; its corners keep their old place.
  if (spark.life <= 0.0f) {
    quad.colour.w = 0.0f;
    return;
  }
  const float left = 1.0f - spark.age / spark.life;
  const engine::Vec3 head = spark.position;
  // The tail trails along the velocity: at 8 units per second the streak is 8 * 0.05 = 0.4 long.
  const engine::Vec3 tail = head - spark.velocity * kStreakSeconds;
  // Square to both the streak and the line to the eye, so the quad's flat side faces the viewer. A
  // streak pointing straight at the eye, or one with no length, gives a zero cross product and
  // takes the x axis instead of dividing by zero.
  engine::Vec3 across = glm::cross(head - tail, eye - head);
  const float length = glm::length(across);
  across = length > 1e-6f ? across * (kStreakWidth * 0.5f / length)
                          : engine::Vec3(kStreakWidth * 0.5f, 0.0f, 0.0f);
  quad.corners = {tail - across, head - across, head + across, tail + across};
  quad.colour = engine::Vec4(glm::mix(kCooling, kHot, left), left);
}

}  // namespace

void BurstSparks(ImpactSparks& sparks, engine::Vec3 at, engine::Vec3 away) {
  const engine::Vec3 back =
      glm::length(away) > 1e-6f ? glm::normalize(away) : engine::Vec3(0.0f, 0.0f, -1.0f);
  engine::Vec3 side = glm::cross(engine::Vec3(0.0f, 1.0f, 0.0f), back);
  side = glm::length(side) > 1e-6f ? glm::normalize(side) : engine::Vec3(1.0f, 0.0f, 0.0f);
  // The whole pool is thrown again, so a new burst cuts short any sparks still flying from the
  // last one.
  for (Spark& spark : sparks.sparks) {
    std::uint32_t& seed = sparks.seed;
    spark.position = at;
    // Up and out to the sides more than back: seen from behind the car, over and beside it.
    spark.velocity = back * Between(seed, 1.0f, 5.0f) + side * Between(seed, -7.0f, 7.0f) +
                     engine::Vec3(0.0f, Between(seed, 3.0f, 8.0f), 0.0f);
    spark.age = 0.0f;
    spark.life = Between(seed, kShortestLife, kLongestLife);
  }
  sparks.drawnOut = false;
}

void FlySparks(ImpactSparks& sparks, float dt, engine::Vec3 eye) {
  bool anyBurning = false;
  for (std::size_t i = 0; i < sparks.sparks.size(); ++i) {
    Spark& spark = sparks.sparks[i];
    if (spark.life > 0.0f) {
      spark.age += dt;
      spark.velocity.y -= kGravity * dt;
      spark.position += spark.velocity * dt;
      // Zeroed before the draw below, so the same pass also clears the quad.
      if (spark.age >= spark.life) spark.life = 0.0f;
    }
    anyBurning = anyBurning || spark.life > 0.0f;
    if (sparks.quads != nullptr) DrawSpark((*sparks.quads)[i], spark, eye);
  }
  // Set only after a pass that cleared every quad; without quads it stays false.
  sparks.drawnOut = !anyBurning && sparks.quads != nullptr;
}

int LiveSparks(const ImpactSparks& sparks) {
  return static_cast<int>(std::count_if(sparks.sparks.begin(), sparks.sparks.end(),
                                        [](const Spark& s) { return s.life > 0.0f; }));
}

void RunImpactSparks(RaceState& state, RaceContext& context) {
  ImpactSparks& sparks = state.sparks;
  if (!sparks.bound) Bind(sparks, context);
  const bool impactHeard = state.sounds.impactPlayed;
  // Only the rise of the flag bursts: it stays set after an impact until the drive model re-arms
  // it, and would otherwise throw sparks every frame.
  if (impactHeard && !sparks.impactHeard && state.parts.car != nullptr) {
    const Sensors& s = state.sensors;
    const bool rayMet =
        s.centreHit.has_value() && s.centreDistance < context.settings.centreHitBelow;
    const engine::Vec3 at = rayMet ? s.centreRayOrigin + s.centreRayDirection * s.centreDistance
                                   : state.parts.car->TransformPoint({0.0f, 0.5f, kBodyHigh.z});
    BurstSparks(sparks, at, -state.parts.car->TransformDirection({0.0f, 0.0f, 1.0f}));
  }
  sparks.impactHeard = impactHeard;
  // Most frames have no sparks: once the last one is out and drawn so, they wait for a burst.
  if (!sparks.drawnOut) FlySparks(sparks, context.Dt(), context.camera.WorldPosition());
}

}  // namespace race
