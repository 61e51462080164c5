// Builds a Scene from its JSON file. Every problem becomes a message naming the file.
#include "engine/scene_loader.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/content.h"
#include "engine/platform.h"

namespace engine {

namespace {

using nlohmann::json;

// A content problem; carries the place in the file where it was met.
struct LoadError {
  std::string message;
};

Vec2 ReadVec2(const json& j, const char* key, Vec2 fallback) {
  if (!j.contains(key)) return fallback;
  const json& v = j.at(key);
  if (!v.is_array() || v.size() != 2) throw LoadError{std::string("'") + key + "' needs 2 numbers"};
  return {v.at(0).get<float>(), v.at(1).get<float>()};
}

Vec3 ReadVec3(const json& j, const char* key, Vec3 fallback) {
  if (!j.contains(key)) return fallback;
  const json& v = j.at(key);
  if (!v.is_array() || v.size() != 3) throw LoadError{std::string("'") + key + "' needs 3 numbers"};
  return {v.at(0).get<float>(), v.at(1).get<float>(), v.at(2).get<float>()};
}

Vec4 ReadColor(const json& j, const char* key, Vec4 fallback) {
  if (!j.contains(key)) return fallback;
  const json& v = j.at(key);
  if (!v.is_array() || (v.size() != 3 && v.size() != 4)) {
    throw LoadError{std::string("'") + key + "' needs 3 or 4 numbers"};
  }
  return {v.at(0).get<float>(), v.at(1).get<float>(), v.at(2).get<float>(),
          v.size() == 4 ? v.at(3).get<float>() : 1.0f};
}

Quat ReadRotation(const json& j) {
  if (!j.contains("rotation")) return Quat(1, 0, 0, 0);
  const json& v = j.at("rotation");
  if (v.is_array() && v.size() == 3) {
    return FromEulerDegrees({v.at(0).get<float>(), v.at(1).get<float>(), v.at(2).get<float>()});
  }
  if (v.is_array() && v.size() == 4) {
    return NormalizedOrIdentity(Quat(v.at(3).get<float>(), v.at(0).get<float>(),
                                     v.at(1).get<float>(), v.at(2).get<float>()));
  }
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

  void Load(const json& root) {
    if (!root.is_object()) throw LoadError{"the file must hold one JSON object"};
    if (root.contains("materials")) ReadMaterials(root.at("materials"));
    if (root.contains("environment")) ReadEnvironment(root.at("environment"));
    scene_.arrowKeyFocus = root.value("arrowKeyFocus", false);
    if (root.contains("objects")) {
      const json& objects = root.at("objects");
      if (!objects.is_array()) throw LoadError{"'objects' must be a list"};
      for (const json& o : objects) ReadObject(o, nullptr);
    }
    ResolveBindings();
  }

 private:
  void ReadMaterials(const json& materials) {
    if (!materials.is_object()) throw LoadError{"'materials' must map names to materials"};
    for (const auto& [name, m] : materials.items()) {
      auto material = std::make_shared<Material>();
      material->name = name;
      material->color = ReadColor(m, "color", material->color);
      material->texture = m.value("texture", std::string());
      material->unlit = m.value("unlit", false);
      material->textureScale = m.value("textureScale", 0.0f);
      scene_.AddMaterial(std::move(material));
    }
  }

  void ReadEnvironment(const json& e) {
    Environment& env = scene_.environment;
    env.skyColor = ReadVec3(e, "sky", env.skyColor);
    env.skyTopColor = ReadVec3(e, "skyTop", env.skyColor);  // none: one colour all over
    env.sunDirection = ReadVec3(e, "sunDirection", env.sunDirection);
    env.sunColor = ReadVec3(e, "sunColor", env.sunColor);
    env.ambientColor = ReadVec3(e, "ambient", env.ambientColor);
    if (e.contains("fog")) {
      const json& fog = e.at("fog");
      env.fogColor = ReadVec3(fog, "color", env.fogColor);
      env.fogStart = fog.value("start", env.fogStart);
      env.fogEnd = fog.value("end", env.fogEnd);
    }
  }

  void ReadObject(const json& o, Object* parent) {
    if (!o.is_object() || !o.contains("name") || !o.at("name").is_string()) {
      throw LoadError{"every object needs a \"name\" text" +
                      (parent ? " (a child of '" + parent->Name() + "')" : std::string())};
    }
    const std::string name = o.at("name").get<std::string>();
    try {
      Object& object = scene_.CreateObject(name, parent);
      object.SetLocalPosition(ReadVec3(o, "position", Vec3(0.0f)));
      object.SetLocalRotation(ReadRotation(o));
      object.SetLocalScale(ReadVec3(o, "scale", Vec3(1.0f)));
      object.isStatic = o.value("static", false);
      if (o.contains("mesh")) ReadMesh(o.at("mesh"), object);
      if (o.contains("collider")) {
        const json& c = o.at("collider");
        Collider& collider = object.AddCollider();
        collider.size = ReadVec3(c, "size", collider.size);
        collider.center = ReadVec3(c, "center", collider.center);
        collider.trigger = c.value("trigger", false);
      }
      if (o.contains("audio")) ReadAudio(o.at("audio"), object);
      if (o.contains("camera")) {
        const json& c = o.at("camera");
        Camera& camera = object.AddCamera();
        camera.fovDegrees = c.value("fov", camera.fovDegrees);
        camera.nearPlane = c.value("near", camera.nearPlane);
        camera.farPlane = c.value("far", camera.farPlane);
        camera.lensShift = c.value("lensShift", camera.lensShift);
      }
      if (o.contains("widget")) ReadWidget(o.at("widget"), object);
      if (o.contains("scripts")) ReadScripts(o.at("scripts"), object);
      if (!o.value("shown", true)) object.SetShown(false);
      if (o.contains("children")) {
        const json& children = o.at("children");
        if (!children.is_array()) throw LoadError{"'children' must be a list"};
        for (const json& child : children) ReadObject(child, &object);
      }
    } catch (const LoadError& e) {
      if (e.message.rfind("object '", 0) == 0) throw;
      throw LoadError{"object '" + name + "': " + e.message};
    } catch (const json::exception& e) {
      throw LoadError{"object '" + name + "': " + e.what()};
    }
  }

  void ReadMesh(const json& m, Object& object) {
    MeshRenderer& mesh = object.AddMesh();
    const std::string shape = m.value("shape", std::string("box"));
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
    mesh.castsShadow = m.value("shadow", false);
    if (m.contains("material")) {
      const std::string materialName = m.at("material").get<std::string>();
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

  void ReadAudio(const json& a, Object& object) {
    const std::string clipName = a.value("clip", std::string());
    Clip clip;
    if (!ClipFromName(clipName, clip)) {
      throw LoadError{"unknown audio clip '" + clipName + "' (engine, skid, impact, click)"};
    }
    AudioSource& source = object.AddAudio(clip, a.value("loop", false));
    source.SetVolume(a.value("volume", 1.0f));
    source.SetPitch(a.value("pitch", 1.0f));
    source.AttachDevice(&platform_.GetBackend().Audio());
  }

  void ReadWidget(const json& w, Object& object) {
    static const std::map<std::string, WidgetKind> kinds = {{"label", WidgetKind::Label},
                                                            {"button", WidgetKind::Button},
                                                            {"slider", WidgetKind::Slider},
                                                            {"image", WidgetKind::Image},
                                                            {"input", WidgetKind::TextInput}};
    const std::string type = w.value("type", std::string());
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
    const bool touchWording = platform_.GetSettings().touchScreen && w.contains("touchText");
    widget.SetText(w.value(touchWording ? "touchText" : "text", std::string()));
    widget.SetColor(ReadColor(w, "color", widget.Color()));
    widget.SetDrawn(w.value("drawn", true));
    widget.fontSize = w.value("fontSize", widget.fontSize);
    const std::string align = w.value("align", std::string("center"));
    widget.align = align == "left"    ? TextAlign::Left
                   : align == "right" ? TextAlign::Right
                                      : TextAlign::Center;
    widget.columns = static_cast<int>(std::clamp(w.value("columns", 1.0f), 1.0f, 8.0f));
    widget.picture = w.value("picture", std::string());
    // A picture another build step has not made (yet) gives way to its stand-in.
    if (w.contains("fallbackPicture") && !widget.picture.empty() &&
        widget.picture.rfind("builtin:", 0) != 0 && !platform_.Content().Resolve(widget.picture)) {
      widget.picture = w.at("fallbackPicture").get<std::string>();
    }
    widget.SetTint(ReadColor(w, "tint", widget.Tint()));
    widget.minValue = w.value("min", widget.minValue);
    widget.maxValue = w.value("max", widget.maxValue);
    widget.SetValue(w.value("value", widget.minValue));
    widget.placeholder = w.value("placeholder", std::string());
    widget.back = w.value("back", false);
    for (const char* event : {"onClick", "onEnter", "onExit", "onSubmit", "onValueChanged"}) {
      if (w.contains(event)) {
        bindings_.push_back({&widget, event, w.at(event).get<std::string>(), object.Name()});
      }
    }
  }

  void ReadScripts(const json& scripts, Object& object) {
    if (!scripts.is_array()) throw LoadError{"'scripts' must be a list"};
    for (const json& s : scripts) {
      const std::string className = s.value("class", std::string());
      std::unique_ptr<Script> script = registry_.Create(className);
      if (script == nullptr) throw LoadError{"unknown script class '" + className + "'"};
      std::map<std::string, std::string> params;
      if (s.contains("params")) {
        for (const auto& [key, value] : s.at("params").items()) {
          params[key] = value.is_string() ? value.get<std::string>() : value.dump();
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

std::unique_ptr<Scene> LoadSceneFromText(const std::string& name, const std::string& text,
                                         const std::string& sourceName,
                                         const ScriptRegistry& registry, Platform& platform,
                                         std::string& error) {
  json root = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded()) {
    // Parse again with exceptions only to get the position of the fault for the message.
    try {
      json ignored = json::parse(text);
    } catch (const json::exception& e) {
      error = sourceName + ": not valid JSON: " + e.what();
      return nullptr;
    }
    error = sourceName + ": not valid JSON";
    return nullptr;
  }
  auto scene = std::make_unique<Scene>(name);
  scene->SetSourceFile(sourceName);
  try {
    Loader(registry, platform, *scene).Load(root);
    scene->BuildPhysics();
  } catch (const LoadError& e) {
    error = sourceName + ": " + e.message;
    return nullptr;
  } catch (const json::exception& e) {
    error = sourceName + ": " + e.what();
    return nullptr;
  }
  return scene;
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
  std::ifstream in(*file, std::ios::binary);
  if (!in) {
    error = file->string() + ": cannot be read";
    return nullptr;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return LoadSceneFromText(name, text.str(), file->string(), registry, platform, error);
}

}  // namespace engine
