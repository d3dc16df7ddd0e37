// The checks a manifest passes before anything in it is trusted.
#pragma once

#include <string_view>
#include <vector>

#include "common/error.hpp"
#include "updater/keys.hpp"
#include "updater/manifest.hpp"

namespace quev::updater {

// The client a manifest must be meant for.
struct Target {
  std::string_view app;
  std::string_view platform;
  std::string_view channel;
};

// Checks every field in turn, then the signature against each pinned key; the first failure
// is the error.
common::Status Verify(const Manifest& m, const Target& target, const std::vector<PublicKey>& keys);

// The name patterns, matched against the whole text.
bool ValidIdentifier(std::string_view s);  // application identifier and channel
bool ValidPlatform(std::string_view s);

}  // namespace quev::updater
