// Controls drawn from their values, against pictures drawn by hand from the
// drawing rules: colour boxes (a colour, the transparent mark), rings (the
// item a value names, unmatched values, disabled items dimmed), combo
// boxes without items (the drop button dimmed), paths holding not-a-path
// (the diagonal), Boolean picture indexes (pressed, mouse over, six
// pictures), plug-in and user-item placeholders, and colour-ramp strips
// and rings. Parts without pictures of their own are given one-bit
// pictures that paint their first colour.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/startup/fp_images.h"
#include "data/variants/variant_internal.h"
#include "fixtures/descriptor_builder.h"
#include "tests/panel/panel_draw_fixture.h"
#include "tests/panel/test_face_text.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/live_memory.h"
#include "zr/color_ramp.h"
#include "zr/control_looks.h"
#include "zr/dialog_filter.h"
#include "zr/memory.h"
#include "zr/panel_core.h"
#include "zr/panel_display.h"
#include "zr/panel_methods.h"
#include "zr/panel_rings.h"
#include "zr/panel_text.h"
#include "zr/panel_value_draw.h"
#include "zr/path.h"
#include "zr/ref_objects.h"
#include "zr/scale_map.h"
#include "zr/server.h"
#include "zr/text_record.h"
#include "zr/time.h"
#include "zr/variant.h"
#include "zr/vi.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace value_controls_draw_test {
using panel_draw_fixture::kBlue;
using panel_draw_fixture::kRed;
using panel_draw_fixture::kWhite;
using panel_draw_fixture::kYellow;
using panel_draw_fixture::TypedPanelDrawTest;
using text_draw_fixture::kGreen;

constexpr uint32_t kBlack = 0x000000;
Rect D(int16 x, int16 y, int16 w, int16 h) { return Rect{y, x, int16(y + h), int16(x + w)}; }

const text_picture::Legend kLegend{{'.', kWhite}, {'#', kBlack}, {'g', kGreen},
                                   {'r', kRed},   {'b', kBlue},  {'y', kYellow}};

constexpr int32 kPrivateAt = 16;  // a control's private data in the data space
constexpr int32 kScaleAt = 64;    // a scale's private data
constexpr int32 kListAt = 160;    // a combo box list part's private data

class ValueControlsDrawTest : public TypedPanelDrawTest {
 protected:
  void SetUp() override {
    TypedPanelDrawTest::SetUp();
    ASSERT_EQ(DSSetHSzClr(ds_, 256), kErrNone);
    BindDataSpace();
    SetContent(16, 16);
    FillDevice(0, 0, 16, 16, kGreen);
  }
  UHandle Bytes(const std::vector<uInt8> &bytes) {
    UHandle h = DSNewHandle(bytes.size());
    EXPECT_NE(h, nullptr);
    if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    handles_.push_back(h);
    return h;
  }
  // A handle of the engine's own zone (item texts), disposed at the end.
  UHandle ZoneBytes(const std::vector<uInt8> &bytes) {
    UHandle h = AZNewHandle(bytes.size());
    EXPECT_NE(h, nullptr);
    if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    zoneHandles_.push_back(h);
    return h;
  }
  void TearDown() override {
    for (UHandle h : zoneHandles_) (void)AZDisposeHandle(h);
    TypedPanelDrawTest::TearDown();
  }
  std::vector<UHandle> zoneHandles_;
  template <typename T>
  void Put(int32 at, const T &value) {
    std::memcpy(*ds_ + at, &value, sizeof value);
  }
  void Type(int32 control, const tdb::Desc &type) {
    const std::vector<uInt8> td = type.Native();
    PanelRecord<PanelDDO>(heap_, control)->typeId = NewTypeIDForTD(heap_, td.data());
  }
  // A solid one-bit picture of w x h.
  int32 Solid(int w, int h) { return OneBitTag(std::vector<std::string>(size_t(h), std::string(size_t(w), '#'))); }
  void Draw(int32 control, const void *data) { (void)oDraw(heap_, control, ObjArg(data), 0, kDrawNormal); }
};

// {i32 count, i32 words...}
std::vector<uInt8> Words(const std::vector<int32> &words) {
  std::vector<uInt8> bytes(4 * words.size());
  std::memcpy(bytes.data(), words.data(), bytes.size());
  return bytes;
}

// A sheet of paper (white) at x, y of w x h holding a text in ZrTest from
// its left edge.
struct Paper {
  int x, y, w, h;
  std::string text;
};
// A picture w x h of green with the papers on it.
std::string PaperPicture(int w, int h, const std::vector<Paper> &papers) {
  std::vector<std::string> rows(size_t(h), std::string(size_t(w), 'g'));
  for (const Paper &p : papers) {
    for (int y = p.y; y < p.y + p.h; ++y)
      for (int x = p.x; x < p.x + p.w; ++x) rows[size_t(y)][size_t(x)] = '.';
    test_face_text::Paint(rows, p.x, p.y, p.text);
  }
  std::string picture = "\n";
  for (const std::string &row : rows) picture += row + "\n";
  return picture;
}

// A multi-label's item list {i32 count, Pascal strings}.
std::vector<uInt8> ItemList(const std::vector<std::string> &items) {
  std::vector<uInt8> bytes = Words({int32(items.size())});
  for (const std::string &item : items) {
    bytes.push_back(uInt8(item.size()));
    bytes.insert(bytes.end(), item.begin(), item.end());
  }
  return bytes;
}

// ---------------------------------------------------------------------
// Colour boxes

// A colour box's swatch (part 41) takes the value as both its colours: red
// paints red; the transparent colour paints the swatch white with the
// transparent mark (a "T": its bar on the first third's row below the top
// edge, its stem down the middle column, one pixel from each edge) and
// stores transparent; no value stores black.
TEST_F(ValueControlsDrawTest, AColourBoxShowsItsValueInItsSwatch) {
  const int32 box = Control(kClassColorBox, 56, 0, D(0, 0, 7, 7));
  Type(box, tdb::Scalar(TypeCode::U32));
  const int32 swatch = Deco(box, 41, D(0, 0, 7, 7), Solid(7, 7), kBlue, kBlue);
  const uInt32 red = kRed, transparent = kTransparentColour;
  Draw(box, &red);
  EXPECT_TRUE(Matches("red", 8, 8, kLegend, R"(
      rrrrrrrg
      rrrrrrrg
      rrrrrrrg
      rrrrrrrg
      rrrrrrrg
      rrrrrrrg
      rrrrrrrg
      gggggggg
  )"));
  EXPECT_EQ(PanelRecord<PanelCosmetic>(heap_, swatch)->colors[1], kRed);
  Draw(box, &transparent);
  EXPECT_TRUE(Matches("transparent", 8, 8, kLegend, R"(
      .......g
      .......g
      .#####.g
      ...#...g
      ...#...g
      ...#...g
      .......g
      gggggggg
  )"));
  EXPECT_EQ(PanelRecord<PanelCosmetic>(heap_, swatch)->colors[0], kTransparentColour);
  EXPECT_EQ(PanelRecord<PanelCosmetic>(heap_, swatch)->colors[1], kTransparentColour);
  Draw(box, nullptr);
  EXPECT_EQ(PanelRecord<PanelCosmetic>(heap_, swatch)->colors[0], 0u);
  // An invalid colour word is stored as black.
  const uInt32 invalid = 0x05000000;
  Draw(box, &invalid);
  EXPECT_EQ(PanelRecord<PanelCosmetic>(heap_, swatch)->colors[0], 0u);
}

// A numeric's radix label (part 15) is given the index of its text's
// display radix: decimal 0, hexadecimal 1, octal 2, binary 3, SI 4; its
// text part (10) shows the value in the text's format.
TEST_F(ValueControlsDrawTest, ANumericGivesItsTextTheValueAndItsRadixLabelTheRadix) {
  const struct {
    const char *format;
    int32 radix;
  } cases[] = {{"%.2f", 0}, {"%x", 1}, {"%o", 2}, {"%b", 3}, {"%p", 4}, {"%d", 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.format);
    const int32 numeric = Control(kClassNumeric, sizeof(PanelNumeric), 0, D(0, 0, 12, 12));
    Type(numeric, tdb::Scalar(TypeCode::DBL));
    const int32 text =
        Label(numeric, kPartNumericText, D(0, 0, 12, 10), "", kWhite, kClassNumericLabel, sizeof(PanelNumericLabel));
    const std::string format = c.format;
    LStrHandle f = reinterpret_cast<LStrHandle>(DSNewHandle(4 + format.size()));
    (**f).cnt = int32(format.size());
    std::memcpy((**f).str, format.data(), format.size());
    handles_.push_back(reinterpret_cast<UHandle>(f));
    PanelRecord<PanelNumericLabel>(heap_, text)->format = reinterpret_cast<UHandle>(f);
    const int32 radix =
        Label(numeric, kPartRadixLabel, D(0, 10, 2, 2), "", kWhite, kClassMultiLabel, sizeof(PanelMultiLabel));
    std::vector<uInt8> list = {5, 0, 0, 0, 0, 0, 0, 0, 0};
    PanelRecord<PanelMultiLabel>(heap_, radix)->items = ZoneBytes(list);
    const double value = 3.14159;
    Draw(numeric, &value);
    EXPECT_EQ(PanelRecord<PanelMultiLabel>(heap_, radix)->currentItem, c.radix);
    PanelRecord<PanelMultiLabel>(heap_, radix)->items = nullptr;
    if (std::string(c.format) == "%.2f") {
      const LStrHandle shown = TextPartText(heap_, text);
      ASSERT_NE(shown, nullptr);
      EXPECT_EQ(std::string(reinterpret_cast<const char *>((**shown).str), size_t((**shown).cnt)), "3.14");
    }
  }
}

// A numeric drawn from its value: its text (part 10, saved showing "W")
// shows the value in the text's format, its radix label (part 15, items
// "A" "B" "W" "i" "l" for the radixes decimal, hexadecimal, octal, binary
// and SI, saved showing item 4, "l") the item of the format's radix.
// ZrTest has no digits or point: "3.14" is four of its blanks, paper only.
TEST_F(ValueControlsDrawTest, ANumericShowsItsValueBesideItsRadixLabel) {
  const struct {
    const char *format;
    double value;
    std::string text, radix;
  } cases[] = {{"%.2f", 3.14, "3.14", "A"}, {"%x", 171, "AB", "B"}};
  SetContent(30, 12);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.format);
    FillDevice(0, 0, 30, 12, kGreen);
    const int32 numeric = Control(kClassNumeric, sizeof(PanelNumeric), 0, D(0, 0, 28, 10));
    Type(numeric, tdb::Scalar(TypeCode::DBL));
    const int32 text =
        Label(numeric, kPartNumericText, D(0, 0, 18, 10), "W", kWhite, kClassNumericLabel, sizeof(PanelNumericLabel));
    const std::string format = c.format;
    LStrHandle f = reinterpret_cast<LStrHandle>(DSNewHandle(4 + format.size()));
    (**f).cnt = int32(format.size());
    std::memcpy((**f).str, format.data(), format.size());
    handles_.push_back(reinterpret_cast<UHandle>(f));
    PanelRecord<PanelNumericLabel>(heap_, text)->format = reinterpret_cast<UHandle>(f);
    const int32 radix =
        Label(numeric, kPartRadixLabel, D(20, 0, 8, 10), "l", kWhite, kClassMultiLabel, sizeof(PanelMultiLabel));
    PanelRecord<PanelMultiLabel>(heap_, radix)->items = ZoneBytes(ItemList({"A", "B", "W", "i", "l"}));
    PanelRecord<PanelMultiLabel>(heap_, radix)->currentItem = 4;
    Draw(numeric, &c.value);
    PanelRecord<PanelMultiLabel>(heap_, radix)->items = nullptr;
    const LStrHandle shown = TextPartText(heap_, text);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>((**shown).str), size_t((**shown).cnt)), c.text);
    EXPECT_TRUE(Matches(c.format, 29, 11, kLegend,
                        PaperPicture(29, 11, {{0, 0, 18, 10, c.text}, {20, 0, 8, 10, c.radix}}).c_str()));
  }
}

// ---------------------------------------------------------------------
// Time stamps

// The time stamp's value is shown in its text's time format in the pinned
// zone (UTC) and the names of the time manager's locale (read from the C
// locale); its arrows are parts 2 and 3 only. The zone is given back, and
// the time manager set up in it again, at the end.
class TimeStampDrawTest : public ValueControlsDrawTest {
 protected:
  static void SetUpTestSuite() {
    const char *zone = std::getenv("TZ");
    savedZone_ = zone ? zone : "";
    hadZone_ = zone != nullptr;
    EnsureManagerCore();
    TimeMgrFinish();
    setenv("TZ", "UTC0", 1);
    tzset();
    ASSERT_EQ(TimeMgrInit(), kErrNone);
  }
  static void TearDownTestSuite() {
    TimeMgrFinish();
    if (hadZone_)
      setenv("TZ", savedZone_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
    EXPECT_EQ(TimeMgrInit(), kErrNone);
  }
  static std::string savedZone_;
  static bool hadZone_;
};
std::string TimeStampDrawTest::savedZone_;
bool TimeStampDrawTest::hadZone_ = false;

// 12:00 on 15 April 2020 in "%<%B>T" is "April": ZrTest draws its A, a
// blank for each of p and r, its i and l. Each arrow (parts 2, 3 and 4,
// two pictures: 0 solid red, 1 empty, its blue paper) shows picture 1
// while the mouse presses it: part 3 does; part 4, no arrow of a time
// stamp, keeps picture 0.
TEST_F(TimeStampDrawTest, ATimeStampShowsItsValueInItsTimeFormat) {
  SetContent(34, 16);
  const int32 stamp = Control(kClassTimeStamp, sizeof(PanelTimeStamp), 0, D(0, 0, 32, 14));
  Type(stamp, tdb::Measure(6, tdb::Cluster({tdb::Scalar(TypeCode::I64), tdb::Scalar(TypeCode::U64)})));
  const int32 text =
      Label(stamp, kPartNumericText, D(0, 0, 26, 10), "B", kWhite, kClassNumericLabel, sizeof(PanelNumericLabel));
  const std::string format = "%<%B>T";
  LStrHandle f = reinterpret_cast<LStrHandle>(DSNewHandle(4 + format.size()));
  (**f).cnt = int32(format.size());
  std::memcpy((**f).str, format.data(), format.size());
  handles_.push_back(reinterpret_cast<UHandle>(f));
  PanelRecord<PanelNumericLabel>(heap_, text)->format = reinterpret_cast<UHandle>(f);
  const int32 size = int32(offsetof(PanelMultiCosmetic, images)) + 2 * 4;
  int32 arrows[3] = {};
  for (int16 id : {2, 3, 4}) {
    const int16 top = int16(5 * (id - 2));
    arrows[id - 2] = Deco(stamp, id, D(28, top, 4, 4), Solid(4, 4), kRed, kBlue, kClassMultiCosmetic, size);
    PanelMultiCosmetic *m = PanelRecord<PanelMultiCosmetic>(heap_, arrows[id - 2]);
    m->count = 2;
    m->images[0] = m->cosmetic.imageTag;
    m->images[1] = OneBitTag({"....", "....", "....", "...."});
  }
  // 2020-04-15 12:00:00 UTC: 1586952000 seconds after 1970, 2082844800
  // more after 1904.
  QJTime value = {};
  QJTimeSetSeconds(value, int64(1586952000) + 2082844800);
  const char *kPicture = R"(
      ................#.........ggrrrrg
      ..#...........#.#.........ggrrrrg
      .#.#............#.........ggrrrrg
      #...#.........#.#.........ggrrrrg
      #...#.........#.#.........ggggggg
      #####.........#.#.........ggbbbbg
      #...#.........#.#.........ggbbbbg
      #...#.........#.#.........ggbbbbg
      ..........................ggbbbbg
      ..........................ggggggg
      ggggggggggggggggggggggggggggrrrrg
      ggggggggggggggggggggggggggggrrrrg
      ggggggggggggggggggggggggggggrrrrg
      ggggggggggggggggggggggggggggrrrrg
      ggggggggggggggggggggggggggggggggg
  )";
  FillDevice(0, 0, 34, 16, kGreen);
  SwapDrawObj(heap_, arrows[1], nullptr, nullptr, 1);
  Draw(stamp, &value);
  SwapDrawObj(nullptr, 0, nullptr, nullptr, 1);
  const LStrHandle shown = TextPartText(heap_, text);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>((**shown).str), size_t((**shown).cnt)), "April");
  EXPECT_TRUE(Matches("April, part 3 pressed", 33, 15, kLegend, kPicture));
}

// ---------------------------------------------------------------------
// Rings

class RingDrawTest : public ValueControlsDrawTest {
 protected:
  // A ring of I32 with its item text part (12) at the device rect, item
  // texts count empty strings, its private data {flags, values} at
  // kPrivateAt.
  int32 Ring(UHandle flags, UHandle values, int32 texts, const Rect &textRect = D(0, 0, 6, 4)) {
    const int32 ring = Control(kClassRing, sizeof(PanelRing), 0, D(0, 0, 8, 8));
    Type(ring, tdb::Scalar(TypeCode::I32));
    PanelRecord<PanelRing>(heap_, ring)->items.dsOffset = kPrivateAt;
    Put(kPrivateAt, flags);
    Put(kPrivateAt + 4, values);
    text_ = Label(ring, kPartMultiLabel, textRect, "", kWhite, kClassMultiLabel, sizeof(PanelMultiLabel));
    std::vector<uInt8> list = Words({texts});
    list.resize(list.size() + size_t(texts), 0);
    PanelRecord<PanelMultiLabel>(heap_, text_)->items = ZoneBytes(list);
    return ring;
  }
  void TearDown() override {
    if (text_) PanelRecord<PanelMultiLabel>(heap_, text_)->items = nullptr;
    ValueControlsDrawTest::TearDown();
  }
  uInt32 TextFlags() { return PanelPartOf(heap_, text_)->flags; }
  int32 Shown() { return PanelRecord<PanelMultiLabel>(heap_, text_)->currentItem; }
  int32 text_ = 0;
};

// A value no item carries shows item 0 marked unmatched (flags 0x8000000
// and stale); a matched value clears the mark and leaves the text stale so
// that it is remade.
TEST_F(RingDrawTest, AnUnmatchedValueShowsItemZeroMarked) {
  const int32 ring = Ring(nullptr, Bytes(Words({3, 5, 7, 9})), 3);
  const int32 nine = 9, eight = 8;
  Draw(ring, &nine);
  EXPECT_EQ(Shown(), 2);
  EXPECT_EQ(TextFlags() & 0x8000000u, 0u);
  Draw(ring, &eight);
  EXPECT_EQ(Shown(), 0);
  EXPECT_EQ(TextFlags() & 0x8000000u, 0x8000000u);
  Draw(ring, &nine);
  EXPECT_EQ(Shown(), 2);
  EXPECT_EQ(TextFlags() & 0x8000000u, 0u);
}

// The pictures of those steps: the item text (part 12, items "A" and "B"
// carried by the values 5 and 7) shows the item a value names; an
// unmatched value (171) is shown in angle brackets, formatted in the
// display format ("%x") of the ring's numeric text (part 10, hidden), the
// value read through the ring's data controller: "<AB>", each bracket a
// ZrTest blank of 4 pixels. Matched again, the item shows again.
TEST_F(RingDrawTest, AnUnmatchedValueShowsInAngleBrackets) {
  SetContent(24, 12);
  const int32 ring = Ring(nullptr, Bytes(Words({2, 5, 7})), 2, D(0, 0, 22, 10));
  PanelRecord<PanelMultiLabel>(heap_, text_)->items = ZoneBytes(ItemList({"A", "B"}));
  const int32 number =
      Label(ring, kPartNumericText, D(0, 0, 22, 10), "", kWhite, kClassNumericLabel, sizeof(PanelNumericLabel));
  PanelPartOf(heap_, number)->flags |= kPartHidden;
  const std::string format = "%x";
  LStrHandle f = reinterpret_cast<LStrHandle>(DSNewHandle(4 + format.size()));
  (**f).cnt = int32(format.size());
  std::memcpy((**f).str, format.data(), format.size());
  handles_.push_back(reinterpret_cast<UHandle>(f));
  PanelRecord<PanelNumericLabel>(heap_, number)->format = reinterpret_cast<UHandle>(f);
  const int32 controller = OnPanel(ring);
  constexpr int32 kValueAt = 200;  // the controller's area: a transfer header, then the value
  PanelRecord<PanelFPDCO>(heap_, controller)->place.dsOffset = kValueAt;
  const struct {
    const char *what;
    int32 value;
    std::string shown;
  } steps[] = {{"carried by item 1", 7, "B"}, {"unmatched", 171, "<AB>"}, {"carried by item 0", 5, "A"}};
  for (const auto &step : steps) {
    SCOPED_TRACE(step.what);
    Put(kValueAt + 12, step.value);
    FillDevice(0, 0, 24, 12, kGreen);
    Draw(ring, &step.value);
    EXPECT_TRUE(Matches(step.what, 23, 11, kLegend, PaperPicture(23, 11, {{0, 0, 22, 10, step.shown}}).c_str()));
  }
}

// Which item a value names: the carrier of the value (searched from the
// item shown), without item values the value itself, unmatched outside
// the item texts unless the ring is an enumeration or shows pictures;
// indexes past 0xFFFF are pinned.
TEST_F(RingDrawTest, TheItemAValueNames) {
  const struct {
    const char *what;
    bool values;
    int32 value;
    int32 index;
    bool unmatched;
  } cases[] = {
      {"carried", true, 7, 1, false},
      {"not carried", true, 6, 0, true},
      {"no values: in range", false, 2, 2, false},
      {"no values: past the texts", false, 3, 0, true},
      {"no values: negative", false, -1, 0, true},
      {"no values: huge", false, 70000, 0, true},
  };
  for (const auto &c : cases) {
    const int32 ring = Ring(nullptr, c.values ? Bytes(Words({3, 5, 7, 9})) : nullptr, 3);
    bool unmatched = false;
    EXPECT_EQ(RingItemIndex(heap_, ring, &c.value, &unmatched), c.index) << c.what;
    EXPECT_EQ(unmatched, c.unmatched) << c.what;
  }
  // An enumeration takes any index; a signed index past 0xFFFF is pinned.
  const int32 ring = Ring(nullptr, nullptr, 3);
  Type(ring, tdb::Enum(0x16, {"a", "b", "c"}));
  const uInt16 five = 5;
  bool unmatched = true;
  EXPECT_EQ(RingItemIndex(heap_, ring, &five, &unmatched), 5);
  EXPECT_FALSE(unmatched);
  const int32 picture = Ring(nullptr, nullptr, 3);
  (void)Deco(picture, 14, D(0, 0, 4, 4), 0, 0, 0);
  const int32 big = 70000;
  EXPECT_EQ(RingItemIndex(heap_, picture, &big, &unmatched), 0xFFFF);
  EXPECT_FALSE(unmatched);
}

// A disabled item is dimmed inside its text part (inset by 1) in the
// part's second colour: white paper dimmed towards blue keeps 0.4 of each
// channel and takes 0.6 of blue's.
TEST_F(RingDrawTest, ADisabledItemIsDimmed) {
  const int32 ring = Ring(Bytes(Words({2, 0, 1})), Bytes(Words({2, 5, 7})), 2);
  PanelRecord<PanelCosmetic>(heap_, text_)->colors[1] = kBlue;
  const int32 five = 5, seven = 7;
  Draw(ring, &five);
  text_picture::Legend legend = kLegend;
  legend.push_back({'d', 0x6666FF});
  EXPECT_TRUE(Matches("enabled item", 7, 5, legend, R"(
      ......g
      ......g
      ......g
      ......g
      ggggggg
  )"));
  Draw(ring, &seven);
  EXPECT_TRUE(Matches("disabled item", 7, 5, legend, R"(
      ......g
      .dddd.g
      .dddd.g
      ......g
      ggggggg
  )"));
  EXPECT_EQ(RingItemDisabled(heap_, ring, 1), 1);
  EXPECT_EQ(RingItemDisabled(heap_, ring, 9), 1);  // pinned to the last item
  EXPECT_EQ(RingItemDisabled(heap_, ring, -3), 0);
}

// Item flags from a stored VI whose count runs past the handle are read
// only as far as the handle holds; a ring without private data warns and
// answers enabled.
TEST_F(RingDrawTest, ItemFlagsAreReadOnlyWithinTheirHandle) {
  const int32 ring = Ring(Bytes(Words({1000, 0, 1})), nullptr, 2);
  EXPECT_EQ(RingItemDisabled(heap_, ring, 1), 1);
  EXPECT_EQ(RingItemDisabled(heap_, ring, 500), 1);
  const int32 numeric = Control(kClassNumeric, sizeof(PanelNumeric), 0, D(0, 0, 4, 4));
  EXPECT_EQ(RingItemDisabled(heap_, numeric, 0), 0);
}

// A picture ring shown a new value: its picture (part 14) is drawn inside
// the ring's content (part 28 inset by 1), never past it; a disabled item
// is drawn again over the content and dimmed inside the picture's bounds
// inset by 1 (red towards blue keeps 0.4 of red and takes 0.6 of blue), as
// is its text (white towards blue). Showing the disabled item again, with
// no old value, dims a fresh drawing, not the old dimming; an enabled item
// after it is drawn without the dimming. A picture drawn only by the
// window update is invalidated, not dimmed.
TEST_F(RingDrawTest, APictureRingShowsItsItemClippedAndDimsADisabledOne) {
  const int32 ring = Ring(Bytes(Words({2, 0, 1})), Bytes(Words({2, 5, 7})), 2, D(12, 0, 4, 4));
  PanelRecord<PanelCosmetic>(heap_, text_)->colors[1] = kBlue;
  (void)Deco(ring, kPartContent, D(0, 0, 8, 8), Solid(8, 8), kYellow, kYellow);
  const int32 size = int32(offsetof(PanelMultiCosmetic, images)) + 2 * 4;
  const int32 picture = Deco(ring, 14, D(2, 2, 8, 8), Solid(8, 8), kRed, kBlue, kClassMultiCosmetic, size);
  PanelMultiCosmetic *m = PanelRecord<PanelMultiCosmetic>(heap_, picture);
  m->count = 2;
  m->images[0] = m->cosmetic.imageTag;
  m->images[1] = Solid(8, 8);
  text_picture::Legend legend = kLegend;
  legend.push_back({'d', 0x660099});  // red dimmed towards blue
  legend.push_back({'w', 0x6666FF});  // white dimmed towards blue
  const char *enabledFirst = R"(
      gggggggggggg....
      gggggggggggg....
      ggrrrrrggggg....
      ggrrrrrggggg....
      ggrrrrrggggggggg
      ggrrrrrggggggggg
      ggrrrrrggggggggg
      gggggggggggggggg
      gggggggggggggggg
      gggggggggggggggg
  )";
  const char *disabled = R"(
      gggggggggggg....
      gyyyyyyggggg.ww.
      gyrrrrrggggg.ww.
      gyrddddggggg....
      gyrddddggggggggg
      gyrddddggggggggg
      gyrddddggggggggg
      gggggggggggggggg
      gggggggggggggggg
      gggggggggggggggg
  )";
  const char *enabledAgain = R"(
      gggggggggggg....
      gyyyyyyggggg....
      gyrrrrrggggg....
      gyrrrrrggggg....
      gyrrrrrggggggggg
      gyrrrrrggggggggg
      gyrrrrrggggggggg
      gggggggggggggggg
      gggggggggggggggg
      gggggggggggggggg
  )";
  const int32 five = 5, seven = 7;
  const struct {
    const char *what;
    const int32 *oldValue;
    const int32 *newValue;
    int16 shown;
    const char *picture;
  } steps[] = {
      {"an enabled item, first shown", nullptr, &five, 0, enabledFirst},
      {"a disabled item", &five, &seven, 1, disabled},
      {"the disabled item again, no old value", nullptr, &seven, 1, disabled},
      {"an enabled item after it", &seven, &five, 0, enabledAgain},
  };
  for (const auto &s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(oDisplayVal(heap_, ring, ObjArg(s.oldValue), ObjArg(s.newValue)), 0);
    EXPECT_EQ(PanelRecord<PanelMultiCosmetic>(heap_, picture)->current, s.shown);
    EXPECT_TRUE(Matches(s.what, 16, 10, legend, s.picture));
  }
  PanelPartOf(heap_, picture)->flags |= kPartInvalidateOnly;
  EXPECT_NE(oDisplayVal(heap_, ring, ObjArg(&five), ObjArg(&seven)) & kDisplayInvalidated, 0);
  EXPECT_TRUE(Matches("a disabled item drawn by the window update", 12, 10, legend, R"(
      gggggggggggg
      gyyyyyyggggg
      gyrrrrrggggg
      gyrrrrrggggg
      gyrrrrrggggg
      gyrrrrrggggg
      gyrrrrrggggg
      gggggggggggg
      gggggggggggg
      gggggggggggg
  )"));
}

// ---------------------------------------------------------------------
// Combo boxes

class ComboDrawTest : public ValueControlsDrawTest {
 protected:
  int32 Combo(UHandle values) {
    const int32 combo = Control(kClassComboBox, sizeof(PanelComboBox), 0, D(0, 0, 8, 6));
    Type(combo, tdb::Str());
    PanelRecord<PanelComboBox>(heap_, combo)->priv.dsOffset = kPrivateAt;
    Put(kPrivateAt, int32(-1));
    Put(kPrivateAt + 4, values);
    return combo;
  }
  LStrHandle Str(const std::string &s) {
    LStrHandle h = reinterpret_cast<LStrHandle>(DSNewHandle(4 + s.size()));
    (**h).cnt = int32(s.size());
    std::memcpy((**h).str, s.data(), s.size());
    handles_.push_back(reinterpret_cast<UHandle>(h));
    return h;
  }
  // The list part 8004 with its header {count, 8 bytes} and records
  // {display text handle, 8 bytes} at kListAt.
  void ListPart(int32 combo, int32 count, const std::vector<LStrHandle> &texts) {
    const int32 list = Place(heap_, kClassListbox, 48, combo, 8004);
    PanelPartOf(heap_, list)->flags |= kPartHidden;
    *PanelRecord<int32>(heap_, list + 40) = kListAt;
    Put(kListAt, count);
    for (size_t i = 0; i < texts.size(); ++i) Put(kListAt + 12 + 12 * int32(i), texts[i]);
  }
};

// A combo box without items dims its drop button (part 79) inside its
// bounds inset by 1 with the button's second colour: red towards yellow
// keeps red and takes 0.6 of yellow's green.
TEST_F(ComboDrawTest, AComboBoxWithoutItemsDimsItsDropButton) {
  text_picture::Legend legend = kLegend;
  legend.push_back({'o', 0xFF9900});
  for (bool items : {false, true}) {
    SCOPED_TRACE(items ? "with items" : "without items");
    FillDevice(0, 0, 16, 16, kGreen);
    const LStrHandle a = Str("a");
    std::vector<uInt8> values = Words({1});
    values.resize(8);
    std::memcpy(values.data() + 4, &a, 4);
    const int32 combo = Combo(items ? Bytes(values) : nullptr);
    (void)Deco(combo, 79, D(0, 0, 6, 4), Solid(6, 4), kRed, kYellow);
    Draw(combo, &a);
    EXPECT_TRUE(Matches("drop button", 7, 5, legend,
                        items ? R"(
        rrrrrrg
        rrrrrrg
        rrrrrrg
        rrrrrrg
        ggggggg
    )"
                              : R"(
        rrrrrrg
        roooorg
        roooorg
        rrrrrrg
        ggggggg
    )"));
  }
}

// An I/O name (Tag) draws as a string; no list of names has a source yet,
// so its list is empty and its browse button (part 79) is dimmed, and its
// name (part 11) is dimmed, naming no known resource: both inside their
// bounds inset by 1, with their second colours (red towards yellow keeps
// red and takes 0.6 of yellow's green). A hidden browse button is left.
TEST_F(ComboDrawTest, AnIONameWithoutKnownNamesDimsItsBrowseButtonAndName) {
  text_picture::Legend legend = kLegend;
  legend.push_back({'o', 0xFF9900});
  for (bool hidden : {false, true}) {
    SCOPED_TRACE(hidden ? "browse button hidden" : "browse button shown");
    FillDevice(0, 0, 16, 16, kGreen);
    const int32 tag = Control(kClassTag, sizeof(PanelDDO), 0, D(0, 0, 14, 4));
    Type(tag, tdb::Str());
    const int32 button = Deco(tag, 79, D(8, 0, 6, 4), Solid(6, 4), kRed, kYellow);
    if (hidden) PanelPartOf(heap_, button)->flags |= kPartHidden;
    (void)Deco(tag, kPartStringText, D(0, 0, 6, 4), Solid(6, 4), kRed, kYellow);
    Draw(tag, nullptr);
    EXPECT_TRUE(Matches("name and browse button", 15, 5, legend,
                        hidden ? R"(
        rrrrrrggggggggg
        roooorggggggggg
        roooorggggggggg
        rrrrrrggggggggg
        ggggggggggggggg
    )"
                               : R"(
        rrrrrrggrrrrrrg
        roooorggroooorg
        roooorggroooorg
        rrrrrrggrrrrrrg
        ggggggggggggggg
    )"));
  }
}

// The list part's record of a found item holds its display text; an item
// past the list's count, or a list the data space does not hold, is not
// found (a stored list that lies is not read past its end).
TEST_F(ComboDrawTest, TheListPartRecordOfAnItem) {
  const LStrHandle a = Str("a"), b = Str("b"), shownB = Str("Bee");
  std::vector<uInt8> values = Words({2});
  values.resize(12);
  std::memcpy(values.data() + 4, &a, 4);
  std::memcpy(values.data() + 8, &b, 4);
  const int32 combo = Combo(Bytes(values));
  UPtr record = nullptr;
  EXPECT_EQ(ComboFindItem(heap_, combo, b, &record), 1);  // no list part: no record
  EXPECT_EQ(record, nullptr);
  ListPart(combo, 2, {Str("Ay"), shownB});
  EXPECT_EQ(ComboFindItem(heap_, combo, b, &record), 1);
  ASSERT_NE(record, nullptr);
  LStrHandle text;
  std::memcpy(&text, record, 4);
  EXPECT_EQ(text, shownB);
  EXPECT_EQ(ComboFindItem(heap_, combo, Str("c"), &record), -2);
  EXPECT_EQ(record, nullptr);
  Put(kListAt, int32(1));  // the list holds one record: item 1 lies past it
  EXPECT_EQ(ComboFindItem(heap_, combo, b, &record), -2);
  EXPECT_EQ(record, nullptr);
  Put(kListAt, int32(2));
  *PanelRecord<int32>(heap_, FindPart(heap_, combo, 8004, 0) + 40) = 250;  // records past the data space
  EXPECT_EQ(ComboFindItem(heap_, combo, b, &record), -2);
  EXPECT_EQ(ComboListCount(heap_, combo), -1);
}

// ---------------------------------------------------------------------
// Strings

// The ZrTest glyphs "A" and "B" (rows 1 to 7 of a 10-row line, advances
// of 6), and a picture of white paper w x h with the text from the left
// edge, green beyond.
const std::vector<std::string> kGlyphA = {"..#..", ".#.#.", "#...#", "#...#", "#####", "#...#", "#...#"};
const std::vector<std::string> kGlyphB = {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."};
std::string TextPicture(int w, int h, const std::string &text) {
  std::vector<std::string> rows(size_t(h + 1), std::string(size_t(w), '.') + "g");
  rows.back() = std::string(size_t(w + 1), 'g');
  size_t x = 0;
  for (const char ch : text) {
    // Characters ZrTest lacks are drawn as its blank (4 pixels wide).
    if (ch != 'A' && ch != 'B') {
      x += 4;
      continue;
    }
    const std::vector<std::string> &glyph = ch == 'A' ? kGlyphA : kGlyphB;
    for (size_t r = 0; r < glyph.size(); ++r)
      for (size_t c = 0; c < glyph[r].size(); ++c)
        if (glyph[r][c] == '#') rows[1 + r][x + c] = '#';
    x += 6;
  }
  std::string picture = "\n";
  for (const std::string &row : rows) picture += row + "\n";
  return picture;
}

// A string shows its value in its text part (11); a combo box shows the
// display text of the item that carries its value, and a value no item
// carries in angle brackets when its text is locked (0x400).
TEST_F(ComboDrawTest, StringsShowTheirValueOrTheItemsDisplayText) {
  FillDevice(0, 0, 20, 12, kGreen);
  const int32 string = Control(kClassString, 40, 0, D(0, 0, 18, 10));
  const int32 text = Label(string, kPartStringText, D(0, 0, 18, 10), "", kWhite);
  const LStrHandle ab = Str("AB");
  Draw(string, &ab);
  EXPECT_TRUE(Matches("a string", 19, 11, kLegend, TextPicture(18, 10, "AB").c_str()));
  (void)text;

  const LStrHandle a = Str("a"), b = Str("b");
  std::vector<uInt8> values = Words({2});
  values.resize(12);
  std::memcpy(values.data() + 4, &a, 4);
  std::memcpy(values.data() + 8, &b, 4);
  const int32 combo = Combo(Bytes(values));
  const int32 comboText = Label(combo, kPartStringText, D(0, 0, 18, 10), "", kWhite);
  ListPart(combo, 2, {Str("BBA"), Str("A")});
  FillDevice(0, 0, 20, 12, kGreen);
  Draw(combo, &a);
  EXPECT_TRUE(Matches("an item's display text", 19, 11, kLegend, TextPicture(18, 10, "BBA").c_str()));
  PanelPartOf(heap_, comboText)->flags |= kPartTextLocked;
  const LStrHandle other = Str("B");
  FillDevice(0, 0, 20, 12, kGreen);
  Draw(combo, &other);
  EXPECT_TRUE(Matches("a value no item carries", 19, 11, kLegend, TextPicture(18, 10, "<B>").c_str()));
  EXPECT_EQ(PanelPartOf(heap_, comboText)->flags & 0x8000000u, 0x8000000u);
  FillDevice(0, 0, 20, 12, kGreen);
  Draw(combo, &b);
  EXPECT_EQ(PanelPartOf(heap_, comboText)->flags & 0x8000000u, 0u);
  EXPECT_TRUE(Matches("matched again", 19, 11, kLegend, TextPicture(18, 10, "A").c_str()));
}

// ---------------------------------------------------------------------
// Paths

// A path control holding not-a-path draws a line in its part 43's first
// colour rising from (left, bottom - m - 1) to (right - 1, top + m),
// m = ((min(h, w) >> 1) + 1) >> 1, both end pixels painted as the engine's
// lines are; a valid path draws no line.
TEST_F(ValueControlsDrawTest, APathHoldingNotAPathDrawsTheDiagonal) {
  const int32 control = Control(kClassPath, 48, 0, D(0, 0, 8, 6));
  Type(control, tdb::Str(-1, TypeCode::Path));
  (void)Deco(control, 43, D(0, 0, 8, 6), 0, kRed, kWhite);
  Path notAPath = FNotAPath(nullptr);
  ASSERT_NE(notAPath, nullptr);
  FillDevice(0, 0, 9, 7, kWhite);
  Draw(control, &notAPath);
  // m = 2: from (0, 3) to (7, 2).
  EXPECT_TRUE(Matches("not a path", 8, 6, kLegend, R"(
      ........
      ........
      ....rrrr
      rrrr....
      ........
      ........
  )"));
  Path root = nullptr;
  ASSERT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>("/"), 1, &root), kErrNone);
  FillDevice(0, 0, 9, 7, kWhite);
  Draw(control, &root);
  EXPECT_TRUE(Matches("a path", 8, 6, kLegend, R"(
      ........
      ........
      ........
      ........
      ........
      ........
  )"));
  (void)FDisposePath(notAPath);
  (void)FDisposePath(root);
}

// ---------------------------------------------------------------------
// Booleans

class BoolDrawTest : public ValueControlsDrawTest {
 protected:
  // A Boolean whose face (part 21) is a multi-picture decoration of n
  // pictures.
  int32 Boolean(int16 pictures, uInt32 flags = 0) {
    const int32 b = Control(kClassBoolean, 48, 0, D(0, 0, 6, 6));
    Type(b, tdb::Scalar(TypeCode::Boolean));
    PanelPartOf(heap_, b)->flags |= flags;
    face_ = Deco(b, kPartBooleanButton, D(0, 0, 6, 6), 0, kRed, kBlue, kClassMultiCosmetic,
                 int32(sizeof(PanelMultiCosmetic) + 4 * (pictures - 1)));
    for (int16 k = 0; k < pictures; ++k) {
      const int32 tag = OneBitTag(FaceRows(k));
      PanelRecord<PanelMultiCosmetic>(heap_, face_)->images[k] = tag;
    }
    PanelRecord<PanelMultiCosmetic>(heap_, face_)->count = pictures;
    return b;
  }
  // Picture k of a face: its row k set.
  static std::vector<std::string> FaceRows(int k) {
    std::vector<std::string> rows(6, "......");
    rows[size_t(k)] = "######";
    return rows;
  }
  // The face showing picture k: its set row red, the others its blue
  // paper, green right of it and below.
  static std::string FacePicture(int k) {
    std::string picture = "\n";
    for (const std::string &row : FaceRows(k)) {
      for (const char c : row) picture += c == '#' ? 'r' : 'b';
      picture += "g\n";
    }
    return picture + "ggggggg\n";
  }
  int32 Shown() { return PanelRecord<PanelMultiCosmetic>(heap_, face_)->current; }
  int32 face_ = 0;
};

// The face shows the value's picture, the pressed pictures 2 (true) and 3
// while the mouse presses a Boolean with flag 0x40000, and while the
// mouse is over a control 2 and 3, or 4 and 5 for a face of six pictures;
// indicators and disabled controls show no mouse-over pictures. Picture k
// of a face has its row k set, so each index shows as its own row.
TEST_F(BoolDrawTest, TheFaceShowsThePictureOfTheValueAndTheMouse) {
  const struct {
    const char *what;
    int16 pictures;
    uInt32 flags;
    bool over, pressed, value;
    int32 shown;
  } cases[] = {
      {"false", 6, 0, false, false, false, 0},
      {"true", 6, 0, false, false, true, 1},
      {"over, six pictures, true", 6, 0, true, false, true, 4},
      {"over, six pictures, false", 6, 0, true, false, false, 5},
      {"over, four pictures, true", 4, 0, true, false, true, 2},
      {"over, four pictures, false", 4, 0, true, false, false, 3},
      {"over an indicator", 6, kPartIndicator, true, false, true, 1},
      {"over a disabled control", 6, kPartDisabled, true, false, true, 1},
      {"pressed, true", 6, 0x40000, false, true, true, 2},
      {"pressed, false", 6, 0x40000, true, true, false, 3},
      {"pressed without flag 0x40000", 6, 0, false, true, true, 1},
  };
  for (const auto &c : cases) {
    const int32 b = Boolean(c.pictures, c.flags);
    gMouseOver = c.over ? MouseOverPair{heap_, b} : MouseOverPair{nullptr, 0};
    if (c.pressed) SwapDrawObj(heap_, b, nullptr, nullptr, 1);
    const uInt8 value = c.value ? 1 : 0;
    FillDevice(0, 0, 16, 16, kGreen);
    Draw(b, &value);
    SwapDrawObj(nullptr, 0, nullptr, nullptr, 1);
    gMouseOver = MouseOverPair{nullptr, 0};
    EXPECT_EQ(Shown(), c.shown) << c.what;
    EXPECT_TRUE(Matches(c.what, 7, 7, kLegend, FacePicture(c.shown).c_str()));
  }
}

// ---------------------------------------------------------------------
// Placeholders

// A user item without a procedure shows a white placeholder framed in
// black with its size as text, clipped to it: the frame and the white
// row inside its top edge.
TEST_F(ValueControlsDrawTest, AUserItemShowsAPlaceholder) {
  const int32 item = Control(kClassUserItem, 40, 0, D(0, 0, 16, 14));
  Draw(item, nullptr);
  EXPECT_TRUE(Matches("user item's top", 16, 2, kLegend, R"(
      ################
      #..............#
  )"));
  const std::vector<uint32_t> pixels = draw_fixture::ReadPixels(0, 13, 17, 2);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(pixels[size_t(x)] & 0xFFFFFF, kBlack) << "bottom edge " << x;
  for (int x = 0; x < 16; ++x) EXPECT_EQ(pixels[size_t(17 + x)] & 0xFFFFFF, kGreen) << "below " << x;
}

// A dialog's user item is drawn by the dialog's filter procedure: the draw
// event reaches it through the panel window's event procedure, or straight
// from the item while the panel is printed or recorded (draw mode 2), with
// the item number (its controller's place in the panel's element list,
// from 1), the item's rect and the dialog's user datum; no placeholder is
// drawn. The test procedure paints the rect it is given, inset by 2, red.
class UserItemDrawTest : public ValueControlsDrawTest {
 protected:
  static int32 PaintItem(WEventRec *event, ObjHeap, int32 datum) {
    if (event->kind != kDlgEvtUserItemDraw) return 0;
    seen_ = *event;
    datum_ = datum;
    ++calls_;
    const int32 topLeft = event->GetI32(kDlgEvtTopLeftWord), bottomRight = event->GetI32(kDlgEvtBottomRightWord);
    Rect r{int16(topLeft & 0xFFFF), int16(topLeft >> 16), int16(bottomRight & 0xFFFF), int16(bottomRight >> 16)};
    DInsetRect(&r, 2, 2);
    DSelectNormPen(kRed, kRed);
    DPaintRect(&r);
    return 1;
  }
  void SetDialogProc(DlgFilterProc proc) {
    std::memcpy(reinterpret_cast<uInt8 *>(*heap_) + (*heap_)->root + kHdrExtDialogProc, &proc, sizeof proc);
  }
  static WEventRec seen_;
  static int32 datum_, calls_;
};
WEventRec UserItemDrawTest::seen_;
int32 UserItemDrawTest::datum_, UserItemDrawTest::calls_;

TEST_F(UserItemDrawTest, ADialogsFilterProcedureDrawsItsUserItems) {
  (void)OnPanel(Control(kClassNumeric, sizeof(PanelNumeric), 0, D(20, 20, 4, 4)));
  const int32 item = Control(kClassUserItem, 40, 0, D(0, 0, 16, 14));
  (void)OnPanel(item);
  const WindHandle window = WCurrentPortWindow();
  const WEventProc oldProc = WGetEventProc(window);
  const intptr_t oldRef = WGetRefCon(window);
  WSetEventProc(window, PanelWindowProc);
  WSetRefCon(window, intptr_t(heap_));
  std::memcpy(reinterpret_cast<uInt8 *>(*heap_) + (*heap_)->root + kHdrExtWindow, &window, sizeof window);
  SetDialogProc(&PaintItem);
  DlgSetData(heap_, 77);
  const char *const kPainted = R"(
      gggggggggggggggg
      gggggggggggggggg
      ggrrrrrrrrrrrrgg
      ggrrrrrrrrrrrrgg
      ggrrrrrrrrrrrrgg
      ggrrrrrrrrrrrrgg
      ggrrrrrrrrrrrrgg
      ggrrrrrrrrrrrrgg
      ggrrrrrrrrrrrrgg
      ggrrrrrrrrrrrrgg
      ggrrrrrrrrrrrrgg
      ggrrrrrrrrrrrrgg
      gggggggggggggggg
      gggggggggggggggg
  )";
  const Rect bounds = PanelPartOf(heap_, item)->bounds;
  for (const int32 mode : {0, 2}) {
    SCOPED_TRACE(mode);
    FillDevice(0, 0, 16, 16, kGreen);
    calls_ = 0;
    gPanelDrawMode = mode;
    Draw(item, nullptr);
    gPanelDrawMode = 0;
    EXPECT_EQ(calls_, 1);
    EXPECT_EQ(seen_.window, window);
    EXPECT_EQ(seen_.GetI32(kDlgEvtItemWord), 2) << "the second controller of the panel";
    EXPECT_EQ(seen_.GetI32(kDlgEvtTopLeftWord), int32(uInt16(bounds.top) | (uInt32(uInt16(bounds.left)) << 16)));
    EXPECT_EQ(seen_.GetI32(kDlgEvtBottomRightWord),
              int32(uInt16(bounds.bottom) | (uInt32(uInt16(bounds.right)) << 16)));
    EXPECT_EQ(datum_, 77);
    EXPECT_TRUE(Matches("the procedure's picture", 16, 14, kLegend, kPainted));
  }
  // Without the procedure the item shows its placeholder again.
  SetDialogProc(nullptr);
  calls_ = 0;
  Draw(item, nullptr);
  EXPECT_EQ(calls_, 0);
  EXPECT_TRUE(Matches("placeholder's top", 16, 2, kLegend, R"(
      ################
      #..............#
  )"));
  WSetEventProc(window, oldProc);
  WSetRefCon(window, oldRef);
  const WindHandle none = 0;
  std::memcpy(reinterpret_cast<uInt8 *>(*heap_) + (*heap_)->root + kHdrExtWindow, &none, sizeof none);
}

// A plug-in control whose plug-in cannot be asked draws nothing at all,
// not even a greyed control's dimming, unless its VI asks for the
// placeholder, which is white and framed in black.
TEST_F(ValueControlsDrawTest, APlugInControlWithoutItsPlugInDrawsNothingOrItsPlaceholder) {
  const int32 control = Control(kClassPlugInControl, 60, 0, D(0, 0, 16, 14));
  PanelPartOf(heap_, control)->flags |= kPartGreyed;
  Draw(control, nullptr);
  EXPECT_TRUE(Matches("nothing", 16, 2, kLegend, R"(
      gggggggggggggggg
      gggggggggggggggg
  )"));
  vi_->viFlags4 |= 0x80000;
  PanelPartOf(heap_, control)->flags &= ~kPartGreyed;
  Draw(control, nullptr);
  EXPECT_TRUE(Matches("placeholder's top", 16, 2, kLegend, R"(
      ################
      #..............#
  )"));
  vi_->viFlags4 &= ~0x80000u;
}

// ---------------------------------------------------------------------
// Colour ramps

class RampTest : public ValueControlsDrawTest {
 protected:
  // A scale whose private data lies at kScaleAt, stops {value, colour}.
  int32 Scale(double min, double max, const std::vector<std::pair<double, DColor>> &stops, uInt32 flags = 0) {
    const int32 scale = Place(heap_, kClassScale, sizeof(PanelScale), 0, kPartSlideScale);
    PanelPartOf(heap_, scale)->flags |= flags;
    PanelRecord<PanelScale>(heap_, scale)->priv.dsOffset = kScaleAt;
    Put(kScaleAt + kScaleMapMin, min);
    Put(kScaleAt + kScaleMapMax, max);
    Put(kScaleAt + kScaleMapBelowColour, DColor(kYellow));
    Put(kScaleAt + kScaleMapAboveColour, DColor(kGreen));
    std::vector<uInt8> list = Words({int32(stops.size())});
    for (const auto &[value, colour] : stops) {
      const size_t at = list.size();
      list.resize(at + kScaleStopSize);
      std::memcpy(list.data() + at, &value, 8);
      std::memcpy(list.data() + at + 8, &colour, 4);
    }
    Put(kScaleAt + kScaleMapStops, stops.empty() ? UHandle(nullptr) : Bytes(list));
    return scale;
  }
  // The scale's axis from device row `bottom` (the minimum) to `top`.
  void Axis(int16 bottom, int16 top) {
    Put(kScaleAt + kScaleMapPixelStart, int16(bottom + gPort.originV));
    Put(kScaleAt + kScaleMapPixelEnd, int16(top + gPort.originV));
  }
};

// Colours of values: below the first stop the below-range colour, at the
// last stop its colour, past it the above-range colour; between stops the
// blend, each channel truncated; with hard edges the lower stop's colour.
// The scale's private data as the data space stores it, written at the
// byte offsets of its stored form (not through the reader's constants):
// nine doubles (minimum 2, maximum 12, ...), the centre {v 30, h 40}, the
// radius 9, pixel start 50 and end 10, mapping 1 (log10), the below and
// above colours and the stop handle in the last word.
TEST_F(RampTest, ThePrivateDataIsReadFromItsStoredBytes) {
  const int32 scale = Place(heap_, kClassScale, sizeof(PanelScale), 0, kPartSlideScale);
  PanelRecord<PanelScale>(heap_, scale)->priv.dsOffset = kScaleAt;
  const double doubles[9] = {2, 12, 3, 1, 0.5, 1, 0, 0.25, 1.5};
  for (int i = 0; i < 9; ++i) Put(kScaleAt + 8 * i, doubles[i]);
  Put(kScaleAt + 72, int16(30));  // centre v
  Put(kScaleAt + 74, int16(40));  // centre h
  Put(kScaleAt + 76, int16(9));   // radius
  Put(kScaleAt + 78, int16(50));  // pixel start
  Put(kScaleAt + 80, int16(10));  // pixel end
  Put(kScaleAt + 82, int16(1));   // mapping: log10
  Put(kScaleAt + 84, uInt32(0x112233));
  Put(kScaleAt + 88, uInt32(0x445566));
  const double stopValue = 7;
  std::vector<uInt8> list = Words({1});
  list.resize(4 + 12);
  std::memcpy(list.data() + 4, &stopValue, 8);
  const uInt32 stopColour = 0x778899;
  std::memcpy(list.data() + 12, &stopColour, 4);
  Put(kScaleAt + 92, Bytes(list));

  ScaleMap map;
  ASSERT_TRUE(ReadScaleMap(heap_, scale, &map));
  EXPECT_EQ(map.min, 2);
  EXPECT_EQ(map.max, 12);
  EXPECT_EQ(map.startAngle, 0.25);
  EXPECT_EQ(map.sweep, 1.5);
  EXPECT_EQ(map.centre.v, 30);
  EXPECT_EQ(map.centre.h, 40);
  EXPECT_EQ(map.radius, 9);
  EXPECT_EQ(map.pixelStart, 50);
  EXPECT_EQ(map.pixelEnd, 10);
  EXPECT_EQ(map.kind, 1);
  EXPECT_EQ(map.below, DColor(0x112233));
  EXPECT_EQ(map.above, DColor(0x445566));
  ASSERT_EQ(ScaleStopCount(map), 1);
  double value = 0;
  DColor colour = 0;
  ScaleStop(map, 0, &value, &colour);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(colour, DColor(0x778899));
}

TEST_F(RampTest, TheColourOfAValue) {
  const int32 scale = Scale(0, 10, {{0, 0x000000}, {4, 0xFF0000}, {8, 0x0000FF}});
  const struct {
    double value;
    DColor blended, hard;
  } cases[] = {
      {-1, kYellow, kYellow},  {0, 0x000000, 0x000000}, {2, 0x7F0000, 0x000000}, {1, 0x3F0000, 0x000000},
      {4, 0xFF0000, 0xFF0000}, {6, 0x7F007F, 0xFF0000}, {8, 0x0000FF, 0x0000FF}, {8.5, kGreen, kGreen},
  };
  for (const auto &c : cases) {
    PanelPartOf(heap_, scale)->flags &= ~kScaleRampHardEdges;
    EXPECT_EQ(RampColorAt(heap_, scale, c.value), c.blended) << c.value;
    PanelPartOf(heap_, scale)->flags |= kScaleRampHardEdges;
    EXPECT_EQ(RampColorAt(heap_, scale, c.value), c.hard) << c.value;
  }
  EXPECT_EQ(InterpColor(0x000000, 0xFF0000, 0, 1, 0.5), 0x7F0000u);
  EXPECT_EQ(InterpColor(0x102030, 0x405060, 3, 3, 7), 0x102030u);  // equal values: t = 0
}

// Without stops the below-range colour; without private data black,
// warned, not a stop.
TEST_F(RampTest, AScaleWithoutStopsOrPrivateDataAnswersWithoutAborting) {
  const int32 scale = Scale(0, 10, {});
  EXPECT_EQ(RampColorAt(heap_, scale, 5), kYellow);
  PanelRecord<PanelScale>(heap_, scale)->priv.dsOffset = 250;  // past the data space
  EXPECT_EQ(RampColorAt(heap_, scale, 5), 0u);
  // Stops whose count runs past their handle count as none.
  const int32 lying = Scale(0, 10, {{0, kRed}});
  UHandle stops;
  std::memcpy(&stops, *ds_ + kScaleAt + kScaleMapStops, 4);
  *reinterpret_cast<int32 *>(*stops) = 50;
  EXPECT_EQ(RampColorAt(heap_, lying, 5), kYellow);
}

// A slide's scale range comes from its scale's private data: the answer
// says whether the values grow leftward or downward on screen (a vertical
// scale whose pixels and values grow together, a horizontal one where they
// grow apart); without a scale every out value is 0 and the answer false.
// The housing's track is the scale's bounds cut along its axis to the
// pixels between its two ends.
TEST_F(RampTest, ASlidesScaleRangeAndTrackComeFromItsPrivateData) {
  const int32 slide = Control(kClassSlide, sizeof(PanelSlide), 0, D(0, 0, 16, 16));
  double min = -1, max = -1;
  int16 pixelMin = -1, pixelMax = -1;
  EXPECT_FALSE(GetSlideScaleRange(heap_, slide, &min, &max, &pixelMin, &pixelMax));
  EXPECT_EQ(min, 0);
  EXPECT_EQ(max, 0);
  EXPECT_EQ(pixelMin, 0);
  EXPECT_EQ(pixelMax, 0);
  EXPECT_EQ(SlideHousingTrack(heap_, slide).bottom, 0);
  const int32 scale = paneltest::Place(heap_, kClassScale, sizeof(PanelScale), slide, kPartSlideScale);
  PanelRecord<PanelScale>(heap_, scale)->priv.dsOffset = kScaleAt;
  PanelPartOf(heap_, scale)->bounds = Rect{10, 20, 50, 60};
  const struct {
    const char *what;
    double min, max;
    int16 start, end;
    bool horizontal, answer;
    Rect track;
  } cases[] = {
      {"vertical, minimum at the bottom", 0, 10, 45, 15, false, false, {15, 20, 46, 60}},
      {"vertical, minimum at the top", 0, 10, 15, 45, false, true, {15, 20, 46, 60}},
      {"vertical, inverted, maximum at the top", 10, 0, 45, 15, false, true, {15, 20, 46, 60}},
      {"horizontal, minimum at the left", 0, 10, 25, 55, true, false, {10, 25, 50, 56}},
      {"horizontal, minimum at the right", 0, 10, 55, 25, true, true, {10, 25, 50, 56}},
  };
  for (const auto &c : cases) {
    Put(kScaleAt + kScaleMapMin, c.min);
    Put(kScaleAt + kScaleMapMax, c.max);
    Put(kScaleAt + kScaleMapPixelStart, c.start);
    Put(kScaleAt + kScaleMapPixelEnd, c.end);
    if (c.horizontal)
      PanelPartOf(heap_, scale)->flags |= kScaleHorizontal;
    else
      PanelPartOf(heap_, scale)->flags &= ~kScaleHorizontal;
    EXPECT_EQ(bool(GetSlideScaleRange(heap_, slide, &min, &max, &pixelMin, &pixelMax)), c.answer) << c.what;
    EXPECT_EQ(min, c.min) << c.what;
    EXPECT_EQ(max, c.max) << c.what;
    EXPECT_EQ(pixelMin, c.start) << c.what;
    EXPECT_EQ(pixelMax, c.end) << c.what;
    EXPECT_EQ(bool(GetSlideScaleRange(heap_, slide, nullptr, nullptr, nullptr, nullptr)), c.answer) << c.what;
    const Rect track = SlideHousingTrack(heap_, slide);
    EXPECT_EQ((std::vector<int16>{track.top, track.left, track.bottom, track.right}),
              (std::vector<int16>{c.track.top, c.track.left, c.track.bottom, c.track.right}))
        << c.what;
  }
}

// The straight strip is framed in the part's first colour; inside, each
// row has the colour of the value its row maps to: blended, or with hard
// edges in stripes.
TEST_F(RampTest, TheStraightStripBlendedAndWithHardEdges) {
  text_picture::Legend legend = kLegend;
  legend.push_back({'0', 0x000000});
  legend.push_back({'1', 0x3F0000});
  legend.push_back({'2', 0x7F0000});
  legend.push_back({'3', 0xBF0000});
  const int32 scale = Scale(0, 4, {{0, 0x000000}, {4, kRed}});
  const int32 part = Deco(scale, 69, D(0, 0, 3, 7), 0, kBlue, 0);
  Axis(5, 1);
  EXPECT_EQ(DrawColorRamp(heap_, scale, part), 1);
  EXPECT_TRUE(Matches("blended", 4, 8, legend, R"(
      bbbg
      brbg
      b3bg
      b2bg
      b1bg
      b0bg
      bbbg
      gggg
  )"));
  const int32 hard = Scale(0, 4, {{0, 0x000000}, {2, kRed}, {3, kYellow}}, kScaleRampHardEdges);
  const int32 hardPart = Deco(hard, 69, D(0, 0, 3, 7), 0, kBlue, 0);
  Axis(5, 1);
  FillDevice(0, 0, 16, 16, kGreen);
  EXPECT_EQ(DrawColorRamp(heap_, hard, hardPart), 1);
  EXPECT_TRUE(Matches("hard edges", 4, 8, legend, R"(
      bbbg
      bgbg
      bybg
      brbg
      b0bg
      b0bg
      bbbg
      gggg
  )"));
  PanelPartOf(heap_, hardPart)->flags |= kPartHidden;
  EXPECT_EQ(DrawColorRamp(heap_, hard, hardPart), 0);
}

// The colour-table strip paints 254 bands from the minimum's pixel, band
// k in table colour k, never above the strip's top: with the minimum 255
// rows below the strip's top and one value a row, band k is row 255 - k,
// and the strip (inner rows 1 to 54) shows bands 201 to 254. Colours are
// read only below the table's count (the rest white); system colours and
// transparency are white too.
TEST_F(RampTest, TheColourTableStripReadsOnlyTheTable) {
  for (int32 count : {256, 230}) {
    SCOPED_TRACE(count);
    const int32 graph = Control(kClassGraphChart, sizeof(PanelGraph), 0, D(0, 0, 8, 16));
    PanelRecord<PanelGraph>(heap_, graph)->colourPriv = 200;
    std::vector<int32> table = {count};
    for (int32 k = 0; k < count; ++k) table.push_back(k == 210 ? int32(kTransparentColour) : k);
    Put(200, Bytes(Words(table)));
    const int32 scale = Place(heap_, kClassScale, sizeof(PanelScale), graph, kPartSlideScale);
    PanelPartOf(heap_, scale)->flags |= kScaleRampColourTable;
    PanelRecord<PanelScale>(heap_, scale)->priv.dsOffset = kScaleAt;
    Put(kScaleAt + kScaleMapMin, 0.0);
    Put(kScaleAt + kScaleMapMax, 254.0);
    SetContent(8, 60);
    FillDevice(0, 0, 8, 60, kGreen);
    const int32 part = Deco(scale, 69, D(0, 0, 3, 56), 0, kBlue, 0);
    Axis(255, 1);
    EXPECT_EQ(DrawColorRamp(heap_, scale, part), 1);
    const std::vector<uint32_t> column = draw_fixture::ReadPixels(1, 0, 1, 57);
    EXPECT_EQ(column[0] & 0xFFFFFF, kBlue);  // the frame
    for (int32 row = 1; row <= 54; ++row) {
      const int32 k = 255 - row;
      const uint32_t expected = k < count && k != 210 ? uint32_t(k) : kWhite;
      EXPECT_EQ(column[size_t(row)] & 0xFFFFFF, expected) << "band " << k;
    }
    EXPECT_EQ(column[55] & 0xFFFFFF, kBlue);
    EXPECT_EQ(column[56] & 0xFFFFFF, kGreen);
  }
}

// The ring around a circular scale: a sector of the disc (inner radius 0)
// coloured by angle; a sweep through angle 0 colours both sides of the
// horizontal axis; without stops nothing is drawn.
class RotRampTest : public RampTest {
 protected:
  int32 RingPart(int32 scale, Point inner, Point outer) {
    inner_ = inner;
    outer_ = outer;
    ImageID image = 0;
    EXPECT_EQ(ICreateProcImage(&RotRampTest::Points, 0, &image), kErrNone);
    images_.push_back(image);
    return Deco(scale, 69, D(0, 0, 12, 12), int32(image), 0, 0);
  }
  static int32 Points(int32 message, int32 *, ProcImageParams *block) {
    if (message != kProcImageGetSizeMsg) return 0;
    std::memcpy(&block->pair[0], &inner_, 4);
    std::memcpy(&block->pair[1], &outer_, 4);
    return 0;
  }
  void Circle(int32 scale, double start, double sweep, int16 cx, int16 cy) {
    (void)scale;
    Put(kScaleAt + kScaleMapStartAngle, start);
    Put(kScaleAt + kScaleMapSweep, sweep);
    Put(kScaleAt + kScaleMapCentre, Point{int16(cy + gPort.originV), int16(cx + gPort.originH)});
  }
  Point At(int16 x, int16 y) { return Point{int16(y + gPort.originV), int16(x + gPort.originH)}; }
  static Point inner_, outer_;
};
Point RotRampTest::inner_, RotRampTest::outer_;

// A quarter disc of radius 4 from angle pi/2 (up) down to 0 (right) in one
// colour. The octant scan takes the points 0 <= x <= y, y >= 1, with
// (2y - 1)^2 + (2x)^2 <= 64 (y = 4: x <= 1; y = 3: x <= 3; y = 2: x <= 2;
// y = 1: x <= 1), and paints each as the pixels (y, x) and (x, y) (right,
// up) of this quarter, the centre at (6, 6).
TEST_F(RotRampTest, ASectorWithInnerRadiusZero) {
  const int32 scale = Scale(0, 1, {{0, kRed}, {1, kRed}});
  Circle(scale, M_PI / 2, M_PI / 2, 6, 6);
  const int32 part = RingPart(scale, At(6, 6), At(10, 6));
  FillDevice(0, 0, 16, 16, kWhite);
  EXPECT_EQ(DrawRotColorRamp(heap_, scale, part), 1);
  EXPECT_TRUE(Matches("quarter", 12, 12, kLegend, R"(
      ............
      ............
      ......rr....
      ......rrrr..
      ......rrrr..
      ......rrrrr.
      .......rrrr.
      ............
      ............
      ............
      ............
      ............
  )"));
}

// A sweep from angle pi/4 through 0 to -pi/4 (A - S < 0) colours the ring on
// both sides of the horizontal axis, right of the centre.
TEST_F(RotRampTest, ASweepThroughAngleZero) {
  const int32 scale = Scale(0, 1, {{0, kBlue}, {1, kBlue}});
  Circle(scale, M_PI / 4, M_PI / 2, 6, 6);
  const int32 part = RingPart(scale, At(8, 6), At(10, 6));
  FillDevice(0, 0, 16, 16, kWhite);
  EXPECT_EQ(DrawRotColorRamp(heap_, scale, part), 1);
  const std::vector<uint32_t> pixels = draw_fixture::ReadPixels(0, 0, 12, 12);
  auto at = [&](int x, int y) { return pixels[size_t(y * 12 + x)] & 0xFFFFFF; };
  EXPECT_EQ(at(9, 5), kBlue);   // above the axis, right
  EXPECT_EQ(at(9, 6), kBlue);   // below the axis, right
  EXPECT_EQ(at(3, 5), kWhite);  // left of the centre: outside the sweep
  EXPECT_EQ(at(6, 6), kWhite);  // inside the inner radius
}

// When the ring's buffers cannot be had the ring is drawn by arcs, one per
// stop interval; nothing is left allocated.
TEST_F(RotRampTest, TheArcFallbackUnderAnAllocationFailure) {
  const int32 scale = Scale(0, 1, {{0, kRed}, {1, kRed}});
  Circle(scale, M_PI / 2, M_PI / 2, 6, 6);
  const int32 part = RingPart(scale, At(8, 6), At(10, 6));
  // The ring's three buffers are its first allocations: each fails once
  // (after one run by arcs that fills the one-time caches of reports and
  // pens).
  FillDevice(0, 0, 16, 16, kWhite);
  EXPECT_EQ(DrawRotColorRamp(heap_, scale, part), 1);
  FaultRun warmUp(1);
  EXPECT_EQ(warmUp([&] { return DrawRotColorRamp(heap_, scale, part); }), 1);
  MemFullClear();
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    FillDevice(0, 0, 16, 16, kWhite);
    const LiveMemory before = ReadLiveMemory();
    FaultRun run(n);
    EXPECT_EQ(run([&] { return DrawRotColorRamp(heap_, scale, part); }), 1);
    MemFullClear();
    EXPECT_TRUE(run.Fired());
    EXPECT_EQ(LiveMemoryGrowth(before, ReadLiveMemory()), "");
    // The arcs show the ring in red in its quarter above and right of the
    // centre, and nowhere left of the centre or below it.
    const std::vector<uint32_t> pixels = draw_fixture::ReadPixels(0, 0, 12, 12);
    int inQuarter = 0, outside = 0;
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) {
        if ((pixels[size_t(y * 12 + x)] & 0xFFFFFF) != kRed) continue;
        if (x >= 6 && y <= 6) ++inQuarter;
        if (x < 5 || y > 7) ++outside;
      }
    EXPECT_GT(inQuarter, 4);
    EXPECT_EQ(outside, 0);
  }
}

// Without stops the ring draws nothing (warned); a hidden part answers 0.
TEST_F(RotRampTest, ARingWithoutStopsDrawsNothing) {
  const int32 scale = Scale(0, 1, {});
  Circle(scale, M_PI / 2, M_PI / 2, 6, 6);
  const int32 part = RingPart(scale, At(6, 6), At(10, 6));
  FillDevice(0, 0, 16, 16, kWhite);
  EXPECT_EQ(DrawRotColorRamp(heap_, scale, part), 1);
  const std::vector<uint32_t> pixels = draw_fixture::ReadPixels(0, 0, 12, 12);
  for (uint32_t p : pixels) EXPECT_EQ(p & 0xFFFFFF, kWhite);
  PanelPartOf(heap_, part)->flags |= kPartHidden;
  EXPECT_EQ(DrawRotColorRamp(heap_, scale, part), 0);
}

// ---------------------------------------------------------------------
// Slides

// A slide keeps a pixmap of its thumb's bounds, made at its first drawing;
// the screen shows the same picture with and without it: the housing
// (blue) behind the thumb (red), and its stale flag is cleared.
TEST_F(ValueControlsDrawTest, ASlideDrawsTheSameWithAndWithoutItsThumbPixmap) {
  const int32 slide = Control(kClassSlide, sizeof(PanelSlide), 0, D(0, 0, 8, 8));
  Type(slide, tdb::Scalar(TypeCode::DBL));
  const int32 thumb = Deco(slide, kPartSlideThumb, D(2, 3, 4, 2), Solid(4, 2), kRed, kRed);
  (void)Deco(slide, kPartSlideScale, D(1, 1, 6, 6), Solid(6, 6), kBlue, kBlue);
  PanelPartOf(heap_, slide)->flags |= 0x400000;
  const char *picture = R"(
      ggggggggg
      gbbbbbbgg
      gbbbbbbgg
      gbrrrrbgg
      gbrrrrbgg
      gbbbbbbgg
      gbbbbbbgg
      ggggggggg
      ggggggggg
  )";
  const double value = 1;
  Draw(slide, &value);
  EXPECT_TRUE(Matches("with the pixmap", 9, 9, kLegend, picture));
  const ImageID pixmap = ImageID(PanelRecord<PanelSlide>(heap_, slide)->imageLink);
  EXPECT_NE(pixmap, 0);
  EXPECT_EQ(PanelPartOf(heap_, slide)->flags & 0x400000u, 0u);
  // Drawn again, the kept pixmap is used as it is.
  FillDevice(0, 0, 16, 16, kGreen);
  Draw(slide, &value);
  EXPECT_TRUE(Matches("with the kept pixmap", 9, 9, kLegend, picture));
  EXPECT_EQ(ImageID(PanelRecord<PanelSlide>(heap_, slide)->imageLink), pixmap);
  // A thumb with flag 0x4 keeps no pixmap.
  (void)IRelease(pixmap);
  PanelRecord<PanelSlide>(heap_, slide)->imageLink = 0;
  PanelPartOf(heap_, thumb)->flags |= 0x4;
  FillDevice(0, 0, 16, 16, kGreen);
  Draw(slide, &value);
  EXPECT_TRUE(Matches("without a pixmap", 9, 9, kLegend, picture));
  EXPECT_EQ(PanelRecord<PanelSlide>(heap_, slide)->imageLink, 0);
}

// ---------------------------------------------------------------------
// Refnums and variants

class RefNumDrawTest : public ValueControlsDrawTest {
 protected:
  void TearDown() override {
    if (record_) RefObjDelete(record_);
    ValueControlsDrawTest::TearDown();
  }
  // The text the label shows now.
  std::string Shown(int32 label) {
    const LStrHandle text = TGetText(LabelTextRecord(heap_, label));
    return text ? std::string(reinterpret_cast<const char *>((**text).str), size_t((**text).cnt)) : "(none)";
  }
  LStrHandle Str(const std::string &s) {
    LStrHandle h = reinterpret_cast<LStrHandle>(DSNewHandle(4 + s.size()));
    (**h).cnt = int32(s.size());
    std::memcpy((**h).str, s.data(), s.size());
    handles_.push_back(reinterpret_cast<UHandle>(h));
    return h;
  }
  RefObj *record_ = nullptr;
};

// The name text (part 8017) of a refnum shows the registered name of the
// object its value refers to; a zero refnum shows an empty name; a refnum
// the registry does not hold leaves the text as it was.
TEST_F(RefNumDrawTest, TheNameTextShowsTheReferencedName) {
  const tdb::Desc session = tdb::RefnumString(14, "");
  const tdb::Bytes sessionTD = session.Native();
  ASSERT_EQ(RefObjIntern(Str("AB"), &record_, sessionTD.data(), false, true), kErrNone);
  ASSERT_NE(record_, nullptr);
  const int32 refnum = Control(kClassRefNum, sizeof(PanelRefNum), 0, D(0, 0, 18, 10));
  Type(refnum, session);
  const int32 name = Label(refnum, 8017, D(0, 0, 18, 10), "B", kWhite);
  const uInt32 value = uInt32(uintptr_t(record_));
  FillDevice(0, 0, 20, 12, kGreen);
  Draw(refnum, &value);
  EXPECT_EQ(Shown(name), "AB");
  EXPECT_TRUE(Matches("the referenced name", 19, 11, kLegend, TextPicture(18, 10, "AB").c_str()));

  const uInt32 zero = 0;
  FillDevice(0, 0, 20, 12, kGreen);
  Draw(refnum, &zero);
  EXPECT_EQ(Shown(name), "");
  EXPECT_TRUE(Matches("a zero refnum", 19, 11, kLegend, TextPicture(18, 10, "").c_str()));

  PanelRecord<PanelLabel>(heap_, name)->text = Record("B", 0, Engine(D(0, 0, 18, 10)), kWhite);
  const uInt32 unknown = 0x1234;  // no record of the registry
  FillDevice(0, 0, 20, 12, kGreen);
  Draw(refnum, &unknown);
  EXPECT_EQ(Shown(name), "B");
  EXPECT_TRUE(Matches("a refnum without a record", 19, 11, kLegend, TextPicture(18, 10, "B").c_str()));
}

// The element that shows a refnum's class data is drawn after the content
// part (28), clipped to it; a hidden element is not drawn.
TEST_F(RefNumDrawTest, TheElementIsDrawnClippedToTheContent) {
  const int32 refnum = Control(kClassRefNum, sizeof(PanelRefNum), 0, D(0, 0, 8, 6));
  Type(refnum, tdb::RefnumString(14, ""));
  (void)Deco(refnum, kPartContent, D(2, 1, 4, 4), Solid(4, 4), kRed, kWhite);
  const int32 element = Deco(0, 0, D(0, 0, 8, 6), Solid(8, 6), kBlue, kWhite);
  PanelRecord<PanelRefNum>(heap_, refnum)->element = element;
  FillDevice(0, 0, 9, 7, kWhite);
  const uInt32 zero = 0;
  Draw(refnum, &zero);
  EXPECT_TRUE(Matches("the element inside the content", 8, 6, kLegend, R"(
      ........
      ..bbbb..
      ..bbbb..
      ..bbbb..
      ..bbbb..
      ........
  )"));
  PanelPartOf(heap_, element)->flags |= kPartHidden;
  FillDevice(0, 0, 9, 7, kWhite);
  Draw(refnum, &zero);
  EXPECT_TRUE(Matches("a hidden element", 8, 6, kLegend, R"(
      ........
      ..rrrr..
      ..rrrr..
      ..rrrr..
      ..rrrr..
      ........
  )"));
}

// The body (part 83) of an object reference (refnum kind 8) shows the
// image kept for its object type, black on white; a refnum of another kind
// and an object type the table does not hold (45) show none.
TEST_F(RefNumDrawTest, TheBodyOfAnObjectReferenceShowsItsTypesImage) {
  const int32 tag = OneBitTag({"#..#", ".##.", ".##.", "#..#"});
  ZRObjTypeEntry *entry = ZRObjTypeLookup(4);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->flags & 1, 1);
  EXPECT_EQ(ZRObjTypeLookup(45), nullptr);
  entry->image = ImageID(tag & 0xFFFF);
  const int32 refnum = Control(kClassRefNum, sizeof(PanelRefNum), 0, D(0, 0, 8, 6));
  (void)Deco(refnum, kPartRefNumBody, D(2, 1, 4, 4), 0, kRed, kWhite);
  const char *withImage = R"(
      ........
      ..#..#..
      ...##...
      ...##...
      ..#..#..
      ........
  )";
  const char *withoutImage = R"(
      ........
      ........
      ........
      ........
      ........
      ........
  )";
  const struct {
    const char *what;
    tdb::Desc type;
    const char *picture;
  } cases[] = {
      {"an object reference", tdb::RefnumObject(4, tdb::Scalar(TypeCode::Void)), withImage},
      {"an object type the table lacks", tdb::RefnumObject(45, tdb::Scalar(TypeCode::Void)), withoutImage},
      {"a refnum of another kind", tdb::RefnumString(14, ""), withoutImage},
  };
  const uInt32 zero = 0;
  for (const auto &c : cases) {
    Type(refnum, c.type);
    FillDevice(0, 0, 9, 7, kWhite);
    Draw(refnum, &zero);
    EXPECT_TRUE(Matches(c.what, 8, 6, kLegend, c.picture)) << c.what;
  }
  entry->image = 0;
}

// A strictly typed object reference (its type's flag bit 0 set and a
// carried type with a non-zero type word) also shows control image 7029,
// the strict-type mark (the icon family of index 29 of the start-up
// tables), over its type's image; a reference that carries no type shows
// the type's image alone.
TEST_F(RefNumDrawTest, AStrictlyTypedReferenceShowsTheStrictMarkOverItsImage) {
  const int32 typeImage = OneBitTag({"#..#", ".##.", ".##.", "#..#"});
  const int32 mark = OneBitTag({"####", "####", "####", "####"});
  ZRObjTypeEntry *entry = ZRObjTypeLookup(4);
  ASSERT_NE(entry, nullptr);
  entry->image = ImageID(typeImage & 0xFFFF);
  FPImageTables &tables = const_cast<FPImageTables &>(FPImages());
  const ImageID savedMark = tables.families[29];
  tables.families[29] = ImageID(mark & 0xFFFF);
  ASSERT_EQ(CtrlImageFromIndex(7029), ImageID(mark & 0xFFFF));
  const int32 refnum = Control(kClassRefNum, sizeof(PanelRefNum), 0, D(0, 0, 8, 6));
  (void)Deco(refnum, kPartRefNumBody, D(2, 1, 4, 4), 0, kRed, kWhite);
  const struct {
    const char *what;
    tdb::Desc type;
    const char *picture;
  } cases[] = {
      {"a strictly typed reference", tdb::RefnumObject(4, tdb::Scalar(TypeCode::I32)), R"(
      ........
      ..####..
      ..####..
      ..####..
      ..####..
      ........
  )"},
      {"a reference carrying no type", tdb::RefnumObject(4, tdb::Scalar(TypeCode::Void)), R"(
      ........
      ..#..#..
      ...##...
      ...##...
      ..#..#..
      ........
  )"},
  };
  const uInt32 zero = 0;
  for (const auto &c : cases) {
    Type(refnum, c.type);
    FillDevice(0, 0, 9, 7, kWhite);
    Draw(refnum, &zero);
    EXPECT_TRUE(Matches(c.what, 8, 6, kLegend, c.picture)) << c.what;
  }
  tables.families[29] = savedMark;
  entry->image = 0;
}

// A variant control's text (part 11) shows the variant as text in the
// control's display mode (flag bits 16-17): mode 1 gives the value's text,
// mode 0 an empty text; without data the text is emptied.
TEST_F(RefNumDrawTest, AVariantShowsItsTextInItsDisplayMode) {
  const int32 control = Control(kClassZrVariant, sizeof(PanelDDO), 0, D(0, 0, 30, 10));
  Type(control, tdb::Scalar(TypeCode::ZrVariant));
  const int32 text = Label(control, kPartStringText, D(0, 0, 30, 10), "A", kWhite);
  ZrVariant *variant = ZrVariantNew();
  ASSERT_NE(variant, nullptr);
  const LStrHandle ab = Str("AB");
  const tdb::Bytes stringTD = tdb::Str().Native();
  ASSERT_EQ(variant->SetContents(&ab, stringTD.data(), 0), 0);
  const struct {
    uInt32 mode;
    bool withData;
    std::string shown;
  } cases[] = {
      {1, true, "\"AB\"\r\n"},
      {3, true, "\"AB\"\r\n"},
      {0, true, ""},
      {1, false, ""},
  };
  for (const auto &c : cases) {
    PanelRecord<PanelLabel>(heap_, text)->text = Record("A", 0, Engine(D(0, 0, 30, 10)), kWhite);
    PanelPartOf(heap_, control)->flags = (PanelPartOf(heap_, control)->flags & ~0x30000u) | (c.mode << 16);
    FillDevice(0, 0, 32, 12, kGreen);
    Draw(control, c.withData ? static_cast<const void *>(&variant) : nullptr);
    EXPECT_EQ(Shown(text), c.shown) << c.mode << " " << c.withData;
  }
  // Mode 1 drawn: the quotes are blanks of ZrTest, the line end ends the
  // line.
  PanelPartOf(heap_, control)->flags = (PanelPartOf(heap_, control)->flags & ~0x30000u) | 0x10000u;
  FillDevice(0, 0, 32, 12, kGreen);
  Draw(control, &variant);
  EXPECT_TRUE(Matches("the variant's text", 31, 11, kLegend, TextPicture(30, 10, "\"AB\"").c_str()));
  ZrVariantDestroy(variant, 1);
}

}  // namespace value_controls_draw_test
