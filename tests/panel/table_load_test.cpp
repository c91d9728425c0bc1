// Load of a table: its place, and its font table from the stored font
// map 'HOBJ', whose count is checked against the block before use.
#include <string>
#include <vector>

#include "tests/panel/panel_load_fixture.h"
#include "tests/support/debug_capture.h"

namespace {
using namespace paneltest;

using TableLoadTest = PanelLoadTest;

constexpr int32 kTableSize = 88;
constexpr int32 kFontsAt = 68;

// A stored font map: big-endian words.
Bytes BigWords(const std::vector<uint32_t> &words) {
  Bytes b(4 * words.size(), 0);
  for (size_t i = 0; i < words.size(); ++i) PutBig32(b, 4 * i, words[i]);
  return b;
}

TEST_F(TableLoadTest, FontMapBecomesTheTablesFontTable) {
  GiveCode(false);
  GiveFile(RsrcBuilder().Add("FTAB", 128, Bytes(8, 0)).Add("HOBJ", 1, BigWords({2, 3, 5})));
  const int32 table = Place(heap(), kClassStdTable, kTableSize, panel());
  *PanelRecord<PanelDSPlace>(heap(), table + 40) = {0, 16};
  *PanelRecord<int32>(heap(), table + kFontsAt) = 0x5151;  // stored: meaningless
  ASSERT_EQ(LoadOne(heap(), table, 0), kErrNone);
  EXPECT_EQ(PanelRecord<PanelDSPlace>(heap(), table + 40)->dsOffset, 336);
  UHandle fonts = *PanelRecord<UHandle>(heap(), table + kFontsAt);
  ASSERT_NE(fonts, nullptr);
  const int32 *words = reinterpret_cast<const int32 *>(*fonts);
  EXPECT_EQ(words[0], 2);
  EXPECT_EQ(words[1], 3);
  EXPECT_EQ(words[2], 5);
  EXPECT_EQ(oUnload(heap(), table), 0);
  EXPECT_EQ(*PanelRecord<UHandle>(heap(), table + kFontsAt), nullptr);
}

TEST_F(TableLoadTest, DamagedFontMapsAreTheLoadsError) {
  GiveCode(false);
  struct Case {
    Bytes map;
    bool fontTable;
    MgErr expected;
    const char *report;
  };
  const Case cases[] = {
      {BigWords({0}), true, kErrBadData, "Error in table font map"},
      {BigWords({0xFFFFFFFF, 1}), true, kErrBadData, "Error in table font map"},
      {BigWords({3, 1, 2}), true, kErrBadData, ""},        // a count past the block
      {BigWords({0x40000000, 1}), true, kErrBadData, ""},  // a count whose bytes overflow
      {Bytes{0, 0}, true, kErrBadData, "Error in table font map"},
      {BigWords({1, 0xFFFFFFFF}), true, kErrArg, ""},  // a negative font number
      {BigWords({1, 4}), false, kErrNoSuchRes, ""},    // no font table in the file
  };
  for (const Case &c : cases) {
    RsrcBuilder file;
    file.Add("HOBJ", 1, c.map);
    if (c.fontTable) file.Add("FTAB", 128, Bytes(8, 0));
    GiveFile(file);
    const int32 table = Place(heap(), kClassStdTable, kTableSize, panel());
    MgErr err = kErrNone;
    const std::string out = CaptureDebugOutput([&] { err = LoadOne(heap(), table, 0); });
    EXPECT_EQ(err, c.expected) << c.map.size();
    EXPECT_NE(out.find(c.report), std::string::npos) << out;
    EXPECT_EQ(*PanelRecord<UHandle>(heap(), table + kFontsAt), nullptr);
  }
}

}  // namespace
