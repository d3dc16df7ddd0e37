// Board drawing and the reference folder layout.
#include "refgen.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "common/fsio.hpp"
#include "core/rng.hpp"
#include "tiff_write.hpp"

namespace quev::mkref {
namespace fs = std::filesystem;
namespace {

// Grey levels of the median per material, far enough apart to threshold.
constexpr double kLevelBase = 48, kLevelSR = 96, kLevelOpen = 152, kLevelMetal = 212;
// The demo board's copper is darker, so its sheen and grain stay below white.
constexpr double kDemoLevelMetal = 180;
// Bare laminate windows of the demo board (fractions of its size); the alignment bench's casual
// boxes fall inside them, on texture that a painted design picture cannot show.
constexpr struct {
  double x0, y0, x1, y1;
} kDemoLaminate[] = {{0.76, 0.31, 0.87, 0.49}, {0.79, 0.78, 0.885, 0.905}, {0.075, 0.115, 0.18, 0.255},
                     {0.315, 0.34, 0.42, 0.48}};
// Demo copper: grain as a standard deviation, and the sheen on the pour at its centre, both as
// shares of the copper level.
constexpr double kDemoMetalGrain = 0.053, kDemoSheen = 0.45;
constexpr int kDemoBurrs = 24;  // etched nodules that stand out of copper edges

struct Canvas {
  int64_t w, h;
  core::GrayImage& img;
  void Fill(double x0, double y0, double x1, double y1, uint8_t v) {
    int64_t a = std::clamp<int64_t>(static_cast<int64_t>(std::floor(x0)), 0, w);
    int64_t b = std::clamp<int64_t>(static_cast<int64_t>(std::ceil(x1)), 0, w);
    int64_t c = std::clamp<int64_t>(static_cast<int64_t>(std::floor(y0)), 0, h);
    int64_t d = std::clamp<int64_t>(static_cast<int64_t>(std::ceil(y1)), 0, h);
    for (int64_t y = c; y < d; ++y)
      for (int64_t x = a; x < b; ++x) img.Data[static_cast<size_t>(y * w + x)] = v;
  }
  // Ring (inner > 0) or disc (inner = 0) around (cx, cy).
  void Ring(double cx, double cy, double outer, double inner, uint8_t v) {
    int64_t x0 = std::max<int64_t>(0, static_cast<int64_t>(cx - outer - 1));
    int64_t x1 = std::min<int64_t>(w, static_cast<int64_t>(cx + outer + 2));
    int64_t y0 = std::max<int64_t>(0, static_cast<int64_t>(cy - outer - 1));
    int64_t y1 = std::min<int64_t>(h, static_cast<int64_t>(cy + outer + 2));
    for (int64_t y = y0; y < y1; ++y)
      for (int64_t x = x0; x < x1; ++x) {
        double r = std::hypot(static_cast<double>(x) + 0.5 - cx, static_cast<double>(y) + 0.5 - cy);
        if (r <= outer && r >= inner) img.Data[static_cast<size_t>(y * w + x)] = v;
      }
  }
};

double Range(core::Rng& rng, double lo, double hi) { return lo + (hi - lo) * rng.Uniform(); }

uint32_t Hash(int64_t x, int64_t y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 0x27D4EB2Du ^ static_cast<uint32_t>(y) * 0x165667B1u ^ seed * 0x9E3779B9u;
  h ^= h >> 15;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return h;
}

// Smooth lattice noise in [-1, 1).
double Smooth(double x, double y, double cell, uint32_t seed) {
  double fx = x / cell, fy = y / cell;
  int64_t ix = static_cast<int64_t>(std::floor(fx)), iy = static_cast<int64_t>(std::floor(fy));
  double tx = fx - static_cast<double>(ix), ty = fy - static_cast<double>(iy);
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  auto v = [&](int64_t a, int64_t b) { return static_cast<double>(Hash(a, b, seed)) * 0x1p-31 - 1; };
  double top = v(ix, iy) + (v(ix + 1, iy) - v(ix, iy)) * tx;
  double bottom = v(ix, iy + 1) + (v(ix + 1, iy + 1) - v(ix, iy + 1)) * tx;
  return top + (bottom - top) * ty;
}

struct Keepout {
  double x0, y0, x1, y1;
  bool Hits(double a0, double b0, double a1, double b1) const { return a0 < x1 && a1 > x0 && b0 < y1 && b1 > y0; }
};

}  // namespace

Board MakeBoard(int64_t width, int64_t height, uint32_t seed, bool demo) {
  Board b;
  b.Metal = core::GrayImage(width, height);
  b.SR = core::GrayImage(width, height);
  b.Open = core::GrayImage(width, height);
  Canvas metal{width, height, b.Metal}, sr{width, height, b.SR}, open{width, height, b.Open};
  core::Rng rng(seed);
  const double W = static_cast<double>(width), H = static_cast<double>(height);
  const double s = std::max(W / 512.0, 0.2);  // feature scale
  const double px = std::max(1.0, s);          // thinnest feature, never below a pixel

  // Large solder-resist areas with a few bare windows.
  sr.Fill(W * 0.03, H * 0.03, W * 0.97, H * 0.97, 255);
  for (int i = 0; i < 3; ++i) {
    double x = Range(rng, 0.1, 0.7) * W, y = Range(rng, 0.1, 0.7) * H;
    sr.Fill(x, y, x + Range(rng, 0.08, 0.2) * W, y + Range(rng, 0.08, 0.2) * H, 0);
  }

  // The demo's extras come from a generator of their own, so the common layout stays the same.
  core::Rng extra(seed ^ 0x5DEECE66u);

  // Fiducials for the alignment boxes, one per cell of a jittered grid.
  const int boxes = width < 512 ? 4 : width < 1024 ? 6 : 8;
  const int cols = boxes / 2;
  const double half = std::max(6.0, 24 * s);  // half side of a box
  std::vector<Keepout> keepouts;
  for (int i = 0; i < boxes; ++i) {
    int cx_cell = i % cols, cy_cell = i / cols;
    double cw = W / cols, ch = H / 2;
    double cx = std::round(cw * cx_cell + Range(rng, half + 0.06 * W / cols, cw - half - 0.06 * W / cols));
    double cy = std::round(ch * cy_cell + Range(rng, half + 0.06 * H, ch - half - 0.06 * H));
    // The demo keeps its fiducials off the laminate windows: one that lands there is drawn again
    // from the extras' generator, so the rest of the layout stays.
    const auto on_laminate = [&] {
      return std::any_of(std::begin(kDemoLaminate), std::end(kDemoLaminate), [&](const auto& l) {
        return Keepout{l.x0 * W, l.y0 * H, l.x1 * W, l.y1 * H}.Hits(cx - half, cy - half, cx + half, cy + half);
      });
    };
    for (int tries = 0; demo && tries < 100 && on_laminate(); ++tries) {
      cx = std::round(cw * cx_cell + Range(extra, half + 0.06 * W / cols, cw - half - 0.06 * W / cols));
      cy = std::round(ch * cy_cell + Range(extra, half + 0.06 * H, ch - half - 0.06 * H));
    }
    // A bare clearance, then a ring of its own size with an off-centre pad and a bar.
    sr.Fill(cx - half, cy - half, cx + half, cy + half, 0);
    double outer = half * Range(rng, 0.45, 0.85);
    double thick = std::max(px, outer * Range(rng, 0.15, 0.35));
    metal.Ring(cx, cy, outer, outer - thick, 255);
    double ang = Range(rng, 0, 2 * 3.141592653589793);
    double pr = std::max(px, half * Range(rng, 0.1, 0.18));
    metal.Ring(cx + std::cos(ang) * outer * 0.45, cy + std::sin(ang) * outer * 0.45, pr, 0, 255);
    double bar = half * Range(rng, 0.5, 0.95);
    if (i % 2 == 0) {
      metal.Fill(cx - bar, cy + half * 0.85 - px, cx + bar * 0.3, cy + half * 0.85 + px, 255);
    } else {
      metal.Fill(cx + half * 0.85 - px, cy - bar, cx + half * 0.85 + px, cy + bar * 0.3, 255);
    }
    keepouts.push_back({cx - half, cy - half, cx + half, cy + half});
    b.Boxes.push_back(core::AlignRoi{fmt::format("P{:03d}", i + 1), cx - half, cy - half, 2 * half, 2 * half});
  }
  Keepout pour{0, 0, 0, 0};
  if (demo) {
    for (const auto& l : kDemoLaminate) {
      sr.Fill(l.x0 * W, l.y0 * H, l.x1 * W, l.y1 * H, 0);
      keepouts.push_back({l.x0 * W, l.y0 * H, l.x1 * W, l.y1 * H});
    }
    // A bare copper pour clear of the fiducials and windows.
    const double pw = 0.17 * W, ph = 0.16 * H;
    for (int tries = 0; tries < 200; ++tries) {
      const double x = Range(extra, 0.05, 0.95) * W - pw / 2, y = Range(extra, 0.05, 0.95) * H - ph / 2;
      const Keepout k{x, y, x + pw, y + ph};
      if (x < 0.04 * W || y < 0.04 * H || k.x1 > 0.96 * W || k.y1 > 0.96 * H) continue;
      if (std::any_of(keepouts.begin(), keepouts.end(), [&](const Keepout& o) {
            return o.Hits(k.x0 - 8 * px, k.y0 - 8 * px, k.x1 + 8 * px, k.y1 + 8 * px);
          }))
        continue;
      pour = k;
      break;
    }
    if (pour.x1 > pour.x0) metal.Fill(pour.x0, pour.y0, pour.x1, pour.y1, 255);
  }
  auto free_of_boxes = [&](double x0, double y0, double x1, double y1) {
    for (const Keepout& k : keepouts) {
      if (k.Hits(x0 - 2 * px, y0 - 2 * px, x1 + 2 * px, y1 + 2 * px)) return false;
    }
    return true;
  };

  // Manhattan traces of random length and width, drawn where they miss the fiducials.
  const int traces = static_cast<int>(10 + 6 * s);
  for (int i = 0; i < traces; ++i) {
    double x = Range(rng, 0.05, 0.95) * W, y = Range(rng, 0.05, 0.95) * H;
    double tw = std::max(px, Range(rng, 1.0, 2.5) * s);
    int segments = 2 + static_cast<int>(rng.NextInt(4));
    for (int k = 0; k < segments; ++k) {
      double len = Range(rng, 0.04, 0.25) * W * (rng.Uniform() < 0.5 ? -1 : 1);
      double nx = x, ny = y;
      if (k % 2 == 0) nx = std::clamp(x + len, 0.04 * W, 0.96 * W);
      else ny = std::clamp(y + len, 0.04 * H, 0.96 * H);
      double x0 = std::min(x, nx) - tw, x1 = std::max(x, nx) + tw;
      double y0 = std::min(y, ny) - tw, y1 = std::max(y, ny) + tw;
      if (free_of_boxes(x0, y0, x1, y1)) metal.Fill(x0, y0, x1, y1, 255);
      x = nx;
      y = ny;
    }
  }
  // Pads of varied sizes in random places, never in a regular array.
  const int pads = static_cast<int>(30 + 20 * s);
  for (int i = 0; i < pads; ++i) {
    double pw = std::max(2 * px, Range(rng, 4, 14) * s), ph = std::max(2 * px, Range(rng, 4, 14) * s);
    double x = Range(rng, 0.04, 0.96) * W, y = Range(rng, 0.04, 0.96) * H;
    if (!free_of_boxes(x, y, x + pw, y + ph)) continue;
    metal.Fill(x, y, x + pw, y + ph, 255);
    sr.Fill(x - px, y - px, x + pw + px, y + ph + px, 0);  // solder-resist opening around the pad
  }
  // A few open holes.
  for (int i = 0; i < 4; ++i) {
    double r = std::max(2 * px, Range(rng, 3, 8) * s);
    double x = Range(rng, 0.06, 0.94) * W, y = Range(rng, 0.06, 0.94) * H;
    if (!free_of_boxes(x - r, y - r, x + r, y + r)) continue;
    open.Ring(x, y, r, 0, 255);
  }

  // The demo's etched copper edges are ragged: bright nodules stand out of the drawn outline
  // into the solder resist, a few pixels deep.
  std::vector<uint8_t> burr;
  if (demo) {
    burr.assign(static_cast<size_t>(width * height), 0);
    std::vector<std::pair<int64_t, int64_t>> edge;
    for (int64_t y = 1; y + 1 < height; ++y)
      for (int64_t x = 1; x + 1 < width; ++x) {
        const size_t i = static_cast<size_t>(y * width + x);
        if (b.Metal.Data[i] || b.Open.Data[i] || !b.SR.Data[i]) continue;
        const bool touches = b.Metal.Data[i - 1] || b.Metal.Data[i + 1] || b.Metal.Data[i - static_cast<size_t>(width)] ||
                             b.Metal.Data[i + static_cast<size_t>(width)];
        if (touches) edge.emplace_back(x, y);
      }
    for (int k = 0; k < kDemoBurrs && !edge.empty(); ++k) {
      const auto [ex, ey] = edge[static_cast<size_t>(extra.NextInt(static_cast<int64_t>(edge.size())))];
      const double r = Range(extra, 1.6, 2.6);
      for (int64_t y = std::max<int64_t>(0, ey - 3); y <= std::min(height - 1, ey + 3); ++y)
        for (int64_t x = std::max<int64_t>(0, ex - 3); x <= std::min(width - 1, ex + 3); ++x)
          if (std::hypot(static_cast<double>(x - ex), static_cast<double>(y - ey)) <= r)
            burr[static_cast<size_t>(y * width + x)] = 1;
    }
  }

  // The median: a level per material with smooth texture and grain. The demo board adds a
  // mottled laminate, grainy copper with a sheen on the pour, and the nodules.
  b.Median = core::GrayImage(width, height);
  const uint32_t tex_seed = rng.Next(), grain_seed = rng.Next();
  const uint32_t lam_seed = extra.Next(), cu_seed = extra.Next();
  const double cell = std::max(4.0, 20 * s);
  const double metal_level = demo ? kDemoLevelMetal : kLevelMetal;
  const double sheen_x = (pour.x0 + pour.x1) / 2, sheen_y = (pour.y0 + pour.y1) / 2;
  const double sheen_r = std::min(pour.x1 - pour.x0, pour.y1 - pour.y0) / 4;
  for (int64_t y = 0; y < height; ++y) {
    for (int64_t x = 0; x < width; ++x) {
      size_t i = static_cast<size_t>(y * width + x);
      const double fx = static_cast<double>(x), fy = static_cast<double>(y);
      const bool bare = !b.Metal.Data[i] && !b.Open.Data[i] && !b.SR.Data[i];
      double level = b.Metal.Data[i] ? metal_level : b.Open.Data[i] ? kLevelOpen : b.SR.Data[i] ? kLevelSR : kLevelBase;
      double v = level + 7 * Smooth(fx, fy, cell, tex_seed) + 4 * (static_cast<double>(Hash(x, y, grain_seed)) * 0x1p-31 - 1);
      if (demo && bare) {
        v += 26 * Smooth(fx, fy, 1.5 * s, lam_seed) + 19 * Smooth(fx, fy, 3.5 * s, lam_seed + 1) +
             13 * Smooth(fx, fy, 8 * s, lam_seed + 2);
      } else if (demo && b.Metal.Data[i]) {
        double g, unused;
        core::BoxMuller(Hash(x, y, cu_seed), Hash(x, y, cu_seed + 1), g, unused);
        v += metal_level * kDemoMetalGrain * g;
        if (sheen_r > 0) {
          const double d2 = ((fx - sheen_x) * (fx - sheen_x) + (fy - sheen_y) * (fy - sheen_y)) / (sheen_r * sheen_r);
          v += metal_level * kDemoSheen * std::exp(-d2 / 2);
        }
      }
      if (demo && burr[i]) v = metal_level + 40 + 4 * Smooth(fx, fy, cell, tex_seed);
      b.Median.Data[i] = core::ClampByte(v);
    }
  }
  return b;
}

std::string AlignSpecText(const std::vector<core::AlignRoi>& boxes, bool extras) {
  std::string out;
  if (extras) out += "\xEF\xBB\xBF";
  out += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<AlignSpec Version=\"1\">\n  <Unit Name=\"Main\">\n";
  auto param = [&](const std::string& type, const std::string& id, int64_t l, int64_t t, int64_t r, int64_t b) {
    out += fmt::format("    <Param Type=\"{}\" ID=\"{}\" Left=\"{}\" Top=\"{}\" Right=\"{}\" Bottom=\"{}\" />\n", type, id, l,
                       t, r, b);
  };
  for (size_t i = 0; i < boxes.size(); ++i) {
    const core::AlignRoi& r = boxes[i];
    auto l = static_cast<int64_t>(r.X), t = static_cast<int64_t>(r.Y);
    param("0", r.Name.substr(1), l, t, l + static_cast<int64_t>(r.W), t + static_cast<int64_t>(r.H));
    if (extras && i == 0) {
      param("00", "900", l, t, l + 10, t + 10);   // not a single zero
      param("1", "901", l, t, l + 10, t + 10);    // another kind
      param("0", "902", l, t, l, t + 10);         // no width
      out += "    <Param Type=\"0\" ID=\"903\" Left=\"1\" Top=\"1\" Right=\"9\" />\n";  // no Bottom
      out += "    <Note Left=\"1\" Top=\"1\" Right=\"9\" Bottom=\"9\" />\n";
    }
  }
  out += "  </Unit>\n";
  if (extras) {
    out += "  <Unit Name=\"Second\">\n";
    param("0", "904", 1, 1, 20, 20);
    out += "  </Unit>\n";
  }
  out += "</AlignSpec>\n";
  return out;
}

namespace {

struct ModelPlan {
  std::string host = "", model = "", version = "", spec_folder = "";
  int64_t w = 0, h = 0;
  uint32_t seed = 0;
  int bits = 8;
  bool pattern = false, open = true, spec_extras = false, demo = false;
  int64_t layer_extra_rows = 0;
  std::string empty_spec_folder = "";  // a matching spec folder without the file
};

common::Status WriteText(const fs::path& p, const std::string& text) {
  if (auto st = common::MakeDirs(p.parent_path()); !st) return st;
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << text;
  f.close();
  if (!f) return common::Fail(common::Errorf("write {}: failed", p.string()));
  return {};
}

core::GrayImage Taller(const core::GrayImage& img, int64_t extra) {
  if (extra == 0) return img;
  core::GrayImage out(img.Width, img.Height + extra);
  std::copy(img.Data.begin(), img.Data.end(), out.Data.begin());
  for (int64_t y = img.Height; y < out.Height; ++y) {
    std::copy_n(img.Data.end() - img.Width, img.Width, out.Data.begin() + y * img.Width);
  }
  return out;
}

common::Status WriteModel(const fs::path& root, const ModelPlan& m) {
  const bool bottom = m.host == "BM";
  fs::path host = root / m.host;
  fs::path dir = host / "PxRepository" / m.model;
  fs::path layer = dir / m.version / "Line" / (bottom ? "Bottom" : "Top") / "Layer";
  for (const fs::path& d : {dir, layer / "MEDIAN", layer / "GB"}) {
    if (auto st = common::MakeDirs(d); !st) return st;
  }
  Board b = MakeBoard(m.w, m.h, m.seed, m.demo);
  struct File {
    fs::path path;
    const core::GrayImage* img;
    bool write;
  };
  core::GrayImage metal = Taller(b.Metal, m.layer_extra_rows), sr = Taller(b.SR, m.layer_extra_rows),
                  open = Taller(b.Open, m.layer_extra_rows);
  const File files[] = {{dir / "Metal.tif", &metal, true},
                        {dir / "SR.tif", &sr, true},
                        {dir / "Open.tif", &open, m.open},
                        {layer / "MEDIAN" / "Median_0_1_0.tif", &b.Median, true},
                        {layer / "GB" / "Pattern.tif", &b.Median, m.pattern}};
  for (const File& f : files) {
    if (!f.write) continue;
    if (auto st = WriteTiff(f.path.string(), *f.img, m.bits); !st) return st;
  }
  fs::path specs = host / "PxInventory" / "INSPECT_SPEC";
  const std::string side = bottom ? "BOTTOM" : "TOP";
  if (!m.empty_spec_folder.empty()) {
    // The file for the other side only: this folder matches by name but has nothing for us.
    if (auto st = WriteText(specs / m.empty_spec_folder / (bottom ? "TOP" : "BOTTOM") / "AlignSpec.xml",
                            AlignSpecText({{"P001", 1, 1, 5, 5}}, false));
        !st) {
      return st;
    }
  }
  return WriteText(specs / m.spec_folder / side / "AlignSpec.xml", AlignSpecText(b.Boxes, m.spec_extras));
}

}  // namespace

common::Status Generate(const Options& opt) {
  if (opt.Out.empty()) return common::Fail(common::Error("mkref: no output folder"));
  int64_t w = kDemoWidth, h = kDemoHeight;
  if (opt.size == Size::Tiny) w = kTinyWidth, h = kTinyHeight;
  if (opt.size == Size::Small) w = kSmallWidth, h = kSmallHeight;
  const uint32_t s = opt.Seed;
  std::vector<ModelPlan> plans = {
      {.host = "FM1", .model = "PCB-A", .version = "2.0", .spec_folder = "PCB-A-00", .w = w, .h = h, .seed = s, .pattern = true},
      {.host = "FM1", .model = "PCB-B", .version = "2.0", .spec_folder = "PCB-B", .w = w, .h = h, .seed = s + 1},
      {.host = "FM2", .model = "PCB-A", .version = "2.0", .spec_folder = "PCB-A", .w = w, .h = h, .seed = s},
      {.host = "BM", .model = "PCB-A", .version = "3.5", .spec_folder = "PCB-A", .w = w, .h = h, .seed = s + 2},
  };
  for (ModelPlan& p : plans) p.demo = opt.size == Size::Demo;
  if (opt.EdgeCases) {
    const int64_t tw = kTinyWidth, th = kTinyHeight;
    plans.push_back({.host = "FM1", .model = "NO-OPEN", .version = "2.0", .spec_folder = "NO-OPEN", .w = tw, .h = th,
                     .seed = s + 10, .open = false});
    plans.push_back({.host = "FM1", .model = "SPEC-BOM", .version = "2.0", .spec_folder = "spec-bom-00", .w = tw,
                     .h = th, .seed = s + 11, .spec_extras = true});
    plans.push_back({.host = "FM1", .model = "TALL-LAYERS", .version = "2.0", .spec_folder = "TALL-LAYERS", .w = 1000,
                     .h = 800, .seed = s + 12, .layer_extra_rows = 1});
    plans.push_back({.host = "FM2", .model = "EDGE-16", .version = "2.0", .spec_folder = "EDGE-16", .w = tw, .h = th,
                     .seed = s + 13, .bits = 16});
    plans.push_back({.host = "FM2", .model = "EDGE-8", .version = "2.0", .spec_folder = "EDGE-8", .w = tw, .h = th,
                     .seed = s + 13});
    plans.push_back({.host = "BM", .model = "OLD-VER", .version = "2.5", .spec_folder = "old-ver", .w = tw, .h = th,
                     .seed = s + 14, .empty_spec_folder = "OLD-VER-00"});
  }
  for (const ModelPlan& p : plans) {
    if (auto st = WriteModel(opt.Out, p); !st) return st;
  }
  return {};
}

}  // namespace quev::mkref
