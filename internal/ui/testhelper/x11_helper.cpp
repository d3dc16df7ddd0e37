// A program with several windows for the window-search tests. It shows, from the bottom of the
// stacking order up: a 300x200 window, the 400x300 main window (inside a frame window without a
// process id when QUEV_X11_HELPER_MODE is "framed"), an unmapped 500x400 window and a 150x100
// one on top; with "exit" it ends at once; with "badpid" only 400x300 windows whose process id has the wrong type or length.
// Once all are shown it writes the main window's id to the file named by QUEV_X11_HELPER_READY
// and waits to be ended; it also ends when its parent or the X server goes.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

Display* d;

Window Make(Window parent, int x, int y, int w, int h, bool withPid) {
  Window win = XCreateSimpleWindow(d, parent, x, y, unsigned(w), unsigned(h), 0, 0, 0);
  if (withPid) {
    long pid = getpid();
    XChangeProperty(d, win, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
  }
  return win;
}

}  // namespace

int main() {
  const char* m = std::getenv("QUEV_X11_HELPER_MODE");
  std::string mode = m != nullptr ? m : "";
  if (mode == "exit") return 0;  // a peer that ends before it shows anything
  d = XOpenDisplay(nullptr);
  if (d == nullptr) return 2;
  Window root = DefaultRootWindow(d);
  Window main = 0;
  if (mode == "badpid") {
    Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    long pids[2] = {getpid(), getpid()};
    Window a = Make(root, 0, 0, 400, 300, false);
    XChangeProperty(d, a, pidAtom, XA_STRING, 8, PropModeReplace, reinterpret_cast<const unsigned char*>("1234"), 4);
    Window b = Make(root, 0, 0, 400, 300, false);
    XChangeProperty(d, b, pidAtom, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(pids), 2);
    Window c = Make(root, 0, 0, 400, 300, false);
    XChangeProperty(d, c, pidAtom, XA_CARDINAL, 16, PropModeReplace, reinterpret_cast<unsigned char*>(pids), 1);
    XMapWindow(d, a);
    XMapWindow(d, b);
    XMapWindow(d, c);
  } else {
    XMapWindow(d, Make(root, 10, 10, 300, 200, true));
    if (mode == "framed") {
      Window frame = Make(root, 40, 30, 420, 330, false);
      main = Make(frame, 10, 20, 400, 300, true);
      XMapWindow(d, main);
      XMapWindow(d, frame);
    } else {
      main = Make(root, 50, 50, 400, 300, true);
      XMapWindow(d, main);
    }
    Make(root, 0, 0, 500, 400, true);  // never mapped
    XMapWindow(d, Make(root, 0, 0, 150, 100, true));
  }
  XSync(d, False);
  if (const char* ready = std::getenv("QUEV_X11_HELPER_READY")) {
    std::string tmp = std::string(ready) + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "w");
    if (f == nullptr) return 3;
    std::fprintf(f, "%lu\n", static_cast<unsigned long>(main));
    std::fclose(f);
    std::rename(tmp.c_str(), ready);
  }
  // Ends with the test that started it, also when that one dies without ending it.
  const pid_t parent = getppid();
  while (getppid() == parent) {
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    ::poll(&p, 1, 100);
    while (XPending(d) > 0) {  // when the server has gone, Xlib ends the program here
      XEvent e;
      XNextEvent(d, &e);
    }
  }
  return 0;
}
