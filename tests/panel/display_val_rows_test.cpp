// New values shown by the controls whose display goes beyond the common
// steps: colour ramps (their colour area follows the value's colour),
// combo boxes (the item carrying the string, the list and value parts),
// I/O names (greyed while they name nothing known), refnums (the name of
// the referenced object), variants (printed as text) and plug-in controls
// (the modes their plug-in answers). Text is ZrTest: "A" and "B" are five
// pixels wide on advances of 6, in rows 1 to 7 of a 10-row line.
#include <cstring>
#include <string>
#include <vector>

#include "data/variants/variant_internal.h"
#include "fixtures/descriptor_builder.h"
#include "tests/panel/display_val_fixture.h"
#include "tests/panel/test_face_text.h"
#include "tests/support/debug_capture.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/live_memory.h"
#include "zr/color_ramp.h"
#include "zr/memory.h"
#include "zr/panel_core.h"
#include "zr/panel_display.h"
#include "zr/plugin_display.h"
#include "zr/ref_objects.h"
#include "zr/scale_map.h"
#include "zr/text_record.h"
#include "zr/variant.h"

namespace display_val_rows_test {
using display_val_test::CountingDraws;
using display_val_test::D;
using display_val_test::DisplayValTest;
using panel_draw_fixture::kBlue;
using panel_draw_fixture::kRed;
using panel_draw_fixture::kWhite;
using panel_draw_fixture::kYellow;
using text_draw_fixture::kGreen;

constexpr uint32_t kBlack = 0x000000;
// Greyed towards 0xB3B3B3, each channel keeping 0.4 of itself (rounded):
// white gives 0xD1, black 0x6B.
constexpr uint32_t kGreyedWhite = 0xD1D1D1, kGreyedBlack = 0x6B6B6B;
const text_picture::Legend kLegend{{'.', kWhite}, {'#', kBlack}, {'g', kGreen},       {'r', kRed},
                                   {'b', kBlue},  {'y', kYellow}, {'w', kGreyedWhite}, {'k', kGreyedBlack}};

// A picture of w x h in one colour letter.
std::string Filled(int w, int h, char c) {
  std::string picture = "\n";
  for (int y = 0; y < h; ++y) picture += std::string(size_t(w), c) + "\n";
  return picture;
}

class DisplayValRowsTest : public DisplayValTest {
 protected:
  static constexpr int32 kPrivateAt = 16;  // a control's private data in the data space
  static constexpr int32 kScaleAt = 64;    // a scale's private data
  static constexpr int32 kListAt = 200;    // a combo box list part's private data
  void SetUp() override {
    DisplayValTest::SetUp();
    ASSERT_EQ(DSSetHSzClr(ds_, 512), kErrNone);
    BindDataSpace();
    SetContent(40, 24);
    FillDevice(0, 0, 40, 24, kGreen);
  }
  template <typename T>
  void Put(int32 at, const T &value) {
    std::memcpy(*ds_ + at, &value, sizeof value);
  }
  UHandle Bytes(const std::vector<uInt8> &bytes) {
    UHandle h = DSNewHandle(bytes.size());
    EXPECT_NE(h, nullptr);
    if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    handles_.push_back(h);
    return h;
  }
  // A string handle of the data-space zone, disposed at the end.
  LStrHandle DSStr(const std::string &s) {
    LStrHandle h = reinterpret_cast<LStrHandle>(DSNewHandle(4 + s.size()));
    (**h).cnt = int32(s.size());
    std::memcpy((**h).str, s.data(), s.size());
    handles_.push_back(reinterpret_cast<UHandle>(h));
    return h;
  }
  int32 Shows(int32 control, const void *oldData, const void *newData) {
    return oDisplayVal(heap_, control, ObjArg(oldData), ObjArg(newData));
  }
  uInt32 &Flags(int32 object) { return PanelPartOf(heap_, object)->flags; }
};

// ---------------------------------------------------------------------
// Colour ramps

// A colour ramp of U8 values at device (0, 0), 20 x 10: its scale (part
// 17) with hard-edged stops 0 red, 12 blue, 20 yellow over 0..20; its
// colour area (part 41) a 4 x 4 picture with no bits set, so drawing it
// paints its second colour; its digital display (part 10) showing "%x".
class ColourRampTest : public DisplayValRowsTest {
 protected:
  void SetUp() override {
    DisplayValRowsTest::SetUp();
    ramp = Control(kClassColorRamp, 68, 0, D(0, 0, 20, 10));
    PanelRecord<PanelDDO>(heap_, ramp)->typeId = TypeId(tdb::Scalar(0x05));
    const int32 scale = Place(heap_, kClassScale, sizeof(PanelScale), ramp, kPartSlideScale);
    PanelPartOf(heap_, scale)->flags |= int32(kScaleRampHardEdges) | int32(kPartHidden);
    PanelRecord<PanelScale>(heap_, scale)->priv.dsOffset = kScaleAt;
    Put(kScaleAt + kScaleMapMin, 0.0);
    Put(kScaleAt + kScaleMapMax, 20.0);
    Put(kScaleAt + kScaleMapBelowColour, DColor(kYellow));
    Put(kScaleAt + kScaleMapAboveColour, DColor(kGreen));
    std::vector<uInt8> stops(4 + 3 * kScaleStopSize, 0);
    const int32 count = 3;
    std::memcpy(stops.data(), &count, 4);
    const std::pair<double, DColor> at[3] = {{0, kRed}, {12, kBlue}, {20, kYellow}};
    for (int i = 0; i < 3; ++i) {
      std::memcpy(stops.data() + 4 + i * kScaleStopSize, &at[i].first, 8);
      std::memcpy(stops.data() + 4 + i * kScaleStopSize + 8, &at[i].second, 4);
    }
    Put(kScaleAt + kScaleMapStops, Bytes(stops));
    area = Deco(ramp, 41, D(0, 0, 4, 4), OneBitTag({"....", "....", "....", "...."}), kBlack, kWhite);
    digits = Label(ramp, kPartNumericText, D(6, 0, 12, 10), "", kWhite, kClassNumericLabel,
                   sizeof(PanelNumericLabel));
    PanelRecord<PanelNumericLabel>(heap_, digits)->format = reinterpret_cast<UHandle>(value_text_fixture::Text("%x"));
    formatted_.push_back(digits);
    (void)OnPanel(ramp);
  }
  int32 ramp = 0, area = 0, digits = 0;
};

// The area takes the colour of the value and is drawn when that colour
// changed, when no old value is known, or while an array's element walks
// the cells (the colour kept is another cell's); a greyed ramp, an area
// drawn by the window update (flag 4) and deferred drawing invalidate it
// instead. The digital display shows every new value.
TEST_F(ColourRampTest, TheColourAreaFollowsTheValuesColour) {
  const uInt8 v10 = 10, v11 = 11, v12 = 12, v13 = 13;
  const struct {
    const char *what;
    const uInt8 *oldValue;
    const uInt8 *newValue;
    uInt32 rampFlags;
    uInt32 areaFlags;
    int32 defer, inArray;
    int32 result;
    char area;  // the area's colour after the call (green: not drawn)
    DColor kept;
    const char *digits;
  } cases[] = {
      {"first shown", nullptr, &v10, 0, 0, 0, 0, 0, 'r', kRed, "A"},
      {"the same value", &v10, &v10, 0, 0, 0, 0, 0, 'g', kRed, "A"},
      {"another value of the same colour", &v10, &v11, 0, 0, 0, 0, 0, 'g', kRed, "B"},
      {"a value of another colour", &v11, &v12, 0, 0, 0, 0, 0, 'b', kBlue, "C"},
      {"the same colour in an array's cell", &v12, &v13, 0, 0, 0, 1, 0, 'b', kBlue, "D"},
      {"the same colour, no old value", nullptr, &v12, 0, 0, 0, 0, 0, 'b', kBlue, "C"},
      {"a greyed ramp", &v12, &v10, kPartGreyed, 0, 0, 0, 0x20000, 'g', kRed, "A"},
      {"an area drawn by the window update", &v10, &v12, 0, kPartInvalidateOnly, 0, 0, 0x20000, 'g', kBlue, "C"},
      {"drawing deferred", &v12, &v10, 0, 0, 1, 0, 0x20000, 'g', kRed, "A"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    FillDevice(0, 0, 4, 4, kGreen);
    Flags(ramp) = c.rampFlags;
    Flags(area) = c.areaFlags;
    gDeferDisplayDraw = c.defer;
    gInArrayElement = c.inArray;
    const int32 result = Shows(ramp, c.oldValue, c.newValue);
    gDeferDisplayDraw = gInArrayElement = 0;
    EXPECT_EQ(result, c.result);
    EXPECT_TRUE(Matches(c.what, 4, 4, kLegend, Filled(4, 4, c.area).c_str()));
    EXPECT_EQ(PanelRecord<PanelCosmetic>(heap_, area)->colors[1], c.kept);
    EXPECT_EQ(TextOf(digits), c.digits);
  }
  Flags(ramp) = 0;
  const std::string said = CaptureDebugOutput([&] { EXPECT_EQ(Shows(ramp, &v10, nullptr), 0x10); });
  EXPECT_NE(said.find("RampODisplayVal was sent no execute data"), std::string::npos) << said;
}

// ---------------------------------------------------------------------
// Combo boxes

// A combo box of three items "a", "b", "c" at device (0, 0), 18 x 10,
// whose list part (8004) holds the display texts "BBA" and "A" for the
// first two (none for the third). The list part here is a numeric whose
// text shows in "%d" the index it is given; the value part (8005) is a
// string control whose text shows the string it is given.
class ComboBoxTest : public DisplayValRowsTest {
 protected:
  void SetUp() override {
    DisplayValRowsTest::SetUp();
    combo = Control(kClassComboBox, sizeof(PanelComboBox), 0, D(0, 0, 18, 10));
    PanelRecord<PanelDDO>(heap_, combo)->typeId = TypeId(tdb::Str());
    PanelRecord<PanelComboBox>(heap_, combo)->priv.dsOffset = kPrivateAt;
    const LStrHandle items[3] = {DSStr("a"), DSStr("b"), DSStr("c")};
    std::vector<uInt8> values(4 + sizeof items);
    const int32 count = 3;
    std::memcpy(values.data(), &count, 4);
    std::memcpy(values.data() + 4, items, sizeof items);
    Put(kPrivateAt, int32(-1));
    Put(kPrivateAt + 4, Bytes(values));
    text = Label(combo, kPartStringText, D(0, 0, 18, 10), "", kWhite);

    const int32 list = Control(kClassNumeric, sizeof(PanelNumeric), combo, D(0, 12, 30, 10), 8004);
    PanelRecord<PanelDDO>(heap_, list)->typeId = TypeId(tdb::Scalar(0x03));
    PanelRecord<PanelNumeric>(heap_, list)->word40 = kListAt;  // the list part's private data
    Put(kListAt, count);
    Put(kListAt + 12, DSStr("BBA"));
    Put(kListAt + 24, DSStr("A"));
    listText = Label(list, kPartNumericText, D(0, 12, 30, 10), "", kWhite, kClassNumericLabel,
                     sizeof(PanelNumericLabel));
    PanelRecord<PanelNumericLabel>(heap_, listText)->format = reinterpret_cast<UHandle>(value_text_fixture::Text("%d"));
    formatted_.push_back(listText);

    const int32 value = Control(kClassString, sizeof(PanelDDO), combo, D(20, 0, 18, 10), 8005);
    PanelRecord<PanelDDO>(heap_, value)->typeId = TypeId(tdb::Str());
    valueText = Label(value, kPartStringText, D(20, 0, 18, 10), "", kWhite);
    (void)OnPanel(combo);
  }
  int32 combo = 0, text = 0, listText = 0, valueText = 0;
};

// The text part shows the display text of the item carrying the string,
// or the string itself for an item without one and for a string no item
// carries, in angle brackets (flag 0x8000000) while the text is locked
// (flag 0x400). The list part gets the item's index, -1 for none; the
// value part the string. An unchanged string draws nothing.
TEST_F(ComboBoxTest, TheTextShowsTheItemCarryingTheString) {
  const LStrHandle a = DSStr("a"), a2 = DSStr("a"), b = DSStr("b"), c = DSStr("c"), other = DSStr("AB");
  const struct {
    const char *what;
    const LStrHandle *oldValue;
    const LStrHandle *newValue;
    bool locked;
    const char *shown;
    bool brackets;
    const char *index;
    const char *value;
    bool draws;
  } cases[] = {
      {"an item's display text, first shown", nullptr, &a, false, "BBA", false, "0", "a", true},
      {"another item's", &a, &b, false, "A", false, "1", "b", true},
      {"an item without a display text", &b, &c, false, "c", false, "2", "c", true},
      {"a string no item carries", &c, &other, false, "AB", false, "-1", "AB", true},
      {"a string no item carries, the text locked", nullptr, &other, true, "<AB>", true, "-1", "AB", true},
      {"an item again, the text locked", &other, &a, true, "BBA", false, "0", "a", true},
      {"the same string in another handle", &a, &a2, false, "BBA", false, "0", "a", false},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    Flags(text) = k.locked ? (Flags(text) | kPartTextLocked) : (Flags(text) & ~uInt32(kPartTextLocked));
    CountingDraws counting;
    EXPECT_EQ(Shows(combo, k.oldValue, k.newValue), 0);
    EXPECT_EQ(counting.count.calls > 0, k.draws) << counting.count.calls;
    EXPECT_EQ(TextOf(text), k.shown);
    EXPECT_EQ((Flags(text) & 0x8000000u) != 0, k.brackets);
    EXPECT_EQ(TextOf(listText), k.index);
    EXPECT_EQ(TextOf(valueText), k.value);
  }
}

// The item text is drawn: "BBA" in ZrTest on the text's white paper.
TEST_F(ComboBoxTest, TheItemsDisplayTextIsDrawn) {
  const LStrHandle a = DSStr("a");
  EXPECT_EQ(Shows(combo, nullptr, &a), 0);
  std::vector<std::string> rows(10, std::string(18, '.') + "g");
  rows.push_back(std::string(19, 'g'));
  test_face_text::Paint(rows, 0, 0, "BBA");
  std::string picture = "\n";
  for (const std::string &row : rows) picture += row + "\n";
  EXPECT_TRUE(Matches("BBA", 19, 11, kLegend, picture.c_str()));
}

// ---------------------------------------------------------------------
// I/O names

// An I/O name at device (0, 0), 14 x 10, its text (part 11) on white
// paper. No name is known to this engine, so its text is always greyed:
// inside its bounds inset by 1, towards its second colour, 0xB3B3B3 when
// that is transparent.
class TagTest : public DisplayValRowsTest {
 protected:
  void SetUp() override {
    DisplayValRowsTest::SetUp();
    tag = Control(kClassTag, 76, 0, D(0, 0, 14, 10));
    PanelRecord<PanelDDO>(heap_, tag)->typeId = TypeId(tdb::Str());
    text = Label(tag, kPartStringText, D(0, 0, 14, 10), "", kWhite);
    (void)OnPanel(tag);
  }
  int32 tag = 0, text = 0;
};

// "AB" drawn, then greyed once: shown again, with no old value or after
// an old value it did not show, the text is drawn afresh and greyed once
// more, never greyed over its greying.
TEST_F(TagTest, ANameNothingKnowsIsGreyedOnce) {
  // Rows 1 to 8 and columns 1 to 12 greyed: "A" at columns 0 to 4 and "B"
  // at 6 to 10, rows 1 to 7, black ink greyed to 'k', white paper to 'w'.
  const char *picture = R"(
      ..............g
      .wkwwwkkkkwww.g
      .kwkwwkwwwkww.g
      #wwwkwkwwwkww.g
      #wwwkwkkkkwww.g
      #kkkkwkwwwkww.g
      #wwwkwkwwwkww.g
      #wwwkwkkkkwww.g
      .wwwwwwwwwwww.g
      ..............g
      ggggggggggggggg
  )";
  const LStrHandle ab = DSStr("AB"), b = DSStr("B");
  const struct {
    const char *what;
    const LStrHandle *oldValue;
  } steps[] = {
      {"first shown", nullptr},
      {"shown again with no old value", nullptr},
      {"shown again after an old value it did not show", &b},
  };
  for (const auto &step : steps) {
    const char *what = step.what;
    SCOPED_TRACE(what);
    FillDevice(0, 0, 15, 11, kGreen);
    CountingDraws counting;
    EXPECT_EQ(Shows(tag, step.oldValue, &ab), 0);
    ASSERT_EQ(counting.count.greyed.size(), 1u);
    const Rect inside = Engine(D(1, 1, 12, 8));
    EXPECT_EQ(std::memcmp(&counting.count.greyed[0], &inside, sizeof inside), 0);
    EXPECT_EQ(counting.count.greyColours[0], 0xB3B3B3u);
    EXPECT_TRUE(Matches(what, 15, 11, kLegend, picture));
  }
  EXPECT_EQ(TextOf(text), "AB");
}

// When the name is greyed, and what is drawn: the text part's second
// colour is the greying's; an unchanged name and a greyed control draw
// nothing; a text drawn by the window update is invalidated and not
// greyed now (the control's Draw greys it then).
TEST_F(TagTest, TheGreyingFollowsTheTextPart) {
  const LStrHandle a = DSStr("A"), b = DSStr("B"), b2 = DSStr("B");
  const struct {
    const char *what;
    const LStrHandle *oldValue;
    const LStrHandle *newValue;
    uInt32 tagFlags, textFlags;
    DColor textBackground;
    int32 result;
    bool draws;
    std::vector<DColor> greyings;
    const char *shown;
  } cases[] = {
      {"a transparent text part", nullptr, &a, 0, 0, kTransparentColour, 0, true, {0xB3B3B3}, "A"},
      {"a red text part", &a, &b, 0, 0, kRed, 0, true, {kRed}, "B"},
      {"an unchanged name", &b, &b2, 0, 0, kRed, 0, false, {}, "B"},
      {"a greyed tag", &b, &a, kPartGreyed, 0, kRed, 0x20000, false, {}, "B"},
      {"a text drawn by the window update", &b, &a, 0, kPartInvalidateOnly, kRed, 0x20000, false, {}, "A"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Flags(tag) = c.tagFlags;
    Flags(text) = c.textFlags;
    PanelRecord<PanelCosmetic>(heap_, text)->colors[1] = c.textBackground;
    CountingDraws counting;
    EXPECT_EQ(Shows(tag, c.oldValue, c.newValue), c.result);
    EXPECT_EQ(counting.count.calls > 0, c.draws) << counting.count.calls;
    EXPECT_EQ(counting.count.greyColours, c.greyings);
    EXPECT_EQ(TextOf(text), c.shown);
  }
}

// ---------------------------------------------------------------------
// Refnums

// A refnum of a session class at device (0, 0), 18 x 10, its name text
// (part 8017) showing "B"; the registry holds one record named "AB".
class RefNumTest : public DisplayValRowsTest {
 protected:
  void SetUp() override {
    DisplayValRowsTest::SetUp();
    const tdb::Desc session = tdb::RefnumString(14, "");
    const tdb::Bytes sessionTD = session.Native();
    ASSERT_EQ(RefObjIntern(DSStr("AB"), &record, sessionTD.data(), false, true), kErrNone);
    refnum = Control(kClassRefNum, sizeof(PanelRefNum), 0, D(0, 0, 18, 10));
    PanelRecord<PanelDDO>(heap_, refnum)->typeId = TypeId(session);
    name = Label(refnum, 8017, D(0, 0, 18, 10), "B", kWhite);
    (void)OnPanel(refnum);
  }
  void TearDown() override {
    if (record) RefObjDelete(record);
    DisplayValRowsTest::TearDown();
  }
  RefObj *record = nullptr;
  int32 refnum = 0, name = 0;
};

// The name text shows the registered name of the referenced object; a
// zero refnum, and one the registry does not hold, show no name; an
// unchanged refnum and a greyed control draw nothing.
TEST_F(RefNumTest, TheNameTextShowsTheReferencedName) {
  const uInt32 known = uInt32(uintptr_t(record)), zero = 0, unknown = 0x1234;
  const struct {
    const char *what;
    const uInt32 *oldValue;
    const uInt32 *newValue;
    uInt32 flags;
    int32 result;
    bool draws;
    const char *shown;
  } cases[] = {
      {"a known refnum, first shown", nullptr, &known, 0, 0, true, "AB"},
      {"the same refnum", &known, &known, 0, 0, false, "AB"},
      {"refnum 0", &known, &zero, 0, 0, true, ""},
      {"a refnum the registry does not hold", nullptr, &unknown, 0, 0, true, ""},
      {"a greyed refnum", &unknown, &known, kPartGreyed, 0x20000, false, ""},
      {"the known refnum again", &unknown, &known, 0, 0, true, "AB"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Flags(refnum) = c.flags;
    CountingDraws counting;
    EXPECT_EQ(Shows(refnum, c.oldValue, c.newValue), c.result);
    EXPECT_EQ(counting.count.calls > 0, c.draws) << counting.count.calls;
    EXPECT_EQ(TextOf(name), c.shown);
  }
}

// The names looked up for the old and the new value are disposed of: a
// second display of a known name after a zero one leaves no handle
// behind.
TEST_F(RefNumTest, TheNamesLookedUpAreDisposed) {
  const uInt32 known = uInt32(uintptr_t(record)), other = 0;
  EXPECT_EQ(Shows(refnum, &other, &known), 0);
  EXPECT_EQ(Shows(refnum, &known, &other), 0);
  const LiveMemory before = ReadLiveMemory();
  EXPECT_EQ(Shows(refnum, &other, &known), 0);
  EXPECT_EQ(Shows(refnum, &known, &other), 0);
  EXPECT_EQ(LiveMemoryGrowth(before, ReadLiveMemory()), "");
}

// ---------------------------------------------------------------------
// Variants

// A variant control at device (0, 0), 30 x 10, its text (part 11)
// showing "A"; the variant holds the string "AB".
class VariantTest : public DisplayValRowsTest {
 protected:
  void SetUp() override {
    DisplayValRowsTest::SetUp();
    control = Control(kClassZrVariant, sizeof(PanelDDO), 0, D(0, 0, 30, 10));
    PanelRecord<PanelDDO>(heap_, control)->typeId = TypeId(tdb::Scalar(TypeCode::ZrVariant));
    text = Label(control, kPartStringText, D(0, 0, 30, 10), "A", kWhite);
    (void)OnPanel(control);
    variant = ZrVariantNew();
    ASSERT_NE(variant, nullptr);
    const LStrHandle ab = DSStr("AB");
    const tdb::Bytes stringTD = tdb::Str().Native();
    ASSERT_EQ(variant->SetContents(&ab, stringTD.data(), 0), 0);
    other = ZrVariantNew();
    ASSERT_NE(other, nullptr);
  }
  void TearDown() override {
    ZrVariantDestroy(variant, 1);
    ZrVariantDestroy(other, 1);
    DisplayValRowsTest::TearDown();
  }
  void Mode(uInt32 mode) { Flags(control) = (Flags(control) & ~0x30000u) | (mode << 16); }
  int32 control = 0, text = 0;
  ZrVariant *variant = nullptr, *other = nullptr;
};

// The text shows the variant printed in the control's display mode (flag
// bits 16-17): mode 1 its value's text, mode 0 an empty text. The same
// variant draws nothing; a hidden text is left as it is.
TEST_F(VariantTest, TheTextShowsTheVariantInItsDisplayMode) {
  const struct {
    const char *what;
    ZrVariant *const *oldValue;
    ZrVariant *const *newValue;
    uInt32 mode;
    bool textHidden;
    bool draws;
    const char *shown;
  } cases[] = {
      {"mode 1, first shown", nullptr, &variant, 1, false, true, "\"AB\"\r\n"},
      {"the same variant", &variant, &variant, 1, false, false, "\"AB\"\r\n"},
      {"mode 0", nullptr, &variant, 0, false, true, ""},
      {"a hidden text", &other, &variant, 1, true, false, ""},
      {"mode 1 again", &other, &variant, 1, false, true, "\"AB\"\r\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Mode(c.mode);
    Flags(text) = c.textHidden ? int32(kPartHidden) : 0;
    CountingDraws counting;
    EXPECT_EQ(Shows(control, c.oldValue, c.newValue), 0);
    EXPECT_EQ(counting.count.calls > 0, c.draws) << counting.count.calls;
    EXPECT_EQ(TextOf(text), c.shown);
  }
}

// Without memory for the printed text the control answers 0x10 and its
// text keeps what it showed; the text made is disposed of in every run.
// Before each run the text is set to one as long as the printed text, so
// that a run that shows the text leaves the label's storage as it was.
TEST_F(VariantTest, NoMemoryForTheTextAnswersIncomplete) {
  Mode(1);
  int32 incomplete = 0;
  const TextRecHandle record = PanelRecord<PanelLabel>(heap_, text)->text;
  const std::string kept = "AAAAAA";
  const int runs = SweepAllocationFaults("variant DisplayVal", [&](FaultRun &run) {
    ASSERT_EQ(TReplaceText(record, reinterpret_cast<const uInt8 *>(kept.data()), int32(kept.size())), kErrNone);
    const int32 result = run([&] { return Shows(control, nullptr, &variant); });
    if (result & 0x10) {
      ++incomplete;
      EXPECT_EQ(TextOf(text), kept);
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(TextOf(text), "\"AB\"\r\n");
    }
  });
  EXPECT_GT(runs, 0);
  EXPECT_GT(incomplete, 0);
}

// ---------------------------------------------------------------------
// Plug-in controls

// What the test's plug-in answers and what it was asked to show.
struct Shown {
  int32 partId, partIndex, mode;
  const void *oldData;
  const void *newData;
  Rect rect;
};
struct PlugInScript {
  int32 controlMode = 0;
  std::vector<std::pair<int32, int32>> partModes;  // part id, mode
  bool suppliesData = true;
  uInt16 data = 1;
  int32 questions = 0;
  std::vector<Shown> shown;
};
PlugInScript *gScript = nullptr;

MgErr ScriptMode(ObjHeap, int32, int32 partId, int32 *mode) {
  ++gScript->questions;
  if (partId == 0) {
    *mode = gScript->controlMode;
    return kErrNone;
  }
  for (const auto &[id, m] : gScript->partModes)
    if (id == partId) {
      *mode = m;
      return kErrNone;
    }
  return 1;
}
MgErr ScriptData(ObjHeap, int32, int32, int32, const void **data) {
  if (!gScript->suppliesData) return 1;
  *data = &gScript->data;
  return kErrNone;
}
MgErr ScriptShow(ObjHeap, int32, int32 partId, int32 partIndex, int32 mode, const void *oldData, const void *newData,
                 const Rect *rect) {
  gScript->shown.push_back({partId, partIndex, mode, oldData, newData, *rect});
  return kErrNone;
}
const PlugInDisplayHandlers kScriptedPlugIn{&ScriptMode, &ScriptData, &ScriptShow};

// A plug-in control of an I32 at device (0, 0), 20 x 10, with parts 1 to
// 6 in its list (part 6 hidden), each 3 x 1 at column 3(id - 1); part 4
// (index 2) shows one of two pictures, "#.." and "..#".
class PlugInTest : public DisplayValRowsTest {
 protected:
  void SetUp() override {
    DisplayValRowsTest::SetUp();
    control = Control(kClassPlugInControl, 60, 0, D(0, 0, 20, 10));
    PanelRecord<PanelDDO>(heap_, control)->typeId = TypeId(tdb::Scalar(0x03));
    const int32 pictures[2] = {OneBitTag({"#.."}), OneBitTag({"..#"})};
    for (int16 id = 1; id <= 6; ++id) {
      const Rect at = D(int16(3 * (id - 1)), 0, 3, 1);
      if (id == 4) {
        parts[id] = Deco(control, id, at, pictures[0], kBlack, kWhite, kClassMultiCosmetic,
                         int32(offsetof(PanelMultiCosmetic, images)) + 8);
        PanelMultiCosmetic *m = PanelRecord<PanelMultiCosmetic>(heap_, parts[id]);
        m->count = 2;
        m->images[0] = pictures[0];
        m->images[1] = pictures[1];
        PanelPartOf(heap_, parts[id])->partIndex = 2;
      } else {
        parts[id] = Deco(control, id, at, 0, kBlack, kWhite);
      }
    }
    Flags(parts[6]) |= kPartHidden;
    (void)OnPanel(control);
    gScript = &script;
  }
  void TearDown() override {
    (void)SwapPlugInDisplayHandlers(nullptr);
    gScript = nullptr;
    DisplayValRowsTest::TearDown();
  }
  Rect Bounds(int32 object) { return PanelPartOf(heap_, object)->bounds; }
  PlugInScript script;
  int32 control = 0;
  int32 parts[7] = {};
};

bool SameRect(const Rect &a, const Rect &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The modes by their rows: the control's mode decides between nothing,
// invalidating, the plug-in showing the whole control, and going part by
// part, last part first; there parts of mode 0 and 2 are skipped, mode 3
// and any part that must not be drawn (flag 4, a greyed control, drawing
// deferred) are invalidated, mode 4 draws the part with the plug-in's
// data (or without data) before the plug-in shows it.
TEST_F(PlugInTest, ThePlugInsModesDecideWhatIsShown) {
  const std::vector<std::pair<int32, int32>> modes = {{1, 0}, {2, 2}, {3, 3}, {4, 4}, {5, 1}, {6, 1}};
  const struct {
    const char *what;
    bool installed;
    int32 controlMode;
    uInt32 controlFlags, part5Flags;
    int32 defer;
    bool suppliesData;
    int32 result;
    std::vector<int32> shownParts;  // the part ids handed to the plug-in, in order
    const char *part4;              // the picture part 4 shows (green: not drawn)
  } cases[] = {
      {"no plug-in installed", false, 2, 0, 0, 0, true, 0, {}, "ggg"},
      {"mode 0", true, 0, 0, 0, 0, true, 0, {}, "ggg"},
      {"mode 3", true, 3, 0, 0, 0, true, 0x20000, {}, "ggg"},
      {"mode 1", true, 1, 0, 0, 0, true, 0, {0}, "ggg"},
      {"mode 1, greyed", true, 1, kPartGreyed, 0, 0, true, 0x20000, {}, "ggg"},
      {"part by part", true, 2, 0, 0, 0, true, 0x20000, {5, 4}, "..#"},
      {"part by part, another mode", true, 7, 0, 0, 0, true, 0x20000, {5, 4}, "..#"},
      {"part by part, no data from the plug-in", true, 2, 0, 0, 0, false, 0x20000, {5, 4}, "#.."},
      {"part by part, a part drawn by the window update", true, 2, 0, kPartInvalidateOnly, 0, true, 0x20000, {4},
       "..#"},
      {"part by part, greyed", true, 2, kPartGreyed, 0, 0, true, 0x20000, {}, "ggg"},
      {"part by part, drawing deferred", true, 2, 0, 0, 1, true, 0x20000, {}, "ggg"},
  };
  const int32 before = 5, after = 6;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    script = PlugInScript{};
    script.controlMode = c.controlMode;
    script.partModes = modes;
    script.suppliesData = c.suppliesData;
    (void)SwapPlugInDisplayHandlers(c.installed ? &kScriptedPlugIn : nullptr);
    Flags(control) = c.controlFlags;
    Flags(parts[5]) = c.part5Flags;
    PanelRecord<PanelMultiCosmetic>(heap_, parts[4])->current = 0;
    PanelRecord<PanelMultiCosmetic>(heap_, parts[4])->cosmetic.imageTag =
        PanelRecord<PanelMultiCosmetic>(heap_, parts[4])->images[0];
    FillDevice(0, 0, 20, 2, kGreen);
    gDeferDisplayDraw = c.defer;
    const int32 result = Shows(control, &before, &after);
    gDeferDisplayDraw = 0;
    EXPECT_EQ(result, c.result);
    std::vector<int32> ids;
    for (const Shown &s : script.shown) ids.push_back(s.partId);
    EXPECT_EQ(ids, c.shownParts);
    for (const Shown &s : script.shown) {
      EXPECT_EQ(s.oldData, &before);
      EXPECT_EQ(s.newData, &after);
      if (s.partId == 0) {
        EXPECT_EQ(s.mode, 1);
        EXPECT_TRUE(SameRect(s.rect, Bounds(control)));
      } else {
        EXPECT_EQ(s.mode, s.partId == 4 ? 4 : 1);
        EXPECT_EQ(s.partIndex, s.partId == 4 ? 2 : 0);
        EXPECT_TRUE(SameRect(s.rect, Bounds(parts[s.partId])));
      }
    }
    EXPECT_TRUE(Matches("part 4", 12, 1, kLegend, (std::string("\nggggggggg") + c.part4 + "\n").c_str()));
  }
}

// Checked before the plug-in is asked: no data gives the warning and
// 0x10, an unchanged value and a hidden control give 0; none asks the
// plug-in anything.
TEST_F(PlugInTest, TheCommonStepsComeBeforeThePlugIn) {
  (void)SwapPlugInDisplayHandlers(&kScriptedPlugIn);
  script.controlMode = 1;
  const int32 one = 1, same = 1, two = 2;
  std::string said = CaptureDebugOutput([&] { EXPECT_EQ(Shows(control, &one, nullptr), 0x10); });
  EXPECT_NE(said.find("PlugInDDOMeth::DisplayVal: no execute data"), std::string::npos) << said;
  EXPECT_EQ(Shows(control, &one, &same), 0);
  Flags(control) = kPartHidden;
  EXPECT_EQ(Shows(control, &one, &two), 0);
  EXPECT_EQ(script.questions, 0);
  EXPECT_TRUE(script.shown.empty());
}

}  // namespace display_val_rows_test
