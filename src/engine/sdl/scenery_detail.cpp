// Which scenery keeps how much detail far from the camera.
#include "engine/sdl/scenery_detail.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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
// Nearer than the far distance, a chunk draws its far mesh where that strays from the near one
// by no more than this on the screen: an outline a pixel in or out.
constexpr float kMostPixelsAstray = 1.0f;

}  // namespace

FarDetail FarDetailFor(Shape shape, const Mat4& model, int cylinderSegments, RoundCaps nearCaps) {
  const Vec3 size{glm::length(Vec3(model[0])), glm::length(Vec3(model[1])),
                  glm::length(Vec3(model[2]))};
  FarDetail detail;
  const float largest = std::max({size.x, size.y, size.z});
  detail.kept = largest >= kTiniestKept;
  if (!detail.kept) {
    detail.error.outline = largest;  // gone altogether
    return detail;
  }
  const bool round = shape == Shape::Cylinder || shape == Shape::Cone;
  if (!round) return detail;
  detail.caps = nearCaps;
  const float across = std::max(size.x, size.z);
  const bool halvable = cylinderSegments % 2 == 0 && cylinderSegments / 2 >= kFewestFarSegments;
  if (across <= kWideCylinder && halvable) detail.sideStep = 2;
  const bool upright = size.y > 0.0f && Vec3(model[1]).y >= kUpright * size.y;
  if (upright) detail.caps.bottom = false;
  if (across <= kThinRound && cylinderSegments % kThinRoundSides == 0) {
    detail.sideStep = cylinderSegments / kThinRoundSides;
    detail.caps = {false, false};
  }
  // A coarse side cuts across the fine ones it stands for: its middle lies inside the rim by
  // the radius times (1 - cos(half the angle it spans)).
  FarError& error = detail.error;
  const int sides = cylinderSegments / detail.sideStep;  // sideStep divides the segments
  if (detail.sideStep > 1) {
    error.outline =
        0.5f * across * (1.0f - std::cos(std::numbers::pi_v<float> / static_cast<float>(sides)));
  }
  // Four sides shade a trunk as flat faces a quarter turn apart, where the near mesh's eight
  // shade it round: seen from nearer than the far distance, that shows across its whole width.
  if (sides <= kThinRoundSides) error.outline = across;
  // An upright shape's ends left out show only from below (above) them; any other's as wide as
  // they are.
  auto leftOut = [&](float y, float& width, float& height, bool highest) {
    const float at = Vec3(model * Vec4(0.0f, y, 0.0f, 1.0f)).y;
    if (!upright) {
      error.outline = std::max(error.outline, across);
      return;
    }
    width = across;
    height = highest ? std::max(height, at) : std::min(height, at);
  };
  if (nearCaps.bottom && !detail.caps.bottom) {
    leftOut(-0.5f, error.undersideWidth, error.undersideHeight, true);
  }
  if (shape == Shape::Cylinder && nearCaps.top && !detail.caps.top) {
    leftOut(0.5f, error.topsideWidth, error.topsideHeight, false);
  }
  return detail;
}

void FarError::Add(const FarError& other) {
  outline = std::max(outline, other.outline);
  undersideWidth = std::max(undersideWidth, other.undersideWidth);
  undersideHeight = std::max(undersideHeight, other.undersideHeight);
  topsideWidth = std::max(topsideWidth, other.topsideWidth);
  topsideHeight = std::min(topsideHeight, other.topsideHeight);
}

bool WorthAFarMesh(std::size_t nearIndices, std::size_t farIndices) {
  // Two fifths fewer vertices pay for up to two more draw calls on a software renderer, when
  // there are enough of them: a few posts' worth do not.
  constexpr std::size_t kFewestSaved = 500;
  return farIndices * 5 <= nearIndices * 3 && nearIndices - farIndices >= kFewestSaved;
}

bool SeenFromFar(const WorldBox& box, const FarError& error, Vec3 camera, float focalPixels) {
  const Vec3 nearest = glm::clamp(camera, box.min, box.max);
  const float distance = glm::length(nearest - camera);
  if (distance > kFarChunkDistance) return true;
  // Something `size` across, `distance` away, covers size * focalPixels / distance pixels; a
  // flat end `width` across seen from `height` below or above it, width * height / distance of
  // that (all compared multiplied out, so a camera inside the chunk divides by nothing).
  const float most = kMostPixelsAstray * distance;
  if (error.outline * focalPixels > most) return false;
  const float below = error.undersideHeight - camera.y;
  if (below > 0.0f && error.undersideWidth * below * focalPixels > most * distance) return false;
  const float above = camera.y - error.topsideHeight;
  return above <= 0.0f || error.topsideWidth * above * focalPixels <= most * distance;
}

bool LostInFog(const WorldBox& box, float largest, Vec3 camera, float fogEnd) {
  if (largest > kLargestLostInFog) return false;
  const Vec3 nearest = glm::clamp(camera, box.min, box.max);
  const Vec3 away = nearest - camera;
  return glm::dot(away, away) > fogEnd * fogEnd;
}

}  // namespace engine::sdl
