// Saving a render into a capture folder without ever leaving a description that lies.
#include "camera/save.hpp"

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include <fmt/format.h>

#include "common/fsio.hpp"
#include "common/json.hpp"
#include "common/format.hpp"
#include "common/utf8.hpp"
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

std::string randomPart() {
  static thread_local std::mt19937_64 gen{std::random_device{}()};
  return std::to_string(gen() % 10000000000ULL);
}

// One frame on its way into the folder: first under a temporary name, then renamed.
struct pending {
  const ImageKey* key;
  const snap::Frame* frame;
  std::string file;
  fs::path temp;
  std::string digest;
  common::Status status;
};

void removeTemps(const std::vector<pending>& frames) {
  for (const auto& p : frames) {
    if (p.temp.empty()) continue;
    std::error_code ec;
    fs::remove(p.temp, ec);
  }
}

}  // namespace

common::Status Save(const std::string& folder, Result* result) {
  if (result == nullptr) return common::Fail(common::Error("camera: nil result"));
  const fs::path dir(folder);
  if (auto st = common::MakeDirs(dir); !st) return st;

  snap::Meta copy = result->Meta;

  // The folder's earlier description: its entries are kept when it is the same capture, and it
  // must go before any image it lists is replaced by different bytes.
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
    if (auto ch = snap::ParseChannel(key.Channel); !ch) return common::Fail(ch.error());
    if (key.Kind != "test" && key.Kind != "good") {
      return common::Fail(common::Errorf("snap: unknown kind {}", common::Quote(key.Kind)));
    }
    std::string file = snap::ImageFile(key.Channel, key.Kind);
    frames.push_back({&key, &frame, file, dir / fmt::format("{}.{}.tmp", file, randomPart()), {}, {}});
  }

  // Encode and hash every frame at once, each on its own thread, under its temporary name.
  {
    std::vector<std::thread> workers;
    workers.reserve(frames.size());
    for (auto& p : frames) {
      workers.emplace_back([&p] {
        p.status = snap::WritePNG(p.temp.string(), *p.frame);
        if (p.status) p.digest = snap::PixelHash(*p.frame);
      });
    }
    for (auto& t : workers) t.join();
  }
  for (const auto& p : frames) {
    if (!p.status) {
      removeTemps(frames);
      return p.status;
    }
  }

  // An old description that lists a file about to change would lie from the first rename on.
  if (old) {
    bool stale = false;
    for (const auto& p : frames) {
      for (const auto& e : old->Meta.Images) {
        if (e.File == p.file && !common::EqualFold(e.SHA256, p.digest)) stale = true;
      }
    }
    if (stale) {
      if (std::remove((dir / kMetaFile).c_str()) != 0 && errno != ENOENT) {
        int e = errno;
        removeTemps(frames);
        return common::Fail(common::SystemError("remove", (dir / kMetaFile).string(), e));
      }
    }
  }

  // Renamed in the description's order so a failure part way is easy to reason about.
  std::sort(frames.begin(), frames.end(), [](const pending& a, const pending& b) {
    auto rank = [](const ImageKey& k) {
      int c = k.Channel == "red" ? 0 : k.Channel == "green" ? 1 : 2;
      return c * 2 + (k.Kind == "test" ? 0 : 1);
    };
    return rank(*a.key) < rank(*b.key);
  });
  for (auto& p : frames) {
    if (std::rename(p.temp.c_str(), (dir / p.file).c_str()) != 0) {
      int e = errno;
      removeTemps(frames);
      return common::Fail(common::SystemError("rename", p.temp.string(), e));
    }
    p.temp.clear();
    copy.SetImage(p.key->Channel, p.key->Kind, p.file, p.frame->Width, p.frame->Height, p.digest);
  }

  result->Meta = copy;
  return snap::WriteMeta((dir / kMetaFile).string(), copy);
}

}  // namespace quev::camera
