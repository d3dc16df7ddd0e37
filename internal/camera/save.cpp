// Saving a render into a capture folder without ever leaving a description that lies.
#include "camera/save.hpp"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "camera/side_by_side.hpp"
#include "common/file_swap.hpp"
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
};

// Puts every placed file back as it was, then removes what is left of the save: temporaries
// and backups.
void Rollback(std::vector<pending>& frames, common::FileSwap& swap) {
  swap.Rollback();
  for (auto& p : frames) {
    std::error_code ec;
    if (p.temp && !p.temp->empty()) fs::remove(*p.temp, ec);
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
  common::FileSwap swap(rename);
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
      Rollback(frames, swap);
      return common::Fail(e);
    }
  }

  // Each file that is there already is kept under a backup name until the new description is
  // in place; any failure from here on puts the folder back.
  for (auto& p : frames) {
    if (auto st = swap.Place(*p.temp, dir / p.file); !st) {
      Rollback(frames, swap);
      return st;
    }
    p.temp = fs::path();
    copy.SetImage(p.key->Channel, p.key->Kind, p.file, p.frame->Width, p.frame->Height, p.digest);
  }

  if (auto st = snap::WriteMeta((dir / kMetaFile).string(), copy); !st) {
    Rollback(frames, swap);
    return st;
  }
  swap.Commit();
  result->Meta = copy;
  return {};
}

}  // namespace detail

common::Status Save(const std::string& folder, Result* result) { return detail::SaveWith(folder, result, &std::rename); }

}  // namespace quev::camera
