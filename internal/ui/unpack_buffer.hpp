// Texture rows filled through a pixel-unpack buffer: the UI thread only copies the rows into
// memory the driver owns, and the driver moves them into the texture on its own time.
#pragma once

#include <cstdint>

namespace quev::ui {

class UnpackBuffer {
 public:
  // Loads the buffer calls of the current context; false when it lacks them.
  bool Start();
  // Deletes the buffer; the context that Start saw must be current.
  void Stop();
  bool Started() const { return started_; }
  // Fills rows [y, y + rows) of the bound 2D texture, w pixels wide, from rgba (rows packed,
  // RGBA8). False when the driver refused; the texture's rows are then unspecified.
  bool SubImage(int y, int w, int rows, const uint8_t* rgba);

 private:
  bool started_ = false;
  unsigned buffer_ = 0;
};

// Whether the renderer named so draws in software: there the buffer only adds a copy.
bool SoftwareRenderer(const char* renderer);

}  // namespace quev::ui
