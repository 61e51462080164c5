// GL helpers: programs with readable errors, mip-levelled textures, stream buffers, a wait.
#include "engine/sdl/gl_program.h"

#include <algorithm>
#include <vector>

#include "engine/sdl/mip_levels.h"

namespace engine::sdl {

namespace {
GLuint Compile(GLenum kind, const char* source, std::string& error) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
  glGetShaderInfoLog(shader, length, nullptr, log.data());
  error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
          " shader does not compile: " + log.data();
  glDeleteShader(shader);
  return 0;
}
}  // namespace

GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string& error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
  if (vs == 0) return 0;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
  if (fs == 0) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Detached, the shaders' sources and compiled forms go as they are deleted; a shader still
  // attached is only marked for deletion and lives as long as its program.
  glDetachShader(program, vs);
  glDetachShader(program, fs);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok == GL_TRUE) return program;
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
  glGetProgramInfoLog(program, length, nullptr, log.data());
  error = std::string("shader program does not link: ") + log.data();
  glDeleteProgram(program);
  return 0;
}

namespace {

int MipLevelCount(int width, int height) {
  int levels = 1;
  while (width > 1 || height > 1) {
    width = std::max(1, width / 2);
    height = std::max(1, height / 2);
    ++levels;
  }
  return levels;
}

// Storage for the whole mip chain is made once (immutable storage): given level by level, a
// software driver keeps each level's copy beside the chain it assembles at the first draw.
// The smaller levels are made here rather than by glGenerateMipmap: a software renderer builds
// a code path for each new size there, which costs a third of a second at start-up.
template <typename HalfSize>
GLuint UploadMipChain(GLenum sizedFormat, GLenum format, const std::uint8_t* pixels, int width,
                      int height, GLint wrap, HalfSize halfSize, int droppedLevels = 0) {
  std::vector<std::uint8_t> level;
  // The next smaller level of the one `pixels` points at, which it then points at.
  auto halve = [&] {
    int halfWidth = 0, halfHeight = 0;
    level = halfSize(pixels, width, height, halfWidth, halfHeight);
    pixels = level.data();
    width = halfWidth;
    height = halfHeight;
  };
  for (int dropped = 0; dropped < droppedLevels && (width > 1 || height > 1); ++dropped) halve();
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const int levels = MipLevelCount(width, height);
  glTexStorage2D(GL_TEXTURE_2D, levels, sizedFormat, width, height);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, GL_UNSIGNED_BYTE, pixels);
  for (int mip = 1; mip < levels; ++mip) {
    halve();
    glTexSubImage2D(GL_TEXTURE_2D, mip, 0, 0, width, height, format, GL_UNSIGNED_BYTE, pixels);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  return texture;
}

}  // namespace

GLuint UploadTexture(const std::uint8_t* rgba, int width, int height, bool repeat,
                     int droppedLevels) {
  return UploadMipChain(GL_RGBA8, GL_RGBA, rgba, width, height,
                        repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE, HalfSizeLevel, droppedLevels);
}

GLuint UploadCoverageTexture(const std::uint8_t* coverage, int width, int height) {
  return UploadMipChain(GL_R8, GL_RED, coverage, width, height, GL_CLAMP_TO_EDGE, HalfSizeCoverage);
}

void WriteStreamVertices(GLsizeiptr& capacity, const void* data, GLsizeiptr bytes) {
  if (bytes > capacity) {
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
    capacity = bytes;
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, data);
}

void WaitForDrawing() {
  std::uint8_t pixel[4];
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
}

}  // namespace engine::sdl
