#include "camera/save.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "camera/fixture_test.hpp"
#include "snap/capture.hpp"
#include "snap/image.hpp"

namespace quev::camera {
namespace {

namespace fs = std::filesystem;
using testing::Sample;

Result RenderOf(const model::Scene* scene, std::vector<int> channels, bool good, uint32_t seed = 7) {
  auto r = Render(scene, channels, good, DefaultRecipe(scene, 6, seed));
  EXPECT_TRUE(r) << r.error().Message();
  return r ? std::move(*r) : Result{};
}

std::vector<std::string> Listed(const fs::path& dir) {
  auto m = snap::ReadMeta(dir.string());
  if (!m) return {"unreadable: " + m.error().Message()};
  std::vector<std::string> out;
  for (const auto& e : m->Meta.Images) out.push_back(e.File);
  return out;
}

// Every image the folder's description lists reads back with its size and digest.
void ExpectConsistent(const fs::path& dir) {
  auto m = snap::ReadMeta(dir.string());
  if (!m) return;  // no description lists nothing
  for (const auto& e : m->Meta.Images) {
    auto f = snap::ReadImage(dir.string(), m->Meta, e.Channel, e.Kind);
    EXPECT_TRUE(f) << e.File << ": " << f.error().Message();
  }
}

std::string Slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

std::vector<std::string> Temporaries(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() == ".tmp") out.push_back(e.path().filename().string());
  }
  return out;
}

TEST(Save, NewFolderGetsImagesAndDescription) {
  auto scene = Sample::Get().Scene();
  ASSERT_TRUE(scene);
  fs::path dir = Sample::Get().Scratch() / "a" / "b";
  Result r = RenderOf(scene.get(), {0, 2}, true);
  const auto rendered = r.Meta.Images;
  ASSERT_TRUE(Save(dir.string(), &r));
  EXPECT_EQ(Listed(dir), (std::vector<std::string>{"red.png", "red-good.png", "blue.png", "blue-good.png"}));
  EXPECT_EQ(r.Meta.Images, rendered);
  ExpectConsistent(dir);
  EXPECT_TRUE(Temporaries(dir).empty());
  auto m = snap::ReadMeta(dir.string());
  ASSERT_TRUE(m);
  EXPECT_EQ(m->Meta, r.Meta) << "the result holds the description that was written";
  EXPECT_EQ(Save(dir.string(), nullptr).error().Message(), "camera: nil result");
  EXPECT_EQ(Save("", &r).error().Message().substr(0, 7), "mkdir :") << "never the working folder";
}

TEST(Save, KeepsImagesOfAnEarlierRunOfTheSameCapture) {
  auto scene = Sample::Get().Scene();
  auto other = Sample::Get().Scene("FM2/PCB-A");
  ASSERT_TRUE(scene && other);
  struct Case {
    std::string name;
    bool delete_red;
    uint32_t second_seed;
    const model::Scene* second_scene;
    bool wider;
    std::vector<std::string> want;
  } cases[] = {
      {"same recipe", false, 7, scene.get(), false, {"red.png", "red-good.png", "green.png"}},
      {"red deleted", true, 7, scene.get(), false, {"red-good.png", "green.png"}},
      {"other seed", false, 8, scene.get(), false, {"green.png"}},
      {"other model", false, 7, other.get(), false, {"green.png"}},
      {"other size", false, 7, scene.get(), true, {"green.png"}},
  };
  for (const auto& c : cases) {
    fs::path dir = Sample::Get().Scratch();
    Result first = RenderOf(scene.get(), {0}, true);
    ASSERT_TRUE(Save(dir.string(), &first)) << c.name;
    if (c.delete_red) fs::remove(dir / "red.png");
    Result second = RenderOf(c.second_scene, {1}, false, c.second_seed);
    if (c.wider) {
      // Same model and recipe, another size: the earlier images cannot belong to it.
      auto& f = second.Frames.at({"green", "test"});
      f.Width += 1;
      f.Pix.resize(static_cast<size_t>(f.Width * f.Height));
      second.Meta.Width = f.Width;
      second.Meta.SetImage("green", "test", "green.png", f.Width, f.Height, snap::PixelHash(f));
    }
    ASSERT_TRUE(Save(dir.string(), &second)) << c.name;
    EXPECT_EQ(Listed(dir), c.want) << c.name;
    ExpectConsistent(dir);
  }
}

TEST(Save, FailurePartWayNeverLeavesALyingDescription) {
  auto scene = Sample::Get().Scene();
  ASSERT_TRUE(scene);
  fs::path dir = Sample::Get().Scratch();
  Result first = RenderOf(scene.get(), {0, 1, 2}, false);
  ASSERT_TRUE(Save(dir.string(), &first));

  // The blue image can no longer be replaced: a folder (with something in it) took its name.
  fs::remove(dir / "blue.png");
  fs::create_directories(dir / "blue.png" / "x");
  const std::string before = Slurp(dir / "snap.json"), red = Slurp(dir / "red.png"), green = Slurp(dir / "green.png");
  Result second = RenderOf(scene.get(), {0, 1, 2}, false, 8);
  ASSERT_NE(second.Meta.Images[0].SHA256, first.Meta.Images[0].SHA256);
  auto st = Save(dir.string(), &second);
  ASSERT_FALSE(st);
  EXPECT_NE(st.error().Message().find("blue.png"), std::string::npos) << st.error().Message();
  // The earlier capture stays as it was: its description and the images it still has.
  EXPECT_EQ(Slurp(dir / "snap.json"), before);
  EXPECT_EQ(Slurp(dir / "red.png"), red);
  EXPECT_EQ(Slurp(dir / "green.png"), green);
  EXPECT_TRUE(Temporaries(dir).empty());

  // Once the way is clear the same save succeeds and lists all three.
  fs::remove_all(dir / "blue.png");
  ASSERT_TRUE(Save(dir.string(), &second));
  EXPECT_EQ(Listed(dir), (std::vector<std::string>{"red.png", "green.png", "blue.png"}));
  ExpectConsistent(dir);
}

// Renames that fail from the n-th call onto an image file on.
int fail_from = 0, image_renames = 0;
int FailingRename(const char* from, const char* to) {
  if (std::string_view(to).ends_with(".png") && ++image_renames >= fail_from) return errno = EIO, -1;
  return std::rename(from, to);
}

// A rename that fails part way, or when the old images are being put back, leaves the earlier
// capture readable, images and description together, with nothing left over.
TEST(Save, FailedRenamePartWayKeepsTheEarlierCapture) {
  auto scene = Sample::Get().Scene();
  ASSERT_TRUE(scene);
  for (int from : {1, 2, 3}) {
    fs::path dir = Sample::Get().Scratch();
    Result first = RenderOf(scene.get(), {0, 1, 2}, false);
    ASSERT_TRUE(Save(dir.string(), &first));
    const std::string before = Slurp(dir / "snap.json");
    std::vector<std::string> images;
    for (const char* f : {"red.png", "green.png", "blue.png"}) images.push_back(Slurp(dir / f));

    Result second = RenderOf(scene.get(), {0, 1, 2}, false, 8);
    fail_from = from;
    image_renames = 0;
    auto st = detail::SaveWith(dir.string(), &second, &FailingRename);
    ASSERT_FALSE(st) << from;
    EXPECT_EQ(st.error().Message().substr(0, 7), "rename ") << st.error().Message();
    EXPECT_EQ(Slurp(dir / "snap.json"), before) << from;
    int i = 0;
    for (const char* f : {"red.png", "green.png", "blue.png"}) EXPECT_EQ(Slurp(dir / f), images[i++]) << from << f;
    ExpectConsistent(dir);
    EXPECT_TRUE(Temporaries(dir).empty()) << from;
  }
  // Into an empty folder a failed save leaves no image behind.
  fs::path dir = Sample::Get().Scratch();
  Result r = RenderOf(scene.get(), {0, 1}, false);
  fail_from = 2;
  image_renames = 0;
  ASSERT_FALSE(detail::SaveWith(dir.string(), &r, &FailingRename));
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST(Save, FailureBeforeAnyRenameKeepsTheEarlierCapture) {
  auto scene = Sample::Get().Scene();
  ASSERT_TRUE(scene);
  struct Case {
    std::string name;
    void (*spoil)(Result&);
    std::string want;
  } cases[] = {
      {"a frame that cannot be encoded", [](Result& r) { r.Frames.at({"green", "test"}).Pix.pop_back(); },
       "snap: frame has 196607 pixels, want 196608"},
      {"a description that cannot be written", [](Result& r) { r.Meta.Recipe.Product.Strength = -0.5; },
       "snap: negative product strength -0.5"},
      {"a value JSON cannot hold", [](Result& r) { r.Meta.Recipe.Light.Gain = std::nan(""); }, ""},
  };
  for (const auto& c : cases) {
    fs::path dir = Sample::Get().Scratch();
    Result first = RenderOf(scene.get(), {0, 1}, false);
    ASSERT_TRUE(Save(dir.string(), &first));
    const std::string before = Slurp(dir / "snap.json");
    const std::string red = Slurp(dir / "red.png");

    Result second = RenderOf(scene.get(), {0, 1}, false, 8);
    c.spoil(second);
    auto st = Save(dir.string(), &second);
    ASSERT_FALSE(st) << c.name;
    if (!c.want.empty()) {
      EXPECT_EQ(st.error().Message(), c.want);
    }
    EXPECT_EQ(Slurp(dir / "snap.json"), before) << c.name;
    EXPECT_EQ(Slurp(dir / "red.png"), red) << c.name;
    ExpectConsistent(dir);
    EXPECT_TRUE(Temporaries(dir).empty()) << c.name;
  }
}

TEST(SameRecipe, ComparesTheWireForm) {
  auto scene = Sample::Get().Scene();
  ASSERT_TRUE(scene);
  snap::Recipe a = DefaultRecipe(scene.get(), 6, 7);
  snap::Recipe b = a;
  EXPECT_TRUE(detail::sameRecipe(a, b));
  b.Noise.Seed = 2;
  EXPECT_FALSE(detail::sameRecipe(a, b));
  b = a;
  b.Warp.reset();
  EXPECT_FALSE(detail::sameRecipe(a, b));
  b = a;
  b.Light.Gain = std::nan("");  // cannot be written, so never the same
  EXPECT_FALSE(detail::sameRecipe(b, b));
}

}  // namespace
}  // namespace quev::camera
