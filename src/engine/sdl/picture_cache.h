// GL textures of pictures by name: built-in ones and PNG files from the content folders.
#pragma once

#include <GLES3/gl3.h>

#include <map>
#include <string>

namespace engine {
class ContentLibrary;
}

namespace engine::sdl {

class Font;

struct Texture {
  GLuint id = 0;
  int width = 0;
  int height = 0;
};

class PictureCache {
 public:
  PictureCache() = default;
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  // The font the built-in badges write with (may be null). Built-in pictures are drawn when
  // first asked for, so start-up pays only for those the first scene shows.
  void SetFont(const Font* font) { font_ = font; }
  void SetContent(const ContentLibrary* content) { content_ = content; }

  // "builtin:NAME", a bare built-in name, or a PNG path under a content folder (needs a current
  // GL context). A picture that cannot be found or decoded is reported once on the log and
  // drawn as plain white.
  const Texture& Get(const std::string& name);
  const Texture& White() { return Get("builtin:white"); }

 private:
  const Texture* Builtin(const std::string& name);  // null for an unknown name

  const ContentLibrary* content_ = nullptr;
  const Font* font_ = nullptr;
  std::map<std::string, Texture> textures_;
};

}  // namespace engine::sdl
