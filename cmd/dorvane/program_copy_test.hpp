// What the program tests share: a program copy beside its own password file, and real pointer
// and key input on the test server.
#pragma once

#include <dlfcn.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/sha256.hpp"
#include "common/temp_dir.hpp"

namespace {

using namespace std::chrono_literals;

// A copy of a program beside a password file of its own (owner-only, as the programs require),
// so that the administrator logs in with password.
inline std::filesystem::path AdminCopy(const quev::common::TempDir& dir, const char* program, const char* name,
                                const char* password) {
  const std::filesystem::path exe = dir.path() / name, pw = dir.path() / "quev-passwords";
  std::filesystem::copy_file(program, exe);
  std::ofstream(pw) << "admin = " << quev::common::Sha256Hex(password) << "\n";
  std::filesystem::permissions(pw, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::replace);
  return exe;
}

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
    key_ = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(::dlsym(lib_, "XTestFakeKeyEvent"));
    keycode_ = reinterpret_cast<unsigned char (*)(void*, unsigned long)>(::dlsym(x11_, "XKeysymToKeycode"));
    if (open_ && close_ && flush_ && motion_ && button_ && key_ && keycode_) d_ = open_(nullptr);
  }
  ~FakePointer() {
    if (d_) close_(d_);
    if (lib_) ::dlclose(lib_);
    if (x11_) ::dlclose(x11_);
  }
  bool Ready() const { return d_ != nullptr; }
  // Moves there: the screen file shows the pointer, which must not hide what a test reads.
  void Move(int x, int y) {
    std::this_thread::sleep_for(150ms);  // a release counts where it happened
    motion_(d_, -1, x, y, 0);
    flush_(d_);
  }
  // Moves there, waits a little, presses and releases the left button; a longer hold spans the
  // slow frames of a loaded machine.
  void Click(int x, int y, std::chrono::milliseconds hold = 150ms) {
    motion_(d_, -1, x, y, 0);
    flush_(d_);
    std::this_thread::sleep_for(150ms);
    button_(d_, 1, 1, 0);
    flush_(d_);
    std::this_thread::sleep_for(hold);
    button_(d_, 1, 0, 0);
    flush_(d_);
  }
  // One notch of the wheel (X buttons 4 up, 5 down) where the pointer is.
  void Wheel(bool up) {
    button_(d_, up ? 4 : 5, 1, 0);
    button_(d_, up ? 4 : 5, 0, 0);
    flush_(d_);
  }
  // Presses and releases the key of an X keysym (0xffc8 F11, 0xff1b Escape).
  void Key(unsigned long keysym) {
    const unsigned code = keycode_(d_, keysym);
    key_(d_, code, 1, 0);
    key_(d_, code, 0, 0);
    flush_(d_);
  }

 private:
  void *lib_ = nullptr, *x11_ = nullptr, *d_ = nullptr;
  void* (*open_)(const char*) = nullptr;
  int (*close_)(void*) = nullptr;
  int (*flush_)(void*) = nullptr;
  int (*motion_)(void*, int, int, int, unsigned long) = nullptr;
  int (*button_)(void*, unsigned, int, unsigned long) = nullptr;
  int (*key_)(void*, unsigned, int, unsigned long) = nullptr;
  unsigned char (*keycode_)(void*, unsigned long) = nullptr;
};

}  // namespace
