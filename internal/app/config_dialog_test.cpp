// The machine configuration dialog: names of new machines, the list's operations, path checks,
// OK, Apply and Cancel, in a headless frame where the look matters.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/config_dialog.hpp"
#include "app/dialog_fixture_test.hpp"
#include "common/fsio.hpp"
#include "ui/buttons.hpp"

namespace quev::app {
namespace {

namespace fs = std::filesystem;
using testing::DialogTest;
using testing::SampleMachine;

config::Machine Named(const char* name) {
  config::Machine m;
  m.Name = name;
  return m;
}

config::Config Machines(std::initializer_list<const char*> names) {
  config::Config c;
  for (const char* n : names) c.Machines.push_back(Named(n));
  return c;
}

std::vector<std::string> Names(const configDialog& d) {
  std::vector<std::string> out;
  for (const auto& m : d.draft->Machines) out.push_back(m.Name);
  return out;
}

bool SameColour(const ImVec4& a, const ImVec4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

TEST(ConfigNames, NewAndCopyNamesAreFreeIgnoringCase) {
  initPackage();
  const struct {
    Lang lang;
    config::Config cfg;
    const char* copyOf;  // nullptr: a new machine
    const char* want;
  } cases[] = {
      {"en", Machines({"Machine 1", "machine 2"}), nullptr, "Machine 3"},
      {"en", Machines({"MACHINE 2"}), nullptr, "Machine 1"},
      {"zh", Machines({"FM1-Line"}), nullptr, "机台 1"},
      {"ko", Machines({}), nullptr, "기계 1"},
      {"en", Machines({"FM1-Line"}), "FM1-Line", "FM1-Line (2)"},
      {"en", Machines({"FM1-Line", "FM1-Line (2)"}), "FM1-Line", "FM1-Line (3)"},
      {"en", Machines({"FM1-Line", "FM1-Line (2)"}), "FM1-Line (2)", "FM1-Line (2) (2)"},
      {"en", Machines({"fm1-line", "FM1-LINE (2)"}), "fm1-line", "fm1-line (3)"},
  };
  for (const auto& c : cases) {
    SetLang(c.lang);
    EXPECT_EQ(c.copyOf ? uniqueCopyName(c.cfg, c.copyOf) : uniqueName(c.cfg), c.want);
  }
  // Without its {n} the name text repeats itself; the search still ends.
  ResetTexts();
  EXPECT_EQ(uniqueName(Machines({"cfg.newName"})), "cfg.newName (2)");
  initPackage();
}

class ConfigDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    SetLang("en");
  }
  std::function<void()> Body() {
    return [this] { app->drawConfigDialog(); };
  }
  // The sample machine saved to a file (or a path that cannot be saved), as administrator.
  App& Saved(const std::string& path) {
    config::Config cfg = config::Default(SampleMachine());
    (void)config::Save(cfg, path);
    App& a = Make(cfg, "teach", path);
    Attach(a);
    return a;
  }
  void Open() {
    app->OpenConfigDialog();
    Frame(Body());
    Frame(Body());
  }
  // The footer buttons at u = 1 on the centred 640 x 430 window: OK, Cancel, Apply.
  void Press(int button) {
    const float sp = ImGui::GetStyle().ItemSpacing.x;
    const char* keys[] = {"cfg.ok", "cfg.cancel", "cfg.apply"};
    float right = X + 640 - 10;
    for (int i = 2; i > button; --i) right -= ui::ButtonWidth(T(keys[i])) + sp;
    Click(right - 6, Y + 400 + 6, Body());
  }
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir.path()))
      if (e.path().filename().string().starts_with(".quev-")) out.push_back(e.path().string());
    return out;
  }
  std::string In(const std::string& name) const { return (dir.path() / name).string(); }

  static constexpr float X = (kW - 640) / 2, Y = (kH - 430) / 2;
  common::TempDir dir{"quev-cfgdlg"};
};

TEST_F(ConfigDialogTest, ListOperationsSelectWhatTheyMake) {
  App& a = Make(Machines({"FM1-Line", "Other"}));
  a.machineIdx = 0;
  a.OpenConfigDialog();
  configDialog& d = a.cfgDlg;
  d.duplicate();
  EXPECT_EQ(d.selected()->Name, "FM1-Line (2)");
  d.select(0);
  d.duplicate();
  EXPECT_EQ(d.selected()->Name, "FM1-Line (3)");
  d.select(2);
  d.duplicate();
  EXPECT_EQ(Names(d), (std::vector<std::string>{"FM1-Line", "Other", "FM1-Line (2)", "FM1-Line (3)",
                                                "FM1-Line (2) (2)"}));
  d.remove();  // the last entry: the new last is selected
  EXPECT_EQ(d.sel, 3);
  d.select(1);
  d.remove();
  EXPECT_EQ(d.selected()->Name, "FM1-Line (2)");
  d.add();
  EXPECT_EQ(d.selected()->Name, "Machine 1");
  EXPECT_EQ(d.selected()->FM1, "");
  while (d.canRemove()) d.remove();
  EXPECT_EQ(d.draft->Machines.size(), 1u);
  d.remove();
  EXPECT_EQ(d.draft->Machines.size(), 1u);
  EXPECT_TRUE(a.Cfg->Machines.size() == 2);  // all of it on the draft
}

TEST_F(ConfigDialogTest, AnEmptyMachineListSelectsNothing) {
  App& a = Make(config::Config{});
  a.machineIdx = 3;
  a.OpenConfigDialog();
  configDialog& d = a.cfgDlg;
  EXPECT_EQ(d.selected(), nullptr);
  EXPECT_FALSE(d.canRemove());
  EXPECT_FALSE(d.canDuplicate());
  d.remove();
  d.duplicate();
  d.recheck();
  EXPECT_FALSE(d.stat[0].checked);
  Frame(Body());
  ImDrawData* dd = Frame(Body());
  EXPECT_GT(Glyphs(*dd, ui::themePalette.textErr), 10);  // "no machines configured"
  Press(0);  // OK stays greyed
  EXPECT_TRUE(ModalOpen("machine-config"));
  EXPECT_FALSE(a.configApply(true));
  d.add();
  EXPECT_EQ(Names(d), std::vector<std::string>{"Machine 1"});
  EXPECT_EQ(d.sel, 0);
  EXPECT_TRUE(d.stat[0].checked);
}

TEST_F(ConfigDialogTest, PathStatusNamesEachProblem) {
  fs::create_directories(dir.path() / "bare");
  ASSERT_TRUE(common::WriteFileAtomic(In("plain"), "x"));
  config::Config cfg = config::Default(SampleMachine());
  cfg.BaseDir = SampleMachine();
  App& a = Make(cfg);
  a.OpenConfigDialog();
  configDialog& d = a.cfgDlg;
  const ui::ThemeColors& p = ui::themePalette;
  const struct {
    std::string path;
    const char* text;
    ImVec4 col;
  } cases[] = {
      {SampleMachine() + "/FM1", "OK — 2 models", p.textOK},
      {"FM1", "OK — 2 models", p.textOK},  // relative to the configuration's folder
      {In("bare"), "PxRepository missing", p.textErr},
      {"", "Not set", p.textDim},
      {"  ", "Not set", p.textDim},
      {In("plain"), "Path not found", p.textErr},
      {In("missing"), "Path not found", p.textErr},
  };
  for (const auto& c : cases) {
    d.selected()->FM1 = c.path;
    d.pathEdited(0);
    statusLine s = statusText(d.stat[0].checked, d.stat[0].models, d.stat[0].err);
    EXPECT_EQ(s.text, "—");
    EXPECT_TRUE(SameColour(s.col, p.textDim));
    d.recheck();
    s = statusText(d.stat[0].checked, d.stat[0].models, d.stat[0].err);
    EXPECT_EQ(s.text, c.text) << c.path;
    EXPECT_TRUE(SameColour(s.col, c.col)) << c.path;
  }
  // Any other error is shown as it stands.
  const statusLine other = statusText(true, 0, common::Error("disk on fire"));
  EXPECT_EQ(other.text, "disk on fire");
  EXPECT_TRUE(SameColour(other.col, p.textErr));
}

TEST_F(ConfigDialogTest, SelectingAnotherMachineChecksItsPaths) {
  config::Config cfg = config::Default(SampleMachine());
  cfg.Machines.push_back(Named("Spare"));
  App& a = Make(cfg);
  Open();
  configDialog& d = a.cfgDlg;
  EXPECT_EQ(d.stat[0].models, 2u);
  d.pathEdited(0);
  // The second entry of the list: one line and one item spacing below the first.
  const float line = ImGui::GetTextLineHeight() + ImGui::GetStyle().ItemSpacing.y;
  const float first = Y + 32 + ImGui::GetTextLineHeight() + 4 + 2;
  Click(X + 10 + 40, first + line + line / 2, Body());
  EXPECT_EQ(d.sel, 1);
  EXPECT_TRUE(d.stat[0].checked);
  EXPECT_EQ(d.stat[0].err->Id(), &model::ErrPathNotSet);
  Click(X + 10 + 40, first + line / 2, Body());
  EXPECT_EQ(d.sel, 0);
  EXPECT_EQ(d.stat[0].models, 2u);
}

TEST_F(ConfigDialogTest, ADuplicateNameGreysOKAndApply) {
  config::Config cfg = config::Default(SampleMachine());
  cfg.Machines.push_back(Named("FM1"));
  App& a = Saved(In("quev.toml"));
  a.Cfg = cfg;
  Open();
  a.cfgDlg.draft->Machines[0].Name = " fm1";
  ImDrawData* dd = Frame(Body());
  EXPECT_EQ(config::Validate(*a.cfgDlg.draft).error().Message(), "duplicate machine name \"FM1\"");
  EXPECT_GT(Glyphs(*dd, ui::themePalette.textErr), 20);
  Press(0);
  Press(2);
  EXPECT_TRUE(ModalOpen("machine-config"));
  EXPECT_EQ(a.hint, "");
  EXPECT_EQ(a.Cfg->Machines[0].Name, "REFERENCE");
}

TEST_F(ConfigDialogTest, OKStoresTheSelectionWithThemeAndLanguage) {
  const std::string path = In("quev.toml");
  App& a = Saved(path);
  a.theme = "dark";
  Open();
  a.cfgDlg.add();
  Press(0);
  EXPECT_FALSE(ModalOpen("machine-config"));
  EXPECT_EQ(a.hint, "Machine configuration saved");
  ASSERT_EQ(a.Cfg->Machines.size(), 2u);
  EXPECT_EQ(a.Cfg->Active, "Machine 1");
  EXPECT_EQ(a.machineIdx, 1);
  auto saved = config::Load(path);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->Active, "Machine 1");
  EXPECT_EQ(saved->Theme, "dark");
  EXPECT_EQ(saved->Lang, "en");
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(ConfigDialogTest, ApplyKeepsTheDraftAndAFailedSaveKeepsTheLiveConfiguration) {
  ASSERT_TRUE(common::WriteFileAtomic(In("file"), "x"));
  // Under a regular file nothing can be created, whoever runs the test.
  App& a = Saved(In("file/quev.toml"));
  const config::Config live = *a.Cfg;
  Open();
  a.cfgDlg.add();
  Press(2);
  EXPECT_TRUE(ModalOpen("machine-config"));
  EXPECT_NE(a.cfgDlg.errMsg, "");
  EXPECT_EQ(*a.Cfg, live);
  EXPECT_EQ(a.hint, "");
  EXPECT_TRUE(Leftovers().empty());
  Frame(Body());
  EXPECT_GT(Glyphs(*Frame(Body()), ui::themePalette.textErr), 10);  // it stays

  a.CfgPath = In("quev.toml");
  a.cfgDlg.pathEdited(0);
  Press(2);
  EXPECT_TRUE(ModalOpen("machine-config"));
  EXPECT_EQ(a.cfgDlg.errMsg, "");
  EXPECT_EQ(a.hint, "Machine configuration saved");
  EXPECT_EQ(a.cfgDlg.draft->Machines.size(), 2u);
  EXPECT_EQ(a.cfgDlg.sel, 1);
  EXPECT_TRUE(a.cfgDlg.stat[0].checked);  // checked again
  EXPECT_EQ(a.Cfg->Machines.size(), 2u);

  a.cfgDlg.errMsg = "earlier";
  a.OpenConfigDialog();
  EXPECT_EQ(a.cfgDlg.errMsg, "");
}

TEST_F(ConfigDialogTest, CancelEscapeAndTheCloseBoxApplyNothing) {
  for (int way = 0; way < 3; ++way) {
    App& a = Saved(In("quev.toml"));
    Open();
    a.cfgDlg.add();
    if (way == 0) Press(1);
    if (way == 1) DialogTest::Press(GLFW_KEY_ESCAPE, Body());
    if (way == 2) Click(X + 640 - 3 - 18 + 8, Y + 6 + 7, Body());
    EXPECT_FALSE(ModalOpen("machine-config")) << way;
    EXPECT_EQ(a.Cfg->Machines.size(), 1u) << way;
  }
}

TEST_F(ConfigDialogTest, OnlyAdministratorsOpenItAndNotDuringALoad) {
  for (access::Role r : {access::Role::Operator, access::Role::None}) {
    App& a = MakeSample();
    a.SetRole(r);
    a.OpenConfigDialog();
    EXPECT_FALSE(a.cfgDlg.needOpen);
    EXPECT_FALSE(a.cfgDlg.draft);
    Frame(Body());
    EXPECT_FALSE(ModalOpen("machine-config"));
  }
  App& a = Saved(In("quev.toml"));
  Open();
  a.cfgDlg.add();
  a.loading = true;
  Press(0);
  EXPECT_TRUE(ModalOpen("machine-config"));
  EXPECT_EQ(a.Cfg->Machines.size(), 1u);
  a.SetRole(access::Role::Operator);  // drops the draft; the dialog is not drawn
  EXPECT_FALSE(a.cfgDlg.draft);
  Frame(Body());
}

TEST_F(ConfigDialogTest, UnusualTextsAreSavedOrRefusedNeverBroken) {
  const std::string huge(10000, 'n');
  const std::string texts[] = {huge,     "tab\there\nnew line", "bad \xff\xfe utf-8", "quote ' and \" \\",
                               "\x01\x7f", " \t "};
  int refused = 0;
  for (const std::string& t : texts) {
    const std::string path = In("quev.toml");
    App& a = Saved(path);
    Open();
    a.cfgDlg.add();
    config::Machine& m = *a.cfgDlg.selected();
    m.Name = t;
    m.Address = t;
    m.FM1 = t;
    m.BM = t;
    a.cfgDlg.recheck();
    Frame(Body());
    const common::Status valid = config::Validate(*a.cfgDlg.draft);
    if (!a.configApply(false)) {
      ++refused;
      EXPECT_FALSE(valid);
      EXPECT_EQ(a.cfgDlg.errMsg, valid ? "" : valid.error().Message());
      continue;
    }
    auto back = config::Load(path);
    ASSERT_TRUE(back) << back.error().Message();
    ASSERT_EQ(back->Machines.size(), 2u);
    EXPECT_EQ(back->Machines[1].Name, t);
    EXPECT_EQ(back->Machines[1].Address, t);
    EXPECT_EQ(back->Machines[1].FM1, t);
  }
  EXPECT_EQ(refused, 1);  // the blank name
}

}  // namespace
}  // namespace quev::app
