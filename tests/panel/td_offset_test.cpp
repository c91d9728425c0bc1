// From type-map offsets to data-space offsets, on a type map written by
// hand from the descriptor format (machine order: u16 size, u16 type word
// with the code in its low byte): the header's 336-byte padding element,
// an I32, a cluster of two I16, a measurement around a cluster of two
// I32, a U8 and an I32.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/debug_capture.h"
#include "tests/support/engine_setup.h"
#include "zr/codegen_target.h"
#include "zr/memory.h"
#include "zr/panel_load.h"

namespace {

const std::vector<uInt8> kMap = {
    62, 0, 0x50, 0, 6, 0,                    //  0: cluster of 6
    10, 0, 0x63, 0, 0x50, 0x01, 0, 0, 4, 0,  //  6: padding of 336 bytes, aligned 4
    4, 0, 0x03, 0,                           // 16: I32
    14, 0, 0x50, 0, 2, 0,                    // 20: cluster of 2
    4, 0, 0x02, 0,                           // 26:   I16
    4, 0, 0x02, 0,                           // 30:   I16
    20, 0, 0x54, 0, 0, 0,                    // 34: measurement, flavour 0
    14, 0, 0x50, 0, 2, 0,                    // 40:   cluster of 2
    4, 0, 0x03, 0,                           // 46:     I32
    4, 0, 0x03, 0,                           // 50:     I32
    4, 0, 0x05, 0,                           // 54: U8
    4, 0, 0x03, 0,                           // 58: I32
};

class TDOffsetTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureManagerCore(); }
  void SetUp() override { ASSERT_EQ(DSNewHandleFromPtr(kMap.data(), &map_, int32(kMap.size())), kErrNone); }
  void TearDown() override { DSDisposeHandle(map_); }
  UHandle map_ = nullptr;
};

TEST_F(TDOffsetTest, ElementsMapToTheirPlacesThroughNestedClustersAndMeasurements) {
  struct Case {
    int32 tdOffset, alignMode, expected;
  };
  const Case cases[] = {
      {6, 0, 0},      // the header itself
      {16, 0, 336},   // I32
      {20, 0, 340},   // the cluster as a whole
      {26, 0, 340},   // its first I16
      {30, 0, 342},   // its second I16
      {34, 0, 344},   // the measurement
      {40, 0, 344},   // entered through its inner descriptor
      {46, 0, 344},   // its cluster's first I32
      {50, 0, 348},   // its cluster's second I32
      {54, 0, 352},   // U8
      {58, 0, 353},   // I32 packed after the U8
      {58, 1, 353},   // aligned as the target asks: this one packs
  };
  for (const Case &c : cases)
    EXPECT_EQ(TDOffsetToDSOffset(map_, c.tdOffset, c.alignMode), c.expected) << "td " << c.tdOffset;
}

TEST_F(TDOffsetTest, AlignedWalkFollowsTheTargetsAlignment) {
  CodeGenTarget &target = *CurrentCodeGenTarget();
  const int16 saved = target.maxAlign;
  target.maxAlign = 4;
  EXPECT_EQ(TDOffsetToDSOffset(map_, 58, 1), 356);
  EXPECT_EQ(TDOffsetToDSOffset(map_, 58, 0), 353);
  EXPECT_EQ(TDOffsetToDSOffset(map_, 54, 1), 352);
  target.maxAlign = saved;
}

TEST_F(TDOffsetTest, OffsetsThatStartNoElementGiveZeroWithTheirReport) {
  struct Case {
    UHandle map;
    int32 tdOffset;
    const char *report;
  };
  const Case cases[] = {
      {map_, 18, "bad tdOffset?"},  // inside the I32
      {map_, 28, "bad tdOffset?"},  // inside an I16 of the nested cluster
      {map_, 36, "bad tdOffset?"},  // inside the measurement's header
      {map_, 62, "bad tdOffset?"},  // past the map
      {map_, 0x7FFFFFFF, "bad tdOffset?"},
      {map_, 0, "no ds tm, or bad td!"},
      {map_, -4, "no ds tm, or bad td!"},
      {nullptr, 16, "no ds tm, or bad td!"},
  };
  for (const Case &c : cases) {
    int32 result = -1;
    const std::string out = CaptureDebugOutput([&] { result = TDOffsetToDSOffset(c.map, c.tdOffset, 0); });
    EXPECT_EQ(result, 0) << "td " << c.tdOffset;
    EXPECT_NE(out.find(c.report), std::string::npos) << "td " << c.tdOffset << ": " << out;
  }
}

TEST_F(TDOffsetTest, DamagedMapIsRefusedBeforeItsSizesAreTrusted) {
  // The nested cluster claims to reach past the map.
  std::vector<uInt8> damaged = kMap;
  damaged[20] = 200;
  UHandle map = nullptr;
  ASSERT_EQ(DSNewHandleFromPtr(damaged.data(), &map, int32(damaged.size())), kErrNone);
  std::string out = CaptureDebugOutput([&] { EXPECT_EQ(TDOffsetToDSOffset(map, 26, 0), 0); });
  EXPECT_NE(out.find("bad tdOffset?"), std::string::npos);
  DSDisposeHandle(map);
}

}  // namespace
