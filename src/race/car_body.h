// The car's body as a box, and the rule that keeps it out of walls and scenery.
#pragma once

#include "engine/object.h"
#include "engine/physics.h"

namespace race {

// The body box in the car's own space: wheel to wheel across, from the exhausts to just short
// of the centre ray's reach ahead (1.8), so the ray meets a wall before the body touches it and
// the rebound comes as before. It starts above the road, so the ground never counts.
inline const engine::Vec3 kBodyLow{-1.06f, 0.1f, -2.2f};
inline const engine::Vec3 kBodyHigh{1.06f, 1.7f, 1.79f};

// The body box where the car stands.
engine::OrientedBox CarBody(const engine::Object& car);

// Walls and scenery; never the finish line, checkpoints, fault boxes or the guide line.
bool IsObstacle(const engine::Object& object);

// The body touches an obstacle ahead: moved a hair forward it would overlap one. Met at an
// angle, a wall touches the body's front corner before the centre ray's tip reaches it.
bool BodyTouchesAhead(const engine::Object& car, engine::PhysicsWorld& physics);

// How much of a move of `step` along the car's heading (negative: backwards) the car may make
// before its body's front (or back) reaches an obstacle on its centre line: a long frame (a
// stall, a very fast car) must not carry the body across a wall, where the push out would take
// it out on the far side. `forward` is the car's heading in the world (its own +z turned), as
// the frame's centre ray already worked it out.
float ClearTravel(const engine::Object& car, engine::PhysicsWorld& physics, float step,
                  engine::Vec3 forward);

// Pushes the car sideways out of any obstacle its body overlaps, after the frame's move and turn.
// The speed is left as it is.
void KeepOutOfObstacles(engine::Object& car, engine::PhysicsWorld& physics);

}  // namespace race
