// Tyre marks on the road while the car slides: dark strips behind the rear wheels, laid into a
// fixed ring of segments that reuses its oldest ones.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/quad_list.h"
#include "race/race_context.h"

namespace race {

struct RaceState;

inline constexpr std::size_t kSkidSegments = 512;  // both wheels together

// Where one rear wheel's strip ends, when the wheel is marking.
struct MarkEnd {
  engine::Vec3 left{0.0f};
  engine::Vec3 right{0.0f};
};

// The ring of segments, drawn as one quad list ("SkidMarks") made at the race's first frame.
struct SkidMarks {
  bool bound = false;
  engine::QuadList* quads = nullptr;
  std::size_t next = 0;  // the slot laid next: the oldest once the ring is full
  std::size_t laid = 0;  // segments laid this race
  std::array<const engine::Object*, 2> wheels{};  // the rear wheels of the wheel set in use
  std::array<std::optional<MarkEnd>, 2> ends{};   // none: that wheel is not marking
};

// How much the tyres slide this frame, 0..1: the skid sound's volume is set from it.
float SlideAmount(const RaceState& state);

// Every frame: while the car slides, each rear wheel's strip grows by a segment whenever the
// wheel has moved a segment's length; a car that stops sliding ends its strips.
void RunSkidMarks(RaceState& state, RaceContext& context);

}  // namespace race
