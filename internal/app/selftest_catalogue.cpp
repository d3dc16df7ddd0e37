// The self-test's step catalogue as one table, the profile filter and the family registry.
#include <algorithm>
#include <cstdlib>
#include <map>

#include "app/live_link.hpp"
#include "app/selftest.hpp"

namespace quev::app {

std::set<std::string, std::less<>> studioOnlySteps;
std::set<std::string, std::less<>> teachOnlySteps;

const std::vector<catalogueRow>& selftestCatalogue() {
  // Build order; "live" is appended only for a teach program that dialled a studio.
  static const std::vector<catalogueRow> rows = {
    {"load", "", "both", "load"},
    {"light-dark-zh", "native-light-dark-zh.png", "studio", "base"},
    {"teach-legacy", "", "teach", "legacy"},
    {"teach-start", "", "teach", "base"},
    {"interact-viewer", "", "both", "interact"},
    {"interact-pan", "", "both", "interact"},
    {"interact-shift-zoom-in", "", "both", "interact"},
    {"interact-shift-zoom-out", "", "both", "interact"},
    {"interact-measure", "", "studio", "interact"},
    {"align-dark-zh", "native-align-dark-zh.png", "teach", "base"},
    {"interact-align-roi", "", "teach", "interact"},
    {"align-template-image", "", "teach", "bench"},
    {"align-overlay", "", "teach", "bench"},
    {"align-slight", "native-align-slight.png", "teach", "bench"},
    {"align-aligned", "native-align-aligned.png", "teach", "bench"},
    {"align-aligned-zoom", "native-align-aligned-zoom.png", "teach", "bench"},
    {"align-aligned-reset", "", "teach", "bench"},
    {"align-border", "native-align-border.png", "teach", "bench"},
    {"align-border-reset", "", "teach", "bench"},
    {"align-offset", "native-align-offset.png", "teach", "bench"},
    {"align-lift", "native-align-lift.png", "teach", "bench"},
    {"align-reset", "", "teach", "bench"},
    {"align-design", "native-align-design.png", "teach", "bench"},
    {"align-casual", "native-align-casual.png", "teach", "bench"},
    {"align-casual-image", "", "teach", "bench"},
    {"align-design-reset", "", "teach", "bench"},
    {"defect-dark-zh", "native-defect-dark-zh.png", "both", "base"},
    {"interact-defect-rect", "", "studio", "interact"},
    {"interact-defect-ellipse", "", "studio", "interact"},
    {"interact-defect-polygon", "", "studio", "interact"},
    {"interact-defect-probe", "", "teach", "interact"},
    {"defect-light-en", "native-defect-light-en.png", "both", "base"},
    {"align-light-ko", "native-align-light-ko.png", "teach", "base"},
    {"light-light-ko", "native-light-light-ko.png", "studio", "base"},
    {"defect-color-red", "native-defect-color-red.png", "studio", "colour"},
    {"defect-color-green", "native-defect-color-green.png", "studio", "colour"},
    {"defect-color-blue", "native-defect-color-blue.png", "studio", "colour"},
    {"defect-params-dialog", "native-defect-params-dialog.png", "teach", "colour"},
    {"inspect-good", "", "teach", "colour"},
    {"inspect-overkill", "native-defect-inspect-overkill.png", "teach", "colour"},
    {"inspect-size", "native-defect-inspect-size.png", "teach", "colour"},
    {"inspect-miss", "native-defect-inspect-miss.png", "teach", "colour"},
    {"inspect-relearn", "", "teach", "colour"},
    {"palette-caps", "native-palette-caps.png", "both", "palette"},
    {"palette-focus", "native-palette-focus.png", "both", "palette"},
    {"palette-focus-off", "", "both", "palette"},
    {"select-setup", "", "studio", "palette"},
    {"select-pick", "", "studio", "palette"},
    {"select-ctrl", "", "studio", "palette"},
    {"select-rect", "", "studio", "palette"},
    {"select-edit", "", "studio", "palette"},
    {"select-caps", "", "studio", "palette"},
    {"product-variation", "", "studio", "product"},
    {"product-off", "", "studio", "product"},
    {"product-on", "", "studio", "product"},
    {"defaults-detected", "native-defect-virtual.png", "teach", "product"},
    {"edge-margin-off", "native-defect-edge-off.png", "teach", "product"},
    {"edge-margin-on", "", "teach", "product"},
    {"snap-camera", "native-defect-snap.png", "teach", "snap"},
    {"snap-stale", "native-defect-snap-stale.png", "teach", "snap"},
    {"snap-resnap", "", "teach", "snap"},
    {"snap-channel", "", "teach", "snap"},
    {"snap-load", "", "teach", "snap"},
    {"snap-off", "", "teach", "snap"},
    {"bg-global-learn", "", "teach", "background"},
    {"bg-global-blobs", "", "teach", "background"},
    {"bg-local-learn", "", "teach", "background"},
    {"bg-local-dots", "", "teach", "background"},
    {"studio-save", "native-studio-save.png", "studio", "studio"},
    {"studio-warp", "native-studio-warp.png", "studio", "studio"},
    {"studio-warp-reset", "", "studio", "studio"},
    {"tile-setup", "", "teach", "background"},
    {"tile-abs", "native-defect-tile-abs.png", "teach", "background"},
    {"tile-pct", "native-defect-tile-pct.png", "teach", "background"},
    {"tile-union", "", "teach", "background"},
    {"tile-size", "", "teach", "background"},
    {"tile-reset", "", "teach", "background"},
    {"studio-scenario", "native-studio-scenario.png", "studio", "studio"},
    {"manual-on", "", "teach", "manual"},
    {"manual-inspect", "", "teach", "manual"},
    {"manual-load", "", "teach", "manual"},
    {"manual-load-inspect", "", "teach", "manual"},
    {"manual-restore", "", "teach", "manual"},
    {"flow-attach", "native-roi-dark-zh.png", "teach", "flow"},
    {"flow-draw", "", "teach", "flow"},
    {"flow-confirm", "native-roi-aligned-zh.png", "teach", "flow"},
    {"flow-channel-green", "native-roi-aligned-green-zh.png", "teach", "flow"},
    {"flow-channel-blue", "native-roi-aligned-blue-zh.png", "teach", "flow"},
    {"flow-edit", "", "teach", "flow"},
    {"golden-attach", "native-golden-dark-zh.png", "teach", "golden"},
    {"golden-range", "native-golden-range-dark-zh.png", "teach", "golden"},
    {"golden-morph", "", "teach", "golden"},
    {"golden-undo", "", "teach", "golden"},
    {"golden-padding", "native-golden-padding-dark-zh.png", "teach", "golden"},
    {"golden-padding-zero", "", "teach", "golden"},
    {"golden-srinset", "", "teach", "golden"},
    {"golden-add-rect", "native-golden-add-dark-zh.png", "teach", "golden"},
    {"golden-erase-ellipse", "", "teach", "golden"},
    {"golden-add-polygon", "", "teach", "golden"},
    {"golden-add-mingv", "", "teach", "golden"},
    {"golden-area", "", "teach", "golden"},
    {"golden-save", "", "teach", "golden"},
    {"golden-load", "native-golden-saved-dark-zh.png", "teach", "golden"},
    {"golden-i18n-en", "native-golden-light-en.png", "teach", "golden"},
    {"golden-i18n-ko", "native-golden-dark-ko.png", "teach", "golden"},
    {"golden-inspect", "native-golden-inspect-dark-zh.png", "teach", "golden"},
    {"golden-e2e-good", "native-golden-good-dark-zh.png", "teach", "golden"},
    {"golden-e2e-defects", "native-golden-defects-dark-zh.png", "teach", "golden"},
    {"defect-usermask-ready", "", "teach", "usermask"},
    {"defect-usermask-draw", "native-defect-usermask-dark-zh.png", "teach", "usermask"},
    {"golden-user-sr-region", "", "teach", "usermask"},
    {"golden-user-clear", "", "teach", "usermask"},
    {"golden-user-baseline", "", "teach", "usermask"},
    {"golden-user-metal-keeps-sr", "", "teach", "usermask"},
    {"golden-user-sr-removes", "native-defect-usermask-result-dark-zh.png", "teach", "usermask"},
    {"golden-user-restore", "", "teach", "usermask"},
    {"defect-focus-metal", "native-defect-focus-metal-dark-zh.png", "teach", "focus"},
    {"defect-focus-sr", "native-defect-focus-sr-dark-zh.png", "teach", "focus"},
    {"defect-focus-bright", "native-defect-focus-bright-dark-zh.png", "teach", "focus"},
    {"defect-focus-dark", "native-defect-focus-dark-dark-zh.png", "teach", "focus"},
    {"defect-focus-usermask-target", "", "teach", "focus"},
    {"defect-focus-reset", "", "teach", "focus"},
    {"profile-switch", "native-profile-studio.png", "teach", "profile"},
    {"update-check", "native-update.png", "both", "update"},
    {"roles-operator", "native-operator-align-zh.png", "teach", "roles"},
    {"roles-confirm", "native-operator-aligned-zh.png", "teach", "roles"},
    {"roles-golden", "native-operator-golden-zh.png", "teach", "roles"},
    {"roles-flat-channel", "native-operator-flat-channel-zh.png", "teach", "roles"},
    {"roles-inspect", "native-operator-inspect-zh.png", "teach", "roles"},
    {"roles-inspect-en", "native-operator-inspect-light-en.png", "teach", "roles"},
    {"roles-login", "", "teach", "roles"},
    {"studio-login", "", "studio", "roles"},
    {"live", "native-live.png", "linked", "live"},
  };
  return rows;
}

void initSelftestSteps() {
  studioOnlySteps.clear();
  teachOnlySteps.clear();
  for (const catalogueRow& r : selftestCatalogue()) {
    if (r.profiles == kStudio) studioOnlySteps.emplace(r.name);
    if (r.profiles == kTeach) teachOnlySteps.emplace(r.name);
  }
}

std::vector<selftestStep> catalogueSteps() {
  std::vector<selftestStep> list;
  std::optional<selftestStep> legacy;
  for (const catalogueRow& r : selftestCatalogue()) {
    if (r.profiles == "linked") continue;
    selftestStep s{std::string(r.name), {}, std::string(r.shot)};
    if (r.name == "teach-legacy") {
      legacy = std::move(s);
    } else {
      list.push_back(std::move(s));
    }
  }
  if (legacy) insertBefore(list, std::move(*legacy), "teach-start");
  return list;
}

void insertBefore(std::vector<selftestStep>& list, selftestStep s, std::string_view before) {
  auto at = std::find_if(list.begin(), list.end(), [before](const selftestStep& e) { return e.name == before; });
  list.insert(at, std::move(s));
}

void filterSteps(std::vector<selftestStep>& list, std::string_view profile) {
  const auto& other = profile == kStudio ? teachOnlySteps : studioOnlySteps;
  std::erase_if(list, [&other](const selftestStep& s) { return other.contains(s.name); });
}

namespace {

std::map<std::string, selftestFamily, std::less<>>& families() {
  static std::map<std::string, selftestFamily, std::less<>> f;
  return f;
}

}  // namespace

void registerSelftestFamily(std::string_view family, selftestFamily build) {
  families()[std::string(family)] = std::move(build);
}

void clearSelftestFamilies() { families().clear(); }

void bindFamilies(Selftest& st, std::vector<selftestStep>& list) {
  std::map<std::string, selftestStep, std::less<>> bound;
  for (const auto& [name, build] : families())
    for (selftestStep& s : build(st)) bound[s.name] = std::move(s);
  for (selftestStep& s : list) {
    auto it = bound.find(s.name);
    if (it == bound.end()) continue;
    std::string shot = std::move(s.shot);
    s = std::move(it->second);
    s.shot = std::move(shot);
  }
}

std::unique_ptr<Selftest> NewSelftest(App& a, std::string out) {
  auto st = std::make_unique<Selftest>(a, std::move(out));
  if (const char* pw = std::getenv(kAdminPasswordVar); pw && *pw) st->adminPassword = std::string(pw);
  ::unsetenv(kAdminPasswordVar);  // no child inherits it
  std::vector<selftestStep> list = catalogueSteps();
  filterSteps(list, a.profile);
  if (a.profile != kStudio && a.live && a.live->cli) {
    for (const catalogueRow& r : selftestCatalogue())
      if (r.profiles == "linked") list.push_back({std::string(r.name), {}, std::string(r.shot)});
  }
  bindFamilies(*st, list);
  st->steps = std::move(list);
  return st;
}

}  // namespace quev::app
