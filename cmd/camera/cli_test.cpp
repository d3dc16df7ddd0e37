// The camera program run as a process on a small sample machine: messages, exit codes, files.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/gzip.hpp"
#include "refgen.hpp"
#include "snap/capture.hpp"
#include "snap/image.hpp"

namespace {
namespace fs = std::filesystem;

struct Outcome {
  int code = -1;
  std::string out, err;
};

std::string Slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Runs a program with its output and error streams captured in files under dir.
Outcome Exec(const std::string& exe, const std::vector<std::string>& args, const fs::path& dir,
         const std::vector<std::string>& env = {}) {
  fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
  pid_t pid = fork();
  if (pid == 0) {
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(o, 1);
    dup2(e, 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& kv : env) putenv(const_cast<char*>(kv.c_str()));
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Outcome r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = Slurp(out);
  r.err = Slurp(err);
  return r;
}

class CameraCli : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new fs::path(fs::temp_directory_path() / ("camera-cli-" + std::to_string(getpid())));
    fs::create_directories(*root_);
    quev::mkref::Options opt;
    opt.Out = (*root_ / "ref").string();
    opt.size = quev::mkref::Size::Small;
    auto st = quev::mkref::Generate(opt);
    ASSERT_TRUE(st) << st.error().Message();
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(*root_, ec);
    delete root_;
  }
  void SetUp() override {
    dir_ = *root_ / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(dir_);
  }

  // Runs camera on the sample machine; no configuration file is found from the test folder.
  Outcome Camera(std::vector<std::string> args) {
    std::vector<std::string> full = {"-config", (dir_ / "none.toml").string(), "-ref", (*root_ / "ref").string()};
    full.insert(full.end(), args.begin(), args.end());
    return Exec(QUEV_CAMERA_EXE, full, dir_);
  }
  std::string Out(const std::string& name) const { return (dir_ / name).string(); }

  static fs::path* root_;
  fs::path dir_;
};
fs::path* CameraCli::root_ = nullptr;


// "red sha" per image entry of the folder's description.
std::vector<std::string> Digests(const fs::path& dir) {
  auto m = quev::snap::ReadMeta(dir.string());
  if (!m) return {"unreadable: " + m.error().Message()};
  std::vector<std::string> out;
  for (const auto& e : m->Meta.Images) out.push_back(e.File + " " + e.SHA256);
  return out;
}

std::vector<std::string> Files(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& d : Digests(dir)) out.push_back(d.substr(0, d.find(' ')));
  return out;
}

// Standard output with the time= value blanked.
std::string Untimed(std::string out) {
  size_t at = out.find("time=");
  if (at != std::string::npos) out.replace(at + 5, out.find('s', at + 5) + 1 - at - 5, "T");
  return out;
}

// The text without the lines that hold one of the keys; with blank, their values emptied instead.
std::string EditLines(const std::string& text, const std::vector<std::string>& keys, bool blank) {
  std::string out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    bool hit = false;
    for (const auto& k : keys) hit = hit || line.find("\"" + k + "\": ") != std::string::npos;
    if (hit && blank) line = line.substr(0, line.find(": ") + 2) + "\"\"" + (line.back() == ',' ? "," : "");
    if (!hit || blank) out += line + "\n";
  }
  return out;
}

TEST_F(CameraCli, MessagesAndExitCodes) {
  const std::string see = " (see -dx -dy -rot -scale -shear-x -shear-y -tilt-x -tilt-y -bend -bend-wave)\n";
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;  // exact, or the first line when the usage follows
  } cases[] = {
      {{"-mode", "Image"}, 2, "camera: -mode \"Image\" is not image or recipe\n"},
      {{"-count", "-1"}, 2, "camera: -count must not be negative\n"},
      {{"-count", "-1", "-in", "nowhere"}, 2, "camera: -count must not be negative\n"},
      {{"-count", "-1", "-mode", "recipe"}, 2, "camera: -count must not be negative\n"},
      {{"-out", "x.json"}, 2, "camera: -out must be a folder in image mode\n"},
      {{"-out", "x.gz"}, 2, "camera: -out must be a folder in image mode\n"},
      {{"-channels", "cyan"}, 2, "camera: -channels \"cyan\" is not red, green, blue or all\n"},
      {{"-scale", "0.5"}, 2, "camera: warp scale 0.5 is outside 0.8..1.2" + see},
      {{"-model", "FM1/NOPE"}, 1, "camera: model FM1/NOPE not found\n"},
      {{"-in", "nowhere"}, 1, "camera: "},
      {{"-ref", "/no/such/ref"}, 2, "camera: -ref /no/such/ref: no such folder\n"},
      {{"-nope"}, 2, "unknown option -nope\n"},
      {{"-count", "ten"}, 2, "invalid value \"ten\" for -count: not an integer\n"},
      {{"-h"}, 0, "usage: camera [options]\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    if (std::find(args.begin(), args.end(), "-model") == args.end()) {
      args.push_back("-model");
      args.push_back("FM1/PCB-A");
    }
    if (std::find(args.begin(), args.end(), "-out") == args.end()) {
      args.push_back("-out");
      args.push_back(Out("never"));
    }
    Outcome r = Camera(args);
    EXPECT_EQ(r.code, c.code) << c.args[0] << " " << r.err;
    bool usage = c.code == 2 && c.err.find("camera: ") != 0;
    if (usage || c.code == 0) {
      EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
      EXPECT_NE(r.err.find("  -bend-wave real\n      lift: bend wavelength in pixels (>= 50) (default 2000)\n"),
                std::string::npos) << c.args[0];
    } else if (c.err == "camera: ") {
      EXPECT_EQ(r.err.substr(0, 8), c.err) << r.err;
    } else {
      EXPECT_EQ(r.err, c.err) << c.args[0];
    }
    EXPECT_EQ(r.out, "") << c.args[0];
    EXPECT_FALSE(fs::exists(Out("never"))) << "nothing is written before rendering: " << c.args[0];
    EXPECT_FALSE(fs::exists(dir_ / "x.json")) << c.args[0];
  }
}

TEST_F(CameraCli, UsageListsEveryOption) {
  Outcome r = Camera({"-help"});
  ASSERT_EQ(r.code, 0);
  const std::set<std::string> switches = {"good", "no-product", "aligned", "list"};
  for (const char* name : {"config", "machine", "ref", "model", "in", "out", "mode", "channels", "good", "count", "seed",
                           "strength", "no-product", "noise-read", "noise-shot", "noise-seed", "aligned", "dx", "dy",
                           "rot", "scale", "shear-x", "shear-y", "tilt-x", "tilt-y", "bend", "bend-wave", "list",
                           "info"}) {
    EXPECT_NE(r.err.find(std::string("\n  -") + name + (switches.contains(name) ? "\n" : " ")), std::string::npos)
        << name;
  }
  EXPECT_NE(r.err.find("  -out text\n      output capture folder or description file (default \"snap-out\")\n"),
            std::string::npos);
  EXPECT_NE(r.err.find("  -seed unsigned\n      seed of the default tiny defects (default 7)\n"), std::string::npos);
}

TEST_F(CameraCli, AllChannelsWithGoodSamples) {
  Outcome named = Camera({"-model", "FM1/PCB-A", "-out", Out("o"), "-channels", "all", "-good"});
  ASSERT_EQ(named.code, 0) << named.err;
  EXPECT_EQ(named.err, "");
  const std::string o = Out("o");
  EXPECT_EQ(Untimed(named.out), "wrote " + o + "/red.png (512x384)\n"
                                "wrote " + o + "/red-good.png (512x384)\n"
                                "wrote " + o + "/green.png (512x384)\n"
                                "wrote " + o + "/green-good.png (512x384)\n"
                                "wrote " + o + "/blue.png (512x384)\n"
                                "wrote " + o + "/blue-good.png (512x384)\n"
                                "snap: FM1/PCB-A 512x384 defects=10 time=T\n");
  EXPECT_EQ(Files(o), (std::vector<std::string>{"red.png", "red-good.png", "green.png", "green-good.png", "blue.png",
                                                "blue-good.png"}));

  Outcome first = Camera({"-out", Out("o"), "-channels", "all", "-good"});
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_EQ(first.err, "camera: no -model given, using FM1/PCB-A (-list shows the others, -h shows all flags)\n");
  EXPECT_EQ(Untimed(first.out), Untimed(named.out));

  Outcome folded = Camera({"-model", "fm1/pcb-a", "-out", Out("o"), "-channels", "all", "-good"});
  ASSERT_EQ(folded.code, 0) << folded.err;
  EXPECT_EQ(Untimed(folded.out), Untimed(named.out));

  Outcome jsonlike = Camera({"-model", "FM1/PCB-A", "-out", Out("x.JSON")});
  ASSERT_EQ(jsonlike.code, 0) << jsonlike.err;
  EXPECT_TRUE(fs::is_regular_file(dir_ / "x.JSON" / "snap.json"));
}

TEST_F(CameraCli, ListPrintsTheActiveMachinesModels) {
  Outcome r = Camera({"-list"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "FM1/PCB-A\nFM1/PCB-B\nFM2/PCB-A\nBM/PCB-A\n");
  std::ofstream(dir_ / "bare.toml") << "theme = 'dark'\n";
  Outcome bare = Exec(QUEV_CAMERA_EXE, {"-config", (dir_ / "bare.toml").string(), "-list"}, dir_);
  EXPECT_EQ(bare.code, 1);
  EXPECT_EQ(bare.err.substr(0, 32), "camera: no machines configured i");
  EXPECT_EQ(bare.out, "");
}

TEST_F(CameraCli, SameCommandSameDigests) {
  struct Case { std::string name; std::vector<std::string> extra; } cases[] = {
      {"plain", {}},
      {"noise", {"-noise-read", "3", "-noise-shot", "0.5", "-noise-seed", "11"}},
      {"warp", {"-rot", "1.5", "-tilt-x", "0.1", "-bend", "5", "-bend-wave", "400", "-shear-y", "0.02"}},
  };
  std::vector<std::string> seen;
  for (const auto& c : cases) {
    std::vector<std::vector<std::string>> runs;
    for (const char* out : {"a", "b"}) {
      std::vector<std::string> args = {"-out", Out(c.name + out), "-channels", "red,blue", "-good"};
      args.insert(args.end(), c.extra.begin(), c.extra.end());
      Outcome r = Camera(args);
      ASSERT_EQ(r.code, 0) << c.name << r.err;
      runs.push_back(Digests(dir_ / (c.name + out)));
    }
    EXPECT_EQ(runs[0].size(), 4u);
    EXPECT_EQ(runs[0], runs[1]) << c.name;
    seen.push_back(runs[0][0]);
    // Apart from "created" the descriptions are the same text.
    auto text = [&](const char* out) {
      return EditLines(Slurp(dir_ / (c.name + out) / "snap.json"), {"created"}, false);
    };
    EXPECT_EQ(text("a"), text("b")) << c.name;
  }
  EXPECT_NE(seen[0], seen[1]) << "noise changes the test image";
  EXPECT_NE(seen[0], seen[2]) << "the warp changes the test image";
}

TEST_F(CameraCli, LaterRunsKeepEarlierImagesOfTheSameCapture) {
  struct Case { std::string name; std::vector<std::string> second; bool delete_red; std::vector<std::string> want; } cases[] = {
      {"same", {}, false, {"red.png", "red-good.png", "green.png"}},
      {"seed", {"-seed", "8"}, false, {"green.png"}},
      {"deleted", {}, true, {"red-good.png", "green.png"}},
  };
  for (const auto& c : cases) {
    const std::string o = Out(c.name);
    ASSERT_EQ(Camera({"-out", o, "-good"}).code, 0);
    if (c.delete_red) fs::remove(dir_ / c.name / "red.png");
    std::vector<std::string> args = {"-out", o, "-channels", "green"};
    args.insert(args.end(), c.second.begin(), c.second.end());
    Outcome r = Camera(args);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Files(dir_ / c.name), c.want) << c.name;
    // The "wrote" lines follow the description, kept entries included.
    std::string want_out;
    for (const auto& f : c.want) want_out += "wrote " + o + "/" + f + " (512x384)\n";
    EXPECT_EQ(r.out.substr(0, want_out.size()), want_out) << c.name;
  }
}

TEST_F(CameraCli, RecipeModeAndInfo) {
  Outcome gz = Camera({"-mode", "recipe", "-out", Out("r.gz")});
  ASSERT_EQ(gz.code, 0) << gz.err;
  std::string packed = Slurp(dir_ / "r.gz");
  ASSERT_TRUE(quev::common::IsGzip(packed));
  auto plain = quev::common::Gunzip(packed, 1 << 20);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->find('\n'), std::string::npos) << "compact JSON inside gzip";
  auto meta = quev::snap::Unmarshal(*plain);
  ASSERT_TRUE(meta);
  EXPECT_TRUE(meta->Images.empty());
  auto indented = quev::snap::Marshal(*meta);
  ASSERT_TRUE(indented);
  EXPECT_EQ(gz.out, "wrote " + Out("r.gz") + " (" + std::to_string(indented->size()) + " bytes)\n");

  Outcome folder = Camera({"-mode", "recipe", "-out", Out("rf")});
  ASSERT_EQ(folder.code, 0) << folder.err;
  const std::string target = Out("rf") + "/snap.json";
  EXPECT_EQ(folder.out, "wrote " + target + " (" + std::to_string(fs::file_size(target)) + " bytes)\n");
  EXPECT_EQ(fs::file_size(target), indented->size());

  Outcome info = Camera({"-info", target, "-list", "-mode", "bad"});
  ASSERT_EQ(info.code, 0) << info.err;
  EXPECT_EQ(info.err, "");
  std::vector<std::string> keys;
  std::istringstream lines(info.out);
  for (std::string line; std::getline(lines, line);) keys.push_back(line.substr(0, line.find(':')));
  EXPECT_EQ(keys, (std::vector<std::string>{"path", "producer", "created", "model", "size", "product", "light", "light",
                                            "light", "light", "noise", "warp", "defects", "sceneStrokes"}));
  EXPECT_NE(info.out.find("path: " + target + "\nproducer: quev-camera 1\n"), std::string::npos);
  EXPECT_NE(info.out.find("\nmodel: FM1/PCB-A\nsize: 512x384\nproduct: enabled=true seed=1 strength=1\n"),
            std::string::npos);
  EXPECT_NE(info.out.find("\ndefects: 10 (bright=10 dark=0)\nsceneStrokes: 0\n"), std::string::npos);

  ASSERT_EQ(Camera({"-mode", "recipe", "-aligned", "-out", Out("flat.json")}).code, 0);
  Outcome flat = Camera({"-info", Out("flat.json")});
  ASSERT_EQ(flat.code, 0);
  EXPECT_EQ(flat.out.find("warp:"), std::string::npos);

  Outcome missing = Camera({"-info", Out("nothing-here")});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.err.substr(0, 8), "camera: ");
  EXPECT_EQ(missing.out, "");
}

TEST_F(CameraCli, WarpOptionsOnTheDefaultScenario) {
  struct Case { std::vector<std::string> args; std::string warp; } cases[] = {
      {{}, "warp: dx=14 dy=-10 rot=0.3 scale=1 shear=(0,0) tilt=(0,0) bend=0 wave=0\n"},
      {{"-dx", "5"}, "warp: dx=5 dy=-10 rot=0.3 scale=1 shear=(0,0) tilt=(0,0) bend=0 wave=0\n"},
      {{"-aligned", "-dx", "5"}, "warp: dx=5 dy=0 rot=0 scale=1 shear=(0,0) tilt=(0,0) bend=0 wave=0\n"},
      {{"-scale", "0"}, "warp: dx=14 dy=-10 rot=0.3 scale=1 shear=(0,0) tilt=(0,0) bend=0 wave=0\n"},
      {{"-aligned"}, ""},
      {{"-aligned", "-bend", "20", "-bend-wave", "400"}, "warp: dx=0 dy=0 rot=0 scale=1 shear=(0,0) tilt=(0,0) bend=20 wave=400\n"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string o = Out("w" + std::to_string(n++) + ".json");
    std::vector<std::string> args = {"-mode", "recipe", "-out", o};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ASSERT_EQ(Camera(args).code, 0);
    Outcome info = Camera({"-info", o});
    ASSERT_EQ(info.code, 0);
    size_t at = info.out.find("warp: ");
    std::string warp = at == std::string::npos ? "" : info.out.substr(at, info.out.find('\n', at) + 1 - at);
    EXPECT_EQ(warp, c.warp) << (c.args.empty() ? "default" : c.args[0]);
  }
}

TEST_F(CameraCli, RenderingADescription) {
  ASSERT_EQ(Camera({"-mode", "recipe", "-out", Out("d.json"), "-count", "3", "-dx", "20"}).code, 0);
  // The recipe comes from the description: -aligned, -count and -seed do not act on it.
  Outcome r = Camera({"-in", Out("d.json"), "-out", Out("from-file"), "-aligned", "-count", "1", "-seed", "9"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("snap: FM1/PCB-A 512x384 defects=3 time="), std::string::npos) << r.out;
  Outcome direct = Camera({"-out", Out("direct"), "-count", "3", "-dx", "20"});
  ASSERT_EQ(direct.code, 0);
  EXPECT_EQ(Digests(dir_ / "from-file"), Digests(dir_ / "direct"));

  // A capture folder works as well, and warp options act on its recipe.
  Outcome folder = Camera({"-in", Out("direct"), "-out", Out("again"), "-dx", "21"});
  ASSERT_EQ(folder.code, 0) << folder.err;
  EXPECT_NE(Digests(dir_ / "again"), Digests(dir_ / "direct"));

  // A description whose model has no layer paths can only be rendered with -model.
  std::ofstream(dir_ / "nolayers.json") << EditLines(Slurp(dir_ / "d.json"), {"metal", "sr", "open", "median"}, true);
  Outcome bad = Camera({"-in", Out("nolayers.json"), "-out", Out("nl")});
  EXPECT_EQ(bad.code, 1);
  EXPECT_EQ(bad.err, "camera: model: Metal path is empty\n");
  EXPECT_FALSE(fs::exists(dir_ / "nl"));
  Outcome named = Camera({"-in", Out("nolayers.json"), "-out", Out("nl"), "-model", "FM1/PCB-A"});
  EXPECT_EQ(named.code, 0) << named.err;
  EXPECT_EQ(Digests(dir_ / "nl"), Digests(dir_ / "direct"));
}

}  // namespace
