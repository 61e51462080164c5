// Draws the widgets of shown objects over the 3D view, in scene order, and the debug overlay.
#pragma once

#include <GLES3/gl3.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/sdl/ui_batches.h"
#include "engine/widget.h"

namespace engine {
class Scene;
class UiEvents;
}  // namespace engine

namespace engine::sdl {

class Font;
class PictureCache;

class UiRenderer {
 public:
  UiRenderer() = default;
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // Needs a current GL context. `font` may be unloaded: widgets then draw without text.
  bool Init(PictureCache& pictures, const Font& font, std::string& error);

  // Draws every shown widget; `overlay` (may be empty) is drawn last, top left. Returns the
  // number of draw calls made.
  int Draw(const Scene& scene, const UiEvents& ui, Vec2 screenSize, const std::string& overlay);

  // Every picture the scene's shown widgets show, made and drawn once in a corner, with the
  // built-in pictures and a line of text: a race then makes no picture when a widget it shows
  // from the start first appears, and every draw state is compiled. A picture of a hidden
  // widget is made when it first shows.
  void WarmUp(const Scene& scene, Vec2 screenSize);

 private:
  void BeginDrawing(Vec2 screenSize);
  void EndDrawing();

  void DrawWidget(const Widget& widget, bool hovered, bool focused, float scale);
  void LabelText(const Widget& widget, const Rect& rect, float pixelHeight);
  void FocusRing(const Rect& rect, float scale);
  void Picture(const std::string& name, const Rect& rect, Vec4 tint);
  // A built-in rounded box stretched without stretching its corners (`border` pixels of the
  // picture); its straight edges are of its middle's colour.
  void NineSlice(const std::string& name, const Rect& rect, float border, float screenBorder,
                 Vec4 tint);
  void Text(const std::string& text, const Rect& rect, float pixelHeight, Vec4 color,
            TextAlign align);
  std::vector<std::string> FitLines(const std::string& text, float width, float pixelHeight) const;
  // `texture` is a picture's GL name, or UiBatches::kSolid for a quad of `color` alone.
  // `texelsPerPixel`: how many of the texture's largest level's texels a screen pixel spans.
  void Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
            Vec4 color, GLuint texture, float texelsPerPixel = 0.0f);
  // The colour of a built-in rounded picture's middle, where every texel is the same.
  Vec4 MiddleColour(const std::string& name);
  void DrawBatches();

  PictureCache* pictures_ = nullptr;
  const Font* font_ = nullptr;
  // Quads with a picture, and quads of one colour: no texel fetched for most of a panel.
  GLuint program_ = 0, solidProgram_ = 0, vao_ = 0, vbo_ = 0, atlas_ = 0;
  GLuint oneLevelSampler_ = 0;  // bilinear from a picture's largest level, for UiBatches' oneLevel
  GLsizeiptr vboBytes_ = 0;     // what the vertex buffer holds
  GLint uScreen_ = -1, uTexture_ = -1, uCoverage_ = -1, uSolidScreen_ = -1;
  Vec2 screen_{0.0f};
  UiBatches batches_;
  std::vector<UiVertex> frameVertices_;  // every batch's, in drawing order
  std::optional<Vec4> panelMiddle_, roundedMiddle_;
  int drawCalls_ = 0;
};

}  // namespace engine::sdl
