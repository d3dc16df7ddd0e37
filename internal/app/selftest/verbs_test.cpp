// The message forms: records, lists, bytes and the shortest real.
#include "app/selftest/verbs.hpp"

#include <gtest/gtest.h>

namespace quev::app::selftest {
namespace {

TEST(Verbs, Forms) {
  EXPECT_EQ(plusV(core::AlignPose{8, -5.25, 0.3, 1}), "{ShiftX:8 ShiftY:-5.25 ThetaDeg:0.3 Scale:1}");
  EXPECT_EQ(plusV(std::vector<core::AlignPose>{{1, 2, 0, 1}, {0.1, 1e-7, 0, 1.01}}),
            "[{ShiftX:1 ShiftY:2 ThetaDeg:0 Scale:1} {ShiftX:0.1 ShiftY:1e-07 ThetaDeg:0 Scale:1.01}]");
  EXPECT_EQ(plusV(std::vector<align::roiNote>{{"manual", "P001 a b"}}), "[{level:manual text:P001 a b}]");
  EXPECT_EQ(plusV(std::vector<core::AlignVerdictReason>{}), "[]");
  const uint8_t b[] = {1, 2, 3, 255};
  EXPECT_EQ(bytes(b), "[1 2 3 255]");
  EXPECT_EQ(g(0.005), "0.005");
  EXPECT_EQ(g(2.0 / 3.0), "0.6666666666666666");
}

}  // namespace
}  // namespace quev::app::selftest
