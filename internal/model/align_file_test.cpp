// The machine's alignment boxes: which Params make a box, and hostile input of any size.
#include "model/align_file.hpp"

#include <gtest/gtest.h>

namespace quev::model {
namespace {

using core::AlignRoi;

std::string Unit(const std::string& body) { return "<Spec><Unit Name=\"U\">\n" + body + "\n</Unit></Spec>"; }

TEST(AlignSpec, WhichParamsMakeBoxes) {
  struct Case {
    std::string name, text;
    std::vector<AlignRoi> want;
  } cases[] = {
      {"kinds", Unit(R"(<Param Type="0" ID="1" Left="10" Top="20" Right="30" Bottom="60"/>
                       <Param Type="1" ID="2" Left="10" Top="20" Right="30" Bottom="60"/>
                       <Param Type="00" ID="3" Left="10" Top="20" Right="30" Bottom="60"/>)"),
       {{"P1", 10, 20, 20, 40}}},
      {"leading zeros and file order",
       Unit(R"(<Param Type="0" ID="007" Left="-5" Top="-6" Right="5" Bottom="6">
               <Param type="0" id="010" left="0" top="0" right="1" bottom="1" />)"),
       {{"P007", -5, -6, 10, 12}, {"P010", 0, 0, 1, 1}}},
      {"empty size skipped",
       Unit(R"(<Param Type="0" ID="1" Left="10" Top="20" Right="10" Bottom="60"/>
               <Param Type="0" ID="2" Left="10" Top="20" Right="30" Bottom="19"/>
               <Param Type="0" ID="3" Left="0" Top="0" Right="2" Bottom="2"/>)"),
       {{"P3", 0, 0, 2, 2}}},
      {"missing or malformed attributes",
       Unit(R"(<Param Type="0" ID="1" Left="10" Top="20" Right="30"/>
               <Param Type="0" ID="x" Left="10" Top="20" Right="30" Bottom="60"/>
               <Param Type="0" ID="1" Left="1.5" Top="20" Right="30" Bottom="60"/>
               <Param Type="0" ID="1" Left=10 Top="20" Right="30" Bottom="60"/>
               <Param Type="0" ID="9" Left="-99999999999999999999" Top="0" Right="1" Bottom="1"/>
               <Param Type="0" ID="9" Left="-9223372036854775808" Top="0" Right="9223372036854775807" Bottom="1"/>)"),
       {}},
      {"first occurrence inside longer names",
       Unit(R"(<Param Type="0" RoiID="42" ID="1" BoxLeft="3" Left="4" Top="0" Right="9" Bottom="5"/>)"),
       {{"P42", 3, 0, 6, 5}}},
      {"only the first unit",
       "<Unit>\n<Param Type=\"0\" ID=\"1\" Left=\"0\" Top=\"0\" Right=\"4\" Bottom=\"4\"/>\n</Unit>\n"
       "<Unit><Param Type=\"0\" ID=\"2\" Left=\"0\" Top=\"0\" Right=\"4\" Bottom=\"4\"/></Unit>",
       {{"P1", 0, 0, 4, 4}}},
      {"params outside a unit",
       "<Param Type=\"0\" ID=\"1\" Left=\"0\" Top=\"0\" Right=\"4\" Bottom=\"4\"/><Units></Units>", {}},
      {"unit without its end", "<Unit><Param Type=\"0\" ID=\"1\" Left=\"0\" Top=\"0\" Right=\"4\" Bottom=\"4\"/>", {}},
      {"case of element names",
       "<UNIT>\r\n<PARAM TYPE=\"0\" ID=\"5\" LEFT=\"1\" TOP=\"1\" RIGHT=\"4\" BOTTOM=\"4\"/>\r\n</unit>",
       {{"P5", 1, 1, 3, 3}}},
      {"not a Param element", Unit(R"(<Params Type="0" ID="1" Left="0" Top="0" Right="4" Bottom="4"/>)"), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseAlignSpec(c.text), c.want) << c.name;
}

TEST(AlignSpec, LargeHostileInputEndsQuickly) {
  const std::string valid = R"(<Param Type="0" ID="1" Left="0" Top="0" Right="4" Bottom="4"/>)";
  auto repeat = [](const std::string& s, size_t bytes) {
    std::string out;
    while (out.size() < bytes) out += s;
    return out;
  };
  constexpr size_t kMiB = 1 << 20;
  const std::string many = repeat(valid, kMiB);
  struct Case {
    std::string name, text;
    size_t boxes;
  } cases[] = {
      {"param noise", Unit(repeat("<Param <Param Type=\"0\" ID=\"", kMiB)), 0},
      {"one huge tag", Unit("<Param " + repeat("Type=\"0\" ", kMiB) + " />"), 0},
      {"unclosed unit", "<Unit>" + repeat(valid, kMiB), 0},
      {"many units", repeat("<Unit><Unit>", kMiB), 0},
      {"many boxes", Unit(many), many.size() / valid.size()},
      {"binary", std::string(kMiB, '\0') + Unit(valid), 1},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseAlignSpec(c.text).size(), c.boxes) << c.name;
}

}  // namespace
}  // namespace quev::model
