// GL textures of pictures by name: the engine's built-in ones and PNG files from the content
// folders.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/sdl/picture_cover.h"

namespace engine {
class ContentLibrary;
}

namespace engine::sdl {

struct Texture {
  GLuint id = 0;
  int width = 0;
  int height = 0;
  // The part of the picture that shows (u0, v0, u1, v1): outside it every texel is clear.
  Vec4 shown{0, 0, 1, 1};
  int droppedLevels = 0;  // the largest mip levels left out (UnseenLevels)
  // What a widget stretching the picture draws of it; none for a repeating picture.
  std::shared_ptr<const PictureCover> cover;
};

// How many of the largest mip levels of a picture of `pictureSize` texels the GPU never samples
// when it is drawn at most `shownSize` screen pixels large: trilinear filtering reads the two
// levels round the picture's size on screen, so a picture drawn at a third of its size reads its
// half and quarter sizes and never the full one. 0 when shown at half its size or more, or when
// the size shown is not known (zero).
int UnseenLevels(Vec2 pictureSize, Vec2 shownSize);

// The box round the texels of an RGBA picture that are not wholly clear, in texture coordinates
// (v down the rows), grown by enough texels that filtering from a smaller mip level (up to a
// quarter size) finds nothing but clear ones beyond it. Empty (u1 <= u0) for a clear picture.
Vec4 ShownPart(const std::uint8_t* rgba, int width, int height);

class PictureCache {
 public:
  PictureCache() = default;
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  void SetContent(const ContentLibrary* content) { content_ = content; }

  // "builtin:NAME", a bare built-in name, or a PNG path under a content folder (needs a current
  // GL context), each made when first asked for, so start-up pays only for what the first scene
  // shows. A file picture is clamped at its edges, unless its name ends in ".tile.png": such a
  // picture is made to repeat without a seam (a surface laid over the ground). A picture that
  // cannot be found or decoded is reported once on the log and drawn as plain white.
  // `shownPixels`, when known, is the largest a file picture will be drawn on screen: it then
  // keeps only the mip levels drawing it at that size reads (a track map in a race's corner a
  // sixteenth of its memory), and is made again with more if it is later drawn larger.
  const Texture& Get(const std::string& name, Vec2 shownPixels = {0, 0});
  const Texture& White() { return Get("builtin:white"); }
  // Deletes the textures of pictures made again larger, once the quads drawn with them before
  // have gone out (the UI batches its quads until the picture changes or its drawing ends).
  void DeleteReplaced();

 private:
  const Texture* Builtin(const std::string& name);  // null for an unknown name

  const ContentLibrary* content_ = nullptr;
  std::map<std::string, Texture> textures_;
  std::vector<GLuint> replaced_;
};

}  // namespace engine::sdl
