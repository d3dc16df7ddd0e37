// Saving and loading golden boards: the description, the metal picture and their checks.
#include "golden/store.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <random>
#include <vector>

#include "common/format.hpp"
#include "common/fsio.hpp"
#include "common/json.hpp"
#include "common/png.hpp"
#include "common/sha256.hpp"
#include "common/timefmt.hpp"
#include "golden/derived.hpp"
#include "golden/metal_png.hpp"

namespace quev::golden {

namespace fs = std::filesystem;
using common::Error;
using common::Fail;
using common::Result;
using common::Status;

namespace {

constexpr int64_t kMaxGrey = 255;

// The description as read, before its checks.
struct RawRegion {
  std::string Target, Kind;
  std::optional<std::array<double, 2>> P0, P1;
  std::vector<std::array<double, 2>> Points;
};

struct RawBoard {
  std::string Format;
  int64_t Version = 0;
  std::string Model;
  int64_t Width = 0, Height = 0;
  int64_t Channel = 0, Low = 0, High = 0;
  bool OutRange = false;
  int64_t Padding = 0, SRInset = 0;
  std::string Metal, Sha256, Created;
  std::vector<RawRegion> UserMask;
};

// Found by the JSON reader's templates through the record types.
Status FromJson(const common::JsonValue& v, RawRegion& r) {
  if (auto st = common::ExpectObject(v); !st) return st;
  for (auto st : {common::ReadField(v, "target", r.Target), common::ReadField(v, "kind", r.Kind),
                  common::ReadField(v, "p0", r.P0), common::ReadField(v, "p1", r.P1),
                  common::ReadField(v, "points", r.Points)})
    if (!st) return st;
  return {};
}

Status FromJson(const common::JsonValue& v, RawBoard& b) {
  if (auto st = common::ExpectObject(v); !st) return st;
  for (auto st : {common::ReadField(v, "format", b.Format), common::ReadField(v, "version", b.Version),
                  common::ReadField(v, "model", b.Model), common::ReadField(v, "width", b.Width),
                  common::ReadField(v, "height", b.Height), common::ReadField(v, "channel", b.Channel),
                  common::ReadField(v, "low", b.Low), common::ReadField(v, "high", b.High),
                  common::ReadField(v, "outRange", b.OutRange), common::ReadField(v, "padding", b.Padding),
                  common::ReadField(v, "srInset", b.SRInset), common::ReadField(v, "metal", b.Metal),
                  common::ReadField(v, "sha256", b.Sha256), common::ReadField(v, "created", b.Created),
                  common::ReadField(v, "userMask", b.UserMask)})
    if (!st) return st;
  return {};
}

Error Wrap(const Error& e) { return common::Wrapf(e, "golden: {}", e); }

Status CheckSize(int64_t w, int64_t h) {
  // Masks never reach 2^31 pixels; a larger declared size is refused before any allocation.
  if (w < 1 || w > kMaxSide || h < 1 || h > kMaxSide || w * h >= kMaxMaskPixels)
    return Fail(common::Errorf("golden: bad size {}x{}", w, h));
  return {};
}

Status CheckSettings(const Settings& s) {
  if (s.Low < 0 || s.Low > kMaxGrey || s.High < 0 || s.High > kMaxGrey)
    return Fail(common::Errorf("golden: range {}..{} out of 0..255", s.Low, s.High));
  if (s.Low > s.High) return Fail(common::Errorf("golden: low {} > high {}", s.Low, s.High));
  if (s.Padding < 0 || s.Padding > kMaxPad || s.SRInset < 0 || s.SRInset > kMaxPad)
    return Fail(common::Errorf("golden: padding {} / inset {} out of 0..{}", s.Padding, s.SRInset, kMaxPad));
  return {};
}

// A plain file name of the board's folder: no parent step, no separator, no drive prefix.
bool PlainName(const std::string& n) {
  if (n.empty() || n.find("..") != std::string::npos) return false;
  if (n.find('/') != std::string::npos || n.find('\\') != std::string::npos) return false;
  if (n.size() >= 2 && std::isalpha(static_cast<unsigned char>(n[0])) && n[1] == ':') return false;
  return true;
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

std::optional<ShapeKind> ParseKind(std::string_view s) {
  if (s == "rect") return ShapeKind::Rect;
  if (s == "ellipse") return ShapeKind::Ellipse;
  if (s == "polygon") return ShapeKind::Polygon;
  return std::nullopt;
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

std::string RandomPart() {
  static thread_local std::mt19937_64 gen{std::random_device{}()};
  return std::to_string(gen() % 10000000000ULL);
}

// Writes data to a new ".golden-<random>.tmp" in dir and flushes it to disk.
Result<fs::path> WriteTemp(const fs::path& dir, std::string_view data) {
  fs::path tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tmp = dir / (".golden-" + RandomPart() + ".tmp");
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) return Fail(common::SystemError("create", tmp.string(), errno));
  }
  if (fd < 0) return Fail(common::Errorf("create temporary in {}: too many attempts", dir.string()));
  auto fail = [&](const char* op, int err) {
    ::close(fd);
    ::unlink(tmp.c_str());
    return Fail(common::SystemError(op, tmp.string(), err));
  };
  for (size_t off = 0; off < data.size();) {
    const ssize_t n = ::write(fd, data.data() + off, data.size() - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("write", errno);
    }
    off += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) return fail("sync", errno);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    return Fail(common::SystemError("close", tmp.string(), err));
  }
  return tmp;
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
  if (fs::exists(png, ec)) {
    backup = dir / (".golden-" + RandomPart() + ".tmp");
    // A hard link keeps the old picture in place until the new one replaces it; where the
    // file system has none, a copy does the same.
    if (::link(png.c_str(), backup->c_str()) != 0 && !fs::copy_file(png, *backup, ec)) {
      discard();
      return Fail(Wrap(common::Errorf("back up {}: {}", png.string(), ec.message())));
    }
  }
  // Undoes the picture's replacement: the old one back, or none as before.
  auto restore = [&] {
    if (backup) {
      rename(backup->c_str(), png.c_str());
    } else {
      ::unlink(png.c_str());
    }
  };
  if (rename(tmpPng.c_str(), png.c_str()) != 0) {
    const int err = errno;
    if (backup) ::unlink(backup->c_str());
    discard();
    return Fail(Wrap(common::SystemError("rename", png.string(), err)));
  }
  if (rename(tmpJson.c_str(), json.c_str()) != 0) {
    const int err = errno;
    restore();
    discard();
    return Fail(Wrap(common::SystemError("rename", json.string(), err)));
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
  if (auto st = CheckSize(b.Metal->W, b.Metal->H); !st) return st;
  if (auto st = CheckSettings(b.Settings); !st) return st;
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

namespace {

Result<UserMask> DecodeRegions(const std::vector<RawRegion>& raw) {
  if (raw.size() > kMaxRegions)
    return Fail(common::Errorf("golden: {} user regions, want at most {}", raw.size(), kMaxRegions));
  UserMask u;
  for (size_t i = 0; i < raw.size(); ++i) {
    const RawRegion& r = raw[i];
    const auto target = ParseTarget(r.Target);
    if (!target) return Fail(common::Errorf("golden: user region {}: unknown target {}", i, common::Quote(r.Target)));
    const auto kind = ParseKind(r.Kind);
    if (!kind) return Fail(common::Errorf("golden: user region {}: unknown kind {}", i, common::Quote(r.Kind)));
    Region region{*target, Shape{*kind, {}, {}, {}}};
    if (*kind == ShapeKind::Polygon) {
      if (r.Points.empty()) return Fail(common::Errorf("golden: user region {}: missing points", i));
      for (const auto& p : r.Points) region.Shape.Points.push_back({p[0], p[1]});
    } else {
      if (!r.P0 || !r.P1) return Fail(common::Errorf("golden: user region {}: missing corners", i));
      region.Shape.P0 = {(*r.P0)[0], (*r.P0)[1]};
      region.Shape.P1 = {(*r.P1)[0], (*r.P1)[1]};
    }
    if (!region.Valid()) return Fail(common::Errorf("golden: invalid user region {}", i));
    u.Regions.push_back(std::move(region));
  }
  return u;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

Result<Board> Load(const fs::path& dir) {
  auto data = common::ReadFile(dir / kDescriptionFile, kMaxDescriptionBytes);
  if (!data) return Fail(Wrap(data.error()));
  RawBoard raw;
  if (auto st = common::DecodeJson(*data, raw, kMaxDescriptionBytes); !st) return Fail(Wrap(st.error()));
  if (raw.Format != kGoldenFormat) return Fail(common::Errorf("golden: unknown format {}", common::Quote(raw.Format)));
  if (raw.Version != kGoldenVersion) return Fail(common::Errorf("golden: unsupported version {}", raw.Version));
  if (auto st = CheckSize(raw.Width, raw.Height); !st) return Fail(st.error());
  const Settings settings{raw.Channel, raw.Low, raw.High, raw.OutRange, raw.Padding, raw.SRInset};
  if (auto st = CheckSettings(settings); !st) return Fail(st.error());
  if (!PlainName(raw.Metal)) return Fail(common::Errorf("golden: bad metal file name {}", common::Quote(raw.Metal)));

  auto picture = common::ReadFile(dir / raw.Metal, kMaxMetalFileBytes);
  if (!picture) return Fail(Wrap(picture.error()));
  detail::MetalPicture pic;
  if (std::string err = detail::DecodeMetalPng(*picture, raw.Width, raw.Height, pic); !err.empty())
    return Fail(common::Errorf("golden: {}", err));
  if (pic.Width != raw.Width || pic.Height != raw.Height)
    return Fail(common::Errorf("golden: png size {}x{}, want {}x{}", pic.Width, pic.Height, raw.Width, raw.Height));
  if (Digest(pic.Set) != Lower(raw.Sha256)) return Fail(Error("golden: mask sha256 mismatch"));
  auto user = DecodeRegions(raw.UserMask);
  if (!user) return Fail(user.error());

  Board b;
  b.Model = std::move(raw.Model);
  b.Settings = settings;
  b.Metal = Mask{raw.Width, raw.Height, std::move(pic.Set)};
  b.User = std::move(*user);
  return b;
}

}  // namespace quev::golden
