// Laying tyre marks into their ring.
#include "race/skid_marks.h"

#include <algorithm>

#include "race/race_state.h"

namespace race {

namespace {

constexpr float kMarkingSlide = 0.05f;  // below it the tyres grip: no mark
constexpr float kSegmentLength = 0.35f;
constexpr float kAboveRoad = 0.03f;  // against the road showing through
const engine::Vec3 kMarkColour{0.04f, 0.04f, 0.045f};

// The wheel set the car was built with (the big wheels when they show) and its two rear wheels.
void FindRearWheels(SkidMarks& marks, const CarParts& parts) {
  const engine::Object* set = parts.bigWheels != nullptr && parts.bigWheels->ShownSelf()
                                  ? parts.bigWheels
                                  : parts.standardWheels;
  if (set == nullptr) return;
  std::size_t found = 0;
  for (const engine::Object* wheel : set->Children()) {
    if (found == marks.wheels.size()) break;
    if (wheel->Mesh() != nullptr && wheel->LocalPosition().z < 0.0f) marks.wheels[found++] = wheel;
  }
}

void Bind(SkidMarks& marks, RaceState& state, RaceContext& context) {
  marks.bound = true;
  engine::Object& carrier = context.scene.CreateObject("SkidMarks");
  marks.quads = &carrier.AddQuads(kSkidSegments);
  FindRearWheels(marks, state.parts);
}

// Across the tyre's tread where it meets the road. A wheel's cylinder stands on its side: its
// diameter is its mesh's x size, its tread width the y size.
MarkEnd TreadOnRoad(const engine::Object& wheel, const engine::Object& car) {
  const engine::MeshRenderer& mesh = *wheel.Mesh();
  const engine::Vec3 up = car.TransformDirection({0.0f, 1.0f, 0.0f});
  const engine::Vec3 right = car.TransformDirection({1.0f, 0.0f, 0.0f});
  const engine::Vec3 centre = wheel.WorldPosition() + up * (kAboveRoad - mesh.size.x * 0.5f);
  const engine::Vec3 half = right * (mesh.size.y * 0.5f);
  return {centre - half, centre + half};
}

void Lay(SkidMarks& marks, const MarkEnd& from, const MarkEnd& to, float alpha) {
  engine::ColouredQuad& quad = (*marks.quads)[marks.next];
  quad.corners = {from.left, to.left, to.right, from.right};
  quad.colour = engine::Vec4(kMarkColour, alpha);
  marks.next = (marks.next + 1) % marks.quads->Capacity();
  ++marks.laid;
}

}  // namespace

float SlideAmount(const RaceState& state) {
  return state.sounds.skid != nullptr ? state.sounds.skid->Volume() : 0.0f;
}

void RunSkidMarks(RaceState& state, RaceContext& context) {
  SkidMarks& marks = state.skids;
  if (!marks.bound) Bind(marks, state, context);
  const float slide = SlideAmount(state);
  // Gripping tyres and no strip to end: nothing to lay this frame.
  if (slide < kMarkingSlide && std::none_of(marks.ends.begin(), marks.ends.end(),
                                            [](const auto& end) { return end.has_value(); })) {
    return;
  }
  for (std::size_t w = 0; w < marks.wheels.size(); ++w) {
    std::optional<MarkEnd>& end = marks.ends[w];
    if (marks.wheels[w] == nullptr || state.parts.car == nullptr || slide < kMarkingSlide) {
      end.reset();
      continue;
    }
    const MarkEnd now = TreadOnRoad(*marks.wheels[w], *state.parts.car);
    if (!end) {
      end = now;
      continue;
    }
    const engine::Vec3 middle = (now.left + now.right) * 0.5f;
    if (glm::distance(middle, (end->left + end->right) * 0.5f) < kSegmentLength) continue;
    Lay(marks, *end, now, std::min(0.2f + 0.5f * slide, 0.55f));
    end = now;
  }
}

}  // namespace race
