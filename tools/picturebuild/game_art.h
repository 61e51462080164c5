// Every picture the game draws for its content, by the file name it has in pictures/.
#pragma once

#include <string>

#include "engine/picture_canvas.h"
#include "picture_font.h"

namespace picturebuild {

// Draws the picture written as `fileName` ("flag-ita.png", "reward-car.png", ...); false when
// the game has no picture of that name.
bool DrawGameArt(const std::string& fileName, const PictureFont& font, engine::Picture& out);

}  // namespace picturebuild
