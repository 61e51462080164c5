// The built-in pictures, painted with the shape painter.
#include "engine/builtin_pictures.h"

namespace engine {

const std::vector<std::string>& BuiltinPictureNames() {
  // Plain white takes a widget's tint; the others are slider knobs, rounded boxes and panels.
  static const std::vector<std::string> names = {"white", "disc", "rounded", "panel"};
  return names;
}

bool DrawBuiltinPicture(const std::string& name, Picture& out) {
  if (name == "white") {
    PictureCanvas c(8, 8, out);
    c.Fill(shape::Box(0, 0, 8, 8), {1, 1, 1, 1});
  } else if (name == "disc") {
    PictureCanvas c(64, 64, out);
    c.Fill(shape::Circle(32, 32, 30), {1, 1, 1, 1});
  } else if (name == "rounded") {
    PictureCanvas c(64, 64, out);
    c.Fill(shape::RoundedBox(0, 0, 64, 64, 16), {1, 1, 1, 1});
  } else if (name == "panel") {
    PictureCanvas c(64, 64, out);
    c.Fill(shape::RoundedBox(0, 0, 64, 64, 16), {0.07f, 0.08f, 0.11f, 0.78f});
  } else {
    return false;
  }
  return true;
}

}  // namespace engine
