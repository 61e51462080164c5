// Widget drawing: batched textured quads for pictures, panels and glyphs.
#include "engine/sdl/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <sstream>

#include "engine/builtin_pictures.h"
#include "engine/picture_canvas.h"
#include "engine/scene.h"
#include "engine/sdl/font.h"
#include "engine/sdl/gl_program.h"
#include "engine/sdl/picture_cache.h"
#include "engine/sdl/picture_cover.h"
#include "engine/ui_events.h"

namespace engine::sdl {

namespace {

const char* kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0,
                     0.0, 1.0);
}
)";

const char* kUiFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uTexture;
uniform float uCoverage;  // 1 for the glyph atlas, whose red is the coverage; 0 for pictures
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
  vec4 texel = texture(uTexture, vUv);
  fragColor = mix(texel, vec4(1.0, 1.0, 1.0, texel.r), uCoverage) * vColor;
}
)";

// A quad of one colour: what a picture's uniform part times the tint gives, without the fetch.
const char* kSolidFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 fragColor;
void main() {
  fragColor = vColor;
}
)";

constexpr int kMaxPointers = 11;  // the mouse and ten fingers
// A picture drawn within a quarter of a mip level of its largest level's size is sampled from
// that level alone: trilinear filtering would take at most a quarter of the next, blurrier
// level, and under a software renderer it costs a second filtered fetch a pixel. The pedals
// (256 texels at 220 pixels) are such. Text and the rounded panels' borders keep trilinear
// filtering: they are drawn at several sizes along a frame, and two ways of sampling one
// texture there would split its batches.
const float kOneLevelTexelsPerPixel = std::exp2(0.25f);
bool SampledFromOneLevel(float texelsPerPixel) {
  return texelsPerPixel > 1.0f && texelsPerPixel <= kOneLevelTexelsPerPixel;
}

constexpr float kTextPadding = 10.0f;  // reference pixels inside boxes (buttons, text inputs)

Vec4 Brighter(Vec4 c) {
  const Vec3 lifted = glm::min(Vec3(c) * 1.2f + 0.06f, Vec3(1.0f));
  return {lifted, c.w};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line, '\n')) lines.push_back(line);
  if (lines.empty() || (!text.empty() && text.back() == '\n')) lines.emplace_back();
  return lines;
}

Rect Inset(const Rect& r, float dx, float dy) {
  return {r.x + dx, r.y + dy, std::max(r.width - 2 * dx, 0.0f), std::max(r.height - 2 * dy, 0.0f)};
}

}  // namespace

UiRenderer::~UiRenderer() {
  if (program_ != 0) glDeleteProgram(program_);
  if (solidProgram_ != 0) glDeleteProgram(solidProgram_);
  if (vbo_ != 0) glDeleteBuffers(1, &vbo_);
  if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
  if (oneLevelSampler_ != 0) glDeleteSamplers(1, &oneLevelSampler_);
  if (atlas_ != 0) glDeleteTextures(1, &atlas_);
}

bool UiRenderer::Init(PictureCache& pictures, const Font& font, std::string& error) {
  pictures_ = &pictures;
  font_ = &font;
  program_ = BuildProgram(kUiVertex, kUiFragment, error);
  if (program_ == 0) return false;
  uScreen_ = glGetUniformLocation(program_, "uScreen");
  uTexture_ = glGetUniformLocation(program_, "uTexture");
  uCoverage_ = glGetUniformLocation(program_, "uCoverage");
  solidProgram_ = BuildProgram(kUiVertex, kSolidFragment, error);
  if (solidProgram_ == 0) return false;
  uSolidScreen_ = glGetUniformLocation(solidProgram_, "uScreen");
  glGenSamplers(1, &oneLevelSampler_);
  glSamplerParameteri(oneLevelSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(oneLevelSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(oneLevelSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(oneLevelSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                        reinterpret_cast<void*>(offsetof(UiVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                        reinterpret_cast<void*>(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                        reinterpret_cast<void*>(offsetof(UiVertex, color)));
  glBindVertexArray(0);
  if (font.Loaded()) {
    // Glyphs are drawn white with the atlas's coverage as alpha, so text takes the vertex colour.
    atlas_ = UploadCoverageTexture(font.Atlas().data(), Font::kAtlasSize, Font::kAtlasSize);
  }
  return true;
}

int UiRenderer::Draw(const Scene& scene, const UiEvents& ui, Vec2 screenSize,
                     const std::string& overlay) {
  drawCalls_ = 0;
  if (screenSize.x <= 0 || screenSize.y <= 0) return 0;
  BeginDrawing(screenSize);
  const float scale = screenSize.y / kReferenceScreenHeight;
  for (const Object* object : scene.Objects()) {
    const Widget* widget = object->GetWidget();
    if (widget == nullptr || !object->Shown()) continue;
    bool hovered = false;
    for (int p = 0; p < kMaxPointers && !hovered; ++p) hovered = ui.Hovered(p) == widget;
    DrawWidget(*widget, hovered, ui.Focused() == widget, scale);
    if (ui.KeyFocus() == widget) FocusRing(PlaceOnScreen(widget->layout, screenSize), scale);
  }
  if (!overlay.empty()) {
    const float size = 18.0f * scale;
    const std::vector<std::string> lines = Lines(overlay);
    float width = 0.0f;
    for (const auto& line : lines) width = std::max(width, font_->LineWidth(line, size));
    const Rect box{8 * scale, 8 * scale, width + 20 * scale,
                   font_->LineAdvance(size) * lines.size() + 16 * scale};
    NineSlice("builtin:panel", box, 16, 10 * scale, {1, 1, 1, 1});
    Text(overlay, Inset(box, 10 * scale, 8 * scale), size, {0.85f, 1.0f, 0.85f, 1},
         TextAlign::Left);
  }
  EndDrawing();
  return drawCalls_;
}

void UiRenderer::WarmUp(const Scene& scene, Vec2 screenSize) {
  if (screenSize.x <= 0 || screenSize.y <= 0) return;
  BeginDrawing(screenSize);
  const Vec4 clear{1, 1, 1, 0};
  for (const char* name : {"builtin:white", "builtin:panel", "builtin:rounded", "builtin:disc"}) {
    Quad(0, 0, 1, 1, 0, 0, 1, 1, clear, pictures_->Get(name).id);
  }
  // Each picture made once, for the largest of the widgets that show it.
  std::map<std::string, Vec2> largest;
  for (const Object* object : scene.Objects()) {
    const Widget* widget = object->GetWidget();
    if (widget != nullptr && !widget->picture.empty() && object->Shown()) {
      const Rect rect = PlaceOnScreen(widget->layout, screenSize);
      Vec2& size = largest[widget->picture];
      size = glm::max(size, Vec2(rect.width, rect.height));
    }
  }
  for (const auto& [picture, size] : largest) {
    Quad(0, 0, 1, 1, 0, 0, 1, 1, clear, pictures_->Get(picture, size).id);
  }
  Quad(0, 0, 1, 1, 0, 0, 1, 1, clear, UiBatches::kSolid);
  Text("0", {0, 0, 16, 16}, 12.0f, clear, TextAlign::Left);
  EndDrawing();
}

void UiRenderer::BeginDrawing(Vec2 screenSize) {
  screen_ = screenSize;
  glViewport(0, 0, static_cast<GLsizei>(screenSize.x), static_cast<GLsizei>(screenSize.y));
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(solidProgram_);
  glUniform2f(uSolidScreen_, screenSize.x, screenSize.y);
  glUseProgram(program_);
  glUniform2f(uScreen_, screenSize.x, screenSize.y);
  glUniform1i(uTexture_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  batches_.Clear();
}

void UiRenderer::EndDrawing() {
  DrawBatches();
  pictures_->DeleteReplaced();
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

void UiRenderer::DrawWidget(const Widget& widget, bool hovered, bool focused, float scale) {
  const Rect rect = PlaceOnScreen(widget.layout, screen_);
  const float fontPixels = widget.fontSize * scale;
  switch (widget.Kind()) {
    case WidgetKind::Label:
      if (widget.Drawn()) LabelText(widget, rect, fontPixels);
      break;
    case WidgetKind::Image:
      // The rounded panel keeps crisp corners at any size; any other picture is stretched.
      if (widget.picture == "builtin:panel")
        NineSlice("builtin:panel", rect, 16, 12 * scale, widget.Tint());
      else
        Picture(widget.picture.empty() ? "builtin:white" : widget.picture, rect, widget.Tint());
      break;
    case WidgetKind::Button: {
      const Vec4 tint = hovered ? Brighter(widget.Tint()) : widget.Tint();
      if (widget.picture.empty())
        NineSlice("builtin:panel", rect, 16, 12 * scale, tint);
      else
        Picture(widget.picture, rect, tint);
      if (!widget.Text().empty()) {
        Text(widget.Text(), Inset(rect, kTextPadding * scale, 0), fontPixels, widget.Color(),
             widget.align);
      }
      break;
    }
    case WidgetKind::Slider: {
      const float range = widget.maxValue - widget.minValue;
      const float t = range != 0.0f ? (widget.Value() - widget.minValue) / range : 0.0f;
      if (!widget.picture.empty()) Picture(widget.picture, rect, widget.Tint());
      const float trackHeight = std::max(rect.height * 0.25f, 4.0f);
      const Rect track{rect.x, rect.y + (rect.height - trackHeight) * 0.5f, rect.width,
                       trackHeight};
      NineSlice("builtin:rounded", track, 16, trackHeight * 0.5f, {0.1f, 0.1f, 0.12f, 0.6f});
      const Rect filled{track.x, track.y, track.width * t, track.height};
      if (filled.width > 1.0f) {
        NineSlice("builtin:rounded", filled, 16, trackHeight * 0.5f, widget.Tint());
      }
      const float knob = rect.height * 0.8f;
      const float kx = rect.x + rect.width * t;
      const Rect knobRect{kx - knob * 0.5f, rect.y + (rect.height - knob) * 0.5f, knob, knob};
      Picture("builtin:disc", knobRect, hovered ? Vec4(1, 1, 1, 1) : Vec4(0.92f, 0.92f, 0.95f, 1));
      break;
    }
    case WidgetKind::TextInput: {
      if (widget.picture.empty()) {
        NineSlice("builtin:rounded", rect, 16, 10 * scale,
                  focused ? Vec4(1, 1, 1, 0.95f) : Vec4(0.92f, 0.92f, 0.94f, 0.85f));
      } else {
        Picture(widget.picture, rect, widget.Tint());
      }
      const Rect inner = Inset(rect, kTextPadding * scale, 0);
      const bool empty = widget.Text().empty();
      Vec4 color = widget.Color();
      // White text on the light box would vanish: inputs write dark unless a colour is given.
      if (color == Vec4(1, 1, 1, 1)) color = {0.08f, 0.08f, 0.1f, 1};
      if (empty) color.w *= 0.45f;
      Text(empty ? widget.placeholder : widget.Text(), inner, fontPixels, color, TextAlign::Left);
      if (focused) {
        const float width = empty ? 0.0f : font_->LineWidth(widget.Text(), fontPixels);
        const float caretHeight = font_->LineAdvance(fontPixels);
        const float cx = inner.x + width + 2 * scale;
        const float cy = inner.y + (inner.height - caretHeight) * 0.5f;
        Quad(cx, cy, cx + 2.5f * scale, cy + caretHeight, 0, 0, 1, 1, {0.1f, 0.1f, 0.12f, 1},
             UiBatches::kSolid);
      }
      break;
    }
  }
}

void UiRenderer::LabelText(const Widget& widget, const Rect& rect, float pixelHeight) {
  if (widget.columns <= 1) {
    Text(widget.Text(), rect, pixelHeight, widget.Color(), widget.align);
    return;
  }
  // A listing reads from the top. The blank lines it starts with stand above every column, so
  // that the columns' first entries line up; the rest flows into the columns.
  const std::vector<std::string> lines = Lines(widget.Text());
  std::size_t leading = 0;
  while (leading < lines.size() && lines[leading].empty()) ++leading;
  const std::size_t columns = static_cast<std::size_t>(widget.columns);
  const std::size_t perColumn = (lines.size() - leading + columns - 1) / columns;
  if (perColumn == 0) return;
  const float advance = font_->LineAdvance(pixelHeight);
  const float width = rect.width / static_cast<float>(columns);
  const float top = rect.y + advance * static_cast<float>(leading);
  for (std::size_t column = 0; leading + column * perColumn < lines.size(); ++column) {
    std::string text;
    std::size_t count = 0;
    for (std::size_t i = leading + column * perColumn; i < lines.size() && count < perColumn;
         ++i, ++count) {
      text += (count == 0 ? "" : "\n") + lines[i];
    }
    const Rect box{rect.x + width * static_cast<float>(column), top, width,
                   advance * static_cast<float>(count)};
    Text(text, box, pixelHeight, widget.Color(), widget.align);
  }
}

// The keyboard focus: a bright frame just outside the control.
void UiRenderer::FocusRing(const Rect& rect, float scale) {
  const float gap = 4.0f * scale;
  const float width = 4.0f * scale;
  const float x0 = rect.x - gap - width, y0 = rect.y - gap - width;
  const float x1 = rect.x + rect.width + gap + width, y1 = rect.y + rect.height + gap + width;
  const Vec4 color{1.0f, 0.84f, 0.2f, 1.0f};
  const GLuint white = UiBatches::kSolid;
  Quad(x0, y0, x1, y0 + width, 0, 0, 1, 1, color, white);
  Quad(x0, y1 - width, x1, y1, 0, 0, 1, 1, color, white);
  Quad(x0, y0 + width, x0 + width, y1 - width, 0, 0, 1, 1, color, white);
  Quad(x1 - width, y0 + width, x1, y1 - width, 0, 0, 1, 1, color, white);
}

void UiRenderer::Picture(const std::string& name, const Rect& rect, Vec4 tint) {
  // The rounded boxes keep their corners round whatever size a widget stretches them to.
  if (name == "builtin:panel" || name == "builtin:rounded") {
    NineSlice(name, rect, 16, 14.0f * screen_.y / kReferenceScreenHeight, tint);
    return;
  }
  // Plain white times the tint is the tint.
  if (name == "builtin:white") {
    Quad(rect.x, rect.y, rect.x + rect.width, rect.y + rect.height, 0, 0, 1, 1, tint,
         UiBatches::kSolid);
    return;
  }
  // Only the parts of the picture that show are drawn: the clear rest would blend nothing over
  // what lies below, at the cost of a blend per pixel; its one-colour parts fetch no texel.
  const Texture& texture = pictures_->Get(name, {rect.width, rect.height});
  // The largest level it holds: the file's size halved once for each level left out.
  const float largest = std::exp2(static_cast<float>(-texture.droppedLevels));
  const float texelsPerPixel = std::max(texture.width * largest / std::max(rect.width, 1.0f),
                                        texture.height * largest / std::max(rect.height, 1.0f));
  const std::vector<CoverPart>* parts =
      texture.cover == nullptr
          ? nullptr
          : texture.cover->Parts(PictureCover::LevelFor(texelsPerPixel / largest,
                                                        SampledFromOneLevel(texelsPerPixel)));
  auto part = [&](Vec4 uv, Vec4 colour, GLuint id) {
    Quad(rect.x + rect.width * uv.x, rect.y + rect.height * uv.y, rect.x + rect.width * uv.z,
         rect.y + rect.height * uv.w, uv.x, uv.y, uv.z, uv.w, colour, id, texelsPerPixel);
  };
  if (parts == nullptr) {
    const Vec4 s = texture.shown;
    if (s.z > s.x && s.w > s.y) part(s, tint, texture.id);
    return;
  }
  for (const CoverPart& p : *parts) {
    if (p.solid)
      part(p.uv, p.colour * tint, UiBatches::kSolid);
    else
      part(p.uv, tint, texture.id);
  }
}

void UiRenderer::NineSlice(const std::string& name, const Rect& rect, float border,
                           float screenBorder, Vec4 tint) {
  const Texture& texture = pictures_->Get(name);
  if (texture.width <= 0 || texture.height <= 0) return;
  const float b = std::min({screenBorder, rect.width * 0.5f, rect.height * 0.5f});
  const float xs[4] = {rect.x, rect.x + b, rect.x + rect.width - b, rect.x + rect.width};
  const float ys[4] = {rect.y, rect.y + b, rect.y + rect.height - b, rect.y + rect.height};
  const float bu = border / texture.width, bv = border / texture.height;
  const float us[4] = {0, bu, 1 - bu, 1};
  const float vs[4] = {0, bv, 1 - bv, 1};
  // A rounded box's straight edges are its middle's colour, which its middle is drawn in,
  // fetching no texel: only the corners are drawn from the picture. The middle column and the
  // two sides between the corners are three quads.
  const Vec4 middle = MiddleColour(name) * tint;
  auto quad = [&](int i0, int j0, int i1, int j1, bool corner) {
    if (xs[i1] <= xs[i0] || ys[j1] <= ys[j0]) return;
    Quad(xs[i0], ys[j0], xs[i1], ys[j1], us[i0], vs[j0], us[i1], vs[j1], corner ? tint : middle,
         corner ? texture.id : UiBatches::kSolid);
  };
  quad(1, 0, 2, 3, false);
  quad(0, 1, 1, 2, false);
  quad(2, 1, 3, 2, false);
  for (int j : {0, 2}) {
    for (int i : {0, 2}) quad(i, j, i + 1, j + 1, true);
  }
}

Vec4 UiRenderer::MiddleColour(const std::string& name) {
  std::optional<Vec4>& kept = name == "builtin:panel" ? panelMiddle_ : roundedMiddle_;
  if (!kept) {
    engine::Picture picture;
    DrawBuiltinPicture(name.substr(name.find(':') + 1), picture);
    const std::size_t at = (static_cast<std::size_t>(picture.height / 2) * picture.width +
                            static_cast<std::size_t>(picture.width / 2)) *
                           4;
    kept = Vec4(0.0f);
    for (int c = 0; c < 4 && at + 3 < picture.rgba.size(); ++c) {
      (*kept)[c] = static_cast<float>(picture.rgba[at + c]) / 255.0f;
    }
  }
  return *kept;
}

void UiRenderer::Text(const std::string& text, const Rect& rect, float pixelHeight, Vec4 color,
                      TextAlign align) {
  if (text.empty() || atlas_ == 0 || pixelHeight <= 0) return;
  const std::vector<std::string> lines = FitLines(text, rect.width, pixelHeight);
  const float advance = font_->LineAdvance(pixelHeight);
  float y = rect.y + (rect.height - advance * lines.size()) * 0.5f;
  for (const std::string& line : lines) {
    const float width = font_->LineWidth(line, pixelHeight);
    float x = rect.x;
    if (align == TextAlign::Center) x = rect.x + (rect.width - width) * 0.5f;
    if (align == TextAlign::Right) x = rect.x + rect.width - width;
    for (const GlyphQuad& g : font_->LayoutLine(line, pixelHeight, {x, y})) {
      Quad(g.x0, g.y0, g.x1, g.y1, g.u0, g.v0, g.u1, g.v1, color, atlas_);
    }
    y += advance;
  }
}

// A line wider than the widget breaks at its last blank that fits (a single long word stays).
std::vector<std::string> UiRenderer::FitLines(const std::string& text, float width,
                                              float pixelHeight) const {
  std::vector<std::string> fitted;
  for (std::string line : Lines(text)) {
    while (font_->LineWidth(line, pixelHeight) > width) {
      std::size_t cut = line.rfind(' ');
      while (cut != std::string::npos && cut > 0 &&
             font_->LineWidth(line.substr(0, cut), pixelHeight) > width) {
        cut = line.rfind(' ', cut - 1);
      }
      if (cut == std::string::npos || cut == 0) break;
      fitted.push_back(line.substr(0, cut));
      line = line.substr(cut + 1);
    }
    fitted.push_back(line);
  }
  return fitted;
}

void UiRenderer::Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                      float v1, Vec4 color, GLuint texture, float texelsPerPixel) {
  const bool oneLevel = texture != UiBatches::kSolid && SampledFromOneLevel(texelsPerPixel);
  batches_.Add(x0, y0, x1, y1, u0, v0, u1, v1, color, texture, oneLevel);
}

// Every batch's vertices go up in one buffer; each batch is then one draw call.
void UiRenderer::DrawBatches() {
  frameVertices_.clear();
  for (std::size_t i = 0; i < batches_.Count(); ++i) {
    const auto& vertices = batches_.All()[i].vertices;
    frameVertices_.insert(frameVertices_.end(), vertices.begin(), vertices.end());
  }
  if (frameVertices_.empty()) return;
  WriteStreamVertices(vboBytes_, frameVertices_.data(),
                      static_cast<GLsizeiptr>(frameVertices_.size() * sizeof(UiVertex)));
  GLuint inUse = program_;
  bool oneLevel = false;
  GLint first = 0;
  for (std::size_t i = 0; i < batches_.Count(); ++i) {
    const UiBatches::Batch& batch = batches_.All()[i];
    const bool solid = batch.texture == UiBatches::kSolid;
    const GLuint program = solid ? solidProgram_ : program_;
    if (program != inUse) {
      glUseProgram(program);
      inUse = program;
    }
    if (!solid) {
      glBindTexture(GL_TEXTURE_2D, batch.texture);
      if (batch.oneLevel != oneLevel) {
        glBindSampler(0, batch.oneLevel ? oneLevelSampler_ : 0);
        oneLevel = batch.oneLevel;
      }
      glUniform1f(uCoverage_, atlas_ != 0 && batch.texture == atlas_ ? 1.0f : 0.0f);
    }
    const auto count = static_cast<GLsizei>(batch.vertices.size());
    glDrawArrays(GL_TRIANGLES, first, count);
    first += count;
    ++drawCalls_;
  }
  if (oneLevel) glBindSampler(0, 0);  // the scene's pictures keep their own filtering
}

}  // namespace engine::sdl
