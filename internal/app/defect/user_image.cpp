// The hand-loaded test image: the job "load-image", the file dialog's outcome and "Use simulation".
#include <fmt/format.h>

#include <filesystem>

#include "app/app.hpp"
#include "app/defect/defect_panel.hpp"
#include "app/defect/gray_read.hpp"
#include "app/file_dialog.hpp"
#include "common/utf8.hpp"

namespace quev::app::defect {

namespace {

constexpr const char* kLoadJob = "load-image";

std::string baseName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

void DefectPanel::requestLoadImage(const std::string& typed) {
  if (mode == defectModeSynth || !a.Scene) return;
  const std::string path(common::Trim(typed));
  if (path.empty()) {
    imgMsg = {"defect.manual.loadError", "empty path", true};
    return;
  }
  const std::shared_ptr<const model::Scene> scene = a.Scene;
  const int64_t w = scene->W, h = scene->H;
  a.Jobs.Run(kLoadJob, [this, scene, path, w, h]() -> ApplyStep {
    auto read = readGrayImage(path, w, h);
    if (!read) {
      return [this, msg = read.error().Message()] { imgMsg = {"defect.manual.loadError", msg, true}; };
    }
    if (!read->img) {
      const std::string sizes = fmt::format("{}x{} ({}x{})", read->width, read->height, w, h);
      return [this, sizes] { imgMsg = {"defect.manual.sizeMismatch", sizes, true}; };
    }
    return [this, scene, path, img = read->img] {
      if (a.Scene != scene) return;  // another model came in meanwhile
      liveFollow = false;
      leaveLive(*this);
      snapSrc.on = false;
      user = {img, path, std::filesystem::path(path).parent_path().string()};
      golden.reset();
      test.reset();
      alignData.raw.reset();
      alignData.alignOut.reset();
      alignData.aligned.reset();
      lastReport.reset();
      lastProbe.reset();
      probeRect.reset();
      ++renderRev;
      imgMsg = {"defect.manual.loaded", baseName(path), false};
      requestRun();
    };
  });
}

void DefectPanel::pickAndLoadImage() { loadPicked(pickImageFile(user.dir)); }

void DefectPanel::loadPicked(const common::Result<std::string>& picked) {
  if (!picked) {
    if (picked.error().Is(ErrNoFileDialog))
      imgMsg = {"defect.manual.noDialog", "", true};
    else
      imgMsg = {"defect.manual.dialogError", picked.error().Message(), true};
    return;
  }
  if (!common::Trim(*picked).empty()) requestLoadImage(*picked);
}

void DefectPanel::clearUserImage() {
  user.img.reset();
  user.path.clear();
  ++renderRev;
  golden.reset();
  test.reset();
  imgMsg.clear();
  requestRun();
}

void DefectPanel::setManual(bool on) {
  manual = on;
  if (!on) requestRun();
}

}  // namespace quev::app::defect
