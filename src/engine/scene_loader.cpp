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
#include "engine/scene_tape.h"

namespace engine {

namespace {

// A content problem; carries the place in the file where it was met.
struct LoadError {
  std::string message;
};

// Up to four numbers of a list, and how many it holds (-1: not a list of numbers, or too long).
int ReadNumbers(const TapeValue& v, float (&out)[4]) {
  if (!v.IsArray() || v.Size() > 4) return -1;
  int n = 0;
  for (const TapeValue& number : v) {
    if (number.Type() != SceneTape::Type::Integer && number.Type() != SceneTape::Type::Real) {
      return -1;
    }
    out[n++] = number.Float();
  }
  return n;
}

Vec2 ReadVec2(const TapeValue& j, const char* key, Vec2 fallback) {
  const std::optional<TapeValue> v = j.Find(key);
  if (!v) return fallback;
  float n[4];
  if (ReadNumbers(*v, n) != 2) throw LoadError{std::string("'") + key + "' needs 2 numbers"};
  return {n[0], n[1]};
}

Vec3 ReadVec3(const TapeValue& j, const char* key, Vec3 fallback) {
  const std::optional<TapeValue> v = j.Find(key);
  if (!v) return fallback;
  float n[4];
  if (ReadNumbers(*v, n) != 3) throw LoadError{std::string("'") + key + "' needs 3 numbers"};
  return {n[0], n[1], n[2]};
}

Vec4 ReadColor(const TapeValue& j, const char* key, Vec4 fallback) {
  const std::optional<TapeValue> v = j.Find(key);
  if (!v) return fallback;
  float n[4];
  const int count = ReadNumbers(*v, n);
  if (count != 3 && count != 4) throw LoadError{std::string("'") + key + "' needs 3 or 4 numbers"};
  return {n[0], n[1], n[2], count == 4 ? n[3] : 1.0f};
}

Quat ReadRotation(const TapeValue& j) {
  const std::optional<TapeValue> v = j.Find("rotation");
  if (!v) return Quat(1, 0, 0, 0);
  float n[4];
  const int count = ReadNumbers(*v, n);
  if (count == 3) return FromEulerDegrees({n[0], n[1], n[2]});
  if (count == 4) return NormalizedOrIdentity(Quat(n[3], n[0], n[1], n[2]));
  throw LoadError{"'rotation' needs 3 Euler angles or a quaternion [x, y, z, w]"};
}

// A control's binding to "ClassName.Operation", resolved once every script exists.
struct PendingBinding {
  Widget* widget;
  std::string event;
  std::string target;
  std::string objectName;
};

class Loader {
 public:
  Loader(const ScriptRegistry& registry, Platform& platform, Scene& scene)
      : registry_(registry), platform_(platform), scene_(scene) {}

  void Load(const TapeValue& root) {
    if (!root.IsObject()) throw LoadError{"the file must hold one JSON object"};
    if (root.Contains("materials")) ReadMaterials(root.At("materials"));
    if (root.Contains("environment")) ReadEnvironment(root.At("environment"));
    scene_.arrowKeyFocus = root.BoolOr("arrowKeyFocus", false);
    if (root.Contains("objects")) {
      const TapeValue objects = root.At("objects");
      if (!objects.IsArray()) throw LoadError{"'objects' must be a list"};
      for (const TapeValue& o : objects) ReadObject(o, nullptr);
    }
    ResolveBindings();
  }

 private:
  void ReadMaterials(const TapeValue& materials) {
    if (!materials.IsObject()) throw LoadError{"'materials' must map names to materials"};
    for (const TapeValue& m : materials) {
      auto material = std::make_shared<Material>();
      material->name = m.Key();
      material->color = ReadColor(m, "color", material->color);
      material->texture = m.TextOr("texture", std::string());
      material->unlit = m.BoolOr("unlit", false);
      material->textureScale = m.FloatOr("textureScale", 0.0f);
      scene_.AddMaterial(std::move(material));
    }
  }

  void ReadEnvironment(const TapeValue& e) {
    Environment& env = scene_.environment;
    env.skyColor = ReadVec3(e, "sky", env.skyColor);
    env.skyTopColor = ReadVec3(e, "skyTop", env.skyColor);  // none: one colour all over
    env.sunDirection = ReadVec3(e, "sunDirection", env.sunDirection);
    env.sunColor = ReadVec3(e, "sunColor", env.sunColor);
    env.ambientColor = ReadVec3(e, "ambient", env.ambientColor);
    if (const std::optional<TapeValue> fog = e.Find("fog")) {
      env.fogColor = ReadVec3(*fog, "color", env.fogColor);
      env.fogStart = fog->FloatOr("start", env.fogStart);
      env.fogEnd = fog->FloatOr("end", env.fogEnd);
    }
  }

  void ReadObject(const TapeValue& o, Object* parent) {
    const std::optional<TapeValue> nameValue = o.Find("name");
    if (!o.IsObject() || !nameValue || !nameValue->IsText()) {
      throw LoadError{"every object needs a \"name\" text" +
                      (parent ? " (a child of '" + parent->Name() + "')" : std::string())};
    }
    const std::string name = nameValue->Text();
    try {
      Object& object = scene_.CreateObject(name, parent);
      object.SetLocalPosition(ReadVec3(o, "position", Vec3(0.0f)));
      object.SetLocalRotation(ReadRotation(o));
      object.SetLocalScale(ReadVec3(o, "scale", Vec3(1.0f)));
      object.isStatic = o.BoolOr("static", false);
      if (const std::optional<TapeValue> mesh = o.Find("mesh")) ReadMesh(*mesh, object);
      if (const std::optional<TapeValue> c = o.Find("collider")) {
        Collider& collider = object.AddCollider();
        collider.size = ReadVec3(*c, "size", collider.size);
        collider.center = ReadVec3(*c, "center", collider.center);
        collider.trigger = c->BoolOr("trigger", false);
      }
      if (const std::optional<TapeValue> audio = o.Find("audio")) ReadAudio(*audio, object);
      if (const std::optional<TapeValue> c = o.Find("camera")) {
        Camera& camera = object.AddCamera();
        camera.fovDegrees = c->FloatOr("fov", camera.fovDegrees);
        camera.nearPlane = c->FloatOr("near", camera.nearPlane);
        camera.farPlane = c->FloatOr("far", camera.farPlane);
        camera.lensShift = c->FloatOr("lensShift", camera.lensShift);
      }
      if (const std::optional<TapeValue> widget = o.Find("widget")) ReadWidget(*widget, object);
      if (const std::optional<TapeValue> scripts = o.Find("scripts")) ReadScripts(*scripts, object);
      if (!o.BoolOr("shown", true)) object.SetShown(false);
      if (const std::optional<TapeValue> children = o.Find("children")) {
        if (!children->IsArray()) throw LoadError{"'children' must be a list"};
        for (const TapeValue& child : *children) ReadObject(child, &object);
      }
    } catch (const LoadError& e) {
      if (e.message.rfind("object '", 0) == 0) throw;
      throw LoadError{"object '" + name + "': " + e.message};
    } catch (const TapeError& e) {
      throw LoadError{"object '" + name + "': " + e.what()};
    }
  }

  void ReadMesh(const TapeValue& m, Object& object) {
    MeshRenderer& mesh = object.AddMesh();
    const std::string shape = m.TextOr("shape", "box");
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
      throw LoadError{"unknown mesh shape '" + shape + "'"};
    mesh.size = ReadVec3(m, "size", mesh.size);
    mesh.center = ReadVec3(m, "center", mesh.center);
    mesh.castsShadow = m.BoolOr("shadow", false);
    if (m.Contains("material")) {
      const std::string materialName = m.TextOr("material", "");
      mesh.material = scene_.FindMaterial(materialName);
      if (mesh.material == nullptr) throw LoadError{"unknown material '" + materialName + "'"};
    } else {
      mesh.material = DefaultMaterial();
    }
  }

  std::shared_ptr<Material> DefaultMaterial() {
    if (auto existing = scene_.FindMaterial("Default")) return existing;
    auto material = std::make_shared<Material>();
    material->name = "Default";
    scene_.AddMaterial(material);
    return material;
  }

  void ReadAudio(const TapeValue& a, Object& object) {
    std::string clipName = a.TextOr("clip", "");
    AudioDevice& device = platform_.GetBackend().Audio();
    if (!device.HasClip(clipName)) {
      std::string known;
      for (const std::string& name : device.ClipNames())
        known += (known.empty() ? "" : ", ") + name;
      throw LoadError{"unknown audio clip '" + clipName + "' (the game's clips: " + known + ")"};
    }
    AudioSource& source = object.AddAudio(std::move(clipName), a.BoolOr("loop", false));
    source.SetVolume(a.FloatOr("volume", 1.0f));
    source.SetPitch(a.FloatOr("pitch", 1.0f));
    source.AttachDevice(&device);
  }

  void ReadWidget(const TapeValue& w, Object& object) {
    static const std::map<std::string, WidgetKind> kinds = {{"label", WidgetKind::Label},
                                                            {"button", WidgetKind::Button},
                                                            {"slider", WidgetKind::Slider},
                                                            {"image", WidgetKind::Image},
                                                            {"input", WidgetKind::TextInput}};
    const std::string type = w.TextOr("type", "");
    auto kind = kinds.find(type);
    if (kind == kinds.end()) {
      throw LoadError{"unknown widget type '" + type + "' (label, button, slider, image, input)"};
    }
    Widget& widget = object.AddWidget(kind->second);
    widget.layout.anchor = ReadVec2(w, "anchor", widget.layout.anchor);
    widget.layout.pivot = ReadVec2(w, "pivot", widget.layout.anchor);
    widget.layout.offset = ReadVec2(w, "offset", widget.layout.offset);
    widget.layout.size = ReadVec2(w, "size", widget.layout.size);
    // A hint that speaks of keys has its touch-screen wording beside it.
    const bool touchWording = platform_.GetSettings().touchScreen && w.Contains("touchText");
    widget.SetText(w.TextOr(touchWording ? "touchText" : "text", ""));
    widget.SetColor(ReadColor(w, "color", widget.Color()));
    widget.SetDrawn(w.BoolOr("drawn", true));
    widget.fontSize = w.FloatOr("fontSize", widget.fontSize);
    const std::string align = w.TextOr("align", "center");
    widget.align = align == "left"    ? TextAlign::Left
                   : align == "right" ? TextAlign::Right
                                      : TextAlign::Center;
    widget.columns = static_cast<int>(std::clamp(w.FloatOr("columns", 1.0f), 1.0f, 8.0f));
    widget.picture = w.TextOr("picture", "");
    // A picture another build step has not made (yet) gives way to its stand-in.
    if (w.Contains("fallbackPicture") && !widget.picture.empty() &&
        widget.picture.rfind("builtin:", 0) != 0 && !platform_.Content().Resolve(widget.picture)) {
      widget.picture = w.TextOr("fallbackPicture", "");
    }
    widget.SetTint(ReadColor(w, "tint", widget.Tint()));
    widget.minValue = w.FloatOr("min", widget.minValue);
    widget.maxValue = w.FloatOr("max", widget.maxValue);
    widget.SetValue(w.FloatOr("value", widget.minValue));
    widget.placeholder = w.TextOr("placeholder", "");
    widget.back = w.BoolOr("back", false);
    widget.opensFocused = w.BoolOr("focus", false);
    for (const char* event : {"onClick", "onEnter", "onExit", "onSubmit", "onValueChanged"}) {
      if (w.Contains(event)) {
        bindings_.push_back({&widget, event, w.TextOr(event, ""), object.Name()});
      }
    }
  }

  void ReadScripts(const TapeValue& scripts, Object& object) {
    if (!scripts.IsArray()) throw LoadError{"'scripts' must be a list"};
    for (const TapeValue& s : scripts) {
      const std::string className = s.TextOr("class", "");
      std::unique_ptr<Script> script = registry_.Create(className);
      if (script == nullptr) throw LoadError{"unknown script class '" + className + "'"};
      std::map<std::string, std::string> params;
      if (const std::optional<TapeValue> given = s.Find("params")) {
        for (const TapeValue& value : *given) {
          params[std::string(value.Key())] = value.IsText() ? value.Text() : value.Dump();
        }
      }
      script->Attach(platform_, scene_, object, className, std::move(params));
      object.AttachScript(&scene_.AddScript(std::move(script)));
    }
  }

  void ResolveBindings() {
    for (const PendingBinding& b : bindings_) {
      const auto dot = b.target.find('.');
      const std::string className = b.target.substr(0, dot);
      const std::string opName = dot == std::string::npos ? "" : b.target.substr(dot + 1);
      const Script::Operation* op = nullptr;
      bool classFound = false;
      for (const auto& script : scene_.Scripts()) {
        if (script->ClassName() != className) continue;
        classFound = true;
        op = script->FindOperation(opName);
        break;
      }
      const std::string where =
          "object '" + b.objectName + "': " + b.event + " '" + b.target + "': ";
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

  const ScriptRegistry& registry_;
  Platform& platform_;
  Scene& scene_;
  std::vector<PendingBinding> bindings_;
};

}  // namespace

namespace {

// The shape of a scene's collider tree made at build time, and the file it came from.
struct MadeTree {
  std::optional<ColliderTree> tree;
  std::string file;
};

std::unique_ptr<Scene> LoadSceneFromTape(const std::string& name, const SceneTape& tape,
                                         const std::string& sourceName,
                                         const ScriptRegistry& registry, Platform& platform,
                                         std::string& error, const MadeTree& made) {
  auto scene = std::make_unique<Scene>(name);
  scene->SetSourceFile(sourceName);
  try {
    Loader(registry, platform, *scene).Load(TapeValue(tape, 0));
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
  return !ec && !(madeTime < std::filesystem::last_write_time(file, ec)) && !ec;
}

// The compact form of a scene file, made beside it at build time.
std::optional<SceneTape> CompactFormOf(const std::filesystem::path& file,
                                       const ContentLibrary& content, const std::string& name) {
  const std::optional<std::filesystem::path> compact = content.CompactSceneFile(name);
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
  made.file = tree->string();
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

std::unique_ptr<Scene> LoadSceneFromText(const std::string& name, const std::string& text,
                                         const std::string& sourceName,
                                         const ScriptRegistry& registry, Platform& platform,
                                         std::string& error) {
  return LoadSceneFromJson(name, text, sourceName, registry, platform, error, {});
}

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
    return LoadSceneFromTape(name, *tape, file->string(), registry, platform, error, tree);
  }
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
