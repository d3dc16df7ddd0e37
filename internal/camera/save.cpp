// Saving a render into a capture folder without ever leaving a description that lies.
#include "camera/save.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>

#include "camera/side_by_side.hpp"
#include "common/fsio.hpp"
#include "common/json.hpp"
#include "common/format.hpp"
#include "common/utf8.hpp"
#include "snap/capture.hpp"
#include "snap/image.hpp"
#include "snap/meta_json.hpp"

namespace quev::camera {
namespace fs = std::filesystem;

namespace detail {

bool sameRecipe(const snap::Recipe& a, const snap::Recipe& b) {
  auto text = [](const snap::Recipe& r) {
    common::JsonWriter w(false);
    snap::ToJson(w, r);
    return w.Finish();
  };
  auto ja = text(a);
  auto jb = text(b);
  return ja && jb && *ja == *jb;
}

}  // namespace detail

namespace {

using snap::kMetaFile;

// One frame on its way into the folder: encoded and written under a temporary name, then
// renamed over its file, whose earlier bytes stay under a backup name until the description
// is in place.
struct pending {
  const ImageKey* key;
  const snap::Frame* frame;
  std::string file;
  std::string digest{};
  common::Result<fs::path> temp = fs::path();
  std::optional<fs::path> backup{};
  bool placed = false;
};

// Puts every placed file back as it was (its backup, or no file), then removes what is left of
// the save: temporaries and backups.
void Rollback(const fs::path& dir, std::vector<pending>& frames, detail::RenameFn rename) {
  for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
    const fs::path target = dir / it->file;
    std::error_code ec;
    if (it->placed) {
      if (!it->backup) {
        fs::remove(target, ec);
      } else if (rename(it->backup->c_str(), target.c_str()) == 0 ||
                 fs::copy_file(*it->backup, target, fs::copy_options::overwrite_existing, ec)) {
        it->placed = false;
      }
    }
    if (it->temp && !it->temp->empty()) fs::remove(*it->temp, ec);
    // A backup that could not be put back stays, so the earlier image is not lost.
    if (it->backup && !it->placed) fs::remove(*it->backup, ec);
  }
}

}  // namespace

namespace detail {

common::Status SaveWith(const std::string& folder, Result* result, RenameFn rename) {
  if (result == nullptr) return common::Fail(common::Error("camera: nil result"));
  // An empty name would quietly mean the working folder.
  if (folder.empty()) return common::Fail(common::SystemError("mkdir", folder, ENOENT));
  const fs::path dir(folder);
  if (auto st = common::MakeDirs(dir); !st) return st;

  snap::Meta copy = result->Meta;

  // The folder's earlier description: its entries are kept when it is the same capture.
  auto old = snap::ReadMeta(folder);
  bool keep = false;
  if (old) {
    const snap::Meta& om = old->Meta;
    keep = fs::path(old->Folder) == dir && om.Model.ID == copy.Model.ID && om.Width == copy.Width &&
           om.Height == copy.Height && detail::sameRecipe(om.Recipe, copy.Recipe);
  }
  if (keep) {
    for (const auto& e : old->Meta.Images) {
      if (result->Frames.contains(ImageKey{e.Channel, e.Kind})) continue;
      std::error_code ec;
      if (!fs::is_regular_file(dir / e.File, ec)) continue;
      copy.SetImage(e.Channel, e.Kind, e.File, e.Width, e.Height, e.SHA256);
    }
  }

  std::vector<pending> frames;
  for (const auto& [key, frame] : result->Frames) {
    if (auto st = snap::CheckImageKey(key.Channel, key.Kind); !st) return st;
    frames.push_back({&key, &frame, snap::ImageFile(key.Channel, key.Kind)});
  }
  // A description that cannot be written must not cost the folder anything: check it first,
  // with stand-in digests for the images still to be hashed.
  {
    snap::Meta trial = copy;
    for (const auto& p : frames) {
      trial.SetImage(p.key->Channel, p.key->Kind, p.file, p.frame->Width, p.frame->Height, std::string(64, '0'));
    }
    if (auto text = snap::Marshal(trial); !text) return common::Fail(text.error());
  }

  // Every frame is encoded into its temporary file and hashed, each on a thread of its own:
  // encoding is the slowest step and runs on one core per image.
  {
    std::vector<std::function<void()>> jobs;
    for (auto& p : frames) {
      jobs.emplace_back([&p, &dir] {
        auto png = snap::EncodePNG(*p.frame);
        p.temp = png ? common::WriteTempFile(dir, *png, p.file + ".", ".tmp") : common::Result<fs::path>(common::Fail(png.error()));
      });
      jobs.emplace_back([&p] { p.digest = snap::PixelHash(*p.frame); });
    }
    RunSideBySide(jobs);
  }
  for (const auto& p : frames) {
    if (!p.temp) {
      const common::Error e = p.temp.error();
      Rollback(dir, frames, rename);
      return common::Fail(e);
    }
  }

  // Each file that is there already is kept under a backup name (a hard link, else a copy)
  // until the new description is in place; any failure from here on puts the folder back.
  for (auto& p : frames) {
    const fs::path target = dir / p.file;
    const fs::path keepAs = dir / common::TempFileName(p.file + ".", ".tmp");
    if (::link(target.c_str(), keepAs.c_str()) == 0) {
      p.backup = keepAs;
    } else if (errno != ENOENT) {
      std::error_code ec;
      if (!fs::copy_file(target, keepAs, ec)) {
        std::error_code ignore;
        fs::remove(keepAs, ignore);
        Rollback(dir, frames, rename);
        return common::Fail(common::Errorf("back up {}: {}", target.string(), ec.message()));
      }
      p.backup = keepAs;
    }
    if (rename(p.temp->c_str(), target.c_str()) != 0) {
      const int e = errno;
      const std::string from = p.temp->string();
      Rollback(dir, frames, rename);
      return common::Fail(common::SystemError("rename", from, e));
    }
    p.temp = fs::path();
    p.placed = true;
    copy.SetImage(p.key->Channel, p.key->Kind, p.file, p.frame->Width, p.frame->Height, p.digest);
  }

  if (auto st = snap::WriteMeta((dir / kMetaFile).string(), copy); !st) {
    Rollback(dir, frames, rename);
    return st;
  }
  for (auto& p : frames) {
    std::error_code ec;
    if (p.backup) fs::remove(*p.backup, ec);
  }
  result->Meta = copy;
  return {};
}

}  // namespace detail

common::Status Save(const std::string& folder, Result* result) { return detail::SaveWith(folder, result, &std::rename); }

}  // namespace quev::camera
