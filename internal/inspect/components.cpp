// Union-find over runs, per-rule size acceptance and defect accumulation.
#include "inspect/components.hpp"

#include <algorithm>
#include <bit>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "common/parallel.hpp"

namespace quev::inspect::detail {

namespace {

int32_t findRoot(std::vector<int32_t>& parent, int32_t i) {
  while (parent[i] != i) {
    parent[i] = parent[parent[i]];
    i = parent[i];
  }
  return i;
}

// The larger root takes the smaller as parent, so a component's root is its first run.
void unite(std::vector<int32_t>& parent, int32_t a, int32_t b) {
  a = findRoot(parent, a);
  b = findRoot(parent, b);
  if (a == b) return;
  if (a < b) parent[b] = a;
  else parent[a] = b;
}

}  // namespace

namespace {

// Appends the runs of one row. Sixteen pixels at a time become a bit mask whose changes from
// one pixel to the next are the run starts and ends.
void rowRuns(const uint8_t* row, int64_t w, int32_t y, uint8_t mask, std::vector<Run>& out) {
  bool inRun = false;
  int32_t start = 0;
  int64_t x = 0;
#ifdef __SSE2__
  const __m128i vm = _mm_set1_epi8(static_cast<char>(mask)), zero = _mm_setzero_si128();
  const auto load = [&](int64_t at) {
    return _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + at)), vm);
  };
  for (; x + 16 <= w; x += 16) {
    // Flags are sparse: outside a run, 64 clear pixels hold no edge and are passed over at once.
    if (!inRun) {
      while (x + 64 <= w) {
        const __m128i any = _mm_or_si128(_mm_or_si128(load(x), load(x + 16)), _mm_or_si128(load(x + 32), load(x + 48)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) != 0xFFFF) break;
        x += 64;
      }
      if (x + 16 > w) break;
    }
    const __m128i v = load(x);
    const uint32_t set = ~static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero))) & 0xFFFFu;
    // Bit i: pixel x + i differs from the one before it.
    uint32_t edges = (set ^ ((set << 1) | (inRun ? 1u : 0u))) & 0xFFFFu;
    while (edges != 0) {
      const auto at = static_cast<int32_t>(x) + std::countr_zero(edges);
      edges &= edges - 1;
      if (inRun) {
        out.push_back(Run{y, start, at - 1});
      } else {
        start = at;
      }
      inRun = !inRun;
    }
  }
#endif
  for (; x < w; ++x) {
    const bool on = (row[x] & mask) != 0;
    if (on == inRun) continue;
    if (inRun) {
      out.push_back(Run{y, start, static_cast<int32_t>(x) - 1});
    } else {
      start = static_cast<int32_t>(x);
    }
    inRun = on;
  }
  if (inRun) out.push_back(Run{y, start, static_cast<int32_t>(w) - 1});
}

}  // namespace

// Row ranges find their runs in parallel; concatenated in row order the table is the same as
// from one scan. Each row is scanned for every mask while it is in cache, so the flags are read
// from memory once however many masks there are.
std::vector<RunTable> extractRunsBits(std::span<const uint8_t> flags, std::span<const uint8_t> masks, int64_t w,
                                      int64_t h) {
  const size_t nm = masks.size();
  std::vector<RunTable> tables(nm);
  for (RunTable& t : tables) t.rowStart.assign(static_cast<size_t>(h + 1), 0);
  const int64_t parts = std::clamp<int64_t>(common::Workers(), 1, std::max<int64_t>(h, 1));
  const int64_t chunk = (h + parts - 1) / std::max<int64_t>(parts, 1);
  // Piece of mask i and part p at i * parts + p.
  std::vector<std::vector<Run>> pieces(nm * static_cast<size_t>(parts));
  common::ParallelRows(parts, [&](int64_t p0, int64_t p1) {
    for (int64_t p = p0; p < p1; ++p) {
      for (int64_t y = p * chunk; y < std::min(h, (p + 1) * chunk); ++y) {
        for (size_t i = 0; i < nm; ++i) {
          auto& runs = pieces[i * parts + p];
          tables[i].rowStart[y] = static_cast<int32_t>(runs.size());  // local for now
          rowRuns(flags.data() + y * w, w, static_cast<int32_t>(y), masks[i], runs);
        }
      }
    }
  });
  for (size_t i = 0; i < nm; ++i) {
    RunTable& t = tables[i];
    const auto* piece = pieces.data() + i * parts;
    std::vector<size_t> offset(static_cast<size_t>(parts) + 1, 0);
    for (int64_t p = 0; p < parts; ++p) offset[p + 1] = offset[p] + piece[p].size();
    t.runs.resize(offset.back());
    common::ParallelRows(parts, [&](int64_t p0, int64_t p1) {
      for (int64_t p = p0; p < p1; ++p) {
        std::copy(piece[p].begin(), piece[p].end(), t.runs.begin() + static_cast<std::ptrdiff_t>(offset[p]));
        for (int64_t y = p * chunk; y < std::min(h, (p + 1) * chunk); ++y) t.rowStart[y] += static_cast<int32_t>(offset[p]);
      }
    });
    t.rowStart[h] = static_cast<int32_t>(t.runs.size());
  }
  return tables;
}

RunTable extractRunsBit(std::span<const uint8_t> flags, uint8_t mask, int64_t w, int64_t h) {
  return std::move(extractRunsBits(flags, std::span<const uint8_t>(&mask, 1), w, h).front());
}

namespace {

// Unites the touching runs of rows y and y + 1.
void uniteRows(const RunTable& t, std::vector<int32_t>& parent, int64_t y) {
  int32_t j = t.rowStart[y], je = t.rowStart[y + 1];
  int32_t k = t.rowStart[y + 1], ke = t.rowStart[y + 2];
  while (j < je && k < ke) {
    const Run& a = t.runs[j];
    const Run& b = t.runs[k];
    if (b.x1 + 1 >= a.x0 && a.x1 + 1 >= b.x0) unite(parent, j, k);
    if (a.x1 < b.x1) ++j;
    else ++k;
  }
}

}  // namespace

// The partition does not depend on the order of the unions, and every root is the smallest run
// of its set, so row blocks can be united in parallel (each touches only its own runs) and
// their seams afterwards.
std::vector<int32_t> labelRuns(const RunTable& t, int32_t& components) {
  const int32_t n = static_cast<int32_t>(t.runs.size());
  std::vector<int32_t> parent(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) parent[i] = i;
  const int64_t h = static_cast<int64_t>(t.rowStart.size()) - 1;
  const int64_t blocks = std::clamp<int64_t>(common::Workers(), 1, std::max<int64_t>(h, 1));
  const int64_t chunk = (h + blocks - 1) / std::max<int64_t>(blocks, 1);
  common::ParallelRows(blocks, [&](int64_t b0, int64_t b1) {
    for (int64_t b = b0; b < b1; ++b) {
      const int64_t ye = std::min(h, (b + 1) * chunk);
      for (int64_t y = b * chunk; y + 1 < ye; ++y) uniteRows(t, parent, y);
    }
  });
  for (int64_t b = 1; b < blocks; ++b) {
    const int64_t y = b * chunk - 1;
    if (y + 1 < h) uniteRows(t, parent, y);
  }
  // Labels number the roots in run order. A parent never follows its child, so within a
  // block of runs an increasing pass resolves each root from its parent's, and a parent in an
  // earlier block is followed up its chain (read only: those entries belong to another
  // block). Blocks count their roots, and the counts before a block give its first label.
  std::vector<int32_t> root(static_cast<size_t>(n)), label(static_cast<size_t>(n));
  const int64_t parts = std::clamp<int64_t>(common::Workers(), 1, std::max<int32_t>(n, 1));
  const int64_t per = (n + parts - 1) / parts;
  std::vector<int32_t> firstLabel(static_cast<size_t>(parts) + 1, 0);
  common::ParallelRows(parts, [&](int64_t p0, int64_t p1) {
    for (int64_t p = p0; p < p1; ++p) {
      const auto lo = static_cast<int32_t>(std::min<int64_t>(n, p * per));
      const auto hi = static_cast<int32_t>(std::min<int64_t>(n, (p + 1) * per));
      int32_t roots = 0;
      for (int32_t i = lo; i < hi; ++i) {
        int32_t r = parent[i];
        if (r >= lo) {
          r = r == i ? i : root[r];
        } else {
          while (parent[r] != r) r = parent[r];
        }
        root[i] = r;
        roots += r == i;
      }
      firstLabel[p + 1] = roots;
    }
  });
  for (int64_t p = 0; p < parts; ++p) firstLabel[p + 1] += firstLabel[p];
  components = firstLabel[parts];
  common::ParallelRows(parts, [&](int64_t p0, int64_t p1) {
    for (int64_t p = p0; p < p1; ++p) {
      int32_t next = firstLabel[p];
      const auto lo = static_cast<int32_t>(std::min<int64_t>(n, p * per));
      const auto hi = static_cast<int32_t>(std::min<int64_t>(n, (p + 1) * per));
      for (int32_t i = lo; i < hi; ++i)
        if (root[i] == i) label[i] = next++;
    }
  });
  common::ParallelRows(parts, [&](int64_t p0, int64_t p1) {
    for (int64_t p = p0; p < p1; ++p) {
      const auto lo = static_cast<int32_t>(std::min<int64_t>(n, p * per));
      const auto hi = static_cast<int32_t>(std::min<int64_t>(n, (p + 1) * per));
      for (int32_t i = lo; i < hi; ++i)
        if (root[i] != i) label[i] = label[root[i]];
    }
  });
  return label;
}

Accepted acceptRules(std::span<const uint8_t> flags, int64_t w, int64_t h, const std::array<int64_t, 3>& need) {
  Accepted out;
  out.mask = flags.size() == static_cast<size_t>(w * h) ? clearMask(w, h) : Mask(flags.size());
  // The runs of each rule bit taking part and of all flags, in one pass over the flags.
  std::vector<uint8_t> masks;
  for (int i = 0; i < 3; ++i)
    if (need[i] != 0) masks.push_back(static_cast<uint8_t>(1u << i));
  masks.push_back(255);
  const std::vector<RunTable> tables = extractRunsBits(flags, masks, w, h);
  for (size_t b = 0; b + 1 < masks.size(); ++b) {
    const uint8_t bit = masks[b];
    const int i = std::countr_zero(bit);
    const RunTable& t = tables[b];
    int32_t nc = 0;
    const auto label = labelRuns(t, nc);
    std::vector<int64_t> area(static_cast<size_t>(nc), 0);
    for (size_t r = 0; r < t.runs.size(); ++r) area[label[r]] += t.runs[r].x1 - t.runs[r].x0 + 1;
    for (size_t r = 0; r < t.runs.size(); ++r) {
      if (area[label[r]] < need[i]) continue;
      const Run& run = t.runs[r];
      uint8_t* p = out.mask.data() + static_cast<int64_t>(run.y) * w;
      for (int32_t x = run.x0; x <= run.x1; ++x) p[x] |= bit;
    }
  }
  const RunTable& all = tables.back();
  int32_t groups = 0;
  const auto label = labelRuns(all, groups);
  std::vector<uint8_t> survives(static_cast<size_t>(groups), 0);
  for (size_t r = 0; r < all.runs.size(); ++r) {
    if (survives[label[r]]) continue;
    const Run& run = all.runs[r];
    const uint8_t* p = out.mask.data() + static_cast<int64_t>(run.y) * w;
    for (int32_t x = run.x0; x <= run.x1; ++x) {
      if (p[x]) {
        survives[label[r]] = 1;
        break;
      }
    }
  }
  out.dropped = groups - std::count(survives.begin(), survives.end(), 1);
  return out;
}

namespace {
struct GroupAcc {
  int64_t area = 0;
  int64_t minX, minY, maxX = -1, maxY = -1;
  double sumX = 0, sumY = 0, sumGV = 0;
  uint8_t peakGV = 0;
  double peakExcess = 0;
  bool hasPeak = false;
  uint8_t rules = 0;
};
}  // namespace

std::vector<Defect> analyzeAccepted(const ImageView& img, std::span<const uint8_t> accepted, int m, Polarity pol,
                                    const MaterialParams& mp, const PolRules& rules, const LocalBackground* bg,
                                    const TileRef* tiles) {
  const int64_t w = img.Width, h = img.Height;
  const RunTable t = extractRunsBit(accepted, 255, w, h);
  if (t.runs.empty()) return {};
  int32_t nc = 0;
  const auto label = labelRuns(t, nc);
  std::vector<GroupAcc> acc(static_cast<size_t>(nc));
  for (auto& g : acc) {
    g.minX = w;
    g.minY = h;
  }
  const TileRef* ref = tiles != nullptr && tiles->has[m] ? tiles : nullptr;
  const bool bright = pol == Polarity::Bright;
  for (size_t r = 0; r < t.runs.size(); ++r) {
    const Run& run = t.runs[r];
    GroupAcc& g = acc[label[r]];
    const int64_t y = run.y;
    for (int64_t x = run.x0; x <= run.x1; ++x) {
      const int64_t i = y * w + x;
      const uint8_t v = img.Pix[i];
      const uint8_t b = accepted[i];
      g.area++;
      g.minX = std::min(g.minX, x);
      g.maxX = std::max(g.maxX, x);
      g.minY = std::min(g.minY, y);
      g.maxY = std::max(g.maxY, y);
      g.sumX += static_cast<double>(x);
      g.sumY += static_cast<double>(y);
      g.sumGV += v;
      g.rules |= b;
      double e = 0;
      bool set = false;
      auto candidate = [&](double c) {
        if (!set || c > e) e = c;
        set = true;
      };
      if (b & kRuleInterval) {
        const double u = bg ? bg->value(i, m) : static_cast<double>(v);
        candidate(bright ? u - mp.High : mp.Low - u);
      }
      if ((b & (kRuleAbs | kRulePct)) && ref) {
        const double tv = ref->at(x, y, m);
        if (b & kRuleAbs) candidate(bright ? v - (tv + rules.absOff) : (tv - rules.absOff) - v);
        if (b & kRulePct) candidate(bright ? v - tv * rules.pctMul : tv * rules.pctMul - v);
      }
      if (!g.hasPeak || e > g.peakExcess) {
        g.peakExcess = e;
        g.peakGV = v;
        g.hasPeak = true;
      }
    }
  }
  std::vector<Defect> out;
  out.reserve(acc.size());
  for (const auto& g : acc) {
    Defect d;
    d.Material = static_cast<Material>(m);
    d.Polarity = pol;
    d.Area = g.area;
    d.BBox = Rect{g.minX, g.minY, g.maxX - g.minX + 1, g.maxY - g.minY + 1};
    d.CentroidX = g.sumX / static_cast<double>(g.area);
    d.CentroidY = g.sumY / static_cast<double>(g.area);
    d.PeakGV = g.peakGV;
    d.Excess = g.peakExcess;
    d.MeanGV = g.sumGV / static_cast<double>(g.area);
    d.Rules = g.rules;
    out.push_back(d);
  }
  return out;
}

}  // namespace quev::inspect::detail
