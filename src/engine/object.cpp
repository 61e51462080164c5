// Scene objects: hierarchy, shown flag and transforms in the engine's space convention.
#include "engine/object.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene.h"

namespace engine {

// Objects form a tree whose world transforms are worked out on demand and kept until something
// changes. The transform setters write a local value and call Changed, which raises the object's
// own stamp and reports moved colliders and static scenery. Reads add up the stamps along the
// parent chain and recompute only when the sum differs from the kept one. A new setter that
// skipped Changed would leave stale matrices and colliders behind.
Object::Object(Scene& scene, std::string name, Object* parent)
    : scene_(&scene), name_(std::move(name)), parent_(parent) {
  if (parent_ != nullptr) parent_->children_.push_back(this);
}

Object::~Object() = default;

bool Object::Shown() const {
  for (const Object* o = this; o != nullptr; o = o->parent_) {
    if (!o->shownSelf_) return false;
  }
  return true;
}

void Object::SetShown(bool shown) {
  if (shownSelf_ == shown) return;
  shownSelf_ = shown;
  Changed();
}

void Object::SetLocalPosition(Vec3 position) {
  localPosition_ = position;
  Changed();
}

void Object::SetLocalRotation(Quat rotation) {
  localRotation_ = NormalizedOrIdentity(rotation);
  Changed();
}

void Object::SetLocalScale(Vec3 scale) {
  localScale_ = scale;
  Changed();
}

Mat4 Object::WorldMatrix() const {
  return UpToDateWorldMatrix();
}

const Mat4& Object::UpToDateWorldMatrix() const {
  const std::uint64_t stamp = ChangeStamp();
  // The kept stamp starts with all bits set, which no real sum reaches, so the first read computes
  // the matrix.
  if (stamp == worldMatrixStamp_) return worldMatrix_;
  // Read from right to left: a point is scaled, then rotated, then moved.
  const Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                     glm::scale(Mat4(1.0f), localScale_);
  worldMatrix_ = parent_ != nullptr ? parent_->UpToDateWorldMatrix() * local : local;
  worldMatrixStamp_ = stamp;
  return worldMatrix_;
}

// Needs a parent: WorldRotation calls this only when there is one.
Quat Object::ChildWorldRotation() const {
  const std::uint64_t stamp = ChangeStamp();
  if (stamp == worldRotationStamp_) return worldRotation_;
  worldRotation_ = parent_->WorldRotation() * localRotation_;
  worldRotationStamp_ = stamp;
  return worldRotation_;
}

void Object::SetWorldPosition(Vec3 position) {
  if (parent_ == nullptr) {
    SetLocalPosition(position);
    return;
  }
  // The inverse exists only if no ancestor has a scale of 0 on an axis.
  SetLocalPosition(Vec3(glm::inverse(parent_->WorldMatrix()) * Vec4(position, 1.0f)));
}

void Object::SetWorldRotation(Quat rotation) {
  rotation = NormalizedOrIdentity(rotation);
  if (parent_ == nullptr) {
    SetLocalRotation(rotation);
    return;
  }
  SetLocalRotation(glm::inverse(parent_->WorldRotation()) * rotation);
}

void Object::Translate(Vec3 offset) {
  SetWorldPosition(WorldPosition() + TransformDirection(offset));
}

void Object::Rotate(Vec3 ownAxis, float degrees) {
  // The turn is multiplied on the right to act about the object's own axis; on the left it would
  // act about the parent's.
  SetLocalRotation(localRotation_ * AngleAxis(degrees, ownAxis));
}

void Object::RotateAboutUnitAxis(Vec3 unitAxis, float degrees) {
  SetLocalRotation(localRotation_ * AngleAboutUnitAxis(degrees, unitAxis));
}

Vec3 Object::TransformPoint(Vec3 point) const {
  return Vec3(UpToDateWorldMatrix() * Vec4(point, 1.0f));
}

void Object::LookAt(const Object& target) {
  const Vec3 forward = target.WorldPosition() - WorldPosition();
  // A target closer than about 1e-6 gives no direction, so the rotation stays as it is.
  if (glm::dot(forward, forward) < 1e-12f) return;
  const Vec3 z = glm::normalize(forward);
  Vec3 up{0.0f, 1.0f, 0.0f};
  // Looking almost straight up or down, up × z would be close to zero and could not be normalised,
  // so world z stands in for up.
  if (std::abs(glm::dot(z, up)) > 0.9999f) up = {0.0f, 0.0f, 1.0f};
  // Own axes in world space: x right, y up, z forward; x = up × z keeps x to the right of z.
  const Vec3 x = glm::normalize(glm::cross(up, z));
  const Vec3 y = glm::cross(z, x);
  SetWorldRotation(glm::quat_cast(glm::mat3(x, y, z)));
}

std::shared_ptr<Material> Object::GetMaterial() const {
  return mesh_ != nullptr ? mesh_->material : nullptr;
}

void Object::SetMaterial(std::shared_ptr<Material> material) {
  if (mesh_ == nullptr) return;
  mesh_->material = std::move(material);
  if (isStatic_) scene_->SceneryChanged();
}

void Object::SetStatic(bool isStatic) {
  if (isStatic_ == isStatic) return;
  isStatic_ = isStatic;
  // Counting in every ancestor lets Changed on any of them know, without a search, that static
  // scenery moves along.
  for (Object* o = this; o != nullptr; o = o->parent_) o->staticInSubtree_ += isStatic ? 1 : -1;
  scene_->SceneryChanged();
}

MeshRenderer& Object::AddMesh() {
  mesh_ = std::make_unique<MeshRenderer>();
  return *mesh_;
}

Collider& Object::AddCollider() {
  // Replacing a collider must not count it twice.
  if (collider_ == nullptr) {
    for (Object* o = this; o != nullptr; o = o->parent_) ++o->collidersInSubtree_;
  }
  collider_ = std::make_unique<Collider>();
  Changed();
  return *collider_;
}

AudioSource& Object::AddAudio(std::string clip, bool loop) {
  audio_ = std::make_unique<AudioSource>(std::move(clip), loop);
  return *audio_;
}

Camera& Object::AddCamera() {
  camera_ = std::make_unique<Camera>();
  return *camera_;
}

Widget& Object::AddWidget(WidgetKind kind) {
  widget_ = std::make_unique<Widget>(kind);
  return *widget_;
}

QuadList& Object::AddQuads(std::size_t capacity) {
  if (quads_ == nullptr) scene_->QuadsAdded(*this);
  quads_ = std::make_unique<QuadList>(capacity);
  return *quads_;
}

// Stamps only grow and the parent is fixed at construction, so an equal sum means nothing in the
// chain changed: own 2 and parent 5 give 7, and moving the parent gives 8.
std::uint64_t Object::ChangeStamp() const {
  std::uint64_t stamp = 0;
  for (const Object* o = this; o != nullptr; o = o->parent_) stamp += o->ownChangeStamp_;
  return stamp;
}

void Object::Changed() {
  ++ownChangeStamp_;
  if (collidersInSubtree_ > 0) TellCollidersMoved();
  if (staticInSubtree_ > 0) scene_->SceneryChanged();
}

void Object::TellCollidersMoved() {
  if (collider_ != nullptr) scene_->ObjectChanged(*this);
  for (Object* child : children_) {
    // Branches without colliders are skipped, so the walk costs only what the colliders below
    // need.
    if (child->collidersInSubtree_ > 0) child->TellCollidersMoved();
  }
}

}  // namespace engine
