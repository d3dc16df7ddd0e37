// Texture rows through a pixel-unpack buffer, orphaned for each band.
#include "ui/unpack_buffer.hpp"

#include <cstring>
#include <string_view>

#include <GL/gl.h>
#include <GL/glext.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace quev::ui {
namespace {

PFNGLGENBUFFERSPROC genBuffers;
PFNGLDELETEBUFFERSPROC deleteBuffers;
PFNGLBINDBUFFERPROC bindBuffer;
PFNGLBUFFERDATAPROC bufferData;
PFNGLMAPBUFFERRANGEPROC mapBufferRange;
PFNGLUNMAPBUFFERPROC unmapBuffer;

template <class F>
bool Load(F& f, const char* name) {
  f = reinterpret_cast<F>(glfwGetProcAddress(name));
  return f != nullptr;
}

}  // namespace

bool SoftwareRenderer(const char* renderer) {
  if (renderer == nullptr) return true;  // unknown: the plain path is safe everywhere
  const std::string_view r(renderer);
  for (std::string_view soft : {"llvmpipe", "softpipe", "Software Rasterizer"})
    if (r.find(soft) != std::string_view::npos) return true;
  return false;
}

bool UnpackBuffer::Start() {
  if (started_) return true;
  // Core since 3.0, and this layer's contexts are 3.0 at least; the calls may still be missing.
  if (!Load(genBuffers, "glGenBuffers") || !Load(deleteBuffers, "glDeleteBuffers") ||
      !Load(bindBuffer, "glBindBuffer") || !Load(bufferData, "glBufferData") ||
      !Load(mapBufferRange, "glMapBufferRange") || !Load(unmapBuffer, "glUnmapBuffer"))
    return false;
  genBuffers(1, &buffer_);
  started_ = buffer_ != 0;
  return started_;
}

void UnpackBuffer::Stop() {
  if (buffer_ != 0) deleteBuffers(1, &buffer_);
  buffer_ = 0;
  started_ = false;
}

bool UnpackBuffer::SubImage(int y, int w, int rows, const uint8_t* rgba) {
  if (!started_) return false;
  const auto bytes = GLsizeiptr(size_t(w) * size_t(rows) * 4);
  bindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer_);
  // A fresh store for each band: the driver may still be reading the last one.
  bufferData(GL_PIXEL_UNPACK_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
  void* to = mapBufferRange(GL_PIXEL_UNPACK_BUFFER, 0, bytes, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
  bool ok = to != nullptr;
  if (ok) {
    std::memcpy(to, rgba, size_t(bytes));
    ok = unmapBuffer(GL_PIXEL_UNPACK_BUFFER) == GL_TRUE;  // false: the store was lost meanwhile
  }
  if (ok) glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, w, rows, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // Unbound at once: any other upload takes its pointer as client memory again.
  bindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  return ok && glGetError() == GL_NO_ERROR;
}

}  // namespace quev::ui
