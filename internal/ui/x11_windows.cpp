// X11 window search, geometry and placement on a display connection of each call's own.
#include "ui/x11_windows.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/Xutil.h>
// Xlibint.h defines these as macros.
#undef min
#undef max

#include <algorithm>
#include <vector>

namespace quev::ui {
namespace {

// Errors of a connection are noted here instead of reaching the process-wide handler (whose
// default ends the process). Each connection is used by one thread only, and Xlib reports its
// errors on the thread that made the request.
thread_local bool tXError = false;

Bool SwallowError(Display*, XErrorEvent*, xError*) {
  tXError = true;
  return False;  // handled: not passed on to the process-wide handler
}

class Connection {
 public:
  Connection() : d_(XOpenDisplay(nullptr)) {
    if (d_ == nullptr) return;
    for (int code = 1; code < 256; ++code) XESetWireToError(d_, code, SwallowError);
    tXError = false;
  }
  ~Connection() {
    if (d_ != nullptr) XCloseDisplay(d_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Display* get() const { return d_; }
  explicit operator bool() const { return d_ != nullptr; }
  // Waits until the server has handled every request; false when one of them failed.
  bool Synced() {
    XSync(d_, False);
    bool ok = !tXError;
    tXError = false;
    return ok;
  }

 private:
  Display* d_;
};

// A 32-bit CARDINAL property of at most max values; nothing when it is absent or of another
// type or format.
std::optional<std::vector<unsigned long>> Cardinals(Display* d, Window w, Atom prop, long max) {
  if (prop == None) return std::nullopt;
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  int rc = XGetWindowProperty(d, w, prop, 0, max, False, XA_CARDINAL, &type, &format, &n, &after, &data);
  std::optional<std::vector<unsigned long>> out;
  if (rc == Success && type == XA_CARDINAL && format == 32 && data != nullptr) {
    auto* v = reinterpret_cast<unsigned long*>(data);  // format 32 arrives as longs
    out.emplace(v, v + n);
  }
  if (data != nullptr) XFree(data);
  return out;
}

std::vector<Window> ChildrenTopFirst(Display* d, Window w) {
  Window root = 0, parent = 0, *kids = nullptr;
  unsigned int n = 0;
  std::vector<Window> out;
  if (XQueryTree(d, w, &root, &parent, &kids, &n) != 0 && kids != nullptr) {
    out.assign(kids, kids + n);
    std::reverse(out.begin(), out.end());  // the server lists them bottom first
  }
  if (kids != nullptr) XFree(kids);
  return out;
}

struct Search {
  Display* d;
  Atom pidAtom;
  unsigned long pid;
};

// Window-manager frames hold the client one or two levels down.
constexpr int kFrameDepth = 3;

std::optional<Window> Find(const Search& s, Window w, int depth) {
  if (auto pid = Cardinals(s.d, w, s.pidAtom, 2)) {
    // A client window: it is ours or not, its own sub-windows are never main windows.
    if (pid->size() != 1 || (*pid)[0] != s.pid) return std::nullopt;
    XWindowAttributes a;
    if (XGetWindowAttributes(s.d, w, &a) == 0) return std::nullopt;
    if (a.map_state != IsViewable || a.width < kMinMainWindowW || a.height < kMinMainWindowH) return std::nullopt;
    return w;
  }
  if (depth >= kFrameDepth) return std::nullopt;
  for (Window c : ChildrenTopFirst(s.d, w)) {
    if (auto found = Find(s, c, depth + 1)) return found;
  }
  return std::nullopt;
}

struct Extents {
  int left = 0, right = 0, top = 0, bottom = 0;
};

Extents FrameExtents(Display* d, Window w) {
  Extents e;
  auto v = Cardinals(d, w, XInternAtom(d, "_NET_FRAME_EXTENTS", True), 4);
  if (v && v->size() == 4) {
    e.left = int((*v)[0]);
    e.right = int((*v)[1]);
    e.top = int((*v)[2]);
    e.bottom = int((*v)[3]);
  }
  return e;
}

}  // namespace

std::optional<XWindowID> windowOfProcess(pid_t pid) {
  Connection c;
  if (!c || pid <= 0) return std::nullopt;
  Display* d = c.get();
  Search s{d, XInternAtom(d, "_NET_WM_PID", True), static_cast<unsigned long>(pid)};
  if (s.pidAtom == None) return std::nullopt;  // no window carries a process id at all
  for (int i = 0; i < ScreenCount(d); ++i) {
    for (Window top : ChildrenTopFirst(d, RootWindow(d, i))) {
      if (auto w = Find(s, top, 1)) return *w;
    }
  }
  return std::nullopt;
}

std::optional<WindowRect> windowRect(XWindowID id) {
  Connection c;
  if (!c || id == 0) return std::nullopt;
  Display* d = c.get();
  Window w = Window(id);
  XWindowAttributes a;
  if (XGetWindowAttributes(d, w, &a) == 0) return std::nullopt;
  int x = 0, y = 0;
  Window child = 0;
  if (XTranslateCoordinates(d, w, a.root, 0, 0, &x, &y, &child) == 0) return std::nullopt;
  Extents e = FrameExtents(d, w);
  if (!c.Synced()) return std::nullopt;
  return WindowRect{x - e.left, y - e.top, a.width + e.left + e.right, a.height + e.top + e.bottom};
}

bool moveResizeWindow(XWindowID id, const WindowRect& r) {
  Connection c;
  if (!c || id == 0) return false;
  Display* d = c.get();
  Window w = Window(id);
  // The window manager puts the frame's corner at the requested position and the client inside.
  Extents e = FrameExtents(d, w);
  int cw = std::max(1, r.W - e.left - e.right), ch = std::max(1, r.H - e.top - e.bottom);
  XMoveResizeWindow(d, w, r.X, r.Y, unsigned(cw), unsigned(ch));
  return c.Synced();
}

std::optional<WindowRect> screenWorkArea(XWindowID id) {
  Connection c;
  if (!c || id == 0) return std::nullopt;
  Display* d = c.get();
  XWindowAttributes a;
  if (XGetWindowAttributes(d, Window(id), &a) == 0 || a.screen == nullptr) return std::nullopt;
  Window root = RootWindowOfScreen(a.screen);
  WindowRect whole{0, 0, WidthOfScreen(a.screen), HeightOfScreen(a.screen)};
  // Four values per desktop: x, y, width, height.
  auto area = Cardinals(d, root, XInternAtom(d, "_NET_WORKAREA", True), 4 * 64);
  if (!area || area->size() < 4) return whole;
  size_t desk = 0;
  if (auto cur = Cardinals(d, root, XInternAtom(d, "_NET_CURRENT_DESKTOP", True), 1); cur && cur->size() == 1) {
    if (((*cur)[0] + 1) * 4 <= area->size()) desk = (*cur)[0];
  }
  const auto* v = area->data() + desk * 4;
  WindowRect r{int(v[0]), int(v[1]), int(v[2]), int(v[3])};
  if (r.W <= 0 || r.H <= 0) return whole;
  return r;
}

}  // namespace quev::ui
