// Loading a model of the sample machine: the scene's contents and every way loading fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/parallel.hpp"
#include "model/model.hpp"
#include "refgen.hpp"
#include "testutil.hpp"

namespace quev::model {
namespace {
namespace fs = std::filesystem;
using testing::SampleMachine;
using testing::TempDir;

// Seeds the generator uses for the edge-case boards (default seed 1).
constexpr uint32_t kEdgeSeed = 1 + 13, kSpecBomSeed = 1 + 11;

ModelInfo Find(const std::string& id) {
  config::Config cfg = config::Default(SampleMachine());
  auto m = FindModel(ScanMachine(cfg, cfg.Machines[0]), id);
  if (!m) ADD_FAILURE() << id << " not listed";
  return m.value_or(ModelInfo{});
}

TEST(LoadScene, EightAndSixteenBitFilesLoadAlike) {
  mkref::Board board = mkref::MakeBoard(mkref::kTinyWidth, mkref::kTinyHeight, kEdgeSeed);
  std::vector<uint8_t> want(board.Median.Data.size());
  for (size_t i = 0; i < want.size(); ++i) {
    want[i] = board.Metal.Data[i] ? core::kMaterialMetal
              : board.Open.Data[i] ? core::kMaterialOpen
              : board.SR.Data[i]   ? core::kMaterialSR
                                   : core::kMaterialBase;
  }
  auto eight = LoadScene(Find("FM2/EDGE-8"));
  auto sixteen = LoadScene(Find("FM2/EDGE-16"));
  ASSERT_TRUE(eight) << eight.error().Message();
  ASSERT_TRUE(sixteen) << sixteen.error().Message();
  for (const auto* s : {eight->get(), sixteen->get()}) {
    EXPECT_EQ(s->W, mkref::kTinyWidth);
    EXPECT_EQ(s->H, mkref::kTinyHeight);
    EXPECT_EQ(s->Median, board.Median);
    EXPECT_EQ(s->Material, want);
    EXPECT_EQ(s->MachineRois, board.Boxes);
    EXPECT_EQ(s->Product, core::DefaultProductOptions());
    EXPECT_EQ(s->Light.Width, s->W);
    EXPECT_EQ(s->Light.Material, want);
    EXPECT_GT(s->LoadMs, 0);
    for (int m = 0; m < core::kMaterialCount; ++m) EXPECT_GT(s->Stats[m].Count, 0) << m;
  }
  EXPECT_EQ((*eight)->Light, (*sixteen)->Light);
  EXPECT_EQ((*eight)->Stats, (*sixteen)->Stats);
  EXPECT_EQ((*eight)->Stats[core::kMaterialMetal].Count,
            std::count(want.begin(), want.end(), core::kMaterialMetal));
}

TEST(LoadScene, SameSceneWithOneOrManyWorkers) {
  ModelInfo info = Find("FM1/PCB-A");
  common::ScopedWorkers one(1);
  auto a = LoadScene(info);
  common::ScopedWorkers many(7);
  auto b = LoadScene(info);
  ASSERT_TRUE(a && b);
  EXPECT_EQ((*a)->Light, (*b)->Light);
  EXPECT_EQ((*a)->Stats, (*b)->Stats);
  EXPECT_EQ((*a)->Material, (*b)->Material);
}

TEST(LoadScene, AlignFileWithMarkAndSkippedParamsGivesTheBoxes) {
  auto s = LoadScene(Find("FM1/SPEC-BOM"));
  ASSERT_TRUE(s) << s.error().Message();
  mkref::Board board = mkref::MakeBoard(mkref::kTinyWidth, mkref::kTinyHeight, kSpecBomSeed);
  ASSERT_EQ(board.Boxes.size(), 4u);
  EXPECT_EQ((*s)->MachineRois, board.Boxes);
  EXPECT_EQ(ParseAlignSpec(mkref::AlignSpecText(board.Boxes, false)), board.Boxes);
}

TEST(LoadScene, Failures) {
  TempDir tmp;
  std::ofstream(tmp.path() / "Garbage.tif") << "II*\0garbage that is not an image";
  std::ofstream(tmp.path() / "Empty.tif");
  std::ofstream(tmp.path() / "Text.tif") << "plain text, no image header";
  const ModelInfo good = Find("FM1/PCB-A");
  auto with = [&](std::string ModelInfo::*field, std::string path) {
    ModelInfo m = good;
    m.*field = std::move(path);
    return m;
  };
  ModelInfo both = with(&ModelInfo::SR, tmp.str("SR.tif"));
  both.Metal = tmp.str("Metal.tif");
  struct Case {
    std::string name;
    ModelInfo info;
    std::string prefix;
    bool not_exist;
  } cases[] = {
      {"taller layers", Find("FM1/TALL-LAYERS"), "MEDIAN 1000x800 does not match layers", false},
      {"missing sr", with(&ModelInfo::SR, tmp.str("SR.tif")), "SR.tif: open " + tmp.str("SR.tif") + ": ", true},
      {"both missing", both, "Metal.tif: open " + tmp.str("Metal.tif"), true},
      {"hostile layer", with(&ModelInfo::Open, tmp.str("Garbage.tif")), "Garbage.tif: ", false},
      {"not a tiff", with(&ModelInfo::Metal, tmp.str("Text.tif")), "Text.tif: tiff: Not a TIFF", false},
      {"empty median", with(&ModelInfo::Median, tmp.str("Empty.tif")), "Empty.tif: ", false},
      {"folder as median", with(&ModelInfo::Median, tmp.str()), fs::path(tmp.str()).filename().string() + ": ",
       false},
      {"larger median", with(&ModelInfo::Median, Find("FM1/TALL-LAYERS").Median),
       "MEDIAN 1000x800 does not match layers", false},
  };
  for (const auto& c : cases) {
    auto s = LoadScene(c.info);
    ASSERT_FALSE(s) << c.name;
    EXPECT_TRUE(s.error().Message().starts_with(c.prefix)) << c.name << ": " << s.error().Message();
    EXPECT_EQ(s.error().Is(common::ErrNotExist), c.not_exist) << c.name;
    EXPECT_EQ(s.error().Message().find("tiff: tiff:"), std::string::npos) << "each prefix once: " << c.name;
    if (c.prefix.find(".tif: ") != std::string::npos) {
      EXPECT_NE(s.error().Cause(), nullptr) << c.name;
    }
  }
}

TEST(LoadScene, UnreadableAlignFileLeavesNoBoxes) {
  TempDir tmp;
  ModelInfo info = Find("FM2/EDGE-8");
  struct Case {
    std::string name, spec;
  } cases[] = {{"missing", tmp.str("none.xml")}, {"folder", tmp.str()}, {"too large", tmp.str("big.xml")}};
  {
    std::ofstream big(tmp.path() / "big.xml");
    big << mkref::AlignSpecText({{"P1", 0, 0, 4, 4}}, false);
    big << std::string(kMaxAlignSpecBytes, ' ');
  }
  for (const auto& c : cases) {
    info.AlignSpec = c.spec;
    auto s = LoadScene(info);
    ASSERT_TRUE(s) << c.name << ": " << s.error().Message();
    EXPECT_TRUE((*s)->MachineRois.empty()) << c.name;
    EXPECT_TRUE((*s)->AlignProblem.starts_with(fs::path(c.spec).filename().string() + ": ")) << (*s)->AlignProblem;
    EXPECT_GT((*s)->AlignProblem.size(), fs::path(c.spec).filename().string().size() + 2) << "with the cause";
  }
}

}  // namespace
}  // namespace quev::model
