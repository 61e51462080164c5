// Builds a Scene from its scene file, read flat: from the JSON or its compact form. Every problem
// becomes a message naming the file.
#include "engine/scene_loader.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/content.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/scene_members.h"
#include "engine/scene_tape.h"

namespace engine {

namespace {

using namespace scene_members;

// A content problem; carries the place in the file where it was met.
struct LoadError {
  // Says what is wrong but not in which file. ReadObject puts the object's name in front and
  // LoadSceneFromTape the source name, giving for instance "track.json: object 'Car': 'position'
  // needs 3 numbers".
  std::string message;
};

std::string Quoted(std::string_view key) {
  return "'" + std::string(key) + "'";
}

// An absent member gives the fallback, while one with another count of numbers is an error and is
// not padded or cut: [0.5] is refused, not read as (0.5, 0). ReadVec3 follows the same rule.
Vec2 ReadVec2(const PickedMembers& m, std::size_t key, Vec2 fallback) {
  const std::optional<TapeValue> v = m.Get(key);
  if (!v) return fallback;
  float n[4];
  if (v->Numbers(n) != 2) throw LoadError{Quoted(m.Name(key)) + " needs 2 numbers"};
  return {n[0], n[1]};
}

Vec3 ReadVec3(const PickedMembers& m, std::size_t key, Vec3 fallback) {
  const std::optional<TapeValue> v = m.Get(key);
  if (!v) return fallback;
  float n[4];
  if (v->Numbers(n) != 3) throw LoadError{Quoted(m.Name(key)) + " needs 3 numbers"};
  return {n[0], n[1], n[2]};
}

// Three numbers mean an opaque colour: [1, 0, 0] gives (1, 0, 0, 1). The fourth slot is read only
// at a count of 4, since the array starts uninitialised.
Vec4 ReadColor(const PickedMembers& m, std::size_t key, Vec4 fallback) {
  const std::optional<TapeValue> v = m.Get(key);
  if (!v) return fallback;
  float n[4];
  const int count = v->Numbers(n);
  if (count != 3 && count != 4) throw LoadError{Quoted(m.Name(key)) + " needs 3 or 4 numbers"};
  return {n[0], n[1], n[2], count == 4 ? n[3] : 1.0f};
}

// The count of numbers chooses the form: three are Euler angles in degrees, four a quaternion. The
// file puts w last while Quat's constructor takes it first, so [0, 0, 0, 1] becomes Quat(1, 0, 0,
// 0), the same identity an absent member gives.
Quat ReadRotation(const PickedMembers& m) {
  const std::optional<TapeValue> v = m.Get(object_keys::kRotation);
  if (!v) return Quat(1, 0, 0, 0);
  float n[4];
  const int count = v->Numbers(n);
  if (count == 3) return FromEulerDegrees({n[0], n[1], n[2]});
  if (count == 4) return NormalizedOrIdentity(Quat(n[3], n[0], n[1], n[2]));
  throw LoadError{"'rotation' needs 3 Euler angles or a quaternion [x, y, z, w]"};
}

// A control's binding to "ClassName.Operation", resolved once every script exists.
struct PendingBinding {
  // Not owned: the widget belongs to an object of the scene being loaded, and the binding is used
  // up before Load returns.
  Widget* widget;
  // The member name the binding was read from, such as onClick. ResolveBindings picks the kind of
  // handler by comparing this text.
  std::string_view event;
  std::string target;
  std::string objectName;
};

// Each kind's member names found once among the tape's names.
struct TapeKeys {
  // The lookups hold for this one tape, so values of another tape must not be picked with them.
  explicit TapeKeys(const SceneTape& tape)
      : root(tape, root_keys::kNames),
        material(tape, material_keys::kNames),
        environment(tape, environment_keys::kNames),
        fog(tape, fog_keys::kNames),
        object(tape, object_keys::kNames),
        mesh(tape, mesh_keys::kNames),
        collider(tape, collider_keys::kNames),
        audio(tape, audio_keys::kNames),
        camera(tape, camera_keys::kNames),
        widget(tape, widget_keys::kNames),
        script(tape, script_keys::kNames) {}
  MemberNames root, material, environment, fog, object, mesh, collider, audio, camera, widget,
      script;
};

class Loader {
 public:
  // One Loader serves one Load: bindings_ is not emptied afterwards, and keys_ fits only the tape
  // given here. The registry, platform and scene are held by reference and must outlive it.
  Loader(const SceneTape& tape, const ScriptRegistry& registry, Platform& platform, Scene& scene)
      : keys_(tape), registry_(registry), platform_(platform), scene_(scene) {}

  // The order of the steps matters. Materials come before objects because a mesh that names an
  // unknown material stops the load, and bindings come last because they search the scripts the
  // objects brought in. Sections that are absent are skipped.
  void Load(const TapeValue& root) {
    if (!root.IsObject()) throw LoadError{"the file must hold one JSON object"};
    const PickedMembers r(root, keys_.root);
    if (const std::optional<TapeValue> materials = r.Get(root_keys::kMaterials)) {
      ReadMaterials(*materials);
    }
    if (const std::optional<TapeValue> environment = r.Get(root_keys::kEnvironment)) {
      ReadEnvironment(*environment);
    }
    scene_.arrowKeyFocus = r.BoolOr(root_keys::kArrowKeyFocus, false);
    if (const std::optional<TapeValue> objects = r.Get(root_keys::kObjects)) {
      if (!objects->IsArray()) throw LoadError{"'objects' must be a list"};
      for (const TapeValue& o : *objects) ReadObject(o, nullptr);
    }
    // A button may name a script attached to an object further down the file, so no binding can be
    // settled while objects are still being read.
    ResolveBindings();
  }

 private:
  void ReadMaterials(const TapeValue& materials) {
    if (!materials.IsObject()) throw LoadError{"'materials' must map names to materials"};
    using namespace material_keys;
    for (const TapeValue& material : materials) {
      const PickedMembers m(material, keys_.material);
      auto made = std::make_shared<Material>();
      // A material has no name member of its own: its name is its key in the 'materials' object.
      // The scene files it under that name, so a later one of the same name would replace it.
      made->name = material.Key();
      made->color = ReadColor(m, kColor, made->color);
      made->texture = m.TextOr(kTexture, "");
      made->unlit = m.BoolOr(kUnlit, false);
      made->textureScale = m.FloatOr(kTextureScale, 0.0f);
      scene_.AddMaterial(std::move(made));
    }
  }

  void ReadEnvironment(const TapeValue& environment) {
    using namespace environment_keys;
    const PickedMembers e(environment, keys_.environment);
    Environment& env = scene_.environment;
    env.skyColor = ReadVec3(e, kSky, env.skyColor);
    // Must follow the line that reads the sky colour, as its fallback is the value just read and
    // not the default.
    env.skyTopColor = ReadVec3(e, kSkyTop, env.skyColor);  // none: one colour all over
    env.sunDirection = ReadVec3(e, kSunDirection, env.sunDirection);
    env.sunColor = ReadVec3(e, kSunColor, env.sunColor);
    env.ambientColor = ReadVec3(e, kAmbient, env.ambientColor);
    // Each fog member falls back by itself, so a file may set the end distance and keep the
    // default colour and start.
    if (const std::optional<TapeValue> fogValue = e.Get(kFog)) {
      const PickedMembers fog(*fogValue, keys_.fog);
      env.fogColor = ReadVec3(fog, fog_keys::kColor, env.fogColor);
      env.fogStart = fog.FloatOr(fog_keys::kStart, env.fogStart);
      env.fogEnd = fog.FloatOr(fog_keys::kEnd, env.fogEnd);
    }
  }

  // Works depth-first: the object is created, filled with its components and scripts, and then its
  // children are read with it as their parent. A failure can leave a half-built object in the
  // scene, which is acceptable because LoadSceneFromTape drops the whole scene on an error.
  void ReadObject(const TapeValue& o, Object* parent) {
    using namespace object_keys;
    const PickedMembers m(o, keys_.object);
    // Read before the try block, since the handlers there need the name for their messages. A
    // nameless child is reported through its parent, whose handler adds its own name in front.
    const std::optional<TapeValue> nameValue = m.Get(kName);
    if (!nameValue || !nameValue->IsText()) {
      throw LoadError{"every object needs a \"name\" text" +
                      (parent ? " (a child of '" + parent->Name() + "')" : std::string())};
    }
    const std::string_view name = nameValue->TextView();
    try {
      Object& object = scene_.CreateObject(std::string(name), parent);
      object.SetLocalPosition(ReadVec3(m, kPosition, Vec3(0.0f)));
      object.SetLocalRotation(ReadRotation(m));
      object.SetLocalScale(ReadVec3(m, kScale, Vec3(1.0f)));
      object.SetStatic(m.BoolOr(kStatic, false));
      if (const std::optional<TapeValue> mesh = m.Get(kMesh)) ReadMesh(*mesh, object);
      if (const std::optional<TapeValue> collider = m.Get(kCollider)) {
        ReadCollider(*collider, object);
      }
      if (const std::optional<TapeValue> audio = m.Get(kAudio)) ReadAudio(*audio, object);
      if (const std::optional<TapeValue> camera = m.Get(kCamera)) ReadCamera(*camera, object);
      if (const std::optional<TapeValue> widget = m.Get(kWidget)) ReadWidget(*widget, object);
      if (const std::optional<TapeValue> scripts = m.Get(kScripts)) ReadScripts(*scripts, object);
      // The object is hidden after its own components and scripts are attached and before its
      // children are created. Keep this in mind when a step here comes to depend on whether the
      // object is shown.
      if (!m.BoolOr(kShown, true)) object.SetShown(false);
      if (const std::optional<TapeValue> children = m.Get(kChildren)) {
        if (!children->IsArray()) throw LoadError{"'children' must be a list"};
        for (const TapeValue& child : *children) ReadObject(child, &object);
      }
    } catch (const LoadError& e) {
      // A message that already starts this way comes from a child and passes up unchanged, so the
      // innermost object is named, once: "object 'Wheel': 'scale' needs 3 numbers" gets no "object
      // 'Car': " in front. Changing the wording of the prefix below means changing this test too.
      if (e.message.rfind("object '", 0) == 0) throw;
      throw LoadError{"object '" + std::string(name) + "': " + e.message};
    } catch (const TapeError& e) {
      // Turned into a LoadError with the object's name, so the parents' handlers pass it on like
      // any other problem.
      throw LoadError{"object '" + std::string(name) + "': " + e.what()};
    }
  }

  // Members left out keep the values the new MeshRenderer came with, except the shape, which is a
  // box, and the shadow, which is off. An unknown shape stops the load.
  void ReadMesh(const TapeValue& value, Object& object) {
    using namespace mesh_keys;
    const PickedMembers m(value, keys_.mesh);
    MeshRenderer& mesh = object.AddMesh();
    const std::string_view shape = m.TextOr(kShape, "box");
    if (shape == "box")
      mesh.shape = Shape::Box;
    else if (shape == "cylinder")
      mesh.shape = Shape::Cylinder;
    else if (shape == "plane")
      mesh.shape = Shape::Plane;
    else if (shape == "wedge")
      mesh.shape = Shape::Wedge;
    else if (shape == "cone")
      mesh.shape = Shape::Cone;
    else
      throw LoadError{"unknown mesh shape '" + std::string(shape) + "'"};
    mesh.size = ReadVec3(m, kSize, mesh.size);
    mesh.center = ReadVec3(m, kCenter, mesh.center);
    mesh.castsShadow = m.BoolOr(kShadow, false);
    // Having no material and naming a wrong one are different cases: the first gets the default
    // material, the second is an error.
    if (m.Has(kMaterial)) {
      const std::string_view materialName = m.TextOr(kMaterial, "");
      mesh.material = MaterialNamed(materialName);
      if (mesh.material == nullptr) {
        throw LoadError{"unknown material '" + std::string(materialName) + "'"};
      }
    } else {
      mesh.material = DefaultMaterial();
    }
  }

  // Neighbouring objects mostly share a material: the last one found answers first. (Every
  // material is in place before the first object.)
  const std::shared_ptr<Material>& MaterialNamed(std::string_view name) {
    // A failed search leaves null here, so the next call searches again. The reference returned is
    // to lastMaterial_ itself and changes with the next call, so callers copy it at once, as
    // ReadMesh does.
    if (lastMaterial_ == nullptr || lastMaterial_->name != name) {
      lastMaterial_ = scene_.FindMaterial(name);
    }
    return lastMaterial_;
  }

  // A material the file itself calls "Default" is used when there is one. Otherwise a plain one is
  // made at the first need and added to the scene, so that later meshes find and share it.
  std::shared_ptr<Material> DefaultMaterial() {
    if (auto existing = scene_.FindMaterial("Default")) return existing;
    auto material = std::make_shared<Material>();
    material->name = "Default";
    scene_.AddMaterial(material);
    return material;
  }

  void ReadCollider(const TapeValue& value, Object& object) {
    using namespace collider_keys;
    const PickedMembers c(value, keys_.collider);
    Collider& collider = object.AddCollider();
    collider.size = ReadVec3(c, kSize, collider.size);
    collider.center = ReadVec3(c, kCenter, collider.center);
    collider.trigger = c.BoolOr(kTrigger, false);
  }

  void ReadCamera(const TapeValue& value, Object& object) {
    using namespace camera_keys;
    const PickedMembers c(value, keys_.camera);
    Camera& camera = object.AddCamera();
    camera.fovDegrees = c.FloatOr(kFov, camera.fovDegrees);
    camera.nearPlane = c.FloatOr(kNear, camera.nearPlane);
    camera.farPlane = c.FloatOr(kFar, camera.farPlane);
    camera.lensShift = c.FloatOr(kLensShift, camera.lensShift);
  }

  // The clip is checked against the audio device while loading, so a misspelt name fails the load
  // with the list of known clips. A missing 'clip' member is looked up as an empty name.
  void ReadAudio(const TapeValue& value, Object& object) {
    using namespace audio_keys;
    const PickedMembers a(value, keys_.audio);
    std::string clipName(a.TextOr(kClip, ""));
    AudioDevice& device = platform_.GetBackend().Audio();
    if (!device.HasClip(clipName)) {
      std::string known;
      for (const std::string& name : device.ClipNames())
        known += (known.empty() ? "" : ", ") + name;
      throw LoadError{"unknown audio clip '" + clipName + "' (the game's clips: " + known + ")"};
    }
    // The clip name is moved away here and must not be used below. Volume and pitch are set before
    // the device is attached.
    AudioSource& source = object.AddAudio(std::move(clipName), a.BoolOr(kLoop, false));
    source.SetVolume(a.FloatOr(kVolume, 1.0f));
    source.SetPitch(a.FloatOr(kPitch, 1.0f));
    source.AttachDevice(&device);
  }

  void ReadWidget(const TapeValue& value, Object& object) {
    using namespace widget_keys;
    const PickedMembers w(value, keys_.widget);
    const std::string_view type = w.TextOr(kType, "");
    constexpr std::pair<std::string_view, WidgetKind> kKinds[] = {{"label", WidgetKind::Label},
                                                                  {"button", WidgetKind::Button},
                                                                  {"slider", WidgetKind::Slider},
                                                                  {"image", WidgetKind::Image},
                                                                  {"input", WidgetKind::TextInput}};
    const auto* kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                    [type](const auto& known) { return known.first == type; });
    // A widget without a type ends here as well, since the empty text is not in the table.
    if (kind == std::end(kKinds)) {
      throw LoadError{"unknown widget type '" + std::string(type) +
                      "' (label, button, slider, image, input)"};
    }
    Widget& widget = object.AddWidget(kind->second);
    widget.layout.anchor = ReadVec2(w, kAnchor, widget.layout.anchor);
    // The pivot follows the anchor just read: an anchor of [1, 0] with no pivot gives a pivot of
    // (1, 0). The anchor must therefore be read first.
    widget.layout.pivot = ReadVec2(w, kPivot, widget.layout.anchor);
    widget.layout.offset = ReadVec2(w, kOffset, widget.layout.offset);
    widget.layout.size = ReadVec2(w, kSize, widget.layout.size);
    // A hint that speaks of keys has its touch-screen wording beside it.
    const bool touchWording = platform_.GetSettings().touchScreen && w.Has(kTouchText);
    // The touch wording is used only when the settings report a touch screen and the widget has
    // one; otherwise the ordinary text stands.
    widget.SetText(std::string(w.TextOr(touchWording ? kTouchText : kText, "")));
    widget.SetColor(ReadColor(w, kColor, widget.Color()));
    widget.SetDrawn(w.BoolOr(kDrawn, true));
    widget.fontSize = w.FloatOr(kFontSize, widget.fontSize);
    const std::string_view align = w.TextOr(kAlign, "center");
    // Unlike the widget type, an unknown alignment is no error and counts as centre.
    widget.align = align == "left"    ? TextAlign::Left
                   : align == "right" ? TextAlign::Right
                                      : TextAlign::Center;
    // Clamped while still a float, then cut to a whole number: 0 gives 1, 2.7 gives 2 and 12 gives
    // 8.
    widget.columns = static_cast<int>(std::clamp(w.FloatOr(kColumns, 1.0f), 1.0f, 8.0f));
    widget.picture = w.TextOr(kPicture, "");
    // A picture another build step has not made (yet) gives way to its stand-in.
    if (w.Has(kFallbackPicture) && !widget.picture.empty() &&
        widget.picture.rfind("builtin:", 0) != 0 && !platform_.Content().Resolve(widget.picture)) {
      widget.picture = w.TextOr(kFallbackPicture, "");
    }
    widget.SetTint(ReadColor(w, kTint, widget.Tint()));
    widget.minValue = w.FloatOr(kMin, widget.minValue);
    widget.maxValue = w.FloatOr(kMax, widget.maxValue);
    // Read after the range, because an absent value means the minimum just read: with a minimum of
    // 10 the widget is given 10.
    widget.SetValue(w.FloatOr(kValue, widget.minValue));
    widget.placeholder = w.TextOr(kPlaceholder, "");
    widget.back = w.BoolOr(kBack, false);
    widget.opensFocused = w.BoolOr(kFocus, false);
    // An event added to this list also needs a branch in ResolveBindings, whose last else treats
    // whatever it has not matched as onExit.
    for (const std::size_t event : {kOnClick, kOnEnter, kOnExit, kOnSubmit, kOnValueChanged}) {
      if (w.Has(event)) {
        bindings_.push_back(
            {&widget, w.Name(event), std::string(w.TextOr(event, "")), object.Name()});
      }
    }
  }

  void ReadScripts(const TapeValue& scripts, Object& object) {
    if (!scripts.IsArray()) throw LoadError{"'scripts' must be a list"};
    for (const TapeValue& value : scripts) {
      const PickedMembers s(value, keys_.script);
      const std::string className(s.TextOr(script_keys::kClass, ""));
      std::unique_ptr<Script> script = registry_.Create(className);
      if (script == nullptr) throw LoadError{"unknown script class '" + className + "'"};
      std::map<std::string, std::string> params;
      if (const std::optional<TapeValue> given = s.Get(script_keys::kParams)) {
        for (const TapeValue& param : *given) {
          // Scripts get their parameters as text. A JSON text is passed by its content, and a
          // number, truth value or list in the form Dump writes it. If a key comes twice, the
          // later one wins.
          params[std::string(param.Key())] = param.IsText() ? param.Text() : param.Dump();
        }
      }
      // The script is attached to its object before the scene takes ownership. The object then
      // holds a plain pointer, which stays good as the scene's list grows because the list holds
      // unique_ptrs and not the scripts themselves.
      script->Attach(platform_, scene_, object, className, std::move(params));
      object.AttachScript(&scene_.AddScript(std::move(script)));
    }
  }

  // Turns each "ClassName.Operation" text into a handler on its widget. "RaceMenu.Restart" looks
  // for the first script of class RaceMenu and asks it for the operation Restart. The first
  // binding that cannot be resolved ends the load.
  void ResolveBindings() {
    for (const PendingBinding& b : bindings_) {
      // The split is at the first dot, so "A.B.C" means class A and operation "B.C". With no dot
      // the whole text becomes the class name and the operation is empty, which is refused below.
      const auto dot = b.target.find('.');
      const std::string className = b.target.substr(0, dot);
      const std::string opName = dot == std::string::npos ? "" : b.target.substr(dot + 1);
      const Script::Operation* op = nullptr;
      bool classFound = false;
      for (const auto& script : scene_.Scripts()) {
        if (script->ClassName() != className) continue;
        classFound = true;
        op = script->FindOperation(opName);
        // The search ends at the first script of the class, even if it lacks the operation; a
        // second script of the same class is not asked.
        break;
      }
      // The object's name is put in here because bindings are resolved outside ReadObject, whose
      // handlers would otherwise add it.
      const std::string where =
          "object '" + b.objectName + "': " + std::string(b.event) + " '" + b.target + "': ";
      if (dot == std::string::npos || opName.empty()) {
        throw LoadError{where + "a binding names ClassName.Operation"};
      }
      if (!classFound)
        throw LoadError{where + "no script of class '" + className + "' in the scene"};
      if (op == nullptr) {
        throw LoadError{where + "class '" + className + "' publishes no operation '" + opName +
                        "'"};
      }
      Widget& widget = *b.widget;
      // The handlers keep the pointer FindOperation returned, not a copy of the operation. A
      // script must therefore leave its operations in place for as long as the widget can fire.
      if (b.event == "onClick")
        widget.AddClick([op] { (*op)(); });
      else if (b.event == "onSubmit")
        widget.AddSubmit([op] { (*op)(); });
      else if (b.event == "onValueChanged")
        widget.AddValueChanged([op] { (*op)(); });
      else if (b.event == "onEnter")
        widget.AddPointerEnter([op](const PointerEvent&) { (*op)(); });
      else
        widget.AddPointerExit([op](const PointerEvent&) { (*op)(); });
    }
  }

  const TapeKeys keys_;
  const ScriptRegistry& registry_;
  Platform& platform_;
  Scene& scene_;
  std::vector<PendingBinding> bindings_;
  std::shared_ptr<Material> lastMaterial_;
};

}  // namespace

namespace {

// The shape of a scene's collider tree made at build time, and the file it came from.
struct MadeTree {
  // Empty when there is no such file, when it is older than the scene file or when it cannot be
  // read. The collision world is then built without it.
  std::optional<ColliderTree> tree;
  std::string file;
};

// The common end of both ways of loading. On a LoadError or TapeError it fills in the error and
// returns null, and the partly built scene is destroyed; other exceptions pass through to the
// caller. On success the error text is left untouched.
std::unique_ptr<Scene> LoadSceneFromTape(const std::string& name, const SceneTape& tape,
                                         const std::string& sourceName,
                                         const ScriptRegistry& registry, Platform& platform,
                                         std::string& error, const MadeTree& made) {
  auto scene = std::make_unique<Scene>(name);
  scene->SetSourceFile(sourceName);
  try {
    // Reading starts at the tape's first value, the root. The tape may be gone soon after this
    // function returns, as in LoadSceneFromJson, so nothing in the scene may keep a view into its
    // text.
    Loader(tape, registry, platform, *scene).Load(TapeValue(tape, 0));
    // Comes after Load because the collision world is made from the scene's finished objects. The
    // tree is lent for this call as a pointer, null when there is none.
    scene->BuildPhysics(made.tree ? &*made.tree : nullptr, made.file);
  } catch (const LoadError& e) {
    error = sourceName + ": " + e.message;
    return nullptr;
  } catch (const TapeError& e) {
    error = sourceName + ": " + e.what();
    return nullptr;
  }
  return scene;
}

std::unique_ptr<Scene> LoadSceneFromJson(const std::string& name, const std::string& text,
                                         const std::string& sourceName,
                                         const ScriptRegistry& registry, Platform& platform,
                                         std::string& error, const MadeTree& made) {
  std::string why;
  const std::optional<SceneTape> tape = SceneTape::FromJson(text, why);
  if (!tape) {
    error = sourceName + ": not valid JSON: " + why;
    return nullptr;
  }
  return LoadSceneFromTape(name, *tape, sourceName, registry, platform, error, made);
}

// Whether a file made from the scene file at build time is at least as new as it (what was made
// from an edited scene file is not used).
bool MadeSinceEdited(const std::filesystem::path& made, const std::filesystem::path& file) {
  std::error_code ec;
  const auto madeTime = std::filesystem::last_write_time(made, ec);
  // Equal times count as new enough. The last test of ec is needed because a failed query of the
  // scene file's time returns the smallest possible time, against which any made file would look
  // new. If either time cannot be had, the made file is not used.
  return !ec && !(madeTime < std::filesystem::last_write_time(file, ec)) && !ec;
}

// The compact form of a scene file, made beside it at build time.
std::optional<SceneTape> CompactFormOf(const std::filesystem::path& file,
                                       const ContentLibrary& content, const std::string& name) {
  const std::optional<std::filesystem::path> compact = content.CompactSceneFile(name);
  // A missing or outdated compact form is passed over silently, as the JSON holds the same scene.
  // One that is new enough but unreadable is logged below, and the caller then reads the JSON as
  // well.
  if (!compact || !MadeSinceEdited(*compact, file)) return std::nullopt;
  std::string why;
  std::optional<SceneTape> tape = SceneTape::ReadCompact(*compact, why);
  if (!tape) Log(compact->string() + ": " + why + "; reading " + file.string() + " instead");
  return tape;
}

// The shape of the scene's collider tree, made beside the scene file at build time.
MadeTree ColliderTreeOf(const std::filesystem::path& file, const ContentLibrary& content,
                        const std::string& name) {
  MadeTree made;
  const std::optional<std::filesystem::path> tree = content.ColliderTreeFile(name);
  if (!tree) return made;
  // Set before the checks, so the name is there for the messages even when the tree itself is
  // turned down.
  made.file = tree->string();
  // An outdated tree costs loading time but does not fail the load: the result goes back without a
  // tree and the log says why.
  if (!MadeSinceEdited(*tree, file)) {
    Log(made.file + ": older than " + file.string() + "; building the collider tree at load");
    return made;
  }
  std::string why;
  made.tree = ColliderTree::Read(*tree, why);
  if (!made.tree) Log(made.file + ": " + why + "; building the collider tree at load");
  return made;
}

}  // namespace

// Needs no file on disk: sourceName serves for messages and as the scene's source file. No
// ready-made collider tree is looked for, so the tree is built during the load.
std::unique_ptr<Scene> LoadSceneFromText(const std::string& name, const std::string& text,
                                         const std::string& sourceName,
                                         const ScriptRegistry& registry, Platform& platform,
                                         std::string& error) {
  return LoadSceneFromJson(name, text, sourceName, registry, platform, error, {});
}

// Finds the scene file by name, then prefers its compact form and falls back to the JSON. Both
// made files are judged by age against the scene file, so that file must exist even when the
// compact form is the one read.
std::unique_ptr<Scene> LoadSceneByName(const std::string& name, const ContentLibrary& content,
                                       const ScriptRegistry& registry, Platform& platform,
                                       std::string& error) {
  const auto file = content.SceneFile(name);
  if (!file) {
    std::ostringstream message;
    message << "unknown scene '" << name << "'; known scenes:";
    for (const std::string& known : content.SceneNames()) message << ' ' << known;
    error = message.str();
    return nullptr;
  }
  const MadeTree tree = ColliderTreeOf(*file, content, name);
  if (const std::optional<SceneTape> tape = CompactFormOf(*file, content, name)) {
    // The scene file's own path is passed on, not the compact file's, so messages point at the
    // file an author edits.
    return LoadSceneFromTape(name, *tape, file->string(), registry, platform, error, tree);
  }
  // Binary mode hands the bytes to the JSON reader as they are, with no translation of line
  // endings on Windows.
  std::ifstream in(*file, std::ios::binary);
  if (!in) {
    error = file->string() + ": cannot be read";
    return nullptr;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return LoadSceneFromJson(name, text.str(), file->string(), registry, platform, error, tree);
}

}  // namespace engine
