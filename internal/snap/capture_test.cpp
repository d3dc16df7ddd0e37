#include "snap/capture.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <fstream>

#include "common/gzip.hpp"
#include "snap/atomic.hpp"
#include "snap/scenario_xml.hpp"
#include "common/temp_dir.hpp"
#include "snap/test_fixture.hpp"

namespace quev::snap {
namespace {

namespace fs = std::filesystem;
using testing::ReadText;
using testing::SampleMeta;

void Put(const fs::path& p, std::string_view data) {
  std::ofstream(p, std::ios::binary) << data;
}

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

Meta WithoutImages(Meta m) {
  m.Images.clear();
  return m;
}

TEST(Capture, StoredFormsChosenByNameReadBackEqual) {
  const common::TempDir tmp_dir("quev-snap-forms");
  const fs::path dir = tmp_dir.path();
  const Meta m = SampleMeta();
  struct Case { const char* name; bool gzip; bool xml; } cases[] = {
      {"a.json", false, false}, {"b.gz", true, false},    {"c.GZ", false, false},
      {"d.xml", false, true},   {"e.XML", false, true},   {"f.xml.gz", true, true},
      {"g.Xml.Gz", true, true}, {"sub/dir/h.json", false, false},
  };
  for (const auto& c : cases) {
    const fs::path p = dir / c.name;
    ASSERT_TRUE(WriteMeta(p, m)) << c.name;
    const std::string bytes = ReadText(p);
    EXPECT_EQ(common::IsGzip(bytes), c.gzip) << c.name;
    const std::string text = c.gzip ? common::Gunzip(bytes, 1 << 20).value() : bytes;
    EXPECT_EQ(LooksLikeXML(text), c.xml) << c.name;
    if (!c.xml) {
      // Indented with a final line break, or compact inside gzip.
      EXPECT_EQ(text.ends_with("}\n"), !c.gzip) << c.name;
      EXPECT_EQ(text.find('\n') == std::string::npos, c.gzip) << c.name;
    }
    auto back = ReadMeta(p);
    ASSERT_TRUE(back) << c.name << ": " << back.error().Message();
    // The scenario form keeps no image entries.
    EXPECT_EQ(back->Meta, c.xml ? WithoutImages(m) : m) << c.name;
    EXPECT_EQ(back->Folder, p.parent_path()) << c.name;
  }
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"a.json", "b.gz", "c.GZ", "d.xml", "e.XML", "f.xml.gz", "g.Xml.Gz",
                                                  "sub"}));
}

TEST(Capture, MarshalIsTheIndentedFormAndValidatesFirst) {
  auto text = Marshal(SampleMeta());
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, ReadText(testing::TestData("meta.json")));
  Meta bad = SampleMeta();
  bad.Version = 2;
  auto r = Marshal(bad);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Message(), "snap: unsupported version 2, want 1..1");
  const common::TempDir tmp_dir("quev-snap-invalid");
  const fs::path dir = tmp_dir.path();
  EXPECT_FALSE(WriteMeta(dir / "snap.json", bad));
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST(Capture, UnmarshalBranches) {
  const std::string json = Marshal(SampleMeta()).value();
  const std::string xml = MarshalScenario(ScenarioFromMeta(SampleMeta())).value();
  struct Good { const char* name; std::string data; bool images; } good[] = {
      {"json", json, true},
      {"bom and blank lines", "\xef\xbb\xbf\n\r\n  " + json, true},
      {"gzip json", common::Gzip(json).value(), true},
      {"gzip in two members", common::Gzip(json.substr(0, 100)).value() + common::Gzip(json.substr(100)).value(), true},
      {"xml", xml, false},
      {"xml after marks", "\xef\xbb\xbf\xef\xbb\xbf \t" + xml, false},
      {"gzip xml", common::Gzip(xml).value(), false},
  };
  for (const auto& g : good) {
    auto m = Unmarshal(g.data);
    ASSERT_TRUE(m) << g.name << ": " << m.error().Message();
    EXPECT_EQ(*m, g.images ? SampleMeta() : WithoutImages(SampleMeta())) << g.name;
  }
  struct Bad { const char* name; std::string data; const char* want; } bad[] = {
      {"empty", "", "snap: json: "},
      {"blank", " \n\t", "snap: json: "},
      {"single 1f byte", "\x1f", "snap: json: "},
      {"broken gzip", common::Gzip(json).value().substr(0, 30), "snap: gzip: unexpected end of data"},
      {"gzip header only", std::string("\x1f\x8b\x08\x00", 4), "snap: gzip: "},
      {"fraction", R"({"width": 7.5})", R"(snap: json: field "width": cannot read number 7.5 as an integer)"},
      {"valid json, invalid meta", R"({"format": "quev-snap", "version": 1})", "snap: bad size 0x0"},
      {"light colour", [&] {
         std::string s = json;
         s.replace(s.find("\"color\": 3"), 10, "\"color\": 4");
         return s;
       }(), R"(snap: json: field "recipe.light.channels.1.color": unknown light color 4)"},
      {"not a scenario", "<foo></foo>", "snap: xml: root element is <foo>, want <quev-scenario>"},
  };
  for (const auto& b : bad) {
    auto m = Unmarshal(b.data);
    ASSERT_FALSE(m) << b.name;
    EXPECT_TRUE(m.error().Message().starts_with(b.want)) << b.name << ": " << m.error().Message();
  }
}

TEST(Capture, ReadMetaOfFolders) {
  const common::TempDir tmp_root("quev-snap-folders");
  const fs::path root = tmp_root.path();
  const Meta m = SampleMeta();

  const fs::path only_gz = root / "gz";
  ASSERT_TRUE(WriteMeta(only_gz / "snap.json.gz", m));
  auto r = ReadMeta(only_gz);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().Is(common::ErrNotExist));
  EXPECT_NE(r.error().Message().find((only_gz / "snap.json").string()), std::string::npos) << r.error().Message();
  EXPECT_TRUE(ReadMeta(only_gz / "snap.json.gz"));

  const fs::path only_xml = root / "xml";
  ASSERT_TRUE(WriteMeta(only_xml / "scenario.xml", m));
  r = ReadMeta(only_xml);
  ASSERT_TRUE(r) << r.error().Message();
  EXPECT_EQ(r->Meta, WithoutImages(m));
  EXPECT_EQ(r->Folder, only_xml);

  const fs::path both = root / "both";
  ASSERT_TRUE(WriteMeta(both / "snap.json", m));
  Meta other = m;
  other.Note = "from the scenario";
  ASSERT_TRUE(WriteMeta(both / "scenario.xml", other));
  r = ReadMeta(both);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Meta, m);

  r = ReadMeta(root / "missing");
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().Is(common::ErrNotExist));

  Put(root / "junk.json", "{");
  r = ReadMeta(root / "junk.json");
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().Message().starts_with("snap: json: ")) << r.error().Message();
}

// A failed write leaves neither a temporary file nor a changed target.
TEST(AtomicWrite, FailuresLeaveNothingBehind) {
  const common::TempDir tmp_dir("quev-snap-atomic");
  const fs::path dir = tmp_dir.path();
  Put(dir / "keep.json", "old");
  ASSERT_TRUE(WriteFileAtomic(dir / "keep.json", "new"));
  EXPECT_EQ(ReadText(dir / "keep.json"), "new");

  // Target is a folder: the rename fails.
  fs::create_directories(dir / "target.json" / "inner");
  auto st = WriteMeta(dir / "target.json", SampleMeta());
  ASSERT_FALSE(st);
  EXPECT_TRUE(st.error().Message().starts_with("rename ")) << st.error().Message();
  EXPECT_TRUE(fs::is_directory(dir / "target.json" / "inner"));

  // The folder path runs through a regular file.
  Put(dir / "file", "x");
  st = WriteFileAtomic(dir / "file" / "sub" / "snap.json", "data");
  ASSERT_FALSE(st);
  EXPECT_EQ(ReadText(dir / "file"), "x");

  // A write that the file size limit cuts short.
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto* prev = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  st = WriteFileAtomic(dir / "keep.json", std::string(5000, 'z'));
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, prev);
  ASSERT_FALSE(st);
  EXPECT_TRUE(st.error().Message().starts_with("write ")) << st.error().Message();
  EXPECT_EQ(ReadText(dir / "keep.json"), "new");

  EXPECT_EQ(Names(dir), (std::vector<std::string>{"file", "keep.json", "target.json"}));
}

}  // namespace
}  // namespace quev::snap
