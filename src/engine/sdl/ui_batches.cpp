// Gathering the widgets' quads into batches without changing what the frame shows.
#include "engine/sdl/ui_batches.h"

#include <algorithm>

namespace engine::sdl {

// Only the batches in use are emptied. They stay in the vector with their vertex storage, and
// their old texture and bounds remain until Add takes the slot again.
void UiBatches::Clear() {
  for (std::size_t i = 0; i < used_; ++i) batches_[i].vertices.clear();
  used_ = 0;
}

// A quad's vertices are a, b, c, a, c, d: the first and the third are opposite corners.
bool UiBatches::Overlaps(const Batch& batch, float x0, float y0, float x1, float y1) {
  const Vec4 b = batch.bounds;
  // Strict comparisons, so quads that merely share an edge, such as x 0 to 10 and 10 to 20, do not
  // overlap.
  if (!(b.x < x1 && x0 < b.z && b.y < y1 && y0 < b.w)) return false;
  const auto& v = batch.vertices;
  for (std::size_t q = 0; q + 2 < v.size(); q += 6) {
    const Vec2 a = v[q].position, c = v[q + 2].position;
    if (std::min(a.x, c.x) < x1 && x0 < std::max(a.x, c.x) && std::min(a.y, c.y) < y1 &&
        y0 < std::max(a.y, c.y)) {
      return true;
    }
  }
  return false;
}

void UiBatches::Add(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                    Vec4 color, unsigned texture, bool oneLevel) {
  const float left = std::min(x0, x1), right = std::max(x0, x1);
  const float top = std::min(y0, y1), bottom = std::max(y0, y1);
  Batch* target = nullptr;
  // Newest batch first. With batches of textures 1 and 2, a new quad of texture 1 joins the first
  // only if it misses every quad of the second; otherwise it would be drawn beneath them, so a
  // third batch opens.
  for (std::size_t i = used_; i-- > 0;) {
    if (batches_[i].texture == texture && batches_[i].oneLevel == oneLevel) {
      target = &batches_[i];
      break;
    }
    if (Overlaps(batches_[i], left, top, right, bottom)) break;
  }
  if (target == nullptr) {
    if (used_ == batches_.size()) batches_.emplace_back();
    target = &batches_[used_++];
    target->texture = texture;
    target->oneLevel = oneLevel;
    // A reused slot still holds its earlier box, which the union below would otherwise keep.
    target->bounds = {left, top, right, bottom};
  }
  Vec4& box = target->bounds;
  box = {std::min(box.x, left), std::min(box.y, top), std::max(box.z, right),
         std::max(box.w, bottom)};
  const UiVertex a{{x0, y0}, {u0, v0}, color}, b{{x1, y0}, {u1, v0}, color},
      c{{x1, y1}, {u1, v1}, color}, d{{x0, y1}, {u0, v1}, color};
  target->vertices.insert(target->vertices.end(), {a, b, c, a, c, d});
}

}  // namespace engine::sdl
