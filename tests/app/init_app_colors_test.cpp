// The colours the start reads from the engine's resource chain: each table
// detached and turned into machine order, the 8-bit tables chosen by the
// alternate colour mode, a missing or short table ending the start after
// its message (the preferred colours only warn), and, in the delivered
// "zrapp.rsc", colour numbers and palette indexes that agree both ways.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/startup/init_main.h"
#include "platform/gdi/gdi.h"
#include "tests/files/resources/rsrc_fixture.h"
#include "tests/support/debug_capture.h"
#include "tests/support/engine_setup.h"
#include "zr/app.h"
#include "zr/colors.h"
#include "zr/draw.h"
#include "zr/files.h"

namespace init_app_colors_test {

Bytes BigWords(const std::vector<uint32_t> &words) {
  Bytes bytes(words.size() * 4);
  for (size_t i = 0; i < words.size(); ++i) PutBig32(bytes, i * 4, words[i]);
  return bytes;
}

// A palette of 221 entries whose 8-bit colour of entry i is 0x0000ii and
// whose 4-bit colour is 0x00ii00.
Bytes Palette(size_t entries) {
  std::vector<uint32_t> words{uint32_t(entries)};
  for (uint32_t i = 0; i < entries; ++i) {
    words.push_back(i << 8);
    words.push_back(i);
  }
  return BigWords(words);
}

// The resources of a chain, each of which a case may leave out or cut.
struct Resource {
  const char *type;
  int32 id;
  Bytes bytes;
};

std::vector<Resource> AllColourResources() {
  return {
      {"CLR#", 1003, {0, 0, 0, 2, 0x01, 0, 0, 0, 0x01, 0, 0, 1}},
      {"PALT", 1001, Palette(221)},
      {"PALT", 2000, {0, 0, 0, 1, 0, 0x12, 0x34, 0x56}},
      {"4BCT", 401, {0, 0xFF, 0xFF, 0xFF, 0, 0x40, 0x80, 0xC0, 0, 0, 0, 0}},
      {"8BCT", 800, {0, 0xFF, 0xFF, 0xFF, 0, 0x33, 0x66, 0x99, 0, 0, 0, 0}},
      {"4BIT", 401, Bytes(129, 4)},
      {"8BIT", 800, Bytes(221, 80)},
      {"8BIT", 805, Bytes(221, 85)},
      {"4BIT", 410, {41, 0}},
      {"8BIT", 810, {81, 0}},
      {"8BIT", 820, {82, 0}},
  };
}

class InitAppColorsTest : public RsrcTest {
 protected:
  void TearDown() override {
    gDAltColorMode = 0;
    DDisposeAppColors();
    if (gDefaultWinPalette) {
      EXPECT_TRUE(platform::DeleteObject(platform::HGDIOBJ(gDefaultWinPalette)));
    }
    gDefaultWinPalette = 0;
    CloseEngineResources();
    FSetExtensionTables(nullptr, nullptr);
    RsrcTest::TearDown();
  }

  // Writes the chain with the resources and runs the step; its result,
  // and what it reported in *output.
  MgErr Run(const std::vector<Resource> &resources, std::string *output) {
    RsrcBuilder builder;
    for (const Resource &r : resources) builder.Add(r.type, r.id, r.bytes);
    WriteBytes("zrapp.rsc", builder.Build());
    CloseEngineResources();
    EXPECT_EQ(OpenEngineResourcesIn(P()), kErrNone);
    MgErr err = -1;
    *output = CaptureDebugOutput([&] { err = InitAppColors(); });
    return err;
  }
};

TEST_F(InitAppColorsTest, TablesArriveInMachineOrderAndTheModeChoosesTheEightBitOnes) {
  for (int32 alternate : {0, 1}) {
    SCOPED_TRACE(alternate);
    gDAltColorMode = alternate;
    std::string output;
    ASSERT_EQ(Run(AllColourResources(), &output), kErrNone) << output;
    const DColorMaps &maps = DGetColorMaps();
    EXPECT_EQ(MIndexToDColor(1, 8), 0x336699u);
    EXPECT_EQ(MIndexToDColor(1, 4), 0x4080C0u);
    EXPECT_EQ(DIndexToColor(200, 8), 200u) << "the application palette, its words swapped";
    EXPECT_EQ(DIndexToColor(100, 4), 100u << 8);
    ASSERT_NE(maps.preferred, nullptr);
    EXPECT_EQ(AZGetHandleSize(maps.preferred), 8);
    EXPECT_EQ(reinterpret_cast<const uInt32 *>(*maps.preferred)[1], 0x123456u);
    EXPECT_EQ((*maps.inverse4)[0], 4);
    EXPECT_EQ((*maps.inverse8)[0], alternate ? 80 : 85);
    EXPECT_EQ((*maps.toIndex4)[0], 41);
    EXPECT_EQ((*maps.toIndex8)[0], alternate ? 81 : 82);
    EXPECT_NE(gDefaultWinPalette, 0u) << "the default palette was built";
    EXPECT_EQ(output.find("can't get"), std::string::npos) << output;
  }
}

TEST_F(InitAppColorsTest, AMissingOrShortTableEndsTheStartWithItsMessage) {
  const struct {
    const char *type;
    int32 id;
    size_t cutTo;  // 0: left out
    MgErr result;
    const char *message;
  } kCases[] = {
      {"CLR#", 1003, 0, kErrNoSuchRes, "can't get kSystemColorsPalette"},
      {"PALT", 1001, 0, kErrNoSuchRes, "can't get appPaletteResource"},
      {"PALT", 1001, 4 * 442, kErrBadData, "can't get appPaletteResource"},  // 220 entries
      {"4BCT", 401, 0, kErrNoSuchRes, "can't get 4BCT resource"},
      {"8BCT", 800, 0, kErrNoSuchRes, "can't get 8BCT resource"},
      {"8BCT", 800, 3, kErrBadData, "can't get 8BCT resource"},
      {"4BIT", 401, 0, kErrNoSuchRes, "can't get 4BIT resource"},
      {"4BIT", 401, 128, kErrBadData, "can't get 4BIT resource"},
      {"8BIT", 805, 0, kErrNoSuchRes, "can't get 8BIT resource"},
      {"8BIT", 805, 220, kErrBadData, "can't get 8BIT resource"},
      {"4BIT", 410, 0, kErrNoSuchRes, "can't get 4BIT MIndexToIndex resource"},
      {"8BIT", 820, 0, kErrNoSuchRes, "can't get 8BIT MIndexToIndex resource"},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.id) + " cut to " + std::to_string(c.cutTo));
    std::vector<Resource> resources;
    for (Resource r : AllColourResources()) {
      if (r.type == std::string(c.type) && r.id == c.id) {
        if (!c.cutTo) continue;
        r.bytes.resize(c.cutTo);
      }
      resources.push_back(r);
    }
    std::string output;
    EXPECT_EQ(Run(resources, &output), c.result);
    EXPECT_NE(output.find(c.message), std::string::npos) << output;
  }
}

TEST_F(InitAppColorsTest, WithoutPreferredColoursTheStartOnlyWarns) {
  std::vector<Resource> resources;
  for (const Resource &r : AllColourResources())
    if (!(r.type == std::string("PALT") && r.id == 2000)) resources.push_back(r);
  std::string output;
  EXPECT_EQ(Run(resources, &output), kErrNone);
  EXPECT_NE(output.find("can't get preferred colors 2000"), std::string::npos) << output;
  EXPECT_EQ(DGetColorMaps().preferred, nullptr);
  EXPECT_EQ(MIndexToDColor(1, 8), 0x336699u) << "the rest is loaded";
}

// The delivered file: each palette index and each colour number names the
// same colour both ways, and the index maps agree with the inverse tables.
class DeliveredColoursTest : public testing::Test {
 protected:
  void SetUp() override {
    EnsureManagerCore();
    ASSERT_EQ(RMgrInit(), 0);
    Path folder = nullptr;
    ASSERT_EQ(FNativeTextToPath(ZR_BIN_DIR, &folder), kErrNone);
    ASSERT_EQ(OpenEngineResourcesIn(folder), kErrNone);
    FDestroyPath(&folder);
  }
  void TearDown() override {
    DDisposeAppColors();
    if (gDefaultWinPalette) (void)platform::DeleteObject(platform::HGDIOBJ(gDefaultWinPalette));
    gDefaultWinPalette = 0;
    gDAltColorMode = 0;
    CloseEngineResources();
    FSetExtensionTables(nullptr, nullptr);
  }
};

TEST_F(DeliveredColoursTest, ColourNumbersAndPaletteIndexesAgree) {
  for (int32 alternate : {0, 1}) {
    gDAltColorMode = alternate;
    ASSERT_EQ(InitAppColors(), kErrNone);
    const DColorMaps &maps = DGetColorMaps();
    const struct {
      int32 depth, paletteSize;
      UHandle toIndex;
    } kDepths[] = {{8, 221, maps.toIndex8}, {4, 125, maps.toIndex4}};
    for (const auto &d : kDepths) {
      SCOPED_TRACE(testing::Message() << "depth " << d.depth << ", alternate " << alternate);
      // Every palette index the index rule can choose.
      for (int32 i = 0; i < d.paletteSize; ++i) {
        const DColor colour = DIndexToColor(i, d.depth);
        ASSERT_EQ(DColorToIndex(colour, d.depth, nullptr), i) << "the palette lists its cube in index order";
        const uInt8 m = DColorToMIndex(colour, d.depth);
        ASSERT_EQ(MIndexToDColor(m, d.depth), colour) << i;
        ASSERT_EQ((*d.toIndex)[m], i) << "the index map undoes the inverse table";
      }
      // Every colour number.
      const int32 count = AZGetHandleSize(d.toIndex);
      ASSERT_EQ(count, d.depth == 8 ? 221 : 129);
      EXPECT_EQ(MIndexToDColor(0, d.depth), 0xFFFFFFu) << "M index 0 is white";
      EXPECT_EQ(MIndexToDColor(count - 1, d.depth), 0x000000u) << "the last is black";
      for (int32 m = 0; m < count; ++m) {
        const DColor colour = MIndexToDColor(m, d.depth);
        ASSERT_EQ(DIndexToColor((*d.toIndex)[m], d.depth), colour) << m;
        if ((*d.toIndex)[m] < d.paletteSize) {
          ASSERT_EQ(DColorToMIndex(colour, d.depth), m) << m;
        }
      }
    }
  }
}

}  // namespace init_app_colors_test
