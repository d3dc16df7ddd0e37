// The operator's explanation of a failed alignment.
#include "app/defect/align_explain.hpp"

#include "app/text.hpp"

namespace quev::app::defect {
namespace {

constexpr size_t kNamedBoxes = 4;
constexpr const char* kNameSep = "、";
constexpr const char* kEllipsis = "…";

std::string joinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) {
    if (!out.empty()) out += '\n';
    out += l;
  }
  return out;
}

}  // namespace

std::string joinReasons(const std::vector<core::AlignVerdictReason>& reasons) {
  std::vector<std::string> lines;
  for (const auto& r : reasons)
    if (!r.Message.empty()) lines.push_back(r.Message);
  return joinLines(lines);
}

std::string joinNames(const std::vector<std::string>& names) {
  std::string out;
  const size_t shown = names.size() > kNamedBoxes ? kNamedBoxes : names.size();
  for (size_t i = 0; i < shown; ++i) {
    if (i) out += kNameSep;
    out += names[i];
  }
  if (names.size() > kNamedBoxes) out += kEllipsis;
  return out;
}

std::string channelName(int channel) {
  if (channel == 1) return T("alignx.ch.green");
  if (channel == 2) return T("alignx.ch.blue");
  return T("alignx.ch.red");
}

std::string explainAlign(const AlignOutcome* o, int drawn) {
  if (!o) return {};
  if (!o->Err.empty()) return T("alignx.error", "msg", o->Err);
  if (o->Usable) return joinReasons(o->Report.Reasons);

  const std::string ch = channelName(o->Channel);
  int located = 0;
  std::vector<std::string> flat, failed, range;
  for (const auto& m : o->Report.Matches) {
    if (m.Located) {
      ++located;
    } else if (m.Reason == core::kReasonFlat) {
      flat.push_back(m.Name);
    } else if (m.Reason == core::kReasonOutOfRange) {
      range.push_back(m.Name);
    } else {
      failed.push_back(m.Name);
    }
  }

  std::vector<std::string> lines;
  lines.push_back(T("alignx.summary", "drawn", drawn, "n", located, "ch", ch));
  const bool anyFlat = o->RawFlat || o->TplFlat;
  if (o->RawFlat && o->TplFlat) {
    lines.push_back(T("alignx.bothFlat", "ch", ch));
  } else if (o->RawFlat) {
    lines.push_back(T("alignx.rawFlat", "ch", ch));
  } else if (o->TplFlat) {
    lines.push_back(T("alignx.tplFlat", "ch", ch));
  } else {
    auto group = [&](const char* key, const std::vector<std::string>& names) {
      if (!names.empty()) lines.push_back(T(key, "k", static_cast<int64_t>(names.size()), "names", joinNames(names)));
    };
    group("alignx.roiFlat", flat);
    group("alignx.roiLowNcc", failed);
    group("alignx.roiRange", range);
  }
  if (located >= 2) {
    for (const auto& r : o->Report.Reasons)
      if (r.Code != core::kReasonTooFewLocated && !r.Message.empty()) lines.push_back(r.Message);
  }
  lines.push_back(T(anyFlat ? "alignx.hintLight" : "alignx.hintBoxes"));
  return joinLines(lines);
}

}  // namespace quev::app::defect
