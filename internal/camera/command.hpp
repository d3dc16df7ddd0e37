// The camera program: its command line, the order of its checks, its messages and exit codes.
#pragma once

#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/error.hpp"
#include "common/flags.hpp"
#include "model/info.hpp"
#include "snap/meta.hpp"

namespace quev::camera {

// Runs the program on its arguments (without the program name) and returns the exit code:
// 0 on success and after -h, 1 when a step fails, 2 on bad usage.
int Main(std::span<const std::string> args, std::ostream& out, std::ostream& err);

namespace detail {

// Prints the summary of the capture at path.
common::Status printInfo(std::ostream& out, const std::string& path);

// Loads a model of the active machine; without a model id the first one is taken and a note
// naming it goes to note.
common::Result<std::shared_ptr<const model::Scene>> loadModelScene(const std::string& config_path,
                                                                  const std::string& ref_dir,
                                                                  const std::string& machine,
                                                                  const std::string& model_id,
                                                                  std::ostream& note);

// The camera channels of a comma list, in order of first mention, without duplicates.
common::Result<std::vector<int>> parseChannels(const std::string& text);

// The values of the ten warp options.
struct warpFlags {
  double Tx = 0, Ty = 0, ThetaDeg = 0, Scale = 1, ShearX = 0, ShearY = 0, TiltX = 0, TiltY = 0,
         BendAmplitude = 0, BendWavelength = 2000;

  // The recipe with the options given on the command line set over its warp.
  common::Result<snap::Recipe> apply(const common::FlagSet& set, const snap::Recipe& recipe) const;
};

// Defines the ten warp options on the set; the record holds their values.
std::unique_ptr<warpFlags> newWarpFlags(common::FlagSet& set);

}  // namespace detail
}  // namespace quev::camera
