// Walks the guide line ahead with short rays across it, each placed where the last ones lead.
#include "guide_tracer.h"

#include <cmath>
#include <string_view>

namespace refdriver {

namespace {

GroundPoint Normalised(GroundPoint v) {
  const float n = std::hypot(v.x, v.z);
  return n > 0 ? GroundPoint{v.x / n, v.z / n} : GroundPoint{0, 1};
}

// The right-hand normal of a ground direction (a heading turns +z towards +x).
GroundPoint RightOf(GroundPoint d) {
  return {d.z, -d.x};
}

bool IsGuide(const engine::RayHit& hit) {
  return std::string_view(hit.Name()).starts_with("Traiettoria");
}

}  // namespace

bool GuideTracer::FindAcross(engine::PhysicsWorld& physics, GroundPoint at, GroundPoint normal,
                             float halfWidth, GroundPoint& found) {
  bool any = false;
  float best = 0.0f;
  for (float side : {-1.0f, 1.0f}) {
    const engine::Vec3 origin(at.x + side * normal.x * halfWidth, kRayHeight,
                              at.z + side * normal.z * halfWidth);
    const engine::Vec3 direction(-side * normal.x, 0.0f, -side * normal.z);
    const auto hit = physics.Raycast(origin, direction, 2 * halfWidth);
    if (!hit || !IsGuide(*hit)) continue;
    const GroundPoint p{origin.x + direction.x * hit->distance,
                        origin.z + direction.z * hit->distance};
    const float off = std::hypot(p.x - at.x, p.z - at.z);
    if (!any || off < best) any = true, best = off, found = p;
  }
  return any;
}

GroundPoint GuideTracer::LineDirectionNear(engine::PhysicsWorld& physics, GroundPoint on,
                                           GroundPoint forward) {
  GroundPoint best = forward;
  float bestMiss = 1e9f;
  // Candidate directions within a right angle either side of the car's heading: the one whose
  // step lands closest to the line is the line's direction.
  for (int degrees = -90; degrees <= 90; degrees += 10) {
    const float a = degrees * 3.14159265f / 180.0f;
    const GroundPoint d{forward.x * std::cos(a) + forward.z * std::sin(a),
                        -forward.x * std::sin(a) + forward.z * std::cos(a)};
    const GroundPoint guess{on.x + d.x * kStep, on.z + d.z * kStep};
    GroundPoint found;
    if (!FindAcross(physics, guess, RightOf(d), 3.0f, found)) continue;
    const float miss = std::hypot(found.x - guess.x, found.z - guess.z);
    if (miss < bestMiss) bestMiss = miss, best = Normalised({found.x - on.x, found.z - on.z});
  }
  return best;
}

std::vector<GroundPoint> GuideTracer::Trace(engine::PhysicsWorld& physics,
                                            const engine::Object& car, float length) {
  const engine::Vec3 p = car.WorldPosition();
  const engine::Vec3 f3 = car.TransformDirection({0, 0, 1});
  const GroundPoint forward = Normalised({f3.x, f3.z});
  std::vector<GroundPoint> points;
  // The line beside the car: across the car first, then, for a car standing askew to it, along
  // and slantwise.
  GroundPoint first;
  bool found = false;
  for (const GroundPoint across :
       {RightOf(forward), forward, Normalised({forward.x + forward.z, forward.z - forward.x}),
        Normalised({forward.x - forward.z, forward.z + forward.x})}) {
    if (FindAcross(physics, {p.x, p.z}, across, 15.0f, first)) {
      found = true;
      break;
    }
  }
  if (!found) {
    knowsDirection_ = false;
    return points;
  }
  // Follow the line the way it was followed last frame; a car turned round still knows which
  // way the lap runs. A car that has lost it looks round for the line's own direction, the
  // way it faces rather than back.
  GroundPoint d = knowsDirection_ ? direction_ : LineDirectionNear(physics, first, forward);
  points.push_back(first);
  float turn = 0.0f;  // heading change per step, carried forward to predict the next point
  for (float along = 0.0f; along < length; along += kStep) {
    const float c = std::cos(turn), s = std::sin(turn);
    const GroundPoint predictedDirection{d.x * c + d.z * s, -d.x * s + d.z * c};
    const GroundPoint& last = points.back();
    const GroundPoint guess{last.x + predictedDirection.x * kStep,
                            last.z + predictedDirection.z * kStep};
    GroundPoint next;
    if (!FindAcross(physics, guess, RightOf(predictedDirection), 6.0f, next)) break;
    const GroundPoint nd = Normalised({next.x - last.x, next.z - last.z});
    if (points.size() >= 2)
      turn = std::atan2(d.x * nd.z - d.z * nd.x, d.x * nd.x + d.z * nd.z) * -1.0f;
    d = nd;
    if (points.size() == 1) direction_ = nd, knowsDirection_ = true;
    points.push_back(next);
  }
  return points;
}

}  // namespace refdriver
