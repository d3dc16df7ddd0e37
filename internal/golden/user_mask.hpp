// User exclusion regions: shapes that take pixels out of the metal or solder-resist area.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "golden/mask.hpp"
#include "golden/shape.hpp"

namespace quev::golden {

// The mask a region erases from.
enum class Target : int { Metal = 0, SR = 1 };

// "sr" for SR, "metal" for every other value.
std::string_view String(Target t);
// Exactly "metal" or "sr".
std::optional<Target> ParseTarget(std::string_view s);

inline constexpr size_t kMaxRegions = 256;
inline constexpr size_t kMinPolygonVertices = 3;
inline constexpr size_t kMaxPolygonVertices = 4096;

struct Region {
  golden::Target Target = golden::Target::Metal;
  golden::Shape Shape;

  // A known target; a rect or ellipse with finite corners differing in X and in Y; a polygon
  // of 3..4096 finite vertices.
  bool Valid() const;
  Region Clone() const { return *this; }
  bool operator==(const Region&) const = default;
};

// An ordered list of at most kMaxRegions regions; every edit returns a new list.
struct UserMask {
  std::vector<Region> Regions;

  UserMask Clone() const { return *this; }
  // A copy with the region appended; unchanged when the region is invalid or the list full.
  UserMask With(const Region& r) const;
  // A copy without the region at index i; unchanged for an index outside the list.
  UserMask Without(int64_t i) const;
  // A copy keeping, in order, only the regions of the other target.
  UserMask WithoutTarget(Target t) const;
  bool Empty() const { return Regions.empty(); }
  int64_t Count(Target t) const;
  bool operator==(const UserMask&) const = default;
};

// Masks are shared read-only; a mask no region touches comes back as the very same mask.
using MaskPtr = std::shared_ptr<const Mask>;
inline MaskPtr Share(Mask m) { return std::make_shared<const Mask>(std::move(m)); }

struct UserApplied {
  MaskPtr Metal, SR;
  int64_t MetalErased = 0, SRErased = 0;
};

// The metal and solder-resist masks with the user regions of each target erased, and the
// number of pixels erased from each (a pixel under several regions counts once). A missing or
// invalid mask, or one without regions of its target, is returned as given with count 0.
UserApplied ApplyUser(const MaskPtr& metal, const MaskPtr& sr, const UserMask& user);

}  // namespace quev::golden
