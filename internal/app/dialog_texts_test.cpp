// The login and configuration dialogs' text tables: every key in every language.
#include <gtest/gtest.h>

#include <functional>

#include "app/config_texts.hpp"
#include "app/login_texts.hpp"
#include "app/text.hpp"

namespace quev::app {
namespace {

TEST(DialogTexts, EveryKeyInEveryLanguage) {
  const struct {
    std::function<void()> merge;
    std::vector<const char*> keys;
  } tables[] = {
      {MergeLoginTexts,
       {"login.cancel", "login.exit", "login.failed", "login.hint", "login.locked", "login.logout", "login.ok",
        "login.open", "login.password", "login.title", "login.user", "login.user.admin", "login.user.operator",
        "menu.login", "menu.logout"}},
      {MergeConfigTexts,
       {"cfg.open", "cfg.title", "cfg.machines", "cfg.add", "cfg.remove", "cfg.duplicate", "cfg.machine",
        "cfg.name", "cfg.address", "cfg.paths", "cfg.fm1", "cfg.fm2", "cfg.bm", "cfg.check", "cfg.ok", "cfg.cancel",
        "cfg.apply", "cfg.file", "cfg.hintAddress", "cfg.hintPath", "cfg.newName", "cfg.status.ok",
        "cfg.status.notSet", "cfg.status.notFound", "cfg.status.noRepo", "cfg.applied"}},
  };
  for (const auto& t : tables) {
    ResetTexts();
    t.merge();
    EXPECT_EQ(AllTexts().size(), 3 * t.keys.size());
    for (const char* key : t.keys) {
      SetLang("zh");
      const std::string zh = T(key);
      EXPECT_NE(zh, key);
      // A key missing in English or Korean would show the Chinese text.
      for (const char* l : {"en", "ko"}) {
        SetLang(l);
        EXPECT_NE(T(key), zh) << l << " " << key;
      }
    }
  }
  SetLang("en");
  EXPECT_EQ(T("cfg.file"), "Config file: ");
  EXPECT_EQ(T("cfg.hintPath"), "directory or network path (\\\\host) containing PxRepository");
  EXPECT_EQ(T("cfg.status.ok", "n", 2), "OK — 2 models");
  SetLang("ko");
  EXPECT_EQ(T("cfg.file"), "설정 파일: ");
  SetLang("zh");
  EXPECT_EQ(T("cfg.hintPath"), "目录或网络路径（\\\\主机），内含 PxRepository");
  ResetTexts();
}

}  // namespace
}  // namespace quev::app
