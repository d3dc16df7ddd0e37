// The role steps: the operator's pages, Confirm, golden page, flat channel and inspection, and
// the administrator login of both profiles.
#include <fmt/format.h>

#include <memory>

#include "app/defect/align_explain.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/golden/golden_queries.hpp"
#include "app/selftest/families.hpp"
#include "app/selftest/flow_state.hpp"
#include "app/selftest/pages.hpp"
#include "app/text.hpp"
#include "common/format.hpp"
#include "core/light.hpp"

namespace quev::app::selftest {

using defect::DefectPanel;

namespace {

std::string activeID(const App& a) {
  const Panel* p = a.ActivePanel();
  return p ? p->ID() : std::string();
}

// Unset or empty variable: the step tries nothing.
std::string noPassword(std::string_view step) {
  return fmt::format("{}: no administrator password for the self-test ({})", step, kAdminPasswordVar);
}

struct loginTries {
  bool tried = false;
  bool wrong = false, unknown = false, admin = false, operatorLogin = false;
  access::Role afterFirst = access::Role::None;
  bool stillNone = false;
  size_t lockedPages = 0;
};

selftestStep operatorStep() {
  selftestStep s{"roles-operator"};
  s.enter = [](App& a) {
    setThemeLang(a, "dark", "zh");
    a.SetRole(access::Role::Operator);
  };
  s.check = [](Selftest& st) -> checkResult {
    App& a = st.a;
    const std::string pages = pageIDs(a);
    const auto fail = [](std::string m) { return checkResult{{}, "roles-operator: " + std::move(m)}; };
    if (pages != "op-align,golden,op-inspect")
      return fail(fmt::format("visible pages {}, want op-align,golden,op-inspect", common::Quote(pages)));
    if (a.Role() != access::Role::Operator) return fail(fmt::format("role {}, want operator", roleName(a.Role())));
    const Panel* before = a.ActivePanel();
    for (std::string_view id : {"roi", "align", "defect", "light"}) {
      if (a.PageVisible(id)) return fail(fmt::format("page {} is visible to the operator", common::Quote(id)));
      if (a.ShowPage(id)) return fail(fmt::format("ShowPage({}) succeeded for the operator", common::Quote(id)));
      if (a.ActivePanel() != before)
        return fail(fmt::format("a refused ShowPage({}) switched to {}", common::Quote(id), common::Quote(activeID(a))));
    }
    if (!a.panelByID("roi")) return fail("the roi page was not constructed");
    if (a.PageVisible("roi")) return fail("the roi page is reachable through the visible pages");
    if (activeID(a) != "op-align") return fail(fmt::format("active page {}, want op-align", common::Quote(activeID(a))));
    if (auto* dp = defect::defectPanelOf(&a); dp && !dp->InspectBlocked())
      return fail("detection is not blocked for the operator");
    return {{{"pages", pages}, {"role", roleName(a.Role())}}, ""};
  };
  return s;
}

selftestStep confirmStep(Selftest& st) {
  selftestStep s{"roles-confirm"};
  s.enter = [&st](App&) {
    if (auto* fp = flowPanel(st, "op-align", false)) fp->confirm();
  };
  s.check = [](Selftest& st) -> checkResult {
    const AlignFlow* f = st.a.align.get();
    if (!f || !f->Armed) return {{}, "roles-confirm: the operator Confirm did not arm the flow"};
    DefectPanel* dp = defect::defectPanelOf(&st.a);
    const defect::alignState state = dp ? dp->AlignState() : defect::alignOff;
    if (state != defect::alignDone)
      return {{}, fmt::format("roles-confirm: align state {}, want done", stateName(state))};
    if (dp->InspectBlocked()) return {{}, "roles-confirm: detection is still blocked after the Confirm"};
    return {};
  };
  return s;
}

selftestStep goldenOperatorStep() {
  selftestStep s{"roles-golden"};
  s.enter = [](App& a) {
    setThemeLang(a, "dark", "zh");
    gotoPage(a, "golden");
  };
  s.check = [](Selftest& st) -> checkResult {
    App& a = st.a;
    if (a.Role() != access::Role::Operator)
      return {{}, fmt::format("roles-golden: role {}, want operator", roleName(a.Role()))};
    if (activeID(a) != "golden") return {{}, "roles-golden: the golden page is not shown to the operator"};
    const golden::goldenQueries* b = golden::boardOf(&a);
    if (!b || !b->Ready()) return {{}, "roles-golden: the golden board is not ready"};
    if (!a.Viewer || !a.Viewer->HasImage()) return {{}, "roles-golden: the viewer shows no picture"};
    const auto d = b->Derived();
    return {{{"pages", pageIDs(a)}, {"metalPx", d ? d->metalPx : 0}}, ""};
  };
  return s;
}

core::LightSetting redOnly() {
  core::LightSetting l = core::DefaultLightSetting();
  l.Channels = {{core::LightRed, 512, true}, {core::LightGreen, 0, false}, {core::LightBlue, 0, false},
                {core::LightWhite, 0, false}};
  return l;
}

selftestStep flatChannelStep() {
  selftestStep s{"roles-flat-channel"};
  s.enter = [](App& a) {
    a.Light = redOnly();
    a.NotifyLightChanged();
    if (auto* dp = defect::defectPanelOf(&a)) {
      dp->SetChannel(1);
      dp->RequestCapture();
    }
  };
  s.check = [](Selftest& st) -> checkResult {
    App& a = st.a;
    DefectPanel* dp = defect::defectPanelOf(&a);
    const auto restore = [&a, dp] {
      a.Light = core::DefaultCaptureLight();
      a.NotifyLightChanged();
      if (dp) {
        dp->SetChannel(0);
        dp->RequestCapture();
      }
    };
    const auto fail = [&restore](std::string m) {
      restore();
      return checkResult{{}, "roles-flat-channel: " + std::move(m)};
    };
    if (!dp) return fail("no alignment outcome");
    const std::string ex = explanation(a, *dp);
    if (dp->AlignState() != defect::alignFailed)
      return fail(fmt::format("align state {}, want failed: {}", stateName(dp->AlignState()), ex));
    const auto out = dp->AlignOutcome();
    if (!out) return fail("no alignment outcome");
    if (out->Channel != 1) return fail(fmt::format("outcome channel {}, want green", out->Channel));
    if (!out->TplFlat) return fail(fmt::format("the design template of channel green is not flat: {}", ex));
    for (const auto& m : out->Report.Matches)
      if (m.Located)
        return fail(fmt::format("ROI {} was located although the channel has no light", common::Quote(m.Name)));
    if (!dp->InspectBlocked()) return fail(fmt::format("detection is not blocked after the failed alignment: {}", ex));
    auto* op = flowPanel(st, "op-align", false);
    if (!op) return fail("the op-align page is not an alignment panel");
    const std::string reason = op->reason();
    if (reason != ex) return fail(fmt::format("reason {}, want {}", common::Quote(reason), common::Quote(ex)));
    if (reason.find(T("alignx.ch.green")) == std::string::npos)
      return fail(fmt::format("reason {} does not name the green channel", common::Quote(reason)));
    if (reason.find(T("alignx.hintLight")) == std::string::npos)
      return fail(fmt::format("reason {} does not carry the light hint", common::Quote(reason)));
    if (reason.find("alignx.") != std::string::npos)
      return fail(fmt::format("reason {} contains a raw translation key", common::Quote(reason)));
    const size_t boxes = a.align ? a.align->Rois.size() : 0;
    restore();
    return {{{"channel", "green"}, {"boxes", boxes}, {"text", reason}}, ""};
  };
  return s;
}

selftestStep inspectStep() {
  auto switched = std::make_shared<bool>(false);
  selftestStep s{"roles-inspect"};
  s.enter = [switched](App& a) {
    *switched = a.ShowPage("op-inspect");
    if (auto* dp = defect::defectPanelOf(&a)) dp->RunInspect();
  };
  s.check = [switched](Selftest& st) -> checkResult {
    if (!*switched) return {{}, "roles-inspect: ShowPage(op-inspect) was refused"};
    DefectPanel* dp = defect::defectPanelOf(&st.a);
    if (!dp || !dp->Report()) return {{}, "roles-inspect: no report"};
    if (activeID(st.a) != "op-inspect")
      return {{}, fmt::format("roles-inspect: active page {}, want op-inspect", common::Quote(activeID(st.a)))};
    return {{{"defects", dp->Report()->Defects.size()}}, ""};
  };
  return s;
}

selftestStep inspectEnStep() {
  selftestStep s{"roles-inspect-en"};
  s.enter = [](App& a) { setThemeLang(a, "light", "en"); };
  s.check = [](Selftest& st) -> checkResult {
    DefectPanel* dp = defect::defectPanelOf(&st.a);
    if (!dp || !dp->Report()) return {{}, "roles-inspect-en: no report"};
    return {};
  };
  return s;
}

selftestStep loginStep(Selftest& st) {
  auto r = std::make_shared<loginTries>();
  selftestStep s{"roles-login"};
  s.enter = [&st, r](App& a) {
    if (st.adminPassword) {
      const std::string& pw = *st.adminPassword;
      r->tried = true;
      r->wrong = a.TryLogin("admin", pw + "-wrong");
      r->afterFirst = a.Role();
      r->unknown = a.TryLogin("nobody", pw);
      r->admin = a.TryLogin("admin", pw);
    }
    setThemeLang(a, "dark", "zh");
  };
  s.check = [r](Selftest& st) -> checkResult {
    App& a = st.a;
    const auto fail = [](std::string m) { return checkResult{{}, "roles-login: " + std::move(m)}; };
    if (!r->tried) return {{}, noPassword("roles-login")};
    if (r->wrong) return fail("a wrong admin password was accepted");
    if (r->unknown) return fail("an unknown user was accepted");
    if (r->afterFirst != access::Role::Operator)
      return fail(fmt::format("role after the failed login {}, want operator", roleName(r->afterFirst)));
    if (!r->admin) return fail("the admin login was refused");
    if (a.Role() != access::Role::Admin) return fail(fmt::format("role {}, want admin", roleName(a.Role())));
    const std::string pages = pageIDs(a);
    if (pages != "roi,align,golden,defect")
      return fail(fmt::format("admin pages {}, want roi,align,golden,defect", common::Quote(pages)));
    if (a.PageVisible("op-align") || a.PageVisible("op-inspect")) return fail("an operator page is visible to the admin");
    if (a.ShowPage("op-align")) return fail("ShowPage(op-align) succeeded for the admin");
    return {{{"pages", pages}, {"role", roleName(a.Role())}}, ""};
  };
  return s;
}

}  // namespace

std::vector<selftestStep> roleSteps(Selftest& st) {
  return {operatorStep(), confirmStep(st), goldenOperatorStep(), flatChannelStep(),
          inspectStep(),  inspectEnStep(), loginStep(st)};
}

std::vector<selftestStep> studioRoleSteps(Selftest& st) {
  auto r = std::make_shared<loginTries>();
  selftestStep s{"studio-login"};
  s.enter = [&st, r](App& a) {
    if (!st.adminPassword) return;
    const std::string& pw = *st.adminPassword;
    r->tried = true;
    a.Lock();
    r->lockedPages = a.panels.size();
    r->operatorLogin = a.TryLogin("operator", "");
    r->wrong = a.TryLogin("admin", pw + "-wrong");
    r->stillNone = a.Role() == access::Role::None;
    r->admin = a.TryLogin("admin", pw);
  };
  s.check = [r](Selftest& st) -> checkResult {
    App& a = st.a;
    const auto fail = [](std::string m) { return checkResult{{}, "studio-login: " + std::move(m)}; };
    if (!r->tried) return {{}, noPassword("studio-login")};
    if (r->lockedPages > 0) return fail(fmt::format("{} pages visible while locked", r->lockedPages));
    if (r->operatorLogin) return fail("the studio accepted the operator login");
    if (r->wrong) return fail("a wrong admin password was accepted");
    if (!r->stillNone) return fail("a failed login left the studio unlocked");
    if (!r->admin) return fail("the admin login was refused");
    if (a.Role() != access::Role::Admin) return fail(fmt::format("role {}, want admin", roleName(a.Role())));
    if (a.panels.empty()) return fail("no pages after the login");
    if (!a.ActivePanel()) return fail("no active page after the login");
    return {{{"pages", a.panels.size()}, {"role", roleName(a.Role())}}, ""};
  };
  return {s};
}

}  // namespace quev::app::selftest
