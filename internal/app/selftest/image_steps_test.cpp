// The background, tile and manual-image steps on the real defect page, headless with synchronous
// jobs: clean walks, then each check on a built state with the line the driver records.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "app/selftest/families.hpp"
#include "app/selftest/manual_image.hpp"
#include "app/selftest/steps_fixture_test.hpp"
#include "common/fsio.hpp"
#include "common/png.hpp"

namespace quev::app::selftest {
namespace {

using defect::DefectPanel;
using ImageStepsTest = StepsTest;

const std::set<std::string> kBackgroundTile = {"load",           "teach-legacy",  "bg-global-learn", "bg-global-blobs",
                                               "bg-local-learn", "bg-local-dots", "tile-setup",      "tile-abs",
                                               "tile-pct",       "tile-union",    "tile-size",       "tile-reset"};

// A report that holds only the given defects and metal's bright count, the rest as base.
std::shared_ptr<inspect::Report> withDefects(const inspect::Report& base, std::vector<inspect::Defect> defects,
                                             int64_t metalBright) {
  auto r = std::make_shared<inspect::Report>(base);
  r->Defects = std::move(defects);
  r->PerMaterial[3].Bright = metalBright;
  return r;
}

inspect::Defect defectOf(inspect::Material m, int64_t area, uint8_t rules, int64_t x = 0) {
  inspect::Defect d;
  d.Material = m;
  d.Area = area;
  d.Rules = rules;
  d.Excess = 1;
  d.BBox = {x, 0, 1, 1};
  return d;
}

std::vector<inspect::Defect> many(int n, inspect::Material m, int64_t area, uint8_t rules) {
  std::vector<inspect::Defect> v;
  for (int i = 0; i < n; ++i) v.push_back(defectOf(m, area, rules, i * 3));
  return v;
}

// The demo board: its metal floods into one blob under the global background and breaks into
// dots under the local one.
TEST_F(ImageStepsTest, BackgroundAndTileStepsPassAndNameTheirFaults) {
  Selftest& st = Start<mkref::Size::Demo>(kBackgroundTile);
  ASSERT_EQ(st.steps.size(), kBackgroundTile.size());
  Run();
  EXPECT_EQ(st.errors, std::vector<std::string>{});
  const auto& r = st.results;
  // The sheen on the copper pour floods one blob; the copper's grain leaves only specks.
  EXPECT_GE(r["bg-global-blobs"]["metalMaxArea"].get<int64_t>(), 5000);
  EXPECT_GE(r["bg-local-dots"]["metalDefects"].get<int64_t>(), 20);
  EXPECT_GT(r["tile-abs"]["tiles"].get<int64_t>(), 0);
  EXPECT_GT(r["tile-size"]["filtered"].get<int64_t>(), 0);
  EXPECT_EQ(r["bg-global-learn"]["metalRange"].get<std::string>().front(), '[');
  for (const char* name : {"bg-global-learn", "tile-abs", "tile-reset"}) {
    EXPECT_EQ(r[name]["pass"], true) << name;
  }

  using inspect::Material;
  // In order: a passing row hands its counts on to the later steps.
  const struct {
    const char* step;
    std::vector<inspect::Defect> defects;
    int64_t metalBright;
    std::string want;  // empty: passes
    bool tiled = false;  // SR tiles with positive means and flags, one filtered group
  } rows[] = {
      // A blob without bright metal pixels hands on a global count of 0 in place of the walk's.
      {"bg-global-blobs", {defectOf(Material::Metal, 5000, 1)}, 0, ""},
      {"bg-global-blobs", {defectOf(Material::Metal, 4999, 1)}, 0,
       "bg-global-blobs: bg-global-blobs: largest metal defect 4999 px, want >= 5000"},
      {"bg-local-dots", many(20, Material::Metal, 400, 1), 0,
       "bg-local-dots: bg-local-dots: 0 flagged vs 0 with the global interval"},
      {"bg-global-blobs", {defectOf(Material::Metal, 5000, 1)}, 5000, ""},
      {"bg-local-dots", many(12, Material::Metal, 5, 1), 60, "bg-local-dots: bg-local-dots: 12 metal defects, want >= 20"},
      {"bg-local-dots", many(20, Material::Metal, 401, 1), 60,
       "bg-local-dots: bg-local-dots: largest metal defect 401 px, want <= 400"},
      {"bg-local-dots", many(20, Material::Metal, 400, 1), 500,
       "bg-local-dots: bg-local-dots: 500 flagged vs 5000 with the global interval"},
      {"bg-local-dots", many(20, Material::Metal, 400, 1), 499, ""},
      {"tile-abs", {defectOf(Material::Sr, 5, 3)}, 0, "tile-abs: tile-abs: SR defect rules 3, want abs only", true},
      {"tile-abs", {defectOf(Material::Sr, 5, 2)}, 0, "", true},
      {"tile-size", {defectOf(Material::Sr, 32, 2)}, 0, "tile-size: tile-size: SR defect area 32, want >= 33", true},
      {"tile-size", {defectOf(Material::Sr, 33, 2)}, 0, "", true},
      {"tile-setup", {defectOf(Material::Sr, 33, 5)}, 0, "tile-setup: tile-setup: defect rules 5, want interval only"},
  };
  // The walk's driver goes away with the first row: keep its steps.
  const std::vector<selftestStep> walked = st.steps;
  ASSERT_TRUE(Page().lastReport);
  const inspect::Report base = *Page().lastReport;
  for (const auto& row : rows) {
    const selftestStep* bound = nullptr;
    for (const selftestStep& s : walked)
      if (s.name == row.step) bound = &s;
    ASSERT_NE(bound, nullptr) << row.step;
    const auto errors = Recorded(*bound, [&](DefectPanel& p) {
      auto r = withDefects(base, row.defects, row.metalBright);
      if (row.tiled) {
        r->PerMaterial[1].Tiles = 20;
        r->PerMaterial[1].TileMeanMin = 10;
        r->PerMaterial[1].TileMeanMax = 12;
        r->PerMaterial[1].Bright = 5;
        r->Filtered = 1;
      }
      p.lastReport = r;
    });
    if (row.want.empty()) {
      EXPECT_EQ(errors, std::vector<std::string>{}) << row.step;
    } else {
      EXPECT_EQ(errors, std::vector<std::string>{row.want});
    }
  }

  // No report for the tight interval: nothing is set or run, and the check says so.
  const auto dotsStep =
      std::find_if(walked.begin(), walked.end(), [](const auto& s) { return s.name == "bg-local-dots"; });
  Page().lastReport.reset();
  const inspect::MaterialParams metal = Page().inspectParams[0].Materials[3];
  app->selftest = NewSelftest(*app, out.path().string(), {*dotsStep});
  app->selftest->stdOut = &sink;
  Run();
  EXPECT_EQ(app->selftest->errors, std::vector<std::string>{"bg-local-dots: bg-local-dots: no report"});
  EXPECT_EQ(Page().inspectParams[0].Materials[3], metal);
}

TEST_F(ImageStepsTest, ManualStepsPassAndWriteTheImage) {
  Selftest& st = Start<mkref::Size::Small>({"load", "teach-legacy", "manual-on", "manual-inspect", "manual-load",
                                            "manual-load-inspect", "manual-restore"});
  Run();
  EXPECT_EQ(st.errors, std::vector<std::string>{});
  EXPECT_GE(st.results["manual-load-inspect"]["hits"].get<int64_t>(), 1);
  EXPECT_EQ(st.results["manual-restore"]["restored"], true);
  DefectPanel& p = Page();
  EXPECT_FALSE(p.manual);
  EXPECT_FALSE(p.user.img);

  // The file: 8-bit grey at the model's size, 255 over the square around the SR point.
  auto data = common::ReadFile(out.path() / "manual-image.png", uint64_t(1) << 26);
  ASSERT_TRUE(data);
  ASSERT_GT(data->size(), 26u);
  EXPECT_EQ((*data)[24], 8);  // bit depth
  EXPECT_EQ((*data)[25], 0);  // colour type grey
  auto png = common::DecodePngGray(*data);
  ASSERT_TRUE(png) << png.error().Message();
  EXPECT_EQ(png->Width, app->Scene->W);
  EXPECT_EQ(png->Height, app->Scene->H);
  const defect::srPoint at = p.findSrPoint();
  for (int64_t dy = -7; dy <= 7; ++dy)
    for (int64_t dx = -7; dx <= 7; ++dx) ASSERT_EQ(png->Data[static_cast<size_t>((at.y + dy) * png->Width + at.x + dx)], 255) << dx << "," << dy;
}

TEST_F(ImageStepsTest, ManualLoadWithAnOutputThatIsAFileLoadsNothing) {
  const std::filesystem::path file = out.path() / "plain";
  std::ofstream(file) << "x";
  Selftest& st = Start<mkref::Size::Small>({"load", "teach-legacy", "manual-on", "manual-load"}, file.string());
  Run();
  EXPECT_EQ(st.errors, std::vector<std::string>{"manual-load: manual-load: no loaded image"});
  EXPECT_TRUE(std::filesystem::is_regular_file(file));
  EXPECT_FALSE(std::filesystem::exists(out.path() / "manual-image.png"));
}

TEST_F(ImageStepsTest, AMissingDefectPageFailsEachCheck) {
  Selftest& st = Start<mkref::Size::Small>({"load", "bg-global-learn", "manual-on"});
  std::erase_if(app->panels, [](Panel* p) { return p->ID() == "defect"; });
  Run();
  EXPECT_EQ(st.errors, (std::vector<std::string>{"bg-global-learn: bg-global-learn: page \"defect\" not found",
                                                 "manual-on: manual-on: page \"defect\" not found"}));
}

TEST(ManualImageTest, SquareAndHits) {
  core::GrayImage img(40, 30);
  paintSquare(img, 3, 29);  // clipped at the left and bottom
  int64_t lit = 0;
  for (uint8_t v : img.Data) lit += v == 255 ? 1 : 0;
  EXPECT_EQ(lit, (3 + 1 + 7) * (7 + 1));
  EXPECT_EQ(img.GetPixel(0, 22), 255);
  EXPECT_EQ(img.GetPixel(10, 29), 255);
  EXPECT_EQ(img.GetPixel(11, 29), 0);
  EXPECT_EQ(img.GetPixel(0, 21), 0);

  const struct {
    inspect::Rect box;
    int64_t hits;
  } boxes[] = {
      {{10, 20, 5, 5}, 1},   // starts at the point
      {{5, 20, 5, 5}, 0},    // X + W equal to x
      {{10, 15, 5, 5}, 0},   // Y + H equal to y
      {{6, 16, 5, 5}, 1},    // ends on the point
  };
  for (const auto& b : boxes) {
    inspect::Report r;
    inspect::Defect d;
    d.BBox = b.box;
    r.Defects.push_back(d);
    EXPECT_EQ(boxHits(r, 10, 20), b.hits) << b.box.X << "," << b.box.Y;
  }
}

}  // namespace
}  // namespace quev::app::selftest
