// Small OpenGL ES 3 helpers: shader programs built from source text, texture upload, and vertex
// buffers rewritten every frame.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <string>

namespace engine::sdl {

// A linked program; 0 (with `error` set) when a shader does not compile or link.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

// An RGBA8 texture with its mip levels and linear filtering, clamped or repeating at the edges.
// With `droppedLevels`, its largest levels are left out: the texture starts at the picture's
// half size (1), quarter size (2), ... and holds a quarter, a sixteenth, ... of the memory.
GLuint UploadTexture(const std::uint8_t* rgba, int width, int height, bool repeat,
                     int droppedLevels = 0);

// A one-channel texture of coverage values (a glyph atlas) with its mip levels, clamped at the
// edges: a quarter of an RGBA texture's memory. Shaders read the coverage from red.
GLuint UploadCoverageTexture(const std::uint8_t* coverage, int width, int height);

// Writes `bytes` of `data` to the start of the bound array buffer, whose storage holds
// `capacity` bytes and grows only when a frame needs more. Storage made anew every frame, at a
// size that changes with what is drawn, costs a software driver an allocation and a free each
// time, in the same heap as everything else.
void WriteStreamVertices(GLsizeiptr& capacity, const void* data, GLsizeiptr bytes);

// Returns once the driver has carried out every command given so far. glFinish does not do
// that everywhere: the browser's WebGL only flushes on it and leaves the work to its GPU
// process, while a pixel read back must wait for it.
void WaitForDrawing();

}  // namespace engine::sdl
