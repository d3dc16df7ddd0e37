// A benchmark row: our operation and its OpenCV equivalent on the same input and threads.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "core/gray.hpp"

namespace quev::bench {

using Body = std::function<void(benchmark::State&)>;

// Rows print in the order they are added; row names are lower-case, such as "blur/1024x768".
void AddPair(std::string row, Body ours, Body opencv);

// A row of our time only, for measures without an OpenCV counterpart.
void AddFigure(std::string row, Body ours);

// Registers pairs at start-up: `static Registrar r([] { AddPair(...); });`
struct Registrar {
  explicit Registrar(const std::function<void()>& f) { f(); }
};

// A deterministic test picture with texture and edges.
core::GrayImage TestImage(int64_t w, int64_t h);

}  // namespace quev::bench
