// The record forms ("%+v") the golden board, user-mask and focus checks print: a tint key, a
// focus, the derived-mask counts and a stored board's settings.
#pragma once

#include <memory>
#include <string>

#include "app/defect/stroke_entry.hpp"
#include "app/golden/golden_queries.hpp"
#include "golden/board.hpp"
#include "golden/user_mask.hpp"

namespace quev::app::selftest {

// "metal" or "sr".
std::string targetName(quev::golden::Target t);
// {on:true target:metal rev:7}
std::string tintForm(const defect::tintKey& k);
// {target:metal polarity:0}
std::string focusForm(const defect::defectFocus& f);
// {rev:3 metalPx:.. bandPx:.. srPx:.. userMetalPx:.. userSRPx:..}; "<nil>" for none.
std::string derivedForm(const std::shared_ptr<const golden::goldenDerived>& d);
// {Channel:0 Low:128 High:255 OutRange:false Padding:4 SRInset:4}
std::string settingsForm(const quev::golden::Settings& s);

}  // namespace quev::app::selftest
