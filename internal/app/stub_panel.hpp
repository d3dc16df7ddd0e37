// A page that shows nothing yet: its identity and title, and empty page operations.
#pragma once

#include <string>

#include "app/panel.hpp"
#include "app/text.hpp"

namespace quev::app {

class App;

class StubPanel : public Panel {
 public:
  StubPanel(App& app, std::string id, std::string titleKey) : app_(app), id_(std::move(id)), titleKey_(std::move(titleKey)) {}
  void Activate() override {}
  void Deactivate() override {}
  void DrawLeft() override {}
  void DrawRight() override {}
  std::string Hover(int, int) override { return {}; }
  std::string ID() const override { return id_; }
  void LightChanged() override {}
  void ModelLoaded() override {}
  void Overlay(ui::Overlay&) override {}
  bool Pointer(const ui::PointerEvent&) override { return false; }
  void Selftest() override {}
  std::string Title() override { return T(titleKey_); }

  App& app() const { return app_; }
  const std::string& titleKey() const { return titleKey_; }

 private:
  App& app_;
  std::string id_, titleKey_;
};

}  // namespace quev::app
