// New values shown by the panel, colour boxes, paths, type definitions,
// decorations whose pictures carry their own places and colours, numeric
// labels, pressed Booleans and user items, each by its rows: what is
// drawn (against pictures drawn by hand, or counted through the drawing
// layer), what is invalidated instead (0x20000) and what is reported.
// Text is ZrTest.
#include <cstring>
#include <string>
#include <vector>

#include "fixtures/descriptor_builder.h"
#include "tests/panel/display_val_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/memory.h"
#include "zr/panel_display.h"
#include "zr/panel_methods.h"
#include "zr/path.h"

namespace display_val_more_test {
using display_val_test::CountingDraws;
using display_val_test::D;
using display_val_test::DisplayValTest;
using panel_draw_fixture::kBlue;
using panel_draw_fixture::kRed;
using panel_draw_fixture::kWhite;
using text_draw_fixture::kGreen;
using value_text_fixture::Text;

const text_picture::Legend kLegend{{'.', kWhite}, {'#', 0x000000}, {'g', kGreen}, {'r', kRed}, {'b', kBlue}};

class MoreDisplayTest : public DisplayValTest {
 protected:
  void SetUp() override {
    DisplayValTest::SetUp();
    FillDevice(0, 0, 16, 16, kGreen);
  }
  void TearDown() override {
    for (Path p : paths_) (void)FDisposePath(p);
    for (const auto &[label, items] : itemLists_) {
      PanelRecord<PanelMultiLabel>(heap_, label)->items = nullptr;
      (void)AZDisposeHandle(items);
    }
    DisplayValTest::TearDown();
  }
  int32 Solid(int w, int h) { return OneBitTag(std::vector<std::string>(size_t(h), std::string(size_t(w), '#'))); }
  // The DisplayVal of the object, its result, whether it drew, and what
  // it said.
  struct Shown {
    int32 result;
    int32 draws;
    std::string said;
  };
  Shown Show(int32 object, const void *oldData, const void *newData) {
    Shown shown{-1, 0, ""};
    CountingDraws counting;
    shown.said = CaptureDebugOutput(
        [&] { shown.result = oDisplayVal(heap_, object, ObjArg(oldData), ObjArg(newData)); });
    shown.draws = counting.count.calls;
    return shown;
  }
  Path PathOf(const char *text) {
    Path p = nullptr;
    EXPECT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(text), int32(std::strlen(text)), &p), kErrNone);
    paths_.push_back(p);
    return p;
  }
  // A multi-label part of the owner whose items are the texts.
  int32 MultiLabel(int32 owner, int16 partId, const Rect &device, const std::vector<std::string> &texts) {
    const int32 label = Label(owner, partId, device, "", kWhite, kClassMultiLabel, sizeof(PanelMultiLabel));
    std::vector<uInt8> items(4, 0);
    items[0] = uInt8(texts.size());
    for (const std::string &t : texts) {
      items.push_back(uInt8(t.size()));
      items.insert(items.end(), t.begin(), t.end());
    }
    UHandle h = AZNewHandle(items.size());
    std::memcpy(*h, items.data(), items.size());
    PanelRecord<PanelMultiLabel>(heap_, label)->items = h;
    PanelRecord<PanelMultiLabel>(heap_, label)->currentItem = -1;
    itemLists_.push_back({label, h});
    return label;
  }

  std::vector<Path> paths_;
  std::vector<std::pair<int32, UHandle>> itemLists_;
};

// The panel shows every data controller's operate data, which lies past
// its 12-byte transfer header at the controller's place: a U8 placed at 4
// shows the byte at 16, an I32 placed at 20 the word at 32. A controller
// without a place, or whose value would run past the data space, is
// reported and skipped. Without a data space (or with a handle whose block
// is gone) nothing is shown: the warning and 0x10.
TEST_F(MoreDisplayTest, ThePanelShowsEachControllersOperateData) {
  int32 texts[4];
  const struct {
    const tdb::Desc type;
    const char *format;
    int32 place;
  } controls[] = {
      {tdb::Scalar(TypeCode::U8), "%x", 4},
      {tdb::Scalar(TypeCode::I32), "%d", 20},
      {tdb::Scalar(TypeCode::U8), "%x", 0},
      {tdb::Scalar(TypeCode::I32), "%d", 56},
  };
  for (int32 i = 0; i < 4; ++i) {
    const int32 number = Numeric(0, controls[i].type, D(0, int16(10 * i), 16, 10), controls[i].format, &texts[i]);
    PanelRecord<PanelFPDCO>(heap_, OnPanel(number))->place.dsOffset = controls[i].place;
  }
  (*ds_)[16] = 0xAB;
  const int32 fourteen = 14;
  std::memcpy(*ds_ + 32, &fourteen, 4);
  UPtr gone = nullptr;
  const int32 any = 0;
  const struct {
    const char *what;
    UHandle dataSpace;
    int32 result;
    std::vector<std::string> shown;
    int32 badPlaces;
    const char *said;
  } cases[] = {
      {"no data space", nullptr, 0x10, {"", "", "", ""}, 0, "SupCMeth::DisplayVal: Bad dataspace"},
      {"a data space whose block is gone", &gone, 0x10, {"", "", "", ""}, 0, "SupCMeth::DisplayVal: Bad dataspace"},
      {"the bound data space", ds_, 0, {"AB", "14", "", ""}, 2, "has no value in the data space"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ResetPanelDisplayReport();
    PanelRecord<PanelFrontPanel>(heap_, panel_)->dataSpace = c.dataSpace;
    const Shown shown = Show(panel_, nullptr, &any);
    EXPECT_EQ(shown.result, c.result);
    EXPECT_NE(shown.said.find(c.said), std::string::npos) << shown.said;
    for (int32 i = 0; i < 4; ++i) EXPECT_EQ(TextOf(texts[i]), c.shown[size_t(i)]) << i;
    EXPECT_EQ(PanelDisplayReportCounts().badPlace, c.badPlaces);
  }
  PanelRecord<PanelFrontPanel>(heap_, panel_)->dataSpace = ds_;
}

// A colour box paints its colour area (part 41) in the colour: equal
// colours draw nothing; a colour that is not one shows black; the
// transparent colour paints the area white with the mark of transparency
// (a "T") inside it, inset by 3. A greyed box, an area asking to be
// invalidated (flag 4) and deferred drawing invalidate the area instead;
// a hidden area takes the colour without drawing.
TEST_F(MoreDisplayTest, AColourBoxPaintsItsAreaInTheColour) {
  const int32 box = Control(kClassColorBox, sizeof(PanelColorBox), 0, D(0, 0, 11, 11));
  PanelRecord<PanelDDO>(heap_, box)->typeId = TypeId(tdb::Scalar(TypeCode::U32));
  const int32 area = Deco(box, 41, D(0, 0, 11, 11), Solid(11, 11), kBlue, kBlue);
  const uInt32 red = kRed, blue = kBlue, notAColour = 0x7F000000, transparent = kTransparentColour;
  const char *const allRed = R"(
      rrrrrrrrrrrg
      rrrrrrrrrrrg
      rrrrrrrrrrrg
      rrrrrrrrrrrg
      rrrrrrrrrrrg
      rrrrrrrrrrrg
      rrrrrrrrrrrg
      rrrrrrrrrrrg
      rrrrrrrrrrrg
      rrrrrrrrrrrg
      rrrrrrrrrrrg
      gggggggggggg
  )";
  const struct {
    const char *what;
    const uInt32 *oldColour;
    uInt32 colour;
    uInt32 boxFlags, areaFlags;
    int32 defer;
    int32 result;
    bool draws;
    uInt32 taken;
    const char *picture;
  } cases[] = {
      {"red, shown first", nullptr, red, 0, 0, 0, 0, true, kRed, allRed},
      {"red again", &red, red, 0, 0, 0, 0, false, kRed, allRed},
      {"not a colour shows black", &red, notAColour, 0, 0, 0, 0, true, 0x000000, R"(
          ###########g
          ###########g
          ###########g
          ###########g
          ###########g
          ###########g
          ###########g
          ###########g
          ###########g
          ###########g
          ###########g
          gggggggggggg
      )"},
      {"transparent", &red, transparent, 0, 0, 0, 0, true, kTransparentColour, R"(
          ...........g
          ...........g
          ...........g
          ...........g
          ...........g
          ....###....g
          .....#.....g
          ...........g
          ...........g
          ...........g
          ...........g
          gggggggggggg
      )"},
      {"a greyed box invalidates", &red, blue, kPartGreyed, 0, 0, 0x20000, false, kBlue, nullptr},
      {"an area asking to be invalidated", &red, blue, 0, kPartInvalidateOnly, 0, 0x20000, false, kBlue, nullptr},
      {"while drawing is deferred", &red, blue, 0, 0, 1, 0x20000, false, kBlue, nullptr},
      {"a hidden area", &red, blue, 0, kPartHidden, 0, 0, false, kBlue, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    FillDevice(0, 0, 12, 12, kGreen);
    PanelPartOf(heap_, box)->flags = c.boxFlags;
    PanelPartOf(heap_, area)->flags = c.areaFlags;
    gDeferDisplayDraw = c.defer;
    const Shown shown = Show(box, c.oldColour, &c.colour);
    gDeferDisplayDraw = 0;
    EXPECT_EQ(shown.result, c.result);
    EXPECT_EQ(shown.draws > 0, c.draws) << shown.draws;
    EXPECT_EQ(PanelRecord<PanelCosmetic>(heap_, area)->colors[0], c.taken);
    EXPECT_EQ(PanelRecord<PanelCosmetic>(heap_, area)->colors[1], c.taken);
    if (c.draws) {
      EXPECT_TRUE(Matches(c.what, 12, 12, kLegend, c.picture));
    }
  }
  EXPECT_NE(Show(box, nullptr, nullptr).said.find("StdColorNumMeth::DisplayVal: no execute data"), std::string::npos);
}

// A path control: without an old path, or when the value turns from a
// path into not-a-path or back, its glyph (part 43) is invalidated
// (0x20000); a path other than the old one rewrites its text (part 11);
// the same path in another handle draws nothing; a greyed control or
// deferred drawing invalidates the whole control.
TEST_F(MoreDisplayTest, APathRewritesItsTextAndInvalidatesItsGlyphWhenValidityChanges) {
  const int32 control = Control(kClassPath, 48, 0, D(0, 0, 40, 10));
  PanelRecord<PanelDDO>(heap_, control)->typeId = TypeId(tdb::Str(-1, TypeCode::Path));
  const int32 text = Label(control, kPartStringText, D(0, 0, 30, 10), "", kWhite);
  (void)Deco(control, 43, D(30, 0, 10, 10), Solid(10, 10), kBlue, kBlue);
  Path notAPath = FNotAPath(nullptr);
  paths_.push_back(notAPath);
  const Path a = PathOf("/a"), b = PathOf("/b"), b2 = PathOf("/b"), c = PathOf("/c");
  const struct {
    const char *what;
    const Path *oldPath;
    const Path *newPath;
    uInt32 flags;
    int32 defer;
    int32 result;
    bool draws;
    const char *text;
  } cases[] = {
      {"a first path", nullptr, &a, 0, 0, 0x20000, true, "/a"},
      {"another path", &a, &b, 0, 0, 0, true, "/b"},
      {"the same path in another handle", &b, &b2, 0, 0, 0, false, "/b"},
      {"not a path after a path", &b, &notAPath, 0, 0, 0x20000, true, nullptr},
      {"a path after not a path", &notAPath, &c, 0, 0, 0x20000, true, "/c"},
      {"greyed", &c, &a, kPartGreyed, 0, 0x20000, false, "/c"},
      {"while drawing is deferred", &c, &a, 0, 1, 0x20000, false, "/c"},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    PanelPartOf(heap_, control)->flags = k.flags;
    gDeferDisplayDraw = k.defer;
    const Shown shown = Show(control, k.oldPath, k.newPath);
    gDeferDisplayDraw = 0;
    EXPECT_EQ(shown.result, k.result);
    EXPECT_EQ(shown.draws > 0, k.draws) << shown.draws;
    if (k.text) {
      EXPECT_EQ(TextOf(text), k.text);
    }
  }
  PanelPartOf(heap_, control)->flags = 0;
  EXPECT_EQ(Show(control, &a, nullptr).result, 0x10);
}

// A type definition shows its value in its inner control (part 8010).
// Range-checked (range flags 0x1E0), it passes its pass-down bit (0x2000)
// to the inner control, and when that bit comes back clear it takes the
// inner control's range state (bits 0xC) and shows its out-of-range mark
// (part 20); the inner control's bit is cleared again. With flags 0x10002
// its bounds are greyed in 0xB3B3B3, or invalidated when it asks for
// invalidation (flag 4). Without the inner control: the warning and 0x10.
TEST_F(MoreDisplayTest, ATypeDefinitionShowsItsInnerControlAndItsRange) {
  const int32 typeDef = Control(kClassTypeDefinition, sizeof(PanelTypeDefinition), 0, D(0, 0, 16, 14));
  PanelRecord<PanelDDO>(heap_, typeDef)->typeId = TypeId(tdb::Scalar(TypeCode::U8));
  (void)Deco(typeDef, kPartRangeState, D(0, 0, 4, 4), Solid(4, 4), kRed, kRed);
  int32 text = 0;
  const int32 inner = Numeric(typeDef, tdb::Scalar(TypeCode::U8), D(0, 4, 16, 10), "%x", &text);
  PanelPartOf(heap_, inner)->partId = kPartTypeDefControl;
  int16 &own = PanelRecord<PanelDDO>(heap_, typeDef)->rangeFlags;
  int16 &inside = PanelRecord<PanelDDO>(heap_, inner)->rangeFlags;
  const struct {
    const char *what;
    int16 own, inside;
    uInt32 flags;
    uInt8 value;
    int32 result;
    const char *shown;
    int16 ownAfter;
    bool mark;
    bool greyed;
  } cases[] = {
      {"plain", 0, 0x4, 0, 0xA, 0, "A", 0, false, false},
      {"range-checked takes the inner state and shows the mark", 0x20, 0x4, 0, 0xB, 0, "B", 0x24, true, false},
      {"range-checked, passing its bit down, takes nothing", 0x2020, 0x4, 0, 0xC, 0, "C", 0x2020, false, false},
      {"greyed marks grey the bounds", 0, 0, 0x10002, 0xD, 0, "D", 0, false, true},
      {"greyed marks asking for invalidation", 0, 0, 0x10002 | kPartInvalidateOnly, 0xE, 0x20000, "E", 0, false,
       false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    FillDevice(0, 0, 16, 16, kGreen);
    own = c.own;
    inside = c.inside;
    PanelPartOf(heap_, typeDef)->flags = c.flags;
    CountingDraws counting;
    EXPECT_EQ(oDisplayVal(heap_, typeDef, 0, ObjArg(&c.value)), c.result);
    EXPECT_EQ(TextOf(text), c.shown);
    EXPECT_EQ(own, c.ownAfter);
    EXPECT_EQ(inside & 0x2000, 0);
    if (!c.greyed) {
      EXPECT_TRUE(Matches(c.what, 4, 4, kLegend, c.mark ? "rrrr\nrrrr\nrrrr\nrrrr" : "gggg\ngggg\ngggg\ngggg"));
    }
    ASSERT_EQ(counting.count.greyed.size(), c.greyed ? 1u : 0u);
    if (c.greyed) {
      const Rect bounds = PanelPartOf(heap_, typeDef)->bounds;
      EXPECT_EQ(std::memcmp(&counting.count.greyed[0], &bounds, sizeof bounds), 0);
      EXPECT_EQ(counting.count.greyColours[0], 0xB3B3B3u);
    }
  }
  PanelPartOf(heap_, typeDef)->flags = 0;
  const uInt8 value = 1;
  PanelPartOf(heap_, inner)->partId = 0;
  const Shown shown = Show(typeDef, nullptr, &value);
  EXPECT_EQ(shown.result, 0x10);
  EXPECT_NE(shown.said.find("TypeDefMeth::DisplayVal: TypeDefODisplayVal: no ddo"), std::string::npos) << shown.said;
  EXPECT_NE(Show(typeDef, nullptr, nullptr).said.find("TypeDefMeth::DisplayVal: no execute data"), std::string::npos);
}

// A decoration whose pictures carry their own places and colours shows
// the entry its index (a u16) names: the entry's colours on the same
// place are drawn; a place other than the one shown invalidates the old
// and the new place (0x20000) and takes the new; the same index draws
// nothing, unless an array's element walks the cells; -1 names the last.
TEST_F(MoreDisplayTest, ABigMultiCosmeticShowsItsEntrysPlaceAndColours) {
  const int32 size = int32(offsetof(PanelBigMultiCosmetic, pictures)) + 3 * int32(sizeof(PanelBigPicture));
  const int32 square = Solid(4, 4), small = Solid(3, 3);
  const int32 m = Deco(panel_, 21, D(0, 0, 4, 4), square, kRed, kRed, kClassBigMultiCosmetic, size);
  PanelBigMultiCosmetic *big = PanelRecord<PanelBigMultiCosmetic>(heap_, m);
  big->count = 3;
  big->current = 0;
  const PanelBigPicture entries[3] = {{Engine(D(0, 0, 4, 4)), square, int32(kRed), int32(kRed)},
                                      {Engine(D(0, 0, 4, 4)), square, int32(kBlue), int32(kBlue)},
                                      {Engine(D(6, 0, 3, 3)), small, int32(kRed), int32(kRed)}};
  std::memcpy(&big->pictures[0], entries, sizeof entries);
  const char *const blue = "bbbbg\nbbbbg\nbbbbg\nbbbbg\nggggg";
  const char *const red = "rrrrg\nrrrrg\nrrrrg\nrrrrg\nggggg";
  const struct {
    const char *what;
    int16 index;
    int32 inArray;
    int32 result;
    bool draws;
    int16 current;
    int32 entry;  // whose place and colours it holds
    const char *picture;
  } cases[] = {
      {"1: its colours on the same place", 1, 0, 0, true, 1, 1, blue},
      {"1 again", 1, 0, 0, false, 1, 1, nullptr},
      {"1 again in an array's cell", 1, 1, 0, true, 1, 1, blue},
      {"0", 0, 0, 0, true, 0, 0, red},
      {"-1: the last, on another place", -1, 0, 0x20000, false, 2, 2, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    FillDevice(0, 0, 10, 5, kGreen);
    gInArrayElement = c.inArray;
    const uInt16 index = uInt16(c.index);
    const Shown shown = Show(m, nullptr, &index);
    gInArrayElement = 0;
    EXPECT_EQ(shown.result, c.result);
    EXPECT_EQ(shown.draws > 0, c.draws) << shown.draws;
    const PanelBigMultiCosmetic *now = PanelRecord<PanelBigMultiCosmetic>(heap_, m);
    EXPECT_EQ(now->current, c.current);
    EXPECT_EQ(std::memcmp(&now->cosmetic.part.bounds, &entries[c.entry].bounds, sizeof(Rect)), 0);
    EXPECT_EQ(now->cosmetic.imageTag, entries[c.entry].image);
    EXPECT_EQ(now->cosmetic.colors[0], uInt32(entries[c.entry].word12));
    EXPECT_EQ(now->cosmetic.colors[1], uInt32(entries[c.entry].word16));
    if (c.picture) {
      EXPECT_TRUE(Matches(c.what, 5, 5, kLegend, c.picture));
    }
  }
  EXPECT_NE(Show(m, nullptr, nullptr).said.find("BigMultiCosmMeth::DisplayVal: no execute data"), std::string::npos);
}

// A numeric label formats its owner's value into a 1024-character buffer:
// a text of 1023 characters is shown whole, a longer one is refused (the
// internal warning, 0x10) and the text kept; a label whose owner is not a
// numeric, ring, colour ramp or time stamp is reported as a missing case
// with the owner's class, its text kept. Drawn with the value, a longer
// text is cut to the buffer's 1023.
TEST_F(MoreDisplayTest, ANumericLabelShowsAtMostItsBuffersText) {
  int32 label = 0;
  (void)Numeric(0, tdb::Scalar(TypeCode::U8), D(0, 0, 16, 10), "%x", &label);
  int32 stringText = 0;
  const int32 string = String(0, D(0, 10, 16, 10), &stringText);
  const int32 strayLabel =
      Label(string, kPartNumericText, D(0, 10, 16, 10), "kept", kWhite, kClassNumericLabel, sizeof(PanelNumericLabel));
  PanelRecord<PanelNumericLabel>(heap_, strayLabel)->format = reinterpret_cast<UHandle>(Text("%x"));
  formatted_.push_back(strayLabel);
  const auto format = [&](int32 l, int32 letters) {
    UHandle &f = PanelRecord<PanelNumericLabel>(heap_, l)->format;
    (void)DSDisposeHandle(f);
    f = reinterpret_cast<UHandle>(Text(std::string(size_t(letters), 'W') + "%x"));
  };
  const uInt8 value = 0xAB;
  const std::string whole = std::string(1021, 'W') + "AB";
  const struct {
    const char *what;
    int32 object;
    int32 letters;  // before the two digits
    int32 result;
    int32 length;
    const char *said;
  } cases[] = {
      {"1023 characters are shown", label, 1021, 0, 1023, nullptr},
      {"1024 characters are refused", label, 1022, 0x10, 1023,
       "More than 1024 characters used in Numeric.  When is this needed?"},
      {"an owner without numeric labels", strayLabel, 0, 0, 4, "Missing case (81) for numeric label in DisplayVal"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    format(c.object, c.letters);
    const Shown shown = Show(c.object, nullptr, &value);
    EXPECT_EQ(shown.result, c.result);
    EXPECT_EQ(int32(TextOf(c.object).size()), c.length);
    if (c.said) {
      EXPECT_NE(shown.said.find(c.said), std::string::npos) << shown.said;
    }
  }
  EXPECT_EQ(TextOf(label), whole);
  EXPECT_EQ(TextOf(strayLabel), "kept");
  // Drawn with the value, 1030 characters are cut to 1023.
  format(label, 1028);
  (void)oDraw(heap_, label, ObjArg(&value), 0, kDrawNormal);
  EXPECT_EQ(TextOf(label), std::string(1023, 'W'));
}

// A Boolean shows state 1 for true and 0 for false in its picture (part
// 21) and its text (part 22); while it is pressed (flag 0x40000), is the
// object being drawn and data is being drawn, 2 for true and 3 for false.
TEST_F(MoreDisplayTest, APressedBooleanShowsItsPressedStates) {
  const int32 boolean = Control(kClassBoolean, 48, 0, D(0, 0, 16, 10));
  PanelRecord<PanelDDO>(heap_, boolean)->typeId = TypeId(tdb::Scalar(0x21));
  const int32 size = int32(offsetof(PanelMultiCosmetic, images)) + 4 * 4;
  const int32 picture = Deco(boolean, kPartBooleanButton, D(0, 0, 3, 3), 0, 0x000000, kWhite, kClassMultiCosmetic, size);
  PanelMultiCosmetic *mc = PanelRecord<PanelMultiCosmetic>(heap_, picture);
  mc->count = 4;
  const int32 tags[4] = {OneBitTag({"#..", "...", "..."}), OneBitTag({".#.", "...", "..."}),
                         OneBitTag({"..#", "...", "..."}), OneBitTag({"...", "#..", "..."})};
  for (int32 i = 0; i < 4; ++i) PanelRecord<PanelMultiCosmetic>(heap_, picture)->images[i] = tags[i];
  const int32 text = MultiLabel(boolean, kPartBooleanText, D(4, 0, 12, 10), {"F", "T", "P", "R"});
  const int32 other = Control(kClassBoolean, 48, 0, D(0, 12, 4, 4));
  const uInt8 drawn = 1;
  const struct {
    const char *what;
    uInt8 value;
    bool pressed;
    int32 drawObject;  // the object being drawn, 0 none
    bool drawData;
    int16 state;
    const char *shown;
  } cases[] = {
      {"true", 1, false, 0, false, 1, "T"},
      {"false", 0, false, 0, false, 0, "F"},
      {"true while pressed", 1, true, boolean, true, 2, "P"},
      {"false while pressed", 0, true, boolean, true, 3, "R"},
      {"pressed while another object is drawn", 1, true, other, true, 1, "T"},
      {"pressed while no data is drawn", 0, true, boolean, false, 0, "F"},
      {"being drawn without being pressed", 1, false, boolean, true, 1, "T"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    uInt32 &flags = PanelPartOf(heap_, boolean)->flags;
    flags = c.pressed ? (flags | kBooleanPressed) : (flags & ~uInt32(kBooleanPressed));
    ObjHeap heapBefore = nullptr;
    int32 objectBefore = 0;
    const void *dataBefore = nullptr;
    SwapDrawObj(c.drawObject ? heap_ : nullptr, c.drawObject, &heapBefore, &objectBefore, 1);
    SwapDrawData(c.drawData ? &drawn : nullptr, &dataBefore, 1);
    const Shown shown = Show(boolean, nullptr, &c.value);
    SwapDrawData(dataBefore, nullptr, 1);
    SwapDrawObj(heapBefore, objectBefore, nullptr, nullptr, 1);
    EXPECT_EQ(shown.result, 0);
    EXPECT_EQ(PanelRecord<PanelMultiCosmetic>(heap_, picture)->current, c.state);
    EXPECT_EQ(TextOf(text), c.shown);
  }
}

// A user item is never sent a value: the warning, and nothing drawn.
TEST_F(MoreDisplayTest, AUserItemSentAValueWarnsAndDrawsNothing) {
  const int32 item = Control(kClassUserItem, 40, 0, D(0, 0, 10, 10));
  (void)OnPanel(item);
  const int32 value = 1;
  for (const int32 *data : {&value, static_cast<const int32 *>(nullptr)}) {
    const Shown shown = Show(item, nullptr, data);
    EXPECT_EQ(shown.result, 0);
    EXPECT_EQ(shown.draws, 0);
    EXPECT_NE(shown.said.find("UserItemMeth::DisplayVal: This shouldn't have happened"), std::string::npos)
        << shown.said;
  }
}

// Radio buttons: the value (an enumeration, read at its own width) selects
// a button, or with flag 0x4000000 value 0 selects none and value v button
// v - 1; the selection is recorded in the buttons' booleans (the value
// list of the radio's value data) and each button, a Boolean, is shown on
// when it is the selected one. An unchanged value draws nothing.
TEST_F(MoreDisplayTest, RadioButtonsShowTheButtonTheirValueSelects) {
  BindDataSpace();
  const int32 radio = Control(kClassRadioButtons, sizeof(PanelRadioButtons), 0, D(0, 0, 10, 4));
  PanelRecord<PanelDDO>(heap_, radio)->typeId = TypeId(tdb::Enum(0x16, {"a", "b", "c"}));
  (void)Deco(radio, kPartContent, D(0, 0, 10, 4), 0, 0, kTransparentColour);
  (void)OnPanel(radio);
  // The value data at 32: the handles of the buttons' values and defaults.
  constexpr int32 kListsAt = 32;
  PanelRecord<PanelRadioButtons>(heap_, radio)->values.dsOffset = kListsAt;
  UHandle lists[2];
  for (UHandle &list : lists) {
    list = DSNewHClr(4 + 3);
    *reinterpret_cast<int32 *>(*list) = 3;
    handles_.push_back(list);
  }
  std::memcpy(*ds_ + kListsAt, lists, sizeof lists);
  const int32 off = OneBitTag({"..", ".."}), on = OneBitTag({"##", "##"});
  int32 faces[3];
  for (int16 i = 0; i < 3; ++i) {
    const int32 button = Control(kClassBoolean, 48, 0, D(int16(1 + 3 * i), 1, 2, 2));
    PanelRecord<PanelDDO>(heap_, button)->typeId = TypeId(tdb::Scalar(0x21));
    AddMember(radio, button);
    AppendTo(radio, offsetof(PanelCluster, elements), button);
    faces[i] = Deco(button, kPartBooleanButton, D(int16(1 + 3 * i), 1, 2, 2), 0, kBlue, kWhite, kClassMultiCosmetic,
                    sizeof(PanelMultiCosmetic) + 4);
    PanelMultiCosmetic *m = PanelRecord<PanelMultiCosmetic>(heap_, faces[i]);
    m->count = 2;
    m->images[0] = off;
    (&m->images[0])[1] = on;
  }
  // A value of two bytes with other bytes after it.
  struct Value {
    uInt16 value;
    uInt16 after;
  };
  const Value none{0, 0xFFFF}, one{1, 0xFFFF}, two{2, 0xFFFF};
  const struct {
    const char *what;
    bool zeroIsNone;
    const Value *oldValue;
    const Value *value;
    bool draws;
    const char *shown;  // each button's face: 0 off, 1 on
  } cases[] = {
      {"1 turns button 1 on", false, nullptr, &one, true, "010"},
      {"2 after 1 turns button 2 on", false, &one, &two, true, "001"},
      {"2 again draws nothing", false, &two, &two, false, "001"},
      {"0 selecting none turns every button off", true, nullptr, &none, true, "000"},
      {"1 selecting button 0", true, &none, &one, true, "100"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    uInt32 &flags = PanelPartOf(heap_, radio)->flags;
    flags = c.zeroIsNone ? (flags | kRadioValueZeroIsNone) : (flags & ~uInt32(kRadioValueZeroIsNone));
    const Shown shown = Show(radio, c.oldValue, c.value);
    EXPECT_EQ(shown.result, 0);
    EXPECT_EQ(shown.draws > 0, c.draws) << shown.draws;
    std::string faceStates, booleans;
    for (int32 i = 0; i < 3; ++i) faceStates += char('0' + PanelRecord<PanelMultiCosmetic>(heap_, faces[i])->current);
    EXPECT_EQ(faceStates, c.shown);
    // The value data still holds its lists.
    ASSERT_EQ(std::memcmp(*ds_ + kListsAt, lists, sizeof lists), 0);
    for (int32 i = 0; i < 3; ++i) booleans += char('0' + (*lists[0])[4 + i]);
    EXPECT_EQ(booleans, c.shown);
    EXPECT_EQ(std::memcmp(*lists[1] + 4, "\0\0\0", 3), 0) << "the defaults are left alone";
  }
}

}  // namespace display_val_more_test
