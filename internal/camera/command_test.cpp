#include "camera/command.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "camera/fixture_test.hpp"
#include "camera/render.hpp"
#include "snap/capture.hpp"
#include "snap/image.hpp"

namespace quev::camera {
namespace {

namespace fs = std::filesystem;
using testing::Sample;

TEST(ParseChannels, OrderOfFirstMentionWithoutDuplicates) {
  struct Case { std::string in; std::vector<int> want; std::string err; } cases[] = {
      {" Blue, red, blue,", {2, 0}, ""},
      {"all,red", {0, 1, 2}, ""},
      {"green,ALL", {1, 0, 2}, ""},
      {"", {}, ""},
      {" , ,", {}, ""},
      {"GREEN", {1}, ""},
      {"cyan", {}, "-channels \"cyan\" is not red, green, blue or all"},
      {"red, Cyan ,", {}, "-channels \"Cyan\" is not red, green, blue or all"},
      {"red;green", {}, "-channels \"red;green\" is not red, green, blue or all"},
  };
  for (const auto& c : cases) {
    auto r = detail::parseChannels(c.in);
    if (c.err.empty()) {
      ASSERT_TRUE(r) << c.in;
      EXPECT_EQ(*r, c.want) << c.in;
    } else {
      ASSERT_FALSE(r) << c.in;
      EXPECT_EQ(r.error().Message(), c.err);
    }
  }
}

// The warp a recipe stores after the warp options, as "tx ty rot scale ... wave", or "none".
std::string WarpAfter(const std::vector<std::string>& args, const snap::Recipe& recipe, std::string* err = nullptr) {
  common::FlagSet fs("camera");
  auto flags = detail::newWarpFlags(fs);
  EXPECT_TRUE(fs.Parse(args));
  auto r = flags->apply(fs, recipe);
  if (!r) {
    if (err) *err = r.error().Message();
    return "error";
  }
  if (!r->Warp) return "none";
  const snap::Warp& w = *r->Warp;
  return fmt::format("{} {} {} {} {} {} {} {} {} {}", w.Tx, w.Ty, w.ThetaDeg, w.Scale, w.ShearX, w.ShearY, w.TiltX,
                     w.TiltY, w.BendAmplitude, w.BendWavelength);
}

TEST(WarpFlags, GivenOptionsOverrideOnlyTheirOwnFields) {
  snap::Recipe def = DefaultRecipe(nullptr, 0, 7);              // stores 14, -10, 0.3
  snap::Recipe aligned = def.WithWarp(core::WarpParams{});       // stores none
  snap::Recipe odd = def;
  odd.Warp->Tx = 1e9;  // beyond the limits, yet untouched without warp options
  struct Case { std::vector<std::string> args; const snap::Recipe* base; std::string want; } cases[] = {
      {{}, &def, "14 -10 0.3 1 0 0 0 0 0 0"},
      {{}, &aligned, "none"},
      {{}, &odd, "1000000000 -10 0.3 1 0 0 0 0 0 0"},
      {{"-dx", "5"}, &def, "5 -10 0.3 1 0 0 0 0 0 0"},
      {{"-dx", "5"}, &aligned, "5 0 0 1 0 0 0 0 0 0"},
      {{"-dx", "0"}, &def, "0 -10 0.3 1 0 0 0 0 0 0"},
      {{"-scale", "0"}, &def, "14 -10 0.3 1 0 0 0 0 0 0"},
      {{"-scale", "1"}, &aligned, "none"},
      {{"-scale", "1.1", "-rot", "-2", "-dy", "3"}, &aligned, "0 3 -2 1.1 0 0 0 0 0 0"},
      {{"-shear-x", "0.1", "-shear-y", "-0.1", "-tilt-x", "0.2", "-tilt-y", "0.3"}, &aligned, "0 0 0 1 0.1 -0.1 0.2 0.3 0 0"},
      {{"-bend", "10", "-bend-wave", "2000"}, &aligned, "0 0 0 1 0 0 0 0 10 2000"},
      {{"-bend-wave", "300"}, &aligned, "none"},  // a wavelength alone bends nothing
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_EQ(WarpAfter(c.args, *c.base, &err), c.want) << (c.args.empty() ? "" : c.args[0]) << " " << err;
  }
}

TEST(WarpFlags, ValidationFailuresNameTheOptions) {
  const std::string see = " (see -dx -dy -rot -scale -shear-x -shear-y -tilt-x -tilt-y -bend -bend-wave)";
  snap::Recipe def = DefaultRecipe(nullptr, 0, 7);
  struct Case { std::vector<std::string> args; std::string want; } cases[] = {
      {{"-scale", "0.5"}, "warp scale 0.5 is outside 0.8..1.2"},
      {{"-rot", "nan"}, "warp theta is not a finite number"},
      {{"-dx", "2000.5"}, "warp offset (2000.5, -10) is outside \u00b12000 px"},
      {{"-tilt-x", "0.45", "-tilt-y", "0.45"}, "warp tilt (0.45, 0.45) is outside \u00b10.5 each or its absolute sum reaches 0.9"},
      {{"-bend", "10", "-bend-wave", "20"}, "warp bend wavelength 20 is below 50 px"},
      // Only given options count: the wavelength stays the stored one, not the option's default.
      {{"-bend", "10"}, "warp bend wavelength 0 is below 50 px"},
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_EQ(WarpAfter(c.args, def, &err), "error") << c.want;
    EXPECT_EQ(err, c.want + see);
  }
}

TEST(PrintInfo, SummaryLinesInOrder) {
  fs::path dir = Sample::Get().Scratch();
  snap::Meta m = NewMeta(nullptr, DefaultRecipe(nullptr, 0, 7));
  m.Created = "2026-01-31T08:15:00Z";
  m.Model.ID = "FM1/X";
  m.Width = 4;
  m.Height = 2;
  m.Note = "not printed";
  m.Recipe.Product.Strength = 0.25;
  m.Recipe.Light.Channels[1].Value = 12.5;
  m.Recipe.Light.Channels[2].Enable = false;
  m.Recipe.Noise = {1.5, 0.01, 9};
  m.Recipe.Warp->Scale = 0;
  m.Recipe.Defects.resize(3);
  m.Recipe.Defects[1].Kind = 1;
  m.Recipe.SceneStrokes.resize(1);
  m.SetImage("green", "good", "green-good.png", 4, 2, std::string(64, 'a'));
  m.SetImage("red", "test", "red.png", 4, 2, "0123456789abcdef" + std::string(48, '0'));
  ASSERT_TRUE(snap::WriteMeta((dir / "snap.json").string(), m));

  std::ostringstream out;
  ASSERT_TRUE(detail::printInfo(out, dir.string()));
  EXPECT_EQ(out.str(), "path: " + dir.string() + "\n" +
                           "producer: quev-camera 1\n"
                           "created: 2026-01-31T08:15:00Z\n"
                           "model: FM1/X\n"
                           "size: 4x2\n"
                           "product: enabled=true seed=1 strength=0.25\n"
                           "light: color=0 value=512 on\n"
                           "light: color=1 value=12.5 on\n"
                           "light: color=2 value=512 off\n"
                           "light: color=3 value=0 off\n"
                           "noise: readSigma=1.5 shotGain=0.01 seed=9\n"
                           "warp: dx=14 dy=-10 rot=0.3 scale=0 shear=(0,0) tilt=(0,0) bend=0 wave=0\n"
                           "defects: 3 (bright=2 dark=1)\n"
                           "sceneStrokes: 1\n"
                           "image: red test red.png 4x2 0123456789ab\n"
                           "image: green good green-good.png 4x2 aaaaaaaaaaaa\n");

  m.Recipe.Warp.reset();
  ASSERT_TRUE(snap::WriteMeta((dir / "plain.json").string(), m));
  std::ostringstream plain;
  ASSERT_TRUE(detail::printInfo(plain, (dir / "plain.json").string()));
  EXPECT_EQ(plain.str().find("warp:"), std::string::npos);
  EXPECT_NE(plain.str().find("path: " + (dir / "plain.json").string() + "\n"), std::string::npos);

  std::ostringstream none;
  EXPECT_FALSE(detail::printInfo(none, (dir / "missing").string()));
  EXPECT_TRUE(none.str().empty());
}

TEST(LoadModelScene, FirstModelCaseAndFailures) {
  fs::path dir = Sample::Get().Scratch();
  const std::string ref = Sample::Get().Ref().string();
  const std::string no_file = (dir / "none.toml").string();
  struct Case {
    std::string config, ref, machine, id;
    std::string want_id, want_note, want_err;
  } cases[] = {
      {no_file, ref, "", "", "FM1/PCB-A",
       "camera: no -model given, using FM1/PCB-A (-list shows the others, -h shows all flags)\n", ""},
      {no_file, ref, "", "fm2/pcb-a", "FM2/PCB-A", "", ""},
      {no_file, ref, "", "BM/PCB-A", "BM/PCB-A", "", ""},
      {no_file, ref, "", "FM1/NOPE", "", "", "model FM1/NOPE not found"},
      {no_file, (dir / "empty").string(), "", "", "", "", "machine REFERENCE has no models (use -ref, -config or -machine)"},
  };
  fs::create_directories(dir / "empty" / "FM1");
  for (const auto& c : cases) {
    std::ostringstream note;
    auto r = detail::loadModelScene(c.config, c.ref, c.machine, c.id, note);
    EXPECT_EQ(note.str(), c.want_note) << c.id;
    if (c.want_err.empty()) {
      ASSERT_TRUE(r) << c.id << ": " << r.error().Message();
      EXPECT_EQ((*r)->Info.ID, c.want_id);
    } else {
      ASSERT_FALSE(r) << c.id;
      EXPECT_EQ(r.error().Message(), c.want_err);
    }
  }

  // A configuration file without a machine table is read without error; nothing can be loaded.
  std::ofstream(dir / "bare.toml") << "theme = \"dark\"\n";
  std::ostringstream note;
  auto r = detail::loadModelScene((dir / "bare.toml").string(), "", "", "", note);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Message(), "no machines configured in " + (dir / "bare.toml").string() +
                                     " (use -ref, -config or -machine)");
}

}  // namespace
}  // namespace quev::camera
