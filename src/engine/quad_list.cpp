// Slots of a quad list.
#include "engine/quad_list.h"

#include <algorithm>

namespace engine {

std::size_t QuadList::VisibleCount() const {
  return static_cast<std::size_t>(std::count_if(
      quads_.begin(), quads_.end(), [](const ColouredQuad& q) { return q.colour.w > 0.0f; }));
}

void QuadList::Clear() {
  for (ColouredQuad& q : quads_) q.colour.w = 0.0f;
}

}  // namespace engine
