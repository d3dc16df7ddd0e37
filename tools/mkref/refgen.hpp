// The sample reference machine: PCB-like boards with layers, a median and alignment boxes,
// written in the machine's host-folder layout, reproducibly from a seed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/error.hpp"
#include "core/gray.hpp"
#include "core/roi.hpp"

namespace quev::mkref {

struct Board {
  core::GrayImage Metal, SR, Open, Median;  // layers are 0 or 255
  std::vector<core::AlignRoi> Boxes;         // named P001, P002, ...
};

// 4 boxes below 512 pixels of width, 6 below 1024, else 8; each on its own fiducial. The demo
// board adds bare laminate windows, a copper pour with a sheen, grainy copper and ragged edges.
Board MakeBoard(int64_t width, int64_t height, uint32_t seed, bool demo = false);

enum class Size { Tiny, Small, Demo };
inline constexpr int64_t kTinyWidth = 96, kTinyHeight = 72;
inline constexpr int64_t kSmallWidth = 512, kSmallHeight = 384;
inline constexpr int64_t kDemoWidth = 2048, kDemoHeight = 1536;

struct Options {
  std::string Out;
  Size size = Size::Demo;
  bool EdgeCases = false;
  uint32_t Seed = 1;
};

// The alignment-box file text of the boxes; with extras, a byte-order mark, Params the
// reader must skip and a second Unit are added around the same boxes.
std::string AlignSpecText(const std::vector<core::AlignRoi>& boxes, bool extras);

// Writes the FM1, FM2 and BM host folders below Out (existing files are overwritten):
//   FM1: PCB-A (with a pattern picture), PCB-B;  FM2: PCB-A;  BM: PCB-A (bottom side)
// and with EdgeCases, all at the tiny size unless noted:
//   FM1/NO-OPEN       without Open.tif (not listed)
//   FM1/SPEC-BOM      an alignment-box file with a byte-order mark and skipped Params
//   FM1/TALL-LAYERS   a 1000x800 median with 1000x801 layers
//   FM2/EDGE-8, FM2/EDGE-16  the same board with 8-bit and 16-bit files
//   BM/OLD-VER        only a 2.5 version folder; spec folder OLD-VER-00 without the file
//                     comes before old-ver with it
common::Status Generate(const Options& opt);

}  // namespace quev::mkref
