// The collision world of a scene on Bullet's collision layer: box colliders, ray casts, triggers.
#include "engine/physics.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <unordered_map>
#include <vector>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/script.h"

namespace engine {

const std::string& RayHit::Name() const {
  static const std::string kNone;
  return object != nullptr ? object->Name() : kNone;
}

namespace {

btVector3 ToBullet(Vec3 v) {
  return {v.x, v.y, v.z};
}

template <class V>
bool AllFinite(const V& v) {
  for (int i = 0; i < V::length(); ++i) {
    if (!std::isfinite(v[i])) return false;
  }
  return true;
}

// The collision object of a scene object, and what the world last knew of it.
struct Body {
  Object* object = nullptr;
  std::size_t order = 0;  // position in scene order (also the collision's user index)
  std::unique_ptr<btBoxShape> shape;
  btCollisionObject collision;
  btVector3 halfExtents{0, 0, 0};
  bool inWorld = false;
  bool dirty = true;
};

Object* ObjectOf(const btCollisionObject* collision) {
  return static_cast<Object*>(collision->getUserPointer());
}

bool IsTrigger(const btCollisionObject* collision) {
  return (collision->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

// A ray starting this close to a box counts as starting on it. The car's own collider ends
// exactly where its centre ray starts; after the car's transform that origin can land a hair
// outside the box, and the car must not see itself.
constexpr double kSkin = 1e-4;

// Where a ray enters a box, as a distance along the unit direction: none when it misses, when
// the box lies wholly behind the origin, or when the origin is inside or on the box (a ray that
// starts in a box does not report it). Computed exactly (slabs in the box's own frame): Bullet's
// convex ray test is off by some thousandths, and the game compares ray distances closely.
std::optional<double> EntryDistance(const btCollisionObject& collision, const btVector3& origin,
                                    const btVector3& direction) {
  const auto* box = static_cast<const btBoxShape*>(collision.getCollisionShape());
  const btTransform& transform = collision.getWorldTransform();
  const btVector3 localOrigin = transform.invXform(origin);
  const btVector3 localDirection = transform.getBasis().transpose() * direction;
  const btVector3 half = box->getHalfExtentsWithMargin();
  double enter = -std::numeric_limits<double>::infinity();
  double exit = std::numeric_limits<double>::infinity();
  for (int axis = 0; axis < 3; ++axis) {
    const double o = localOrigin[axis];
    const double d = localDirection[axis];
    const double h = half[axis];
    if (std::abs(d) < 1e-12) {
      if (o < -h || o > h) return std::nullopt;  // parallel to this slab and outside it
      continue;
    }
    double t1 = (-h - o) / d;
    double t2 = (h - o) / d;
    if (t1 > t2) std::swap(t1, t2);
    enter = std::max(enter, t1);
    exit = std::min(exit, t2);
  }
  if (enter > exit || enter <= kSkin) return std::nullopt;
  return enter;
}

BoxBounds BoundsOf(const btDbvtVolume& volume) {
  const btVector3 low = volume.Mins(), high = volume.Maxs();
  return {low.x(), low.y(), low.z(), high.x(), high.y(), high.z()};
}

// Whether a collider's box is the one a tree's shape was made for: the same, or different only
// in the last bits another machine's arithmetic gives it (the browser's sines are not the
// desktop's). The tree's bounds are always the colliders' own.
bool NearlyTheSame(const BoxBounds& a, const BoxBounds& b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::abs(a[i] - b[i]) > 1e-5f * std::max(1.0f, std::abs(a[i]))) return false;
  }
  return true;
}

// Rays up to this long find their boxes by the tree's box test rather than Bullet's ray walk.
constexpr float kShortRay = 6.0f;

// Visits the boxes whose bounds the ray crosses (Bullet's tree), keeping the nearest solid hit.
struct NearestSolidHit : btBroadphaseRayCallback {
  NearestSolidHit(const btVector3& from, const btVector3& unitDirection, btScalar length,
                  const ColliderFilter& filter)
      : origin(from), direction(unitDirection), counts(filter) {
    for (int axis = 0; axis < 3; ++axis) {
      m_rayDirectionInverse[axis] =
          direction[axis] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / direction[axis];
      m_signs[axis] = m_rayDirectionInverse[axis] < 0;
    }
    m_lambda_max = length;
    nearest = length;
  }

  bool process(const btBroadphaseProxy* proxy) override {
    const auto* collision = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (IsTrigger(collision) || (counts && !counts(*ObjectOf(collision)))) return true;
    const std::optional<double> distance = EntryDistance(*collision, origin, direction);
    if (distance && *distance <= nearest) {
      // Equal distances go to the earlier object in scene order, so results never depend on
      // the tree's layout.
      if (hit == nullptr || *distance < nearest ||
          collision->getUserIndex() < hit->getUserIndex()) {
        nearest = *distance;
        hit = collision;
      }
    }
    return true;
  }

  btVector3 origin;
  btVector3 direction;
  const ColliderFilter& counts;
  double nearest;
  const btCollisionObject* hit = nullptr;
};

// How far two boxes overlap along one unit axis; zero or less when that axis separates them.
// `sign` tells which way the first box must move to leave the second.
double OverlapAlong(const btVector3& axis, const btVector3& offset, const btMatrix3x3& a,
                    const btVector3& halfA, const btMatrix3x3& b, const btVector3& halfB,
                    double& sign) {
  double reachA = 0.0, reachB = 0.0;
  for (int i = 0; i < 3; ++i) {
    reachA += halfA[i] * std::abs(static_cast<double>(a.getColumn(i).dot(axis)));
    reachB += halfB[i] * std::abs(static_cast<double>(b.getColumn(i).dot(axis)));
  }
  const double along = offset.dot(axis);  // from the first box's centre to the second's
  sign = along > 0.0 ? -1.0 : 1.0;
  return reachA + reachB - std::abs(along);
}

// The shortest move of box A out of box B (separating axis test over the 15 axes of two
// boxes), or none when they do not overlap. Only axes perpendicular to `level` may carry the
// move when it is non-zero; every axis may still show that the boxes are apart. The nine edge
// axes are made only when the six face axes have not already shown the boxes apart.
std::optional<btVector3> ShortestMoveOut(const btTransform& a, const btVector3& halfA,
                                         const btTransform& b, const btVector3& halfB,
                                         const btVector3& level) {
  const btMatrix3x3& ra = a.getBasis();
  const btMatrix3x3& rb = b.getBasis();
  const btVector3 offset = b.getOrigin() - a.getOrigin();
  const bool levelled = level.length2() > 0;
  const btVector3 up = levelled ? level.normalized() : btVector3(0, 0, 0);
  double best = std::numeric_limits<double>::infinity();
  btVector3 move(0, 0, 0);
  // False when this axis separates the boxes.
  const auto tryAxis = [&](const btVector3& axis) {
    double sign = 0.0;
    const double overlap = OverlapAlong(axis, offset, ra, halfA, rb, halfB, sign);
    if (overlap <= kSkin) return false;
    if (levelled && std::abs(static_cast<double>(axis.dot(up))) > 1e-6) return true;
    if (overlap < best) {
      best = overlap;
      move = axis * static_cast<btScalar>(sign * overlap);
    }
    return true;
  };
  for (int i = 0; i < 3; ++i) {
    if (!tryAxis(ra.getColumn(i))) return std::nullopt;
  }
  for (int j = 0; j < 3; ++j) {
    if (!tryAxis(rb.getColumn(j))) return std::nullopt;
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const btVector3 cross = ra.getColumn(i).cross(rb.getColumn(j));
      if (cross.length2() > 1e-10 && !tryAxis(cross.normalized())) return std::nullopt;
    }
  }
  if (!std::isfinite(best)) return std::nullopt;  // no allowed axis: nothing to push along
  return move;
}

// Visits the solid boxes whose bounds meet the query box's, keeping the deepest overlap.
struct DeepestOverlap : btBroadphaseAabbCallback {
  DeepestOverlap(const btTransform& box, const btVector3& half, const ColliderFilter& counts,
                 const btVector3& level)
      : box_(box), half_(half), counts_(counts), level_(level) {}

  bool process(const btBroadphaseProxy* proxy) override {
    const auto* collision = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (IsTrigger(collision) || (counts_ && !counts_(*ObjectOf(collision)))) return true;
    const auto* shape = static_cast<const btBoxShape*>(collision->getCollisionShape());
    const std::optional<btVector3> out = ShortestMoveOut(
        box_, half_, collision->getWorldTransform(), shape->getHalfExtentsWithMargin(), level_);
    if (out && out->length2() > move.length2()) move = *out;
    return true;
  }

  btVector3 move{0, 0, 0};

 private:
  const btTransform& box_;
  const btVector3& half_;
  const ColliderFilter& counts_;
  const btVector3& level_;
};

// Gathers every collider touching or inside one trigger.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  explicit OverlapCallback(const btCollisionObject* trigger) : trigger_(trigger) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return proxy->m_clientObject != trigger_;
  }

  btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    const btCollisionObject* other =
        a->getCollisionObject() == trigger_ ? b->getCollisionObject() : a->getCollisionObject();
    if (std::find(others.begin(), others.end(), other) == others.end()) others.push_back(other);
    return 0;
  }

  std::vector<const btCollisionObject*> others;

 private:
  const btCollisionObject* trigger_;
};

}  // namespace

namespace {

// Bullet's default pools hold 4096 contact manifolds and as many collision algorithms, some
// 4 MB written through at start. Only trigger overlaps use them here, a few at a time; past
// the pools Bullet takes what it needs from the heap.
btDefaultCollisionConstructionInfo SmallPools() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 64;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 64;
  return info;
}

}  // namespace

struct PhysicsWorld::Impl {
  explicit Impl(Scene& owner)
      : scene(owner),
        configuration(SmallPools()),
        dispatcher(&configuration),
        broadphase(&noPairs),
        world(&dispatcher, &broadphase, &configuration) {
    // Nothing here reads the broadphase's pairs (the queries walk its trees), so a collider
    // put in the world is not tested against the others for them.
    broadphase.m_deferedcollide = true;
  }

  Body& Add(Object& object) {
    auto body = std::make_unique<Body>();
    body->object = &object;
    body->collision.setUserPointer(&object);
    byObject[&object] = body.get();
    dirty.push_back(body.get());
    bodies.push_back(std::move(body));
    triggersValid = false;
    return *bodies.back();
  }

  static void SetOrder(Body& body, std::size_t order) {
    body.order = order;
    body.collision.setUserIndex(static_cast<int>(order));
  }

  // Scene order can gain objects after the world was built; positions are refreshed then.
  void RenumberInSceneOrder() {
    std::unordered_map<const Object*, std::size_t> position;
    const auto& objects = scene.Objects();
    for (std::size_t i = 0; i < objects.size(); ++i) position[objects[i]] = i;
    for (auto& body : bodies) SetOrder(*body, position[body->object]);
    std::stable_sort(bodies.begin(), bodies.end(),
                     [](const auto& a, const auto& b) { return a->order < b->order; });
    triggersValid = false;
  }

  // Brings one collider to its object's world transform, size and shown state.
  void Sync(Body& body) {
    body.dirty = false;
    nearbyValid = false;  // the trees may change
    const Object& object = *body.object;
    const Collider* collider = object.GetCollider();
    const bool enabled = collider != nullptr && object.Shown();
    if (!enabled) {
      if (body.inWorld) world.removeCollisionObject(&body.collision);
      body.inWorld = false;
      return;
    }

    const Mat4 matrix = object.WorldMatrix();
    const Vec3 scale{glm::length(Vec3(matrix[0])), glm::length(Vec3(matrix[1])),
                     glm::length(Vec3(matrix[2]))};
    const Vec3 half = glm::abs(collider->size) * 0.5f * scale;
    const Vec3 centre = Vec3(matrix * Vec4(collider->center, 1.0f));
    const Quat rotation = object.WorldRotation();
    if (!AllFinite(half) || !AllFinite(centre) ||
        !AllFinite(Vec4(rotation.x, rotation.y, rotation.z, rotation.w))) {
      // A script that sent an object to infinity (or NaN) must not poison the tree: the
      // collider sits out until the object is somewhere real again.
      if (body.inWorld) world.removeCollisionObject(&body.collision);
      body.inWorld = false;
      return;
    }
    const btVector3 halfExtents = ToBullet(half);
    if (body.shape == nullptr || halfExtents != body.halfExtents) {
      // A box's margin lies inside its extents; thin boxes (guide lines) need none.
      auto shape = std::make_unique<btBoxShape>(halfExtents);
      shape->setMargin(0);
      body.collision.setCollisionShape(shape.get());
      body.shape = std::move(shape);
      body.halfExtents = halfExtents;
    }
    int flags = body.collision.getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT;
    if (collider->trigger) {
      flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    } else {
      flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    if (collider->trigger != IsTrigger(&body.collision)) triggersValid = false;
    body.collision.setCollisionFlags(flags);

    btTransform transform;
    transform.setOrigin(ToBullet(centre));
    transform.setRotation(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w));
    body.collision.setWorldTransform(transform);

    if (!body.inWorld) {
      world.addCollisionObject(&body.collision);
      body.inWorld = true;
    } else {
      world.updateSingleAabb(&body.collision);
    }
  }

  // The broadphase's own box query allocates a stack on every call; this walk over the same
  // two trees, in the same order, keeps one stack for the world's life.
  template <class Visit>
  void WalkTrees(const btVector3& low, const btVector3& high, Visit&& visit) {
    const btDbvtVolume bounds = btDbvtVolume::FromMM(low, high);
    for (const btDbvt& tree : broadphase.m_sets) {
      if (tree.m_root == nullptr) continue;
      aabbStack.clear();
      aabbStack.push_back(tree.m_root);
      while (!aabbStack.empty()) {
        const btDbvtNode* node = aabbStack.back();
        aabbStack.pop_back();
        if (!Intersect(node->volume, bounds)) continue;
        if (node->isinternal()) {
          aabbStack.push_back(node->childs[0]);
          aabbStack.push_back(node->childs[1]);
        } else {
          visit(node);
        }
      }
    }
  }

  // Every collider whose bounds meet low..high, in the trees' order. A car asks several small
  // questions about the same place each frame (its body against walls twice, short rays): the
  // first one walks the trees for a box grown by a margin and keeps the leaves it met; the next
  // ones inside that box scan those leaves, until a collider changes. The leaves a query visits,
  // and their order, are the same either way.
  template <class Callback>
  void AabbTest(const btVector3& low, const btVector3& high, Callback& callback) {
    constexpr btScalar kNearbyMargin = 3;
    const btVector3 margin(kNearbyMargin, kNearbyMargin, kNearbyMargin);
    if (!nearbyValid ||
        !(nearbyLow.x() <= low.x() && nearbyLow.y() <= low.y() && nearbyLow.z() <= low.z() &&
          high.x() <= nearbyHigh.x() && high.y() <= nearbyHigh.y() && high.z() <= nearbyHigh.z())) {
      nearbyLow = low - margin;
      nearbyHigh = high + margin;
      nearby.clear();
      WalkTrees(nearbyLow, nearbyHigh, [this](const btDbvtNode* leaf) { nearby.push_back(leaf); });
      nearbyValid = true;
    }
    const btDbvtVolume bounds = btDbvtVolume::FromMM(low, high);
    for (const btDbvtNode* leaf : nearby) {
      if (Intersect(leaf->volume, bounds)) {
        callback.process(static_cast<const btBroadphaseProxy*>(leaf->data));
      }
    }
  }

  void SyncDirty() {
    for (Body* body : dirty) {
      if (body->dirty) Sync(*body);
    }
    dirty.clear();
  }

  // The bodies whose collision is a trigger, in scene order, gathered again only after a body
  // was added, reordered or changed kind: a track holds thousands of colliders and a handful of
  // triggers, and every physics step looks at the triggers.
  const std::vector<Body*>& Triggers() {
    if (!triggersValid) {
      triggers.clear();
      for (const auto& body : bodies) {
        if (IsTrigger(&body->collision)) triggers.push_back(body.get());
      }
      triggersValid = true;
    }
    return triggers;
  }

  // The leaves of the colliders in the world, in scene order: what a tree's shape is made for.
  std::vector<btDbvtNode*> Leaves() const {
    std::vector<btDbvtNode*> leaves;
    for (const auto& body : bodies) {
      if (body->inWorld) {
        leaves.push_back(static_cast<btDbvtProxy*>(body->collision.getBroadphaseHandle())->leaf);
      }
    }
    return leaves;
  }

  // Gives the freshly filled tree the shape made beforehand: its inner nodes are replaced, its
  // leaves (the colliders' own) stay. Each inner node's bounds are its children's together, as
  // Bullet's own build makes them, so the tree is the one `optimize` would have built. False,
  // with `why`, when the shape was made for other colliders.
  bool ShapeTree(const ColliderTree& shape, std::string& why) {
    btDbvt& tree = broadphase.m_sets[0];
    if (broadphase.m_sets[1].m_root != nullptr) {
      why = "the world holds colliders outside its tree";
      return false;
    }
    const std::vector<btDbvtNode*> leaves = Leaves();
    if (leaves.size() != shape.leafCount) {
      why = "made for " + std::to_string(shape.leafCount) + " colliders, the scene has " +
            std::to_string(leaves.size());
      return false;
    }
    why = shape.Check();
    if (!why.empty()) return false;
    for (std::size_t k = 0; k < leaves.size(); ++k) {
      if (!NearlyTheSame(BoundsOf(leaves[k]->volume), shape.leafBounds[k])) {
        why = "made for colliders elsewhere or of other sizes (collider " + std::to_string(k) +
              " of the world)";
        return false;
      }
    }
    if (leaves.size() < 2) return true;  // none, or one leaf that is the root

    // The inner nodes of the tree as it was filled go (their memory is Bullet's kind).
    std::vector<btDbvtNode*> stack{tree.m_root};
    while (!stack.empty()) {
      btDbvtNode* node = stack.back();
      stack.pop_back();
      if (node->isleaf()) continue;
      stack.push_back(node->childs[0]);
      stack.push_back(node->childs[1]);
      btAlignedFree(node);
    }
    std::vector<btDbvtNode*> inner(shape.children.size());
    for (btDbvtNode*& node : inner)
      node = new (btAlignedAlloc(sizeof(btDbvtNode), 16)) btDbvtNode();
    // Children come after their parent: going backwards, a node's children have their bounds.
    for (std::size_t i = inner.size(); i-- > 0;) {
      btDbvtNode* node = inner[i];
      for (int side = 0; side < 2; ++side) {
        const std::int32_t child = shape.children[i][static_cast<std::size_t>(side)];
        node->childs[side] =
            child >= 0 ? inner[static_cast<std::size_t>(child)] : leaves[LeafOfChild(child)];
        node->childs[side]->parent = node;
      }
      Merge(node->childs[0]->volume, node->childs[1]->volume, node->volume);
    }
    inner[0]->parent = nullptr;
    tree.m_root = inner[0];
    return true;
  }

  Scene& scene;
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher;
  // Every collider is static: there are never pairs of them to keep.
  btNullPairCache noPairs;
  btDbvtBroadphase broadphase;
  std::vector<const btDbvtNode*> aabbStack;
  // The leaves kept by AabbTest, the box they were gathered for, and whether they still hold.
  std::vector<const btDbvtNode*> nearby;
  btVector3 nearbyLow{0, 0, 0}, nearbyHigh{0, 0, 0};
  bool nearbyValid = false;
  // Outlives the world, which takes its colliders out of the broadphase as it goes: taken out
  // one by one before, each would be searched for in the world's list of all of them.
  std::vector<std::unique_ptr<Body>> bodies;  // scene order
  btCollisionWorld world;
  std::unordered_map<const Object*, Body*> byObject;
  std::vector<Body*> dirty;
  std::vector<Body*> triggers;  // see Triggers()
  bool triggersValid = false;
  bool treeMadeBeforehand = false;
};

PhysicsWorld::PhysicsWorld(Scene& scene, const ColliderTree* madeBeforehand,
                           const std::string& treeSource)
    : impl_(std::make_unique<Impl>(scene)) {
  const auto& objects = scene.Objects();
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (objects[i]->GetCollider() != nullptr) Impl::SetOrder(impl_->Add(*objects[i]), i);
  }
  impl_->SyncDirty();
  if (madeBeforehand != nullptr) {
    std::string why;
    impl_->treeMadeBeforehand = impl_->ShapeTree(*madeBeforehand, why);
    if (!impl_->treeMadeBeforehand) {
      Log(treeSource + ": " + why + "; building the collider tree at load");
    }
  }
  // Built by one insertion after another, the tree is lopsided; rebuild it once, top-down.
  if (!impl_->treeMadeBeforehand) impl_->broadphase.optimize();
}

PhysicsWorld::~PhysicsWorld() = default;

std::optional<RayHit> PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float length) {
  return Raycast(origin, direction, length, nullptr);
}

std::optional<RayHit> PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float length,
                                            const ColliderFilter& counts) {
  const float directionLength = glm::length(direction);
  if (!(directionLength > 0.0f) || !(length > 0.0f) || !std::isfinite(directionLength) ||
      !std::isfinite(length) || !std::isfinite(glm::length(origin))) {
    return std::nullopt;
  }
  impl_->SyncDirty();
  const btVector3 from = ToBullet(origin);
  const btVector3 unitDirection = ToBullet(direction / directionLength);
  const btVector3 to = from + unitDirection * length;
  NearestSolidHit nearest(from, unitDirection, length, counts);
  // The tree's box test is strict at the bounds; a slightly fat ray keeps a hit exactly at the
  // ray's end or along a face, which the exact test then decides.
  const btVector3 fat(1e-3f, 1e-3f, 1e-3f);
  if (length <= kShortRay) {
    // A short ray's bounds are small: testing the tree against them is cheaper than Bullet's
    // ray walk, and meets every box the ray can enter (the exact test decides, as there).
    btVector3 low = from, high = from;
    low.setMin(to);
    high.setMax(to);
    impl_->AabbTest(low - fat, high + fat, nearest);
  } else {
    impl_->broadphase.rayTest(from, to, nearest, -fat, fat);
  }
  if (nearest.hit == nullptr) return std::nullopt;
  return RayHit{static_cast<float>(nearest.nearest), ObjectOf(nearest.hit)};
}

Vec3 PhysicsWorld::PushOut(const OrientedBox& box, const ColliderFilter& counts, Vec3 level) {
  const Vec4 rotation(box.rotation.x, box.rotation.y, box.rotation.z, box.rotation.w);
  if (!AllFinite(box.centre) || !AllFinite(box.halfExtents) || !AllFinite(rotation) ||
      !AllFinite(level)) {
    return Vec3(0.0f);
  }
  impl_->SyncDirty();
  const btVector3 half = ToBullet(glm::abs(box.halfExtents));
  btTransform transform(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w),
                        ToBullet(box.centre));
  const btVector3 up = ToBullet(level);
  btVector3 total(0, 0, 0);
  // Corners (two walls at once) settle in a round or two; the cap keeps a box wedged between
  // overlapping walls from searching for ever.
  constexpr int kRounds = 4;
  for (int round = 0; round < kRounds; ++round) {
    const btMatrix3x3& basis = transform.getBasis();
    btVector3 reach;
    for (int axis = 0; axis < 3; ++axis) reach[axis] = basis[axis].absolute().dot(half);
    const btVector3 low = transform.getOrigin() - reach;
    const btVector3 high = transform.getOrigin() + reach;
    DeepestOverlap deepest(transform, half, counts, up);
    impl_->AabbTest(low, high, deepest);
    if (deepest.move.length2() == 0) break;
    transform.setOrigin(transform.getOrigin() + deepest.move);
    total += deepest.move;
  }
  return Vec3(total.x(), total.y(), total.z());
}

void PhysicsWorld::Step() {
  impl_->SyncDirty();
  // Collect first, call afterwards: a script may move or hide objects from OnTriggerStay.
  std::vector<std::pair<Object*, Object*>> stays;  // trigger object, other object
  for (Body* body : impl_->Triggers()) {
    if (!body->inWorld) continue;
    OverlapCallback overlaps(&body->collision);
    impl_->world.contactTest(&body->collision, overlaps);
    std::vector<const Body*> others;
    for (const btCollisionObject* other : overlaps.others) {
      others.push_back(impl_->byObject.at(ObjectOf(other)));
    }
    std::sort(others.begin(), others.end(),
              [](const Body* a, const Body* b) { return a->order < b->order; });
    for (const Body* other : others) stays.emplace_back(body->object, other->object);
  }
  for (auto [trigger, other] : stays) {
    for (Script* script : trigger->Scripts()) script->OnTriggerStay(*other);
  }
}

void PhysicsWorld::MarkDirty(Object& object) {
  auto found = impl_->byObject.find(&object);
  if (found == impl_->byObject.end()) {
    // A collider added after the world was built joins it here.
    if (object.GetCollider() == nullptr) return;
    impl_->Add(object);
    impl_->RenumberInSceneOrder();
    return;
  }
  Body& body = *found->second;
  if (!body.dirty) {
    body.dirty = true;
    impl_->dirty.push_back(&body);
  }
}

std::size_t PhysicsWorld::ColliderCount() const {
  return impl_->bodies.size();
}

ColliderTree PhysicsWorld::Tree() const {
  impl_->SyncDirty();
  ColliderTree shape;
  const std::vector<btDbvtNode*> leaves = impl_->Leaves();
  shape.leafCount = static_cast<std::uint32_t>(leaves.size());
  for (const btDbvtNode* leaf : leaves) shape.leafBounds.push_back(BoundsOf(leaf->volume));
  std::unordered_map<const btDbvtNode*, std::int32_t> leafNumber;
  for (std::size_t k = 0; k < leaves.size(); ++k) leafNumber[leaves[k]] = LeafChild(k);
  const btDbvtNode* root = impl_->broadphase.m_sets[0].m_root;
  if (root == nullptr || root->isleaf()) return shape;
  // Preorder: a node is numbered before its children.
  const auto number = [&](const auto& self, const btDbvtNode* node) -> std::int32_t {
    if (node->isleaf()) return leafNumber.at(node);
    const auto index = static_cast<std::int32_t>(shape.children.size());
    shape.children.push_back({0, 0});
    shape.bounds.push_back(BoundsOf(node->volume));
    const std::int32_t first = self(self, node->childs[0]);
    const std::int32_t second = self(self, node->childs[1]);
    shape.children[static_cast<std::size_t>(index)] = {first, second};
    return index;
  };
  number(number, root);
  return shape;
}

bool PhysicsWorld::TreeMadeBeforehand() const {
  return impl_->treeMadeBeforehand;
}

}  // namespace engine
