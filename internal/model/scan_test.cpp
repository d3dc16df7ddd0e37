// Listing the sample machine, checking host paths, finding models and checking their files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "model/model.hpp"
#include "testutil.hpp"

namespace quev::model {
namespace {
namespace fs = std::filesystem;
using testing::SampleMachine;
using testing::TempDir;

std::vector<std::string> IDs(const std::vector<ModelInfo>& models) {
  std::vector<std::string> out;
  for (const auto& m : models) out.push_back(m.ID);
  return out;
}

TEST(ScanMachine, ListsTheSampleMachine) {
  const std::string root = SampleMachine();
  config::Config cfg = config::Default(root);
  auto models = ScanMachine(cfg, cfg.Machines[0]);
  // NO-OPEN lacks Open.tif; OLD-VER has only a 2.5 version folder.
  EXPECT_EQ(IDs(models), (std::vector<std::string>{"FM1/PCB-A", "FM1/PCB-B", "FM1/SPEC-BOM", "FM1/TALL-LAYERS",
                                                   "FM2/EDGE-16", "FM2/EDGE-8", "FM2/PCB-A", "BM/OLD-VER",
                                                   "BM/PCB-A"}));
  ASSERT_EQ(models.size(), 9u);
  const std::string fm1 = root + "/FM1/PxRepository/PCB-A";
  EXPECT_EQ(models[0], (ModelInfo{"FM1/PCB-A", "FM1", "PCB-A", "TOP", "2.0", fm1 + "/Metal.tif", fm1 + "/SR.tif",
                                  fm1 + "/Open.tif", fm1 + "/2.0/Line/Top/Layer/MEDIAN/Median_0_1_0.tif",
                                  fm1 + "/2.0/Line/Top/Layer/GB/Pattern.tif",
                                  root + "/FM1/PxInventory/INSPECT_SPEC/PCB-A-00/TOP/AlignSpec.xml"}));
  EXPECT_EQ(models[1].Pattern, "");
  const std::string bm = root + "/BM/PxRepository/";
  EXPECT_EQ(models[7], (ModelInfo{"BM/OLD-VER", "BM", "OLD-VER", "BOTTOM", "2.5", bm + "OLD-VER/Metal.tif",
                                  bm + "OLD-VER/SR.tif", bm + "OLD-VER/Open.tif",
                                  bm + "OLD-VER/2.5/Line/Bottom/Layer/MEDIAN/Median_0_1_0.tif", "",
                                  root + "/BM/PxInventory/INSPECT_SPEC/old-ver/BOTTOM/AlignSpec.xml"}));
  EXPECT_EQ(models[8].Version, "3.5");
  EXPECT_EQ(models[8].Median, bm + "PCB-A/3.5/Line/Bottom/Layer/MEDIAN/Median_0_1_0.tif");
  EXPECT_EQ(models[8].AlignSpec, root + "/BM/PxInventory/INSPECT_SPEC/PCB-A/BOTTOM/AlignSpec.xml");
}

TEST(ScanMachine, RelativeMissingAndServerOnlyHostPaths) {
  const std::string root = SampleMachine();
  config::Config cfg;
  cfg.BaseDir = root + "/conf";
  cfg.Machines.push_back({"m", "", "../FM2", root + "/nowhere", R"(\\server)"});
  // FM2's folder in the FM1 slot lists as FM1.
  EXPECT_EQ(IDs(ScanMachine(cfg, cfg.Machines[0])),
            (std::vector<std::string>{"FM1/EDGE-16", "FM1/EDGE-8", "FM1/PCB-A"}));
  // The host name decides the side, whatever folder is scanned.
  auto as_bm = ScanHost("BM", root + "/FM1");
  EXPECT_TRUE(as_bm.empty());
  EXPECT_TRUE(ScanHost("FM1", "").empty());
}

TEST(CheckHostPath, NamesTheProblem) {
  const std::string root = SampleMachine();
  TempDir tmp;
  fs::create_directories(tmp.path() / "bare");
  fs::create_directories(tmp.path() / "empty" / "PxRepository" / "M1");
  std::ofstream(tmp.path() / "empty" / "PxRepository" / "M1" / "Metal.tif") << "x";
  config::Config cfg;
  cfg.BaseDir = root;
  struct Case {
    std::string host, path;
    const common::Sentinel* err;
    size_t count;
  } cases[] = {
      {"FM1", "", &ErrPathNotSet, 0},
      {"FM1", " \t ", &ErrPathNotSet, 0},
      {"FM1", tmp.str("missing"), &ErrPathNotFound, 0},
      {"FM1", tmp.str("bare"), &ErrNoRepository, 0},
      {"FM1", tmp.str("empty"), nullptr, 0},
      {"FM1", root + "/FM1", nullptr, 4},
      {"FM1", "FM1", nullptr, 4},
      {"BM", "BM", nullptr, 2},
      {"FM1", " FM1", &ErrPathNotFound, 0},
  };
  for (const auto& c : cases) {
    auto n = CheckHostPath(cfg, c.host, c.path);
    if (c.err != nullptr) {
      ASSERT_FALSE(n) << c.path;
      EXPECT_TRUE(n.error().Is(*c.err)) << c.path << ": " << n.error().Message();
      EXPECT_EQ(n.error().Message(), c.err->text);
    } else {
      ASSERT_TRUE(n) << c.path << ": " << n.error().Message();
      EXPECT_EQ(*n, c.count) << c.path;
    }
  }
}

TEST(FindModel, IgnoresCase) {
  std::vector<ModelInfo> models(2);
  models[0].ID = "FM1/M1";
  models[1].ID = "fm1/m1";
  models[1].Host = "second";
  auto m = FindModel(models, "fm1/m1");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->Host, "");
  EXPECT_FALSE(FindModel(models, "FM1/M2"));
  EXPECT_FALSE(FindModel({}, ""));
}

TEST(ModelKeys, MatchSpecFolders) {
  struct Case {
    std::string in, want;
  } cases[] = {{"ab12-00", "AB12"}, {"AB12", "AB12"}, {"ab12-00-00", "AB12-00"}, {"-00", ""},
               {"00", "00"},       {"x-0", "X-0"},   {"Ab12-001", "AB12-001"}};
  for (const auto& c : cases) EXPECT_EQ(detail::NormalizeModelKey(c.in), c.want) << c.in;
}

ModelInfo Files(std::string metal, std::string sr, std::string open, std::string median) {
  ModelInfo m;
  m.Metal = std::move(metal);
  m.SR = std::move(sr);
  m.Open = std::move(open);
  m.Median = std::move(median);
  return m;
}

TEST(LayersExist, FirstMissingFileInOrder) {
  TempDir tmp;
  std::ofstream(tmp.path() / "f.tif") << "x";
  fs::create_directory(tmp.path() / "dir");
  const std::string f = tmp.str("f.tif"), dir = tmp.str("dir"), missing = tmp.str("none.tif");
  struct Case {
    ModelInfo info;
    std::string want;
  } cases[] = {
      {Files(f, f, f, f), ""},
      {Files("", missing, f, f), "model: Metal path is empty"},
      {Files(f, missing, f, f), "model: SR: stat " + missing + ": "},
      {Files(f, f, dir, ""), "model: Open is not a regular file"},
      {Files(f, f, f, ""), "model: Median path is empty"},
  };
  for (const auto& c : cases) {
    auto st = LayersExist(c.info);
    std::string got = st ? "" : st.error().Message();
    if (c.want.ends_with(": ")) {
      EXPECT_TRUE(got.starts_with(c.want)) << got;
      EXPECT_TRUE(!st && st.error().Is(common::ErrNotExist));
    } else {
      EXPECT_EQ(got, c.want);
    }
  }
}

}  // namespace
}  // namespace quev::model

namespace quev::model {
namespace {

TEST(ModelRef, CarriesTheFirstNineFields) {
  ModelInfo m{"FM1/M", "FM1", "M", "TOP", "2.0", "a", "b", "c", "d", "pattern", "spec"};
  snap::ModelRef r = Ref(m);
  EXPECT_EQ(r, (snap::ModelRef{"FM1/M", "FM1", "M", "TOP", "2.0", "a", "b", "c", "d"}));
  ModelInfo back = InfoFromRef(r);
  m.Pattern.clear();
  m.AlignSpec.clear();
  EXPECT_EQ(back, m);
}

}  // namespace
}  // namespace quev::model
