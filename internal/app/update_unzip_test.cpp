// Unpacking an update archive: which entries are refused, where the others land, their modes.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "app/update_archive_test.hpp"
#include "app/update_install.hpp"
#include "common/temp_dir.hpp"

namespace quev::app {
namespace {

namespace fs = std::filesystem;
using namespace testing;  // the archive and folder helpers

TEST(UpdateUnzip, EntryNamesAndKinds) {
  struct Case {
    std::vector<zipEntry> entries;
    std::string err;  // empty: unpacks
    std::map<std::string, std::string> files;
  };
  const Case cases[] = {
      {{{"../x", "x"}}, R"(refusing to unpack "../x")", {}},
      {{{"a..b.txt", "x"}}, R"(refusing to unpack "a..b.txt")", {}},
      {{{"/abs/x", "x"}}, R"(refusing to unpack "/abs/x")", {}},
      {{{"C:\\x", "x"}}, R"(refusing to unpack "C:\\x")", {}},
      {{{"\\abs\\x", "x"}}, R"(refusing to unpack "\\abs\\x")", {}},
      {{{"d/../../x", "x"}}, R"(refusing to unpack "d/../../x")", {}},
      {{{"d/../f", "f"}}, "", {{"f", "f"}}},
      {{{"d\\e.txt", "e"}}, "", {{"d", "<folder>"}, {"d/e.txt", "e"}}},
      {{{"lib", "/usr", S_IFLNK | 0777}}, R"(refusing to unpack "lib" (symbolic link))", {}},
      {{{"p", "", S_IFIFO | 0644}}, R"(refusing to unpack "p" (device or pipe))", {}},
      {{{"c", "", S_IFCHR | 0644}}, R"(refusing to unpack "c" (device or pipe))", {}},
      // A refused entry stops the unpacking; what came before stays.
      {{{"ok.txt", "ok"}, {"../x", "x"}, {"later.txt", "l"}}, R"(refusing to unpack "../x")", {{"ok.txt", "ok"}}},
  };
  for (const auto& c : cases) {
    // The work folder sits one level down, so a step up from the target stays in our own folder.
    common::TempDir top;
    const fs::path work = top.path() / "w";
    fs::create_directory(work);
    const std::string what = c.entries.back().name;
    ASSERT_TRUE(writeZip(work / "a.zip", c.entries)) << what;
    const fs::path target = work / "t";
    auto st = unzipTo(work / "a.zip", target);
    if (c.err.empty()) {
      EXPECT_TRUE(st) << what << ": " << st.error().Message();
    } else {
      ASSERT_FALSE(st) << what;
      EXPECT_EQ(st.error().Message(), c.err);
    }
    EXPECT_EQ(tree(target), c.files) << what;
    // Nothing beside the archive and the target, nor above them.
    auto all = tree(work);
    std::erase_if(all, [](const auto& kv) { return kv.first == "a.zip" || kv.first.starts_with("t"); });
    EXPECT_TRUE(all.empty()) << what;
    EXPECT_FALSE(fs::exists(top.path() / "x")) << what;
  }
}

TEST(UpdateUnzip, ModesHoldNoSetIdBits) {
  common::TempDir tmp;
  ASSERT_TRUE(writeZip(tmp.path() / "a.zip", {{"dir", "", S_IFDIR | 0777},
                                              {"run", "r", S_IFREG | 0755},
                                              {"plain", "p", S_IFREG | 0644},
                                              {"setuid", "s", S_IFREG | 04755},
                                              {"sticky", "k", S_IFREG | 01644}}));
  ASSERT_TRUE(unzipTo(tmp.path() / "a.zip", tmp.path() / "t"));
  const std::map<std::string, mode_t> want = {
      {"dir", 0755}, {"run", 0755}, {"plain", 0644}, {"setuid", 0755}, {"sticky", 0644}};
  for (const auto& [name, mode] : want) {
    struct stat st{};
    ASSERT_EQ(::stat((tmp.path() / "t" / name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & 07777, mode) << name;
  }
}

TEST(UpdateUnzip, BadChecksumStopsAtItsEntry) {
  common::TempDir tmp;
  const fs::path zip = tmp.path() / "a.zip";
  ASSERT_TRUE(writeZip(zip, {{"a", "AAAAAAAA"}, {"b", "BBBBBBBB"}, {"c", "CCCCCCCC"}, {"d", "DDDDDDDD"}}, true));
  std::string bytes = slurp(zip);
  const size_t at = bytes.find("CCCCCCCC");
  ASSERT_NE(at, std::string::npos);
  bytes[at + 3] = 'X';
  spit(zip, bytes);
  auto st = unzipTo(zip, tmp.path() / "t");
  ASSERT_FALSE(st);
  EXPECT_TRUE(st.error().Message().starts_with(R"("c": )")) << st.error().Message();
  EXPECT_EQ(tree(tmp.path() / "t"), (std::map<std::string, std::string>{{"a", "AAAAAAAA"}, {"b", "BBBBBBBB"}}));
}

}  // namespace
}  // namespace quev::app
