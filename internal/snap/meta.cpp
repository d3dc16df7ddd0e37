// Validation and image entries of the capture description.
#include "snap/meta.hpp"

#include <algorithm>
#include <cmath>

#include "common/format.hpp"
#include "common/utf8.hpp"

namespace quev::snap {

using common::Errorf;
using common::Fail;
using common::Quote;

namespace {

int ChannelRank(std::string_view c) { return c == "red" ? 0 : c == "green" ? 1 : c == "blue" ? 2 : 3; }
int KindRank(std::string_view k) { return k == "test" ? 0 : k == "good" ? 1 : 2; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

common::Status ValidateImage(const Image& im, const Meta& m) {
  if (im.Channel != "red" && im.Channel != "green" && im.Channel != "blue") {
    return Fail(Errorf("unknown channel {}", Quote(im.Channel)));
  }
  if (im.Kind != "test" && im.Kind != "good") return Fail(Errorf("unknown kind {}", Quote(im.Kind)));
  if (im.File.empty()) return Fail(Errorf("empty file name"));
  if (im.File == "." || im.File == ".." || im.File.find_first_of("/\\") != std::string::npos) {
    return Fail(Errorf("file {} is not a plain file name", Quote(im.File)));
  }
  if (im.Width <= 0 || im.Height <= 0) return Fail(Errorf("bad size {}x{}", im.Width, im.Height));
  if (im.Width != m.Width || im.Height != m.Height) {
    return Fail(Errorf("size {}x{} does not match meta {}x{}", im.Width, im.Height, m.Width, m.Height));
  }
  if (im.SHA256.size() != 64) return Fail(Errorf("sha256 must be 64 hex characters, got {}", im.SHA256.size()));
  for (size_t i = 0; i < im.SHA256.size(); ++i) {
    if (HexValue(im.SHA256[i]) < 0) {
      return Fail(Errorf("sha256 is not hex: invalid byte {} at offset {}", Quote(im.SHA256.substr(i, 1)), i));
    }
  }
  return {};
}

}  // namespace

namespace detail {

common::Status ValidateDefect(const Defect& d) {
  if (d.Kind < 0 || d.Kind > 1) return Fail(Errorf("bad kind {}", d.Kind));
  if (d.Shape < 0 || d.Shape > 4) return Fail(Errorf("bad shape {}", d.Shape));
  if (d.Amplitude < 0 || d.Amplitude > 2) return Fail(Errorf("bad amplitude {}", d.Amplitude));
  if (d.Profile < 0 || d.Profile > 1) return Fail(Errorf("bad profile {}", d.Profile));
  if (d.Shape == 4 && d.Points.size() < 3) {
    return Fail(Errorf("polygon needs at least 3 points, got {}", d.Points.size()));
  }
  return {};
}

}  // namespace detail

common::Status Meta::Validate() const {
  if (Format != kFormat) return Fail(Errorf("snap: bad format {}, want {}", Quote(Format), Quote(kFormat)));
  if (Version != kVersion) return Fail(Errorf("snap: unsupported version {}, want 1..{}", Version, kVersion));
  if (Width <= 0 || Height <= 0) return Fail(Errorf("snap: bad size {}x{}", Width, Height));
  const size_t n = Recipe.Light.Channels.size();
  if (n < 1 || n > kMaxLightChannels) return Fail(Errorf("snap: light has {} channels, want 1..8", n));
  // A strength that is not a number passes: only a negative one is refused.
  if (Recipe.Product.Strength < 0) {
    return Fail(Errorf("snap: negative product strength {}", common::FormatReal(Recipe.Product.Strength)));
  }
  if (auto st = core::ValidateCaptureWarp(Recipe.CoreWarp()); !st) {
    return Fail(common::Wrapf(st.error(), "snap: {}", st.error()));
  }
  for (size_t i = 0; i < Recipe.Defects.size(); ++i) {
    if (auto st = detail::ValidateDefect(Recipe.Defects[i]); !st) {
      return Fail(common::Wrapf(st.error(), "snap: defect {}: {}", i, st.error()));
    }
  }
  for (size_t i = 0; i < Recipe.SceneStrokes.size(); ++i) {
    const SceneStroke& s = Recipe.SceneStrokes[i];
    if (s.Mode < 0 || s.Mode > 1) return Fail(Errorf("snap: scene stroke {}: bad mode {}", i, s.Mode));
    if (s.Shape < 0 || s.Shape > 4) return Fail(Errorf("snap: scene stroke {}: bad shape {}", i, s.Shape));
    if (s.Material < 0 || s.Material > 3) return Fail(Errorf("snap: scene stroke {}: bad material {}", i, s.Material));
  }
  for (size_t i = 0; i < Images.size(); ++i) {
    if (auto st = ValidateImage(Images[i], *this); !st) {
      return Fail(common::Wrapf(st.error(), "snap: image {}: {}", i, st.error()));
    }
  }
  return {};
}

common::Status CheckLightColors(const Meta& m) {
  const auto& ch = m.Recipe.Light.Channels;
  for (size_t i = 0; i < ch.size(); ++i) {
    if (ch[i].Color < 0 || ch[i].Color >= core::kLightColorCount) {
      return Fail(Errorf("snap: light channel {}: unknown color {}", i, ch[i].Color));
    }
  }
  return {};
}

void Meta::SetImage(std::string_view channel, std::string_view kind, std::string_view file, int64_t width,
                    int64_t height, std::string_view sha256) {
  Image e{std::string(channel), std::string(kind), std::string(file), width, height, std::string(sha256)};
  auto it = std::find_if(Images.begin(), Images.end(),
                         [&](const Image& im) { return im.Channel == channel && im.Kind == kind; });
  if (it != Images.end()) {
    *it = std::move(e);
  } else {
    Images.push_back(std::move(e));
  }
  std::stable_sort(Images.begin(), Images.end(), [](const Image& a, const Image& b) {
    int ca = ChannelRank(a.Channel), cb = ChannelRank(b.Channel);
    if (ca != cb) return ca < cb;
    return KindRank(a.Kind) < KindRank(b.Kind);
  });
}

const Image* Meta::FindImage(std::string_view channel, std::string_view kind) const {
  for (const auto& im : Images) {
    if (im.Channel == channel && im.Kind == kind) return &im;
  }
  return nullptr;
}

std::string ImageFile(std::string_view channel, std::string_view kind) {
  return std::string(channel) + (kind == "good" ? "-good.png" : ".png");
}

std::string ChannelName(int channel) {
  switch (channel) {
    case 0: return "red";
    case 1: return "green";
    case 2: return "blue";
    default: return "";
  }
}

common::Result<int> ParseChannel(std::string_view name) {
  for (int c = 0; c < 3; ++c) {
    if (common::EqualFold(name, ChannelName(c))) return c;
  }
  return Fail(Errorf("snap: unknown channel {}", Quote(name)));
}

}  // namespace quev::snap
