// The member names the scene loader reads of each kind of object: a slot enum per kind and the
// names of its slots, in order.
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

namespace engine::scene_members {

namespace root_keys {
// Gives each member a fixed position in its kind, so that MemberNames can turn the names of a tape
// into slot numbers once and PickedMembers can then reach a member by slot without comparing text.
// A slot is an index into the kNames beside it, so the enum and the list must keep the same order.
// The order in the JSON file does not matter, and a name that is in no list is passed over.
enum : std::size_t { kMaterials, kEnvironment, kArrowKeyFocus, kObjects };
constexpr std::string_view kNames[] = {"materials", "environment", "arrowKeyFocus", "objects"};
// Only the count is checked here. Two names swapped in the list still compile and would make each
// slot read the other's member.
static_assert(std::size(kNames) == kObjects + 1, "a name for every slot");
}  // namespace root_keys
namespace material_keys {
// Slot numbers mean something only with the list of their own kind: kColor is 0 here but 7 among
// the widget keys.
enum : std::size_t { kColor, kTexture, kUnlit, kTextureScale };
constexpr std::string_view kNames[] = {"color", "texture", "unlit", "textureScale"};
static_assert(std::size(kNames) == kTextureScale + 1, "a name for every slot");
}  // namespace material_keys
namespace environment_keys {
enum : std::size_t { kSky, kSkyTop, kSunDirection, kSunColor, kAmbient, kFog };
constexpr std::string_view kNames[] = {"sky",      "skyTop",  "sunDirection",
                                       "sunColor", "ambient", "fog"};
static_assert(std::size(kNames) == kFog + 1, "a name for every slot");
}  // namespace environment_keys
namespace fog_keys {
enum : std::size_t { kColor, kStart, kEnd };
constexpr std::string_view kNames[] = {"color", "start", "end"};
static_assert(std::size(kNames) == kEnd + 1, "a name for every slot");
}  // namespace fog_keys
namespace object_keys {
// A new slot added after kChildren must also take its place in the assert below, which counts from
// the last one: kChildren is 12, so 13 names are expected.
enum : std::size_t {
  kName,
  kPosition,
  kRotation,
  kScale,
  kStatic,
  kMesh,
  kCollider,
  kAudio,
  kCamera,
  kWidget,
  kScripts,
  kShown,
  kChildren
};
constexpr std::string_view kNames[] = {"name",    "position", "rotation", "scale",  "static",
                                       "mesh",    "collider", "audio",    "camera", "widget",
                                       "scripts", "shown",    "children"};
static_assert(std::size(kNames) == kChildren + 1, "a name for every slot");
}  // namespace object_keys
namespace mesh_keys {
enum : std::size_t { kShape, kSize, kCenter, kShadow, kMaterial };
constexpr std::string_view kNames[] = {"shape", "size", "center", "shadow", "material"};
static_assert(std::size(kNames) == kMaterial + 1, "a name for every slot");
}  // namespace mesh_keys
namespace collider_keys {
enum : std::size_t { kSize, kCenter, kTrigger };
// Names are compared whole and with their case, so these must be spelled exactly as in the scene
// files.
constexpr std::string_view kNames[] = {"size", "center", "trigger"};
static_assert(std::size(kNames) == kTrigger + 1, "a name for every slot");
}  // namespace collider_keys
namespace audio_keys {
enum : std::size_t { kClip, kLoop, kVolume, kPitch };
constexpr std::string_view kNames[] = {"clip", "loop", "volume", "pitch"};
static_assert(std::size(kNames) == kPitch + 1, "a name for every slot");
}  // namespace audio_keys
namespace camera_keys {
enum : std::size_t { kFov, kNear, kFar, kLensShift };
constexpr std::string_view kNames[] = {"fov", "near", "far", "lensShift"};
static_assert(std::size(kNames) == kLensShift + 1, "a name for every slot");
}  // namespace camera_keys
namespace widget_keys {
enum : std::size_t {
  kType,
  kAnchor,
  kPivot,
  kOffset,
  kSize,
  kText,
  kTouchText,
  kColor,
  kDrawn,
  kFontSize,
  kAlign,
  kColumns,
  kPicture,
  kFallbackPicture,
  kTint,
  kMin,
  kMax,
  kValue,
  kPlaceholder,
  kBack,
  kFocus,
  kOnClick,
  kOnEnter,
  kOnExit,
  kOnSubmit,
  kOnValueChanged
};
// The longest list here, with 26 names. MemberNames throws for a list longer than its kMost, so
// that limit must leave room for this one.
constexpr std::string_view kNames[] = {
    "type",    "anchor",  "pivot",    "offset",   "size",          "text",    "touchText",
    "color",   "drawn",   "fontSize", "align",    "columns",       "picture", "fallbackPicture",
    "tint",    "min",     "max",      "value",    "placeholder",   "back",    "focus",
    "onClick", "onEnter", "onExit",   "onSubmit", "onValueChanged"};
static_assert(std::size(kNames) == kOnValueChanged + 1, "a name for every slot");
}  // namespace widget_keys
namespace script_keys {
enum : std::size_t { kClass, kParams };
constexpr std::string_view kNames[] = {"class", "params"};
static_assert(std::size(kNames) == kParams + 1, "a name for every slot");
}  // namespace script_keys

}  // namespace engine::scene_members
