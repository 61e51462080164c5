// PNG writing with stb_image_write, after dropping the channels a picture does not use.
#include "png_file.h"

#include <cstdint>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace picturebuild {

bool WritePng(const engine::Picture& picture, const std::filesystem::path& file) {
  const std::size_t pixels = static_cast<std::size_t>(picture.width) * picture.height;
  bool opaque = true, grey = true;
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* p = &picture.rgba[i * 4];
    opaque = opaque && p[3] == 255;
    grey = grey && p[0] == p[1] && p[1] == p[2];
  }
  // Grey keeps the red channel for all three; an opaque picture drops its alpha.
  const int channels = (grey ? 1 : 3) + (opaque ? 0 : 1);
  std::vector<std::uint8_t> packed(pixels * channels);
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* p = &picture.rgba[i * 4];
    std::uint8_t* q = &packed[i * channels];
    int c = 0;
    q[c++] = p[0];
    if (!grey) q[c++] = p[1], q[c++] = p[2];
    if (!opaque) q[c++] = p[3];
  }
  return stbi_write_png(file.string().c_str(), picture.width, picture.height, channels,
                        packed.data(), picture.width * channels) != 0;
}

}  // namespace picturebuild
