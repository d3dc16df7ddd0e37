// The record forms of the golden board, user-mask and focus checks.
#include "app/selftest/board_verbs.hpp"

#include <fmt/format.h>

namespace quev::app::selftest {

std::string targetName(quev::golden::Target t) { return std::string(quev::golden::String(t)); }

std::string tintForm(const defect::tintKey& k) {
  return fmt::format("{{on:{} target:{} rev:{}}}", k.on, targetName(k.target), k.rev);
}

std::string focusForm(const defect::defectFocus& f) {
  return fmt::format("{{target:{} polarity:{}}}", targetName(f.target), static_cast<int>(f.polarity));
}

std::string derivedForm(const std::shared_ptr<const golden::goldenDerived>& d) {
  if (!d) return "<nil>";
  return fmt::format("{{rev:{} metalPx:{} bandPx:{} srPx:{} userMetalPx:{} userSRPx:{}}}", d->rev, d->metalPx,
                     d->bandPx, d->srPx, d->userMetalPx, d->userSRPx);
}

std::string settingsForm(const quev::golden::Settings& s) {
  return fmt::format("{{Channel:{} Low:{} High:{} OutRange:{} Padding:{} SRInset:{}}}", s.Channel, s.Low, s.High,
                     s.OutRange, s.Padding, s.SRInset);
}

}  // namespace quev::app::selftest
