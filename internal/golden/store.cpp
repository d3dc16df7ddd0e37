// Saving and loading golden boards: the description, the metal picture and their checks.
#include "golden/store.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "common/fsio.hpp"
#include "common/json.hpp"
#include "common/png.hpp"
#include "common/sha256.hpp"
#include "common/timefmt.hpp"
#include "golden/board_decode.hpp"
#include "golden/derived.hpp"

namespace quev::golden {

namespace fs = std::filesystem;
using common::Error;
using common::Fail;
using common::Result;
using common::Status;

namespace {

static_assert(kMaxBoardPad == kMaxPad);

Error Wrap(const Error& e) { return common::Wrapf(e, "golden: {}", e); }

// A failed check as an error, its reader's message attached as the cause.
Error ToError(const detail::Failure& f) {
  if (f.Cause.empty()) return Error(f.Message);
  return common::Wrapf(Error(f.Cause), "{}", f.Message);
}

// One byte per pixel, 1 set and 0 clear.
std::vector<uint8_t> Bits(const Mask& m) {
  std::vector<uint8_t> b(m.Pix.size());
  for (size_t i = 0; i < b.size(); ++i) b[i] = m.Pix[i] != 0;
  return b;
}

std::string Digest(const std::vector<uint8_t>& bits) { return common::Sha256Hex(bits.data(), bits.size()); }

std::string_view KindName(ShapeKind k) {
  switch (k) {
    case ShapeKind::Rect:
      return "rect";
    case ShapeKind::Ellipse:
      return "ellipse";
    case ShapeKind::Polygon:
      return "polygon";
  }
  return "";
}

Status CheckRegions(const UserMask& u) {
  if (u.Regions.size() > kMaxRegions)
    return Fail(common::Errorf("golden: {} user regions, want at most {}", u.Regions.size(), kMaxRegions));
  for (size_t i = 0; i < u.Regions.size(); ++i)
    if (!u.Regions[i].Valid()) return Fail(common::Errorf("golden: invalid user region {}", i));
  return {};
}

void WritePoint(common::JsonWriter& w, const Pt& p) { w.BeginArray().Real(p.X).Real(p.Y).EndArray(); }

Result<std::string> Describe(const Board& b, const std::string& digest, std::chrono::system_clock::time_point now) {
  common::JsonWriter w(true);
  w.BeginObject();
  w.Key("format").String(kGoldenFormat);
  w.Key("version").Int(kGoldenVersion);
  w.Key("model").String(b.Model);
  w.Key("width").Int(b.Metal->W);
  w.Key("height").Int(b.Metal->H);
  w.Key("channel").Int(b.Settings.Channel);
  w.Key("low").Int(b.Settings.Low);
  w.Key("high").Int(b.Settings.High);
  w.Key("outRange").Bool(b.Settings.OutRange);
  w.Key("padding").Int(b.Settings.Padding);
  w.Key("srInset").Int(b.Settings.SRInset);
  w.Key("metal").String(kMetalFile);
  w.Key("sha256").String(digest);
  w.Key("created").String(common::FormatRfc3339Local(now));
  if (!b.User.Empty()) {
    w.Key("userMask").BeginArray();
    for (const Region& r : b.User.Regions) {
      w.BeginObject();
      w.Key("target").String(String(r.Target));
      w.Key("kind").String(KindName(r.Shape.Kind));
      if (r.Shape.Kind == ShapeKind::Polygon) {
        w.Key("points").BeginArray();
        for (const Pt& p : r.Shape.Points) WritePoint(w, p);
        w.EndArray();
      } else {
        w.Key("p0");
        WritePoint(w, r.Shape.P0);
        w.Key("p1");
        WritePoint(w, r.Shape.P1);
      }
      w.EndObject();
    }
    w.EndArray();
  }
  w.EndObject();
  return w.Finish();
}

// Writes data to a new ".golden-<random>.tmp" in dir and flushes it to disk.
Result<fs::path> WriteTemp(const fs::path& dir, std::string_view data) {
  return common::WriteTempFile(dir, data, ".golden-", ".tmp");
}

// Puts both new files in place so that a failure leaves the folder loading the board it held
// before: the old picture is kept under a temporary name until the description is in place.
Status Replace(const fs::path& dir, const fs::path& tmpPng, const fs::path& tmpJson, detail::RenameFn rename) {
  const fs::path png = dir / kMetalFile, json = dir / kDescriptionFile;
  auto discard = [&] {
    ::unlink(tmpPng.c_str());
    ::unlink(tmpJson.c_str());
  };
  std::error_code ec;
  std::optional<fs::path> backup;
  // A hard link keeps the old picture in place until the new one replaces it; where the file
  // system has none, a copy does the same. Only a picture that is not there needs no backup:
  // any other failure to look at it stops the save before anything is touched.
  const fs::path keep = dir / common::TempFileName(".golden-", ".tmp");
  if (::link(png.c_str(), keep.c_str()) == 0) {
    backup = keep;
  } else if (errno != ENOENT) {
    if (!fs::copy_file(png, keep, ec)) {
      ::unlink(keep.c_str());
      discard();
      return Fail(Wrap(common::Errorf("back up {}: {}", png.string(), ec.message())));
    }
    backup = keep;
  }
  // Undoes the picture's replacement: the old one back, or none as before. When the old one
  // cannot be renamed back it is copied back; when that fails too, it stays under its backup
  // name, which the error gives.
  auto restore = [&]() -> std::string {
    if (!backup) {
      ::unlink(png.c_str());
      return "";
    }
    if (rename(backup->c_str(), png.c_str()) == 0) return "";
    std::error_code cec;
    if (fs::copy_file(*backup, png, fs::copy_options::overwrite_existing, cec)) {
      ::unlink(backup->c_str());
      return "";
    }
    return "; the previous picture is kept as " + backup->string();
  };
  if (rename(tmpPng.c_str(), png.c_str()) != 0) {
    const int err = errno;
    if (backup) ::unlink(backup->c_str());
    discard();
    return Fail(Wrap(common::SystemError("rename", png.string(), err)));
  }
  if (rename(tmpJson.c_str(), json.c_str()) != 0) {
    const int err = errno;
    const std::string kept = restore();
    discard();
    const Error e = common::SystemError("rename", json.string(), err);
    if (kept.empty()) return Fail(Wrap(e));
    return Fail(Wrap(common::Wrapf(e, "{}{}", e, kept)));
  }
  if (backup) ::unlink(backup->c_str());
  return {};
}

}  // namespace

namespace detail {

Status SaveWith(const fs::path& dir, const Board* board, std::chrono::system_clock::time_point now, RenameFn rename) {
  if (board == nullptr) return Fail(Error("golden: nil board"));
  const Board& b = *board;
  if (!b.Metal || !b.Metal->Valid()) return Fail(Error("golden: invalid metal mask"));
  if (auto st = CheckRegions(b.User); !st) return st;
  // What Load refuses is never written.
  if (std::string e = detail::CheckSize(b.Metal->W, b.Metal->H); !e.empty()) return Fail(Error(e));
  if (std::string e = detail::CheckSettings(b.Settings); !e.empty()) return Fail(Error(e));
  if (auto st = common::MakeDirs(dir); !st) return Fail(Wrap(st.error()));

  const std::vector<uint8_t> bits = Bits(*b.Metal);
  std::vector<uint8_t> grey(bits.size());
  for (size_t i = 0; i < grey.size(); ++i) grey[i] = bits[i] != 0 ? 255 : 0;
  auto png = common::EncodePngGray(grey.data(), b.Metal->W, b.Metal->H);
  if (!png) return Fail(Wrap(png.error()));
  auto json = Describe(b, Digest(bits), now);
  if (!json) return Fail(Wrap(json.error()));

  auto tmpPng = WriteTemp(dir, *png);
  if (!tmpPng) return Fail(Wrap(tmpPng.error()));
  auto tmpJson = WriteTemp(dir, *json);
  if (!tmpJson) {
    ::unlink(tmpPng->c_str());
    return Fail(Wrap(tmpJson.error()));
  }
  return Replace(dir, *tmpPng, *tmpJson, rename);
}

}  // namespace detail

Status Save(const fs::path& dir, const Board* board) {
  return detail::SaveWith(dir, board, std::chrono::system_clock::now(), &std::rename);
}

Result<Board> Load(const fs::path& dir) {
  auto json = common::ReadFile(dir / kDescriptionFile, kMaxDescriptionBytes);
  if (!json) return Fail(Wrap(json.error()));
  detail::Description d;
  if (auto f = detail::DecodeDescription(*json, d); f.Failed()) return Fail(ToError(f));
  auto png = common::ReadFile(dir / d.Metal, kMaxMetalFileBytes);
  if (!png) return Fail(Wrap(png.error()));
  Board b;
  if (auto f = detail::DecodeBoard(d, *png, b); f.Failed()) return Fail(ToError(f));
  return b;
}

}  // namespace quev::golden
