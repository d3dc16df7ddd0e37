// Real pointer input on the tests' X server, for the program tests.
#pragma once

#include <dlfcn.h>

#include <chrono>
#include <thread>

// Real pointer input on the test server through its XTEST extension, loaded at run time.
class FakePointer {
 public:
  FakePointer() {
    lib_ = ::dlopen("libXtst.so.6", RTLD_NOW);
    x11_ = ::dlopen("libX11.so.6", RTLD_NOW);
    if (!lib_ || !x11_) return;
    open_ = reinterpret_cast<void* (*)(const char*)>(::dlsym(x11_, "XOpenDisplay"));
    close_ = reinterpret_cast<int (*)(void*)>(::dlsym(x11_, "XCloseDisplay"));
    flush_ = reinterpret_cast<int (*)(void*)>(::dlsym(x11_, "XFlush"));
    motion_ = reinterpret_cast<int (*)(void*, int, int, int, unsigned long)>(::dlsym(lib_, "XTestFakeMotionEvent"));
    button_ = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(::dlsym(lib_, "XTestFakeButtonEvent"));
    if (open_ && close_ && flush_ && motion_ && button_) d_ = open_(nullptr);
  }
  ~FakePointer() {
    if (d_) close_(d_);
    if (lib_) ::dlclose(lib_);
    if (x11_) ::dlclose(x11_);
  }
  bool Ready() const { return d_ != nullptr; }
  // Moves there: the screen file shows the pointer, which must not hide what a test reads.
  void Move(int x, int y) {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));  // a release counts where it happened
    motion_(d_, -1, x, y, 0);
    flush_(d_);
  }
  // Moves there, waits a little, presses and releases the left button.
  void Click(int x, int y) {
    motion_(d_, -1, x, y, 0);
    flush_(d_);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    button_(d_, 1, 1, 0);
    flush_(d_);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    button_(d_, 1, 0, 0);
    flush_(d_);
  }

 private:
  void *lib_ = nullptr, *x11_ = nullptr, *d_ = nullptr;
  void* (*open_)(const char*) = nullptr;
  int (*close_)(void*) = nullptr;
  int (*flush_)(void*) = nullptr;
  int (*motion_)(void*, int, int, int, unsigned long) = nullptr;
  int (*button_)(void*, unsigned, int, unsigned long) = nullptr;
};
