// Saving and loading golden boards: the description, the metal picture and their checks.
#include "golden/store.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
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

// The previous pair while a new one is put in place; Load falls back to it.
constexpr char kDescriptionBackup[] = "golden.json.bak";
constexpr char kMetalBackup[] = "golden-metal.png.bak";

// Reads the description and the picture (metal, or the one the description names) as a board.
Result<Board> LoadPair(const fs::path& json, const std::optional<fs::path>& metal) {
  auto text = common::ReadFile(json, kMaxDescriptionBytes);
  if (!text) return Fail(Wrap(text.error()));
  detail::Description d;
  if (auto f = detail::DecodeDescription(*text, d); f.Failed()) return Fail(ToError(f));
  auto png = common::ReadFile(metal ? *metal : json.parent_path() / d.Metal, kMaxMetalFileBytes);
  if (!png) return Fail(Wrap(png.error()));
  Board b;
  if (auto f = detail::DecodeBoard(d, *png, b); f.Failed()) return Fail(ToError(f));
  return b;
}

// Puts a second name on the file (a hard link, else a copy) in one rename.
Status KeepAs(const fs::path& from, const fs::path& to, detail::RenameFn rename) {
  const fs::path tmp = to.parent_path() / common::TempFileName(".golden-", ".tmp");
  if (::link(from.c_str(), tmp.c_str()) != 0) {
    std::error_code ec;
    if (!fs::copy_file(from, tmp, ec)) {
      ::unlink(tmp.c_str());
      return Fail(Wrap(common::Errorf("back up {}: {}", from.string(), ec.message())));
    }
  }
  if (rename(tmp.c_str(), to.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    return Fail(Wrap(common::SystemError("rename", to.string(), err)));
  }
  return {};
}

// Puts both new files in place so that, wherever the save stops (a failure or the process
// ending), Load finds the board the folder held before or the new one: the pair in place is
// first kept under the backup names, which Load falls back to while the picture and the
// description do not match.
Status Replace(const fs::path& dir, const fs::path& tmpPng, const fs::path& tmpJson, detail::RenameFn rename) {
  const fs::path png = dir / kMetalFile, json = dir / kDescriptionFile;
  const fs::path pngBak = dir / kMetalBackup, jsonBak = dir / kDescriptionBackup;
  auto discard = [&] {
    ::unlink(tmpPng.c_str());
    ::unlink(tmpJson.c_str());
  };
  auto dropBackup = [&] {
    ::unlink(jsonBak.c_str());
    ::unlink(pngBak.c_str());
  };
  std::error_code ec;
  const bool hadBoard = fs::exists(json, ec);
  // A pair that does not load is what a save cut short leaves: the backup pair it falls back
  // to stays as it is.
  bool backedUp = false;
  if (hadBoard && LoadPair(json, png)) {
    Status st = KeepAs(png, pngBak, rename);
    if (st) st = KeepAs(json, jsonBak, rename);
    if (!st) {
      discard();
      return st;
    }
    backedUp = true;
  }
  if (rename(tmpPng.c_str(), png.c_str()) != 0) {
    const int err = errno;
    if (backedUp) dropBackup();
    discard();
    return Fail(Wrap(common::SystemError("rename", png.string(), err)));
  }
  if (rename(tmpJson.c_str(), json.c_str()) != 0) {
    const Error e = common::SystemError("rename", json.string(), errno);
    discard();
    std::string kept;
    if (!hadBoard) {
      ::unlink(png.c_str());
    } else if (backedUp) {
      // The old picture back; when that fails Load still finds the old pair under the backup
      // names.
      std::error_code cec;
      if (rename(pngBak.c_str(), png.c_str()) == 0 ||
          fs::copy_file(pngBak, png, fs::copy_options::overwrite_existing, cec))
        dropBackup();
      else
        kept = "; the previous board is kept as " + jsonBak.string();
    }
    if (kept.empty()) return Fail(Wrap(e));
    return Fail(Wrap(common::Wrapf(e, "{}{}", e, kept)));
  }
  dropBackup();
  return {};
}

}  // namespace

namespace detail {

Status SaveWith(const fs::path& dir, const Board* board, std::chrono::system_clock::time_point now, RenameFn rename) {
  if (dir.empty()) return Fail(Error("golden: no folder given"));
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
  const fs::path json = dir / kDescriptionFile;
  auto b = LoadPair(json, std::nullopt);
  if (b) return b;
  // A save that stopped between its renames leaves the previous pair under the backup names.
  std::error_code ec;
  if (fs::exists(json, ec) && fs::exists(dir / kDescriptionBackup, ec)) {
    if (auto prev = LoadPair(dir / kDescriptionBackup, dir / kMetalBackup)) return prev;
  }
  return b;
}

}  // namespace quev::golden
