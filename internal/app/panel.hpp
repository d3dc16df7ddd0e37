// The page interface and its optional extensions, found on the page object when they are used.
#pragma once

#include <string>
#include <vector>

#include "ui/palette.hpp"
#include "ui/tabs.hpp"
#include "ui/viewer.hpp"

namespace quev::app {

class Panel {
 public:
  virtual ~Panel() = default;
  // The page became the active page; it starts whatever its view needs.
  virtual void Activate() = 0;
  virtual void Deactivate() = 0;
  virtual void DrawLeft() = 0;
  virtual void DrawRight() = 0;
  // The status bar's grey-value text for image pixel (x, y); empty shows "GV —".
  virtual std::string Hover(int x, int y) = 0;
  virtual std::string ID() const = 0;
  virtual void LightChanged() = 0;
  virtual void ModelLoaded() = 0;
  // Marks over the image, in image coordinates, during the viewer's draw.
  virtual void Overlay(ui::Overlay& o) = 0;
  // True when the page consumed the event.
  virtual bool Pointer(const ui::PointerEvent& e) = 0;
  virtual void Selftest() = 0;
  // The tab caption, translated, asked every frame.
  virtual std::string Title() = 0;
};

// Every frame, for every page of the profile, hidden ones included.
class Ticker {
 public:
  virtual ~Ticker() = default;
  virtual void Tick() = 0;
};

// Every frame after the status bar, for the page being shown.
class DialogPanel {
 public:
  virtual ~DialogPanel() = default;
  virtual void DrawDialogs() = 0;
};

struct SubTabList {
  std::vector<ui::SubTabItem> items;  // none: no strip
  int selected = 0;
};

// Every frame for the page being shown: its sub-tab strip.
class SubTabPanel {
 public:
  virtual ~SubTabPanel() = default;
  virtual void SelectSubTab(int index) = 0;
  virtual std::string SubTabNote() = 0;
  virtual SubTabList SubTabs() = 0;
};

// The tool palette's view of a page, and a page's wish to hide it.
using PaletteHost = ui::PaletteHost;
using PaletteHider = ui::PaletteHider;

// Once at exit, for every page of the current profile that has it.
class Closer {
 public:
  virtual ~Closer() = default;
  virtual void Close() = 0;
};

}  // namespace quev::app
