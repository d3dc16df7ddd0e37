// Folders, boards and pictures shared by the board store's tests.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/temp_dir.hpp"
#include "golden/store.hpp"

namespace quev::golden::testing {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed at the end of the test.
struct TempDir : common::TempDir {
  TempDir() : common::TempDir("golden-test") {}
};

inline std::string ReadText(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

inline void WriteText(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

// A 4 x 3 board with every kind of region; the model needs escaping.
inline Board SampleBoard() {
  Board b;
  b.Model = "FM1/<M01> & \"top\"";
  b.Settings = {2, 90, 230, true, 5, 7};
  b.Metal = Mask{4, 3, {1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1}};
  b.User.Regions = {
      Region{Target::Metal, Shape{ShapeKind::Rect, {0.5, 0}, {2, 1.25}, {}}},
      Region{Target::SR, Shape{ShapeKind::Ellipse, {3, 2}, {1e-7, 0.1}, {}}},
      Region{Target::SR, Shape{ShapeKind::Polygon, {}, {}, {{0, 0}, {4, 0}, {2.5, 3}}}},
  };
  return b;
}

inline nlohmann::ordered_json ReadDescription(const fs::path& dir) {
  return nlohmann::ordered_json::parse(ReadText(dir / kDescriptionFile));
}

inline void WriteDescription(const fs::path& dir, const nlohmann::ordered_json& j) {
  WriteText(dir / kDescriptionFile, j.dump(2) + "\n");
}

// Writes a PNG of any colour type, depth and interlacing from rows of packed samples.
inline void WritePng(const fs::path& path, uint32_t w, uint32_t h, int color, int depth, bool interlace,
                     const std::vector<std::vector<uint8_t>>& rows, const std::vector<png_color>& palette = {},
                     const std::vector<uint8_t>& trns = {}) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, depth, color, interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!trns.empty()) png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
    std::vector<png_bytep> ptrs;
    for (const auto& r : rows) ptrs.push_back(const_cast<png_bytep>(r.data()));
    png_set_rows(png, info, ptrs.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  } else {
    ADD_FAILURE() << "png write failed";
  }
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

}  // namespace quev::golden::testing
