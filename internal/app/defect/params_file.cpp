// The session folder's inspection parameter file: the page's snapshot, saving and loading it.
#include <array>

#include "app/app.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/defect/session_files.hpp"
#include "common/path.hpp"

namespace quev::app::defect {

namespace {

constexpr std::array<const char*, 3> kChannelKeys = {"red", "green", "blue"};

std::string paramsPath(const std::string& dir) { return common::JoinPath(dir, inspect::kParamsFileName); }

}  // namespace

sessionParams readSessionParams(const std::string& dir, const model::Scene* scene) {
  const std::string path = paramsPath(dir);
  auto file = inspect::ReadParamsFile(path);
  if (!file) {
    if (file.error().Is(common::ErrNotExist)) return {};
    return {std::nullopt, {"defect.params.error", file.error().Message(), true}};
  }
  const std::string id = scene ? scene->Info.ID : std::string();
  const int64_t w = scene ? scene->W : 0, h = scene ? scene->H : 0;
  if ((!file->Model.empty() && file->Model != id) || (file->Width != 0 && file->Width != w) ||
      (file->Height != 0 && file->Height != h))
    return {std::nullopt, {"defect.params.mismatch", file->Model, true}};
  return {std::move(*file), {"defect.params.loaded", path, false}};
}

inspect::ParamsFile paramsSnapshot(const DefectPanel& p) {
  inspect::ParamsFile f;
  f.Producer = "quev-teach 1";
  if (p.a.Scene) {
    f.Model = p.a.Scene->Info.ID;
    f.Width = p.a.Scene->W;
    f.Height = p.a.Scene->H;
  }
  f.LearnK = p.learnK;
  for (size_t i = 0; i < kChannelKeys.size(); ++i) f.Channels[kChannelKeys[i]] = {p.learned[i], p.inspectParams[i]};
  return f;
}

void DefectPanel::saveParamsFile() {
  if (!a.Scene) return;
  const std::string path = paramsPath(sessionDir());
  if (auto st = inspect::WriteParamsFile(path, paramsSnapshot(*this)); !st)
    inspMsg = {"defect.params.error", st.error().Message(), true};
  else
    inspMsg = {"defect.params.saved", path, false};
}

void DefectPanel::applyParamsFile(const inspect::ParamsFile& f) {
  for (size_t i = 0; i < kChannelKeys.size(); ++i) {
    auto it = f.Channels.find(kChannelKeys[i]);
    if (it == f.Channels.end()) continue;
    inspectParams[i] = it->second.Params;
    learned[i] = it->second.Learned;
  }
  // Out of the slider's range, zero or not a number: the page keeps its own factor.
  if (const double k = f.LearnK; k >= 0.5 && k <= 12) learnK = k;
  relearn = false;
  ++renderRev;
}

bool DefectPanel::loadParamsFile() {
  if (!a.Scene) return false;
  const std::string dir = sessionDir();
  sessionParams got = readSessionParams(dir, a.Scene.get());
  if (!got.file) {
    if (got.msg.key.empty()) got.msg = {"defect.params.missing", paramsPath(dir), true};
    inspMsg = got.msg;
    return false;
  }
  applyParamsFile(*got.file);
  inspMsg = got.msg;
  return true;
}

}  // namespace quev::app::defect
