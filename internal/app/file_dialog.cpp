// Open-file dialog through zenity, started with an argument vector (never a shell).
#include "app/file_dialog.hpp"

#include <filesystem>
#include <system_error>
#include <vector>

#include "common/process.hpp"

namespace quev::app {

common::Result<std::string> pickImageFile(std::string_view folder) {
  std::vector<std::string> argv = {
      "zenity",
      "--file-selection",
      "--title=Load Image",
      "--file-filter=Images (*.png;*.jpg;*.jpeg;*.bmp;*.tif;*.tiff) | *.png *.jpg *.jpeg *.bmp *.tif *.tiff",
      "--file-filter=All files (*.*) | *",
  };
  std::error_code ec;
  if (!folder.empty() && std::filesystem::is_directory(std::filesystem::path(folder), ec)) {
    std::string dir(folder);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (dir != "/") dir += '/';
    argv.push_back("--filename=" + dir);  // the trailing slash makes zenity open the folder itself
  }
  auto child = common::Spawn(argv, true);
  if (!child) {
    if (child.error().Is(common::ErrNotExist)) return common::Fail(common::Error(ErrNoFileDialog));
    return common::Fail(common::Wrapf(child.error(), "file dialog: starting zenity: {}", child.error()));
  }
  auto st = child->Wait();
  if (!st) return common::Fail(st.error());
  const int status = st->Signal != 0 ? 128 + st->Signal : st->Code;
  if (status == 1) return std::string();
  if (status != 0) return common::Fail(common::Errorf("file dialog error {:#x}", status));
  std::string out = child->Output();
  if (auto nl = out.find('\n'); nl != std::string::npos) out.resize(nl);
  return out;  // nothing printed counts as cancelled
}

}  // namespace quev::app
