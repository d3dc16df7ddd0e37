// The inspection parameter file of the session folder, saved and loaded on its own.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/defect/defect_fixture_test.hpp"
#include "app/defect/session_files.hpp"
#include "common/temp_dir.hpp"

namespace quev::app::defect {
namespace {

namespace fs = std::filesystem;
using testing::CountingPanel;
using testing::DefectTest;
using testing::MakeScene;

std::shared_ptr<const model::Scene> Named(const std::string& id, int64_t w, int64_t h) {
  auto s = std::make_shared<model::Scene>(*MakeScene(w, h));
  s->Info.ID = id;
  return s;
}

inspect::Params Marked(int64_t margin) {
  inspect::Params p = inspect::DefaultParams();
  p.EdgeMargin = margin;
  return p;
}

class ParamsFileTest : public DefectTest {
 protected:
  CountingPanel& Page() {
    CountingPanel& p = Make("teach", Named("FM1/PCB-A", 100, 100));
    p.snapSrc.path = dir_.path().string();
    return p;
  }
  std::string File() const { return (dir_.path() / "inspect.json").string(); }
  std::string Line(const statusMsg& m) const { return m.key.empty() ? "" : T(m.key, "msg", m.text); }

  common::TempDir dir_{"quev-params"};
};

TEST_F(ParamsFileTest, ALoadTakesTheChannelsTheFileHoldsForThisModel) {
  struct Case {
    const char* name;
    std::function<void(inspect::ParamsFile&)> edit;  // of a file for any model, red margin 9
    std::string line;                                // "" : loaded
    std::array<int64_t, 3> margins;                  // after the load
    double learnK;
  } cases[] = {
      {"any model", [](inspect::ParamsFile&) {}, "", {9, 1, 2}, 3},
      {"this model", [](inspect::ParamsFile& f) { f.Model = "FM1/PCB-A", f.Width = f.Height = 100; }, "", {9, 1, 2}, 3},
      {"learn factor out of range", [](inspect::ParamsFile& f) { f.LearnK = 20; }, "", {9, 1, 2}, 5},
      {"learn factor zero", [](inspect::ParamsFile& f) { f.LearnK = 0; }, "", {9, 1, 2}, 5},
      {"only green", [](inspect::ParamsFile& f) {
         f.Channels.clear();
         f.Channels["green"] = {true, Marked(11)};
       }, "", {0, 11, 2}, 3},
      {"other model", [](inspect::ParamsFile& f) { f.Model = "FM1/OTHER"; },
       "The inspection parameter file belongs to another model or size (FM1/OTHER) and was ignored.", {0, 1, 2}, 5},
      {"other width", [](inspect::ParamsFile& f) { f.Width = 99; },
       "The inspection parameter file belongs to another model or size () and was ignored.", {0, 1, 2}, 5},
      {"other height", [](inspect::ParamsFile& f) { f.Height = 101; },
       "The inspection parameter file belongs to another model or size () and was ignored.", {0, 1, 2}, 5},
  };
  for (const auto& c : cases) {
    inspect::ParamsFile f;
    f.LearnK = 3;
    f.Channels["red"] = {true, Marked(9)};
    c.edit(f);
    ASSERT_TRUE(inspect::WriteParamsFile(File(), f)) << c.name;
    CountingPanel& p = Page();
    for (size_t i = 0; i < 3; ++i) p.inspectParams[i] = Marked(static_cast<int64_t>(i));
    p.relearn = true;
    const uint64_t rev = p.renderRev;
    const bool taken = p.loadParamsFile();
    const std::string want = c.line.empty() ? "Inspection parameters loaded: " + File() : c.line;
    EXPECT_EQ(taken, c.line.empty()) << c.name;
    EXPECT_EQ(Line(p.inspMsg), want) << c.name;
    EXPECT_EQ(p.inspMsg.err, !taken) << c.name;
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(p.inspectParams[i].EdgeMargin, c.margins[i]) << c.name << " " << i;
    EXPECT_EQ(p.learned[0], taken && c.margins[0] == 9) << c.name;
    EXPECT_EQ(p.learnK, c.learnK) << c.name;
    EXPECT_EQ(p.relearn, !taken) << c.name;
    EXPECT_EQ(p.renderRev, rev + (taken ? 1 : 0)) << c.name;
    EXPECT_EQ(p.runs, 0) << c.name;
  }
}

TEST_F(ParamsFileTest, AMissingOrBadFileChangesNothing) {
  struct Case {
    const char* name;
    std::string content;  // empty: no file
    std::string prefix;
  } cases[] = {
      {"absent", "", "Inspection parameter file not found: " + File()},
      {"broken", "{\"format\": ", "Bad inspection parameter file: 检出参数文件："},
      {"wrong format", "{\"format\": \"x\", \"version\": 1}", "Bad inspection parameter file: 检出参数文件：format="},
      {"oversized", std::string(inspect::kMaxParamsFileBytes + 1, ' '), "Bad inspection parameter file: read "},
      {"learn factor not a number", R"({"format": "quev-inspect", "version": 1, "learnK": NaN, "channels": {}})",
       "Bad inspection parameter file: 检出参数文件：json: "},
      {"learn factor overflowing", R"({"format": "quev-inspect", "version": 1, "learnK": 1e999, "channels": {}})",
       "Bad inspection parameter file: 检出参数文件：json: "},
  };
  for (const auto& c : cases) {
    fs::remove(File());
    if (!c.content.empty()) std::ofstream(File()) << c.content;
    CountingPanel& p = Page();
    const auto before = p.inspectParams;
    const uint64_t rev = p.renderRev;
    EXPECT_FALSE(p.loadParamsFile()) << c.name;
    EXPECT_TRUE(Line(p.inspMsg).starts_with(c.prefix)) << Line(p.inspMsg);
    EXPECT_TRUE(p.inspMsg.err) << c.name;
    EXPECT_EQ(p.inspectParams, before) << c.name;
    EXPECT_EQ(p.renderRev, rev) << c.name;
  }
  // A capture folder's load reads the same file without a message when there is none.
  fs::remove(File());
  const sessionParams none = readSessionParams(dir_.path().string(), Named("FM1/PCB-A", 100, 100).get());
  EXPECT_FALSE(none.file);
  EXPECT_EQ(none.msg, statusMsg{});
}

TEST_F(ParamsFileTest, ASaveWritesThePagesSnapshotThatALoadTakesBack) {
  CountingPanel& p = Page();
  p.snapSrc.path = (dir_.path() / "new" / "deeper").string();
  p.learnK = 4.5;
  p.learned = {true, false, true};
  p.inspectParams[2] = Marked(13);
  p.saveParamsFile();
  const std::string path = (dir_.path() / "new" / "deeper" / "inspect.json").string();
  EXPECT_EQ(Line(p.inspMsg), "Inspection parameters saved: " + path);
  auto back = inspect::ReadParamsFile(path);
  ASSERT_TRUE(back) << back.error().Message();
  EXPECT_EQ(back->Producer, "quev-teach 1");
  EXPECT_EQ(back->Model, "FM1/PCB-A");
  EXPECT_EQ(back->Width, 100);
  EXPECT_EQ(back->Height, 100);
  EXPECT_EQ(back->LearnK, 4.5);
  EXPECT_TRUE(back->Saved.ends_with("Z"));
  ASSERT_EQ(back->Channels.size(), 3u);
  EXPECT_EQ(back->Channels["blue"], (inspect::ChannelParams{true, Marked(13)}));
  EXPECT_FALSE(back->Channels["green"].Learned);

  const std::string folder = p.snapSrc.path;
  const auto params = p.inspectParams;
  const auto learned = p.learned;
  CountingPanel& q = Page();  // a new page: p is gone
  q.snapSrc.path = folder;
  ASSERT_TRUE(q.loadParamsFile());
  EXPECT_EQ(q.inspectParams, params);
  EXPECT_EQ(q.learned, learned);
  EXPECT_EQ(q.learnK, 4.5);

  // A folder that cannot be made.
  std::ofstream(dir_.path() / "file") << "x";
  q.snapSrc.path = (dir_.path() / "file" / "sub").string();
  q.saveParamsFile();
  EXPECT_EQ(q.inspMsg.key, "defect.params.error");
  EXPECT_TRUE(q.inspMsg.err);
}

}  // namespace
}  // namespace quev::app::defect
