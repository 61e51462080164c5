// Picture lookup: built-ins drawn and PNG files decoded (stb_image) on first use.
#include "engine/sdl/picture_cache.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>

#include "engine/builtin_pictures.h"
#include "engine/content.h"
#include "engine/log.h"
#include "engine/sdl/gl_program.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace engine::sdl {

namespace {
constexpr const char* kBuiltinPrefix = "builtin:";
// A file picture made to repeat without a seam says so at the end of its name.
constexpr std::string_view kTilingSuffix = ".tile.png";
// Bilinear filtering at the level of a quarter size reads up to two of its texels round a
// point: eight of the picture's own.
constexpr int kFilterMargin = 8;

// Trilinear filtering's level for a size on screen, with a little to spare, so that a level left
// out is not read even with a small weight where the driver rounds its level differently.
constexpr float kLevelMargin = 1.0f / 64.0f;

Texture Uploaded(const std::uint8_t* rgba, int width, int height, bool repeat,
                 int droppedLevels = 0) {
  return {UploadTexture(rgba, width, height, repeat, droppedLevels),
          width,
          height,
          ShownPart(rgba, width, height),
          droppedLevels,
          repeat ? nullptr : std::make_shared<const PictureCover>(rgba, width, height)};
}
}  // namespace

int UnseenLevels(Vec2 pictureSize, Vec2 shownSize) {
  if (shownSize.x <= 0 || shownSize.y <= 0 || pictureSize.x <= 0 || pictureSize.y <= 0) return 0;
  const float texelsPerPixel = std::max(pictureSize.x / shownSize.x, pictureSize.y / shownSize.y);
  return std::max(0, static_cast<int>(std::floor(std::log2(texelsPerPixel) - kLevelMargin)));
}

Vec4 ShownPart(const std::uint8_t* rgba, int width, int height) {
  int left = width, top = height, right = -1, bottom = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3] == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {0, 0, 0, 0};
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  return {static_cast<float>(std::max(left - kFilterMargin, 0)) / w,
          static_cast<float>(std::max(top - kFilterMargin, 0)) / h,
          static_cast<float>(std::min(right + 1 + kFilterMargin, width)) / w,
          static_cast<float>(std::min(bottom + 1 + kFilterMargin, height)) / h};
}

PictureCache::~PictureCache() {
  // Aliases share a texture: delete each one once.
  std::set<GLuint> ids;
  for (auto& [name, texture] : textures_) ids.insert(texture.id);
  for (GLuint id : ids) glDeleteTextures(1, &id);
  DeleteReplaced();
}

void PictureCache::DeleteReplaced() {
  if (!replaced_.empty())
    glDeleteTextures(static_cast<GLsizei>(replaced_.size()), replaced_.data());
  replaced_.clear();
}

const Texture* PictureCache::Builtin(const std::string& name) {
  const std::string key = kBuiltinPrefix + name;
  if (auto it = textures_.find(key); it != textures_.end()) return &it->second;
  Picture picture;
  if (!DrawBuiltinPicture(name, picture)) return nullptr;
  return &(textures_[key] = Uploaded(picture.rgba.data(), picture.width, picture.height, false));
}

const Texture& PictureCache::Get(const std::string& name, Vec2 shownPixels) {
  if (auto it = textures_.find(name); it != textures_.end()) {
    const Texture& held = it->second;
    const Vec2 size{static_cast<float>(held.width), static_cast<float>(held.height)};
    if (held.droppedLevels <= UnseenLevels(size, shownPixels)) return held;
    // Drawn larger than it was made for: made again with the levels that size reads.
    replaced_.push_back(held.id);
    textures_.erase(it);
  }
  const bool builtinName = name.rfind(kBuiltinPrefix, 0) == 0;
  // "builtin:NAME", or a bare built-in name (materials may write "white").
  const std::string bare = builtinName ? name.substr(std::string(kBuiltinPrefix).size()) : name;
  if (const Texture* builtin = Builtin(bare)) return textures_[name] = *builtin;

  Texture texture;
  std::string problem;
  if (builtinName) {
    problem = "unknown built-in picture";
  } else if (content_ == nullptr) {
    problem = "no content folders";
  } else if (auto file = content_->Resolve(name); !file) {
    problem = "not found in the content folders";
  } else {
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load(file->string().c_str(), &width, &height, &channels, 4);
    if (pixels == nullptr) {
      problem = std::string("cannot be decoded as PNG (") + stbi_failure_reason() + ")";
    } else {
      texture = Uploaded(
          pixels, width, height, std::string_view(name).ends_with(kTilingSuffix),
          UnseenLevels({static_cast<float>(width), static_cast<float>(height)}, shownPixels));
      stbi_image_free(pixels);
    }
  }
  if (texture.id == 0) {
    Log("picture '" + name + "' " + problem + ": drawn plain white");
    if (const Texture* white = Builtin("white")) texture = *white;
  }
  return textures_[name] = texture;
}

}  // namespace engine::sdl
