// Picture lookup: built-ins drawn at start-up, PNG files decoded with stb_image on first use.
#include "engine/sdl/picture_cache.h"

#include <set>

#include "engine/content.h"
#include "engine/log.h"
#include "engine/sdl/builtin_pictures.h"
#include "engine/sdl/gl_program.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace engine::sdl {

namespace {
constexpr const char* kBuiltinPrefix = "builtin:";
}

PictureCache::~PictureCache() {
  // Aliases share a texture: delete each one once.
  std::set<GLuint> ids;
  for (auto& [name, texture] : textures_) ids.insert(texture.id);
  for (GLuint id : ids) glDeleteTextures(1, &id);
}

void PictureCache::MakeBuiltins(const Font* font) {
  for (const std::string& name : BuiltinPictureNames()) {
    Picture picture;
    if (!DrawBuiltinPicture(name, font, picture)) continue;
    textures_[kBuiltinPrefix + name] = {
        UploadTexture(picture.rgba.data(), picture.width, picture.height, false), picture.width,
        picture.height};
  }
}

const Texture& PictureCache::Get(const std::string& name) {
  auto it = textures_.find(name);
  if (it != textures_.end()) return it->second;
  if (name.rfind(kBuiltinPrefix, 0) != 0) {
    // A bare built-in name (materials may write "white").
    auto builtin = textures_.find(kBuiltinPrefix + name);
    if (builtin != textures_.end()) return textures_[name] = builtin->second;
  }

  Texture texture;
  std::string problem;
  if (name.rfind(kBuiltinPrefix, 0) == 0) {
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
      texture = {UploadTexture(pixels, width, height, true), width, height};
      stbi_image_free(pixels);
    }
  }
  if (texture.id == 0) {
    Log("picture '" + name + "' " + problem + ": drawn plain white");
    auto white = textures_.find(std::string(kBuiltinPrefix) + "white");
    if (white != textures_.end()) texture = white->second;
  }
  return textures_[name] = texture;
}

}  // namespace engine::sdl
