// Saving a render into a capture folder, keeping the images of an earlier run of the capture.
#pragma once

#include <string>

#include "camera/render.hpp"
#include "common/error.hpp"

namespace quev::camera {

// Writes the frames and "snap.json" into the folder; on success the result's description is
// the one written. A failed save never leaves a "snap.json" that lists images whose bytes it
// does not match.
common::Status Save(const std::string& folder, Result* result);

namespace detail {
// Two recipes are the same when their JSON texts are.
bool sameRecipe(const snap::Recipe& a, const snap::Recipe& b);
}  // namespace detail

}  // namespace quev::camera
