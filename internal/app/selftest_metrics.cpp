// The end of the self-test walk: the metrics file, its copy on standard output, the window close.
#include <malloc.h>

#include <cmath>
#include <filesystem>
#include <ostream>
#include <thread>

#include "app/selftest.hpp"
#include "common/fsio.hpp"
#include "common/json.hpp"
#include "imgui.h"
#include "model/model.hpp"

namespace quev::app {

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

// Images are mapped, not taken from the arena: both count.
double heapAllocMB() {
  const struct mallinfo2 mi = mallinfo2();
  return static_cast<double>(mi.uordblks + mi.hblkhd) / kMiB;
}

// The resident set as the kernel reports it.
double sysMB() {
  auto text = common::ReadFile("/proc/self/status", 1 << 16);
  if (!text) return 0;
  const size_t at = text->find("VmRSS:");
  if (at == std::string::npos) return 0;
  return std::strtod(text->c_str() + at + 6, nullptr) * 1024.0 / kMiB;
}

nlohmann::json listOrNull(const std::vector<std::string>& v) {
  if (v.empty()) return nullptr;
  return v;
}

// JSON has no form for them.
void finiteOrText(nlohmann::json& v) {
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (std::isnan(d)) v = "NaN";
    else if (std::isinf(d)) v = d > 0 ? "+Inf" : "-Inf";
  } else if (v.is_array() && v.empty()) {
    v = nullptr;
  } else if (v.is_structured()) {
    for (auto& e : v) finiteOrText(e);
  }
}

}  // namespace

std::string encodeMetrics(const nlohmann::json& top) {
  nlohmann::json t = top;
  finiteOrText(t);
  auto text = common::EncodeJsonTree(t, true);
  if (!text) return {};
  while (!text->empty() && text->back() == '\n') text->pop_back();  // the file has no final newline
  return *text;
}

void Selftest::finish() {
  finished = true;
  nlohmann::json jobs = nlohmann::json::object();
  for (const auto& [key, ms] : a.timings) {
    jobs[key] = {{"count", ms.size()}, {"meanMs", mean(ms)}, {"maxMs", percentile(ms, 1)}};
  }
  nlohmann::json top = nlohmann::json::object();
  top["cpus"] = std::thread::hardware_concurrency();
  top["errors"] = listOrNull(errors);
  top["heapAllocMB"] = heapAllocMB();
  top["imgui"] = IMGUI_VERSION;
  top["jobs"] = jobs;
  top["models"] = a.Models.size();
  top["reference"] = a.RefRoot;
  top["screenshots"] = listOrNull(shots);
  top["steps"] = results;
  top["sysMB"] = sysMB();
  top["toolchain"] = std::string("g++ ") + __VERSION__ + ", C++23";
  top["totalSeconds"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - a.start).count();
  if (a.Scene) {
    top["image"] = std::to_string(a.Scene->W) + "x" + std::to_string(a.Scene->H);
    top["loadMs"] = a.Scene->LoadMs;
    top["machineRois"] = a.Scene->MachineRois.size();
    top["model"] = a.Scene->Info.ID;
  }
  metricsText = encodeMetrics(top);
  const std::filesystem::path file = std::filesystem::path(out) / kMetricsFile;
  if (common::Status st = common::WriteFileAtomic(file, metricsText, ".native-metrics-", ".tmp"); !st) {
    writeFailed = true;
    if (errOut) *errOut << "selftest: cannot write " << file.string() << ": " << st.error().Message() << '\n';
  }
  if (stdOut) *stdOut << metricsText << '\n' << std::flush;
  if (a.be) a.be->RequestClose();
}

}  // namespace quev::app
