// Load of a table: its place, and its font table from the stored font
// map 'HOBJ', whose count is checked against the block before use, each
// number a font of the VI's font table.
#include <string>
#include <vector>

#include "tests/panel/panel_load_fixture.h"
#include "tests/support/debug_capture.h"
#include "ui/fonts/font_table.h"

namespace {
using namespace paneltest;

using TableLoadTest = PanelLoadTest;

constexpr int32 kTableSize = 88;
// Offset in the table's record of a word that holds a stored number before the load and the font
// table's handle after it; the unload sets it back to null.
constexpr int32 kFontsAt = 68;

// A stored font map: big-endian words.
Bytes BigWords(const std::vector<uint32_t> &words) {
  Bytes b(4 * words.size(), 0);
  for (size_t i = 0; i < words.size(); ++i) PutBig32(b, 4 * i, words[i]);
  return b;
}

int32 References(FontIndex font) { return FontEntryAt(font)->refCount; }

// The name comes back as a Pascal string: its length in byte 0 and the characters from byte 1, so
// 256 bytes hold the longest one.
std::string FaceOf(FontIndex font) {
  uInt8 name[256];
  if (!TGetFontInfo(font, name, nullptr, nullptr, nullptr)) return "(bad font)";
  return std::string(reinterpret_cast<const char *>(name + 1), name[0]);
}

TEST_F(TableLoadTest, FontMapBecomesTheTablesFontTable) {
  GiveCode(false);
  const Bytes fonts = FontTableBuilder().Add({"Liberation Sans", 12}).Add({"Liberation Mono", 10}).Build();
  // The map is a count of 3, then the font numbers 1, 0 and 9. FTAB holds two fonts, so 1 is
  // Liberation Mono, 0 is Liberation Sans and 9 has no entry.
  GiveFile(RsrcBuilder().Add("FTAB", 128, fonts).Add("HOBJ", 1, BigWords({3, 1, 0, 9})));
  const int32 table = Place(heap(), kClassStdTable, kTableSize, panel());
  *PanelRecord<PanelDSPlace>(heap(), table + 40) = {0, 16};
  *PanelRecord<int32>(heap(), table + kFontsAt) = 0x5151;  // stored: meaningless
  // A failed ASSERT_EQ in here leaves only the lambda, and the test goes on with the checks below.
  std::string out = CaptureDebugOutput([&] { ASSERT_EQ(LoadOne(heap(), table, 0), kErrNone); });
  EXPECT_NE(out.find("Error in TLoadFontReference !!!!! 9"), std::string::npos) << out;
  EXPECT_EQ(PanelRecord<PanelDSPlace>(heap(), table + 40)->dsOffset, 336);
  UHandle map = *PanelRecord<UHandle>(heap(), table + kFontsAt);
  ASSERT_NE(map, nullptr);
  const int32 *words = reinterpret_cast<const int32 *>(*map);
  EXPECT_EQ(words[0], 3);
  EXPECT_EQ(FaceOf(words[1]), "Liberation Mono");
  EXPECT_EQ(FaceOf(words[2]), "Liberation Sans");
  EXPECT_EQ(words[3], gAppFont) << "a number the font table does not have";
  // Copied out of the map while the table is loaded, since the unload clears the handle that words
  // points through. Both counts are read now so that each can be seen to fall by exactly one.
  const FontIndex mono = words[1];
  const int32 monoCount = References(mono);
  const int32 appReferences = References(gAppFont);
  EXPECT_EQ(oUnload(heap(), table), 0);
  EXPECT_EQ(*PanelRecord<UHandle>(heap(), table + kFontsAt), nullptr);
  EXPECT_EQ(References(mono), monoCount - 1) << "the unload gives the fonts back";
  EXPECT_EQ(References(gAppFont), appReferences - 1);
}

TEST_F(TableLoadTest, DamagedFontMapsAreTheLoadsError) {
  GiveCode(false);
  struct Case {
    Bytes map;
    MgErr expected;
    const char *report;
  };
  // As a signed word 0xFFFFFFFF is -1; 0x40000000 entries of 4 bytes make 2^32, which is 0 in 32
  // bits; the last map is too short to hold even its count.
  const Case cases[] = {
      {BigWords({0}), kErrBadData, "Error in table font map"},
      {BigWords({0xFFFFFFFF, 1}), kErrBadData, "Error in table font map"},
      {BigWords({3, 1, 2}), kErrBadData, ""},        // a count past the block
      {BigWords({0x40000000, 1}), kErrBadData, ""},  // a count whose bytes overflow
      {Bytes{0, 0}, kErrBadData, "Error in table font map"},
  };
  for (const Case &c : cases) {
    RsrcBuilder file;
    file.Add("HOBJ", 1, c.map);
    GiveFile(file);
    const int32 table = Place(heap(), kClassStdTable, kTableSize, panel());
    MgErr err = kErrNone;
    const std::string out = CaptureDebugOutput([&] { err = LoadOne(heap(), table, 0); });
    EXPECT_EQ(err, c.expected) << c.map.size();
    // An empty report is found in any output, so those rows check the error code and the null
    // handle only.
    EXPECT_NE(out.find(c.report), std::string::npos) << out;
    EXPECT_EQ(*PanelRecord<UHandle>(heap(), table + kFontsAt), nullptr);
  }
}

}  // namespace
