// The page, theme and language steps: each puts one page on screen for its screenshot.
#include "app/selftest/families.hpp"
#include "app/selftest/pages.hpp"

namespace quev::app::selftest {

std::vector<selftestStep> baseSteps(Selftest&) {
  const auto step = [](std::string name, std::string_view theme, std::string_view lang, std::string page) {
    return selftestStep{std::move(name), [theme, lang, page = std::move(page)](App& a) {
                          setThemeLang(a, theme, lang);  // before the page is shown
                          if (!page.empty()) pageStep(page)(a);
                        }};
  };
  return {
      step("light-dark-zh", "dark", "zh", "light"),
      step("teach-start", "dark", "zh", "align"),
      step("align-dark-zh", "", "", "align"),
      step("defect-dark-zh", "", "", "defect"),
      step("defect-light-en", "light", "en", ""),
      step("align-light-ko", "", "ko", "align"),
      step("light-light-ko", "", "", "light"),
  };
}

}  // namespace quev::app::selftest
