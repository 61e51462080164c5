// Which scenery keeps how much detail far from the camera.
#include "engine/sdl/scenery_detail.h"

#include <algorithm>

namespace engine::sdl {

namespace {

// At the far distance a unit is about 4 pixels high on a 720-line view: half the sides (six at
// least) keep a tree's outline within a pixel of its near one, trunks and crowns alike, and
// anything under half a unit in every direction is a dot. Wide round shapes (ponds, towers) keep
// every side: their rims are long enough to show the corners.
constexpr int kFewestFarSegments = 6;
constexpr float kWideCylinder = 4.0f;
constexpr float kTiniestKept = 0.5f;
// A post or trunk this thin is a stroke a pixel or two wide from there: four sides draw it, and
// its ends, under two pixels across even seen from straight above, are left out.
constexpr float kThinRound = 0.6f;
constexpr int kThinRoundSides = 4;
// An upright round shape's underside faces the ground: from that far it is seen, if at all, as
// a sliver under a pixel high (a tree's tiers hang a few units above a chase camera at most).
constexpr float kUpright = 0.99f;
// Past the fog's end a tree, a post or a house is a few pixels of flat fog colour by the
// horizon; hills, long walls and the ground keep their outline there, so they stay.
constexpr float kLargestLostInFog = 40.0f;

}  // namespace

FarDetail FarDetailFor(Shape shape, const Mat4& model, int cylinderSegments) {
  const Vec3 size{glm::length(Vec3(model[0])), glm::length(Vec3(model[1])),
                  glm::length(Vec3(model[2]))};
  FarDetail detail;
  detail.kept = std::max({size.x, size.y, size.z}) >= kTiniestKept;
  const bool round = shape == Shape::Cylinder || shape == Shape::Cone;
  if (!round) return detail;
  const float across = std::max(size.x, size.z);
  const bool halvable = cylinderSegments % 2 == 0 && cylinderSegments / 2 >= kFewestFarSegments;
  if (across <= kWideCylinder && halvable) detail.sideStep = 2;
  if (size.y > 0.0f && Vec3(model[1]).y >= kUpright * size.y) detail.caps.bottom = false;
  if (across <= kThinRound && cylinderSegments % kThinRoundSides == 0) {
    detail.sideStep = cylinderSegments / kThinRoundSides;
    detail.caps = {false, false};
  }
  return detail;
}

bool WorthAFarMesh(std::size_t nearIndices, std::size_t farIndices) {
  // Two fifths fewer vertices pay for up to two more draw calls on a software renderer, when
  // there are enough of them: a few posts' worth do not.
  constexpr std::size_t kFewestSaved = 500;
  return farIndices * 5 <= nearIndices * 3 && nearIndices - farIndices >= kFewestSaved;
}

bool SeenFromFar(const WorldBox& box, Vec3 camera) {
  const Vec3 nearest = glm::clamp(camera, box.min, box.max);
  const Vec3 away = nearest - camera;
  return glm::dot(away, away) > kFarChunkDistance * kFarChunkDistance;
}

bool LostInFog(const WorldBox& box, float largest, Vec3 camera, float fogEnd) {
  if (largest > kLargestLostInFog) return false;
  const Vec3 nearest = glm::clamp(camera, box.min, box.max);
  const Vec3 away = nearest - camera;
  return glm::dot(away, away) > fogEnd * fogEnd;
}

}  // namespace engine::sdl
