// A picture written as a PNG file no bigger than it needs to be.
#pragma once

#include <filesystem>

#include "engine/picture_canvas.h"

namespace picturebuild {

// Writes `picture` with the fewest channels that keep every pixel (grey, grey and alpha, RGB or
// RGBA), so a reader asking for RGBA gets exactly its pixels back; false when the file cannot be
// written.
bool WritePng(const engine::Picture& picture, const std::filesystem::path& file);

}  // namespace picturebuild
