// Saving a render into a capture folder, keeping the images of an earlier run of the capture.
#pragma once

#include <string>

#include "camera/render.hpp"
#include "common/error.hpp"
#include "common/file_swap.hpp"

namespace quev::camera {

// Writes the frames and "snap.json" into the folder; on success the result's description is
// the one written. A failed save leaves the folder's previous capture as it was, images and
// description together.
common::Status Save(const std::string& folder, Result* result);

namespace detail {
// Two recipes are the same when their JSON texts are.
bool sameRecipe(const snap::Recipe& a, const snap::Recipe& b);

// Save with the rename call given, so tests can make one fail.
using RenameFn = common::RenameFn;
common::Status SaveWith(const std::string& folder, Result* result, RenameFn rename);
}  // namespace detail

}  // namespace quev::camera
