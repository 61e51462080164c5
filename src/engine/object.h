// Scene objects: name, parent, shown flag, transform, and the components that hang on them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/components.h"
#include "engine/math.h"
#include "engine/quad_list.h"
#include "engine/widget.h"

namespace engine {

class Scene;
class Script;

// Own space: x right, y up, z forward; angles in degrees (see math.h for their sense).
class Object {
 public:
  Object(Scene& scene, std::string name, Object* parent);
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& Name() const { return name_; }
  Object* Parent() const { return parent_; }
  const std::vector<Object*>& Children() const { return children_; }
  Scene& OwnerScene() const { return *scene_; }

  // Hiding an object hides its children and takes their colliders out of ray casts.
  bool ShownSelf() const { return shownSelf_; }
  bool Shown() const;  // this object and every ancestor shown
  void SetShown(bool shown);
  // An overlay (a pause menu over a race): while it is shown, the keyboard focus moves only among
  // the controls under it, never onto the ones behind.
  bool HoldsFocus() const { return holdsFocus_; }
  void SetHoldsFocus(bool holds) { holdsFocus_ = holds; }

  // Local transform, relative to the parent.
  Vec3 LocalPosition() const { return localPosition_; }
  Quat LocalRotation() const { return localRotation_; }
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalPosition(Vec3 position);
  void SetLocalRotation(Quat rotation);
  void SetLocalScale(Vec3 scale);

  // World transform.
  Mat4 WorldMatrix() const;
  // Asked many times a frame: an object at the top of the tree answers from its own transform.
  Vec3 WorldPosition() const {
    return parent_ == nullptr ? localPosition_ : parent_->TransformPoint(localPosition_);
  }
  Quat WorldRotation() const { return parent_ == nullptr ? localRotation_ : ChildWorldRotation(); }
  void SetWorldPosition(Vec3 position);
  void SetWorldRotation(Quat rotation);  // all-zero components count as no rotation

  // Moves by `offset` given in own axes (rotation applies, scale does not).
  void Translate(Vec3 offset);
  // Turns about one of its own axes.
  void Rotate(Vec3 ownAxis, float degrees);
  void RotateX(float degrees) { RotateAboutUnitAxis({1, 0, 0}, degrees); }
  void RotateY(float degrees) { RotateAboutUnitAxis({0, 1, 0}, degrees); }
  void RotateZ(float degrees) { RotateAboutUnitAxis({0, 0, 1}, degrees); }
  // Own space to world space: a point (with scale) and a direction (rotation only).
  Vec3 TransformPoint(Vec3 point) const;
  Vec3 TransformDirection(Vec3 direction) const { return WorldRotation() * direction; }
  // Turns so that own +z points at the target's world position, own +y as near world up as can be.
  void LookAt(const Object& target);

  // Components. Absent ones are null.
  MeshRenderer* Mesh() { return mesh_.get(); }
  const MeshRenderer* Mesh() const { return mesh_.get(); }
  Collider* GetCollider() { return collider_.get(); }
  const Collider* GetCollider() const { return collider_.get(); }
  AudioSource* Audio() { return audio_.get(); }
  Camera* GetCamera() { return camera_.get(); }
  const Camera* GetCamera() const { return camera_.get(); }
  Widget* GetWidget() { return widget_.get(); }
  const Widget* GetWidget() const { return widget_.get(); }
  QuadList* Quads() { return quads_.get(); }
  const QuadList* Quads() const { return quads_.get(); }
  const std::vector<Script*>& Scripts() const { return scripts_; }

  // The material the object is drawn with (null without a mesh). Shared, not copied.
  std::shared_ptr<Material> GetMaterial() const;
  void SetMaterial(std::shared_ptr<Material> material);

  // Static objects never move after the scene starts: the renderer merges them per material.
  // Should one move all the same (or an ancestor of it), be shown, hidden or given another
  // material, the scene's scenery stamp grows, so the merged meshes are made again.
  bool IsStatic() const { return isStatic_; }
  void SetStatic(bool isStatic);

  // Set up by the scene loader (and by tests building scenes in code).
  MeshRenderer& AddMesh();
  Collider& AddCollider();
  AudioSource& AddAudio(std::string clip, bool loop);
  Camera& AddCamera();
  Widget& AddWidget(WidgetKind kind);
  // Quads drawn in world space whatever this object's transform; shown with the object. Once
  // per object: the scene lists it for the renderer.
  QuadList& AddQuads(std::size_t capacity);
  void AttachScript(Script* script) { scripts_.push_back(script); }

  // Grows whenever this object's world transform or shown state may have changed (including
  // through an ancestor): the sum of the own stamps up the chain, so moving a parent costs
  // nothing per child.
  std::uint64_t ChangeStamp() const;
  // Grows whenever this object's own local transform or shown flag changes.
  std::uint64_t OwnChangeStamp() const { return ownChangeStamp_; }

 private:
  void RotateAboutUnitAxis(Vec3 unitAxis, float degrees);  // Rotate, the axis already unit
  const Mat4& UpToDateWorldMatrix() const;  // the kept world matrix, worked out again if moved
  Quat ChildWorldRotation() const;          // the kept world rotation of an object with a parent
  void Changed();             // this object (and so its subtree) moved or was shown/hidden
  void TellCollidersMoved();  // the colliders of this subtree follow it in the collision world

  Scene* scene_;
  std::string name_;
  Object* parent_;
  std::vector<Object*> children_;
  bool shownSelf_ = true;
  bool holdsFocus_ = false;
  Vec3 localPosition_{0.0f};
  Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 localScale_{1.0f};
  std::unique_ptr<MeshRenderer> mesh_;
  std::unique_ptr<Collider> collider_;
  std::unique_ptr<AudioSource> audio_;
  std::unique_ptr<Camera> camera_;
  std::unique_ptr<Widget> widget_;
  std::unique_ptr<QuadList> quads_;
  std::vector<Script*> scripts_;  // owned by the scene
  std::uint64_t ownChangeStamp_ = 0;
  int collidersInSubtree_ = 0;  // this object's and its descendants'
  int staticInSubtree_ = 0;     // static objects among this one and its descendants
  bool isStatic_ = false;
  // The world matrix and rotation as last worked out, and the change stamps they were worked
  // out at: a frame asks for them many times (every ray from the car) between moves.
  mutable Mat4 worldMatrix_{1.0f};
  mutable std::uint64_t worldMatrixStamp_ = ~std::uint64_t{0};
  mutable Quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  mutable std::uint64_t worldRotationStamp_ = ~std::uint64_t{0};
};

}  // namespace engine
