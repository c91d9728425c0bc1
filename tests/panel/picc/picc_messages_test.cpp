// The picture procedures' answers to the messages that do not draw: the
// default procedures' table of answers, unknown messages with and without
// picture data, the hit tests of each shape, the coverage and style
// answers, and the built-in table, run by run, against the table of
// (procedure, param) pairs as the engine documents it.
#include <gtest/gtest.h>

#include <string>

#include "panel/methods/picc/picc.h"
#include "tests/support/debug_capture.h"
#include "zr/draw.h"

namespace picc_messages_test {

// Two opaque colours that share no byte, so an answer that returns a colour shows which of the two
// it came from. The first travels in paramA and the second in paramB of the record.
constexpr DColor kFore = 0x112233, kBack = 0x445566;

// The order is v first, then h, as in Point. Both are narrowed to int16 before packing, so a
// negative coordinate such as -1 goes in as a signed 16-bit value.
int32 Packed(int v, int h) { return PackedPoint(Point{int16(v), int16(h)}); }

// A message record for the rect with the two colours.
struct Message {
  // In the order top, left, bottom, right: 20 pixels high and 40 wide, with bottom and right
  // outside. The last pixel is therefore (29, 59) and the centre is (20, 40), which the hit cases
  // below rely on.
  Rect rect{10, 20, 30, 60};
  // Zeroed, so an answer field that nobody wrote reads as 0. Tests that must tell a written 0 from
  // an untouched field put -1 or 7 there first.
  PiccMsgRec rec{};
  int32 data[3] = {0, 0, 0};
  // The record holds the address of this object's own rect, and the procedures can write through
  // it, as the natural size query does. Do not copy a Message: the copy's record would still point
  // at the rect of the first one.
  explicit Message(uInt32 param = 0, DColor fore = kFore, DColor back = kBack) {
    rec.rect = reinterpret_cast<uintptr_t>(&rect);
    rec.paramA = int32(fore);
    rec.paramB = int32(back);
    // The procedure finds its param in the first element of the picture data; the other two stay
    // 0. The cast keeps the bits, so a table param arrives as it is written in the table.
    data[0] = int32(param);
  }
  // The picture data passed here is not null, which matters for unknown messages: they answer 1
  // and warn with data, but answer 0 in silence without it. The null case has to call the
  // procedure directly.
  int32 Send(PiccProc proc, int32 message) { return proc(message, data, &rec); }
  // The return value and the hit are separate things: 0 is returned for a handled message, while
  // rec.answer says 1 for inside and 0 for outside. Starting the answer at -1 makes a procedure
  // that writes nothing fail both kinds of case.
  int32 Hit(PiccProc proc, int v, int h) {
    rec.point = Packed(v, h);
    rec.answer = -1;
    EXPECT_EQ(proc(kPiccHit, data, &rec), 0);
    return rec.answer;
  }
};

// Most queries get a fresh Message, because the procedures write into the record and even into the
// rect. A reused one would carry the last answer into the next check.
TEST(PiccMessagesTest, DefaultProceduresAnswerTheQueries) {
  for (PiccProc proc : {DefPiccRect, DefPiccOval}) {
    const bool oval = proc == DefPiccOval;
    SCOPED_TRACE(oval ? "oval" : "rect");
    Message m;
    // The rect is output here: the 10, 20, 30, 60 it held is replaced by 0, 0, 32, 32, so the
    // starting position must not leak into the answer.
    EXPECT_EQ(m.Send(proc, kPiccNaturalRect), 0);
    EXPECT_EQ(m.rect.top, 0);
    EXPECT_EQ(m.rect.left, 0);
    EXPECT_EQ(m.rect.bottom, 32);
    EXPECT_EQ(m.rect.right, 32);
    Message shape;
    shape.rec.answer = shape.rec.answer2 = -1;
    EXPECT_EQ(shape.Send(proc, kPiccShape), 0);
    // answer2 is the shape, 1 for an oval and 0 for a rect, and answer tells whether the picture
    // covers that shape. With two opaque colours the default oval claims to cover and the default
    // rect does not. Procedures that leave the query to DefPiccRect therefore answer 0 and 0.
    EXPECT_EQ(shape.rec.answer2, oval ? 1 : 0);
    EXPECT_EQ(shape.rec.answer, oval ? 1 : 0);
    // For the oval the transparent first colour turns the answer from 1 into 0. The rect answers 0
    // with either colouring.
    Message thin(0, kDTransparent, kBack);
    EXPECT_EQ(thin.Send(proc, kPiccShape), 0);
    EXPECT_EQ(thin.rec.answer, 0) << "a transparent colour does not cover";
    for (int32 message : {kPiccOwnData, kPiccSmoothed, kPiccSubstitute}) {
      Message q;
      // 7 is neither of the two yes or no answers, so reading 0 afterwards proves that the
      // procedure wrote it.
      q.rec.answer = 7;
      EXPECT_EQ(q.Send(proc, message), 0);
      EXPECT_EQ(q.rec.answer, 0) << message;
    }
    Message smallest;
    // The same field carries a size in and the smallest size out: 40 by 50 goes in and 5 by 5 must
    // come back.
    smallest.rec.point2 = Packed(40, 50);
    EXPECT_EQ(smallest.Send(proc, kPiccSmallest), 0);
    EXPECT_EQ(smallest.rec.point2, Packed(5, 5));
    Message style;
    EXPECT_EQ(style.Send(proc, kPiccStyle), 0);
    EXPECT_EQ(style.rec.answer, kPiccClassic);
    Message fill;
    EXPECT_EQ(fill.Send(proc, kPiccFillColor), 0);
    EXPECT_EQ(DColor(fill.rec.answer), kBack);
    // 0 and 5 change nothing.
    for (int32 message : {kPiccInit, kPiccMoved}) {
      Message q;
      // The copy is taken after construction and before the call, so the comparison below sees a
      // change to the answer. The rect lies outside the record and is checked by its bottom.
      const PiccMsgRec before = q.rec;
      EXPECT_EQ(q.Send(proc, message), 0);
      EXPECT_EQ(q.rect.bottom, 30);
      EXPECT_EQ(q.rec.answer, before.answer);
    }
  }
}

TEST(PiccMessagesTest, UnknownMessagesWarnOnlyWithPictureData) {
  struct Case {
    PiccProc proc;
    const char *text;
  } const kCases[] = {{DefPiccRect, "Unknown 'what' in DefPiccRect"}, {DefPiccOval, "Unknown 'what' in DefPiccOval"}};
  for (const Case &c : kCases) {
    // Unknown numbers are not just those past the end: 3 lies between the known messages 0 and 5,
    // while 99 and -1 lie far above and below. A plain range check in a procedure would not sort
    // them out.
    for (int32 message : {3, 6, 11, 19, 99, -1}) {
      Message m;
      int32 result = 0;
      std::string log = CaptureDebugOutput([&] { result = m.Send(c.proc, message); });
      EXPECT_EQ(result, 1) << message;
      EXPECT_NE(log.find(c.text), std::string::npos) << log;
      // Send cannot be used here because it passes the data array. The record is still valid, so
      // the missing picture data is the one difference from the call above.
      log = CaptureDebugOutput([&] { result = c.proc(message, nullptr, &m.rec); });
      EXPECT_EQ(result, 0) << "no picture data: no warning, result 0";
      EXPECT_EQ(log.find("Unknown"), std::string::npos) << log;
    }
  }
  // A procedure passes a message it does not know on to its default.
  Message m(0x4201);
  int32 result = 0;
  // The name in the warning shows which default received the message: PiccBevelRect hands it to
  // DefPiccRect and PiccKnob to DefPiccOval. The result 1 has to come back through the outer
  // procedure unchanged.
  const std::string log = CaptureDebugOutput([&] { result = m.Send(PiccBevelRect, 42); });
  EXPECT_EQ(result, 1);
  EXPECT_NE(log.find("Unknown 'what' in DefPiccRect"), std::string::npos) << log;
  const std::string ovalLog = CaptureDebugOutput([&] { result = m.Send(PiccKnob, 42); });
  EXPECT_NE(ovalLog.find("Unknown 'what' in DefPiccOval"), std::string::npos) << ovalLog;
}

TEST(PiccMessagesTest, PointInOval) {
  // Rects one pixel high or wide hold every point of themselves: the
  // radius of 0 gives 0 / 0, which is not greater than 1.
  const Rect flat{5, 10, 6, 30}, thin{5, 10, 25, 11}, dot{5, 10, 6, 11};
  // A height of 1 halves to a radius of 0 in whole numbers. The 0 / 0 of that axis makes the whole
  // sum not a number, so the width term cannot push a point out. The order of the comparison
  // matters: asking for a sum of at most 1 instead of rejecting one greater than 1 would lose
  // these points.
  for (int h = 10; h < 30; ++h) EXPECT_TRUE(PiccPtInOval(Packed(5, h), &flat)) << h;
  for (int v = 5; v < 25; ++v) EXPECT_TRUE(PiccPtInOval(Packed(v, 10), &thin)) << v;
  EXPECT_TRUE(PiccPtInOval(Packed(5, 10), &dot));
  EXPECT_FALSE(PiccPtInOval(Packed(6, 10), &flat)) << "bottom is outside";
  // On this row the ellipse sum is again not a number and would let the point in, so the rect's
  // own edges have to be tested as well.
  EXPECT_FALSE(PiccPtInOval(Packed(5, 30), &flat)) << "right is outside";
  const Rect oval{0, 0, 10, 20};  // centre (5, 10), radii 5 and 10
  EXPECT_TRUE(PiccPtInOval(Packed(5, 10), &oval));
  EXPECT_TRUE(PiccPtInOval(Packed(5, 0), &oval)) << "on the ellipse: exactly 1";
  EXPECT_TRUE(PiccPtInOval(Packed(0, 10), &oval));
  EXPECT_FALSE(PiccPtInOval(Packed(0, 0), &oval)) << "a corner";
  // Inside the rect but outside the ellipse: the distances from the centre are 4 of 5 and 8 of 10,
  // so the sum is 0.64 + 0.64 = 1.28. The corner above gives 1 + 1 = 2.
  EXPECT_FALSE(PiccPtInOval(Packed(1, 2), &oval));
  EXPECT_FALSE(PiccPtInOval(Packed(-1, 10), &oval));
}

TEST(PiccMessagesTest, PointInConvexPolygon) {
  // Points are (v, h), so this is a triangle with its tip at the top, (0, 5), and its base along v
  // = 10. On row 6 the sloping edges are at h = 2 and h = 8, which is why (6, 2) and (6, 8) are
  // edge points. Unlike a rect, the bottom row 10 belongs to it.
  const Point tri[3] = {{10, 0}, {0, 5}, {10, 10}};
  // The corners and points on each edge count as inside.
  for (const Point p : {Point{10, 0}, Point{0, 5}, Point{10, 10}, Point{10, 5}, Point{6, 2}, Point{6, 8}})
    EXPECT_TRUE(PiccPtInPoly(PackedPoint(p), 3, tri)) << p.v << "," << p.h;
  EXPECT_TRUE(PiccPtInPoly(Packed(8, 5), 3, tri));
  for (const Point p : {Point{11, 5}, Point{5, 1}, Point{5, 9}, Point{0, 4}})
    EXPECT_FALSE(PiccPtInPoly(PackedPoint(p), 3, tri)) << p.v << "," << p.h;
  // Either winding.
  const Point back[3] = {tri[2], tri[1], tri[0]};
  // Reversing the corners flips the sign of the side test for each edge. The same inner and outer
  // points must still get the same answers, so the routine may not count on one direction.
  EXPECT_TRUE(PiccPtInPoly(Packed(8, 5), 3, back));
  EXPECT_FALSE(PiccPtInPoly(Packed(11, 5), 3, back));
}

TEST(PiccMessagesTest, ShrinkRectKeepsOnePixel) {
  Rect r{10, 20, 30, 40};
  // The amounts come off the bottom and right, 30 to 29 and 40 to 39, and negative amounts give
  // them back. The rect is changed in place, so the next calls continue from the result.
  PiccShrinkRect(&r, 1, 1);
  EXPECT_EQ(r.bottom, 29);
  EXPECT_EQ(r.right, 39);
  PiccShrinkRect(&r, -1, -1);
  EXPECT_EQ(r.bottom, 30);
  EXPECT_EQ(r.right, 40);
  // 30 - 100 would be -70, far above the top, so the bottom stops at top + 1 = 11 and the right at
  // left + 1 = 21.
  PiccShrinkRect(&r, 100, 100);
  EXPECT_EQ(r.bottom, 11);
  EXPECT_EQ(r.right, 21);
  Rect inverted{10, 20, 5, 8};
  // The limit also repairs a rect that was inverted before the call: bottom 5 - 1 = 4 lies above
  // top 10 and becomes 11, and right 8 - 1 = 7 becomes 21.
  PiccShrinkRect(&inverted, 1, 1);
  EXPECT_EQ(inverted.bottom, 11);
  EXPECT_EQ(inverted.right, 21);
}

TEST(PiccMessagesTest, HalfTones) {
  // Lightening halves each colour byte and adds 0x80: 0x20 becomes 0x10 + 0x80 = 0x90. Averaging
  // with 0xFF would give 0x8F instead. Darkening just halves, rounding down, so 0xFF becomes 0x7F.
  EXPECT_EQ(PiccHalfTone(0x204060, true), DColor(0x90A0B0));
  EXPECT_EQ(PiccHalfTone(0x204060, false), DColor(0x102030));
  EXPECT_EQ(PiccHalfTone(0xFFFFFF, false), DColor(0x7F7F7F));
  // The transparent colour must survive lightening as it is; adding 0x80 to its bytes would make a
  // different value. In the next check a value 22 above it has that low part halved to 11.
  EXPECT_EQ(PiccHalfTone(kDTransparent, true), kDTransparent);
  EXPECT_EQ(PiccHalfTone(kDTransparent + 22, false), DColor(kDTransparent + 11)) << "the top byte stays";
}

// Hit tests of the shapes, rect (10, 20)-(30, 60) unless a case says
// otherwise: {procedure, param, v, h, inside}.
struct HitCase {
  const char *what;
  PiccProc proc;
  uInt32 param;
  int v, h;
  // An int32 and not a bool, because it is compared with the raw answer, where the -1 set by Hit
  // must count as a failure.
  int32 inside;
};

TEST(PiccMessagesTest, ShapesHitTheirOwnPixels) {
  // An inset of 3 puts the ring on rows 10 to 12, so row 14 is in the hole; an inset of 5 reaches
  // row 14 and leaves row 15 free. The diamond's corners lie midway between the first and last
  // pixels: (20 + 59) / 2 = 39 across and (10 + 29) / 2 = 19 down, rounded down.
  const HitCase kCases[] = {
      {"rect: top-left corner", PiccBevelRect, 0x4201, 10, 20, 1},
      {"rect: bottom-right pixel", PiccBevelRect, 0x4201, 29, 59, 1},
      {"rect: right edge is outside", PiccBevelRect, 0x4201, 20, 60, 0},
      {"oval: centre", PiccBevelOval, 0x4201, 20, 40, 1},
      {"oval: corner", PiccBevelOval, 0x4201, 10, 20, 0},
      {"knob: corner", PiccKnob, 0, 10, 20, 0},
      {"knob: left middle", PiccKnob, 0, 20, 20, 1},
      {"frame ring: edge", PiccBevelFrame, 0x200, 10, 40, 1},
      {"frame ring: 4 in (bevel 0: inset 3)", PiccBevelFrame, 0x200, 14, 40, 0},
      {"frame ring: 2 in", PiccBevelFrame, 0x200, 12, 40, 1},
      {"frame ring, bevel 1: 4 in (inset 5)", PiccBevelFrame, 0x201, 14, 40, 1},
      {"frame ring, bevel 1: 5 in", PiccBevelFrame, 0x201, 15, 40, 0},
      {"flat frame: the middle", PiccBevelFrame, 0x800, 20, 40, 1},
      {"plain frame: middle", PiccPlainFrame, 0, 20, 40, 0},
      {"oval frame: on the ring", PiccOvalFrame, 0x200, 20, 21, 1},
      {"oval frame: the hole", PiccOvalFrame, 0x200, 20, 40, 0},
      {"oval frame flat: the hole", PiccOvalFrame, 0x800, 20, 40, 1},
      {"triangle up: the tip", PiccTriangle, 0x44200, 10, 40, 1},
      {"triangle up: bottom-left corner", PiccTriangle, 0x44200, 29, 20, 1},
      {"triangle up: top-left corner", PiccTriangle, 0x44200, 10, 20, 0},
      {"triangle left: the tip", PiccTriangle, 0x14200, 20, 20, 1},
      {"triangle left: top-left", PiccTriangle, 0x14200, 10, 20, 0},
      {"right triangle up: top-left corner", PiccRightTriangle, 0x44200, 10, 20, 1},
      {"right triangle up: bottom-right", PiccRightTriangle, 0x44200, 29, 59, 0},
      {"right triangle left: bottom-left", PiccRightTriangle, 0x14200, 29, 20, 1},
      {"diamond: top midpoint", PiccDiamond, 0x4400, 10, 39, 1},
      {"diamond: left midpoint", PiccDiamond, 0x4400, 19, 20, 1},
      {"diamond: corner", PiccDiamond, 0x4400, 10, 20, 0},
      {"half oval left: the flat side", PiccHalfOval, 0x14200, 20, 59, 1},
      {"half oval left: the far corner", PiccHalfOval, 0x14200, 10, 20, 0},
      {"half oval left: past the rect", PiccHalfOval, 0x14200, 20, 61, 0},
      {"sunken refnum: the ring (inset 5)", PiccRefnum, 0x1100, 14, 30, 1},
      {"sunken refnum: the middle", PiccRefnum, 0x1100, 15, 40, 0},
      {"plain refnum: the middle", PiccRefnum, 0x4400, 20, 40, 1},
      {"refnum flat: the middle", PiccRefnum, 0x8400, 20, 40, 1},
      {"pending picture: its rect", PiccValve, 0x14200, 20, 40, 1},
  };
  for (const HitCase &c : kCases) {
    Message m(c.param);
    EXPECT_EQ(m.Hit(c.proc, c.v, c.h), c.inside) << c.what;
  }
  // Without a rect nothing is hit.
  Message none(0x4201);
  // A rect address of 0 must be noticed before it is read. The procedures still have to handle the
  // message: Hit expects the return value 0 and a written answer of 0 in place of the -1.
  none.rec.rect = 0;
  for (PiccProc proc : {PiccBevelRect, PiccKnob, PiccTriangle, PiccDiamond, PiccBevelFrame, PiccHalfOval})
    EXPECT_EQ(none.Hit(proc, 0, 0), 0);
}

TEST(PiccMessagesTest, CoverageAndStyleAnswers) {
  struct Case {
    const char *what;
    PiccProc proc;
    int32 message;
    DColor fore;
    // The expected answer and answer2. A shape of -1 means that the message must leave answer2
    // alone, which holds for the rows that do not ask kPiccShape.
    int32 answer, shape;
  } const kCases[] = {
      {"bevel rect covers", PiccBevelRect, kPiccShape, kFore, 1, 0},
      {"bevel rect, transparent edge", PiccBevelRect, kPiccShape, kDTransparent, 0, 0},
      {"bevel oval is an oval", PiccBevelOval, kPiccShape, kFore, 1, 1},
      {"oval frame never covers", PiccOvalFrame, kPiccShape, kFore, 0, 1},
      {"round push: default", PiccRoundPush, kPiccShape, kFore, 0, 0},
      {"LED button covers", PiccLEDButton, kPiccShape, kFore, 1, 0},
      {"round LED: oval", PiccRoundLED, kPiccShape, kFore, 1, 1},
      {"app colour fill covers whatever the colours", PiccAppColorFill, kPiccShape, kDTransparent, 1, 0},
      {"blank covers", PiccBlank, kPiccShape, kFore, 1, 0},
      {"tree expander: system look", PiccTreeExpander, kPiccStyle, kFore, kPiccSystemLook, -1},
      {"tree arrow: system look", PiccTreeArrow, kPiccStyle, kFore, kPiccSystemLook, -1},
      {"toggle: classic", PiccToggle, kPiccStyle, kFore, kPiccClassic, -1},
      // A part of the system look, like every system-look procedure.
      {"system colour fill: system look", PiccSysColorFill, kPiccStyle, kFore, kPiccSystemLook, -1},
      {"system colour fill: colour behind is colour 2", PiccSysColorFill, kPiccFillColor, kFore, int32(kBack), -1},
      {"knob keeps no data", PiccKnob, kPiccOwnData, kFore, 0, -1},
  };
  for (const auto &c : kCases) {
    // The param is 0 and the second colour stays kBack throughout; just the first colour varies.
    // That is why the fill colour row can expect kBack.
    Message m(0, c.fore);
    m.rec.answer2 = -1;
    EXPECT_EQ(m.Send(c.proc, c.message), 0) << c.what;
    EXPECT_EQ(m.rec.answer, c.answer) << c.what;
    EXPECT_EQ(m.rec.answer2, c.shape) << c.what;
  }
  // Every procedure of the table measures 32 x 32 and has the smallest
  // size 5 x 5.
  for (int32 i = 0; i < kPiccTableSize; ++i) {
    Message m(kPiccTable[i].param);
    // An assertion that ends the test, since a procedure that refuses the query leaves the rect at
    // its old values. The same message is then used again, so the smallest size is asked with the
    // 32 x 32 rect already in place.
    ASSERT_EQ(m.Send(kPiccTable[i].proc, kPiccNaturalRect), 0) << i;
    EXPECT_EQ(m.rect.right, 32) << i;
    EXPECT_EQ(m.rect.bottom, 32) << i;
    ASSERT_EQ(m.Send(kPiccTable[i].proc, kPiccSmallest), 0) << i;
    EXPECT_EQ(m.rec.point2, Packed(5, 5)) << i;
  }
}

// The runs of the built-in table: entries, procedure, first and last
// param.
struct TableRun {
  // Both ends are inclusive indexes into kPiccTable, so a single entry has first equal to last.
  int32 first, last;
  PiccProc proc;
  // The params of the two end entries, not a lower and an upper bound: the run from 253 to 258
  // goes from 0x4200 down to 0x4102.
  uInt32 firstParam, lastParam;
};
// Listed in table order without gaps. A procedure can own several runs, as PiccBevelRect does at
// 0, 213 and 230. Inserting an entry in the table shifts the indexes of the runs after it, so
// those rows must move along with it.
const TableRun kRuns[] = {
    {0, 11, PiccBevelRect, 0x4201, 0x8402},
    {12, 23, PiccBevelOval, 0x4201, 0x8402},
    {24, 26, PiccBevelFrame, 0x200, 0x400},
    {27, 29, PiccOvalFrame, 0x200, 0x400},
    {30, 30, PiccWideFrame, 0x400, 0x400},
    {31, 31, PiccWideOvalFrame, 0x400, 0x400},
    {32, 32, PiccCheckBox, 0x4400, 0x4400},
    {33, 41, PiccRoundPush, 0x2100, 0x4200},
    {42, 50, PiccSquarePush, 0x2100, 0x4200},
    {51, 54, PiccSwitch, 0x10000, 0x80000},
    {55, 60, PiccToggle, 0x10000, 0x30000},
    {61, 72, PiccSlider, 0x12000, 0x84000},
    {73, 76, PiccRoundLED, 0x100, 0x800},
    {77, 80, PiccSquareLED, 0x100, 0x800},
    {81, 92, PiccLEDButton, 0x2100, 0x4800},
    {93, 112, PiccTriangle, 0x14200, 0x81100},
    {113, 132, PiccRightTriangle, 0x14200, 0x81100},
    {133, 152, PiccArrowBox, 0x14200, 0x81100},
    {153, 164, PiccRoundRect, 0x4201, 0x8402},
    {165, 188, PiccOblong, 0xc4201, 0x38402},
    {189, 212, PiccHalfOval, 0x14200, 0x88400},
    {213, 222, PiccBevelRect, 0x34201, 0xc1101},
    {223, 228, PiccLine, 0x10001, 0x20003},
    {229, 229, PiccBevelFrame, 0x201, 0x201},
    {230, 230, PiccBevelRect, 0x4400, 0x4400},
    {231, 233, PiccRefnum, 0x1100, 0x8400},
    {234, 234, PiccKnob, 0x0, 0x0},
    {235, 236, PiccPathGlyph, 0x4400, 0x8400},
    {237, 238, PiccBevelRect, 0x102202, 0x101102},
    {239, 240, PiccBevelOval, 0x102202, 0x101102},
    {241, 242, PiccRoundRect, 0x102202, 0x101102},
    {243, 246, PiccOblong, 0x1c2202, 0x131102},
    {247, 249, PiccBevelFrame, 0xa00, 0xc00},
    {250, 252, PiccOvalFrame, 0xa00, 0xc00},
    {253, 258, PiccGlyphButton, 0x4200, 0x4102},
    {259, 260, PiccGrooveEnd, 0x14200, 0x24200},
    {261, 262, PiccDiamond, 0x4400, 0x8400},
    {263, 266, PiccSysButton, 0x0, 0x2},
    {267, 267, PiccRefnum, 0x2200, 0x2200},
    {268, 268, PiccSysSunkenBox, 0x200, 0x200},
    {269, 278, PiccGlyphButton, 0x4203, 0x4107},
    {279, 282, PiccTriangle, 0x18400, 0x88400},
    {283, 286, PiccSysRadio, 0x0, 0x2},
    {287, 290, PiccSysCheckBox, 0x0, 0x2},
    {291, 291, PiccSysWell, 0x0, 0x0},
    {292, 293, PiccSysField, 0x0, 0x0},
    {294, 294, PiccSysEtchedBox, 0x0, 0x0},
    {295, 298, PiccValve, 0x14200, 0x84200},
    {299, 302, PiccValveAlt, 0x14200, 0x84200},
    {303, 306, PiccTee, 0x14200, 0x84200},
    {307, 310, PiccElbow, 0x14200, 0x84200},
    {311, 312, PiccPipe, 0x34200, 0xc4200},
    {313, 314, PiccPump, 0x14200, 0x24200},
    {315, 315, PiccMotor, 0x34200, 0x34200},
    {316, 319, PiccValve, 0x14400, 0x84400},
    {320, 323, PiccValveAlt, 0x14400, 0x84400},
    {324, 327, PiccTee, 0x14400, 0x84400},
    {328, 331, PiccElbow, 0x14400, 0x84400},
    {332, 333, PiccPipe, 0x34400, 0xc4400},
    {334, 335, PiccPump, 0x14400, 0x24400},
    {336, 336, PiccMotor, 0x34400, 0x34400},
    {337, 338, PiccBar, 0x38800, 0xc8800},
    {339, 342, PiccFlatTriangle, 0x48800, 0x18800},
    {343, 343, PiccFunnel, 0x4200, 0x4200},
    {344, 344, PiccStem, 0x8400, 0x8400},
    {345, 345, PiccHopper, 0x4200, 0x4200},
    {346, 346, PiccOpenTank, 0x4400, 0x4400},
    {347, 347, PiccWaveCircle, 0x4400, 0x4400},
    {348, 348, PiccBottle, 0x4400, 0x4400},
    {349, 349, PiccDrum, 0x4400, 0x4400},
    {350, 350, PiccCrossCircle, 0x4400, 0x4400},
    {351, 351, PiccBowtie, 0x4400, 0x4400},
    {352, 352, PiccTaper, 0x4400, 0x4400},
    {353, 353, PiccStepLine, 0x4400, 0x4400},
    {354, 355, PiccSysArrowBox, 0x4400, 0x8400},
    {356, 356, PiccSysFlatFace, 0x0, 0x0},
    {357, 357, PiccSysSunkenBox, 0x0, 0x0},
    {358, 363, PiccLine, 0x30001, 0xc0003},
    {364, 365, PiccSysStateBox, 0x200, 0x100},
    {366, 367, PiccTagGlyph, 0x4001, 0x8001},
    {368, 369, PiccSysStateBox, 0x100400, 0x100800},
    {370, 370, PiccAppColorFill, 0x0, 0x0},
    {371, 371, PiccAppColorBevel, 0x0, 0x0},
    {372, 372, PiccBevelFrame, 0xa01, 0xa01},
    {373, 374, PiccBevelRect, 0x2c4400, 0x234400},
    {375, 376, PiccSysStateBox, 0x400, 0x800},
    {377, 382, PiccSysShadedFace, 0x0, 0x101},
    {383, 383, PiccLine, 0x500, 0x500},
    {384, 384, PiccLampLED, 0x0, 0x0},
    {385, 385, PiccModelGlyphButton, 0x4200, 0x4200},
    {386, 387, PiccTagGlyph, 0x4002, 0x4004},
    {388, 391, PiccFolderButton, 0x4400, 0x4403},
    {392, 393, PiccModelGlyphButton, 0x4100, 0x4201},
    {394, 394, PiccClassGlyph, 0x400, 0x400},
    {395, 399, PiccModel, 0x90000, 0x88005},
    {400, 401, PiccModelGlyphButton, 0x4101, 0x4202},
    {402, 402, PiccModel, 0x88002, 0x88002},
    {403, 403, PiccModelFramedSlider, 0x48007, 0x48007},
    {404, 409, PiccModel, 0x9, 0x1600a},
    {410, 410, PiccModelGlyphButton, 0x4102, 0x4102},
    {411, 419, PiccModel, 0x4000c, 0x40008},
    {420, 425, PiccTagGlyph, 0x4002, 0x8008},
    {426, 435, PiccModel, 0x490013, 0x94004},
    {436, 436, PiccModelSlider, 0x48019, 0x48019},
    {437, 466, PiccModel, 0x4001a, 0x3023},
    {467, 472, PiccTab, 0x0, 0x5},
    {473, 475, PiccTabBevel, 0x404201, 0x404205},
    {476, 481, PiccSysTab, 0x0, 0x5},
    {482, 484, PiccSysTabBevel, 0x404201, 0x404205},
    {485, 487, PiccSizedImage, 0x100, 0x400},
    {488, 489, PiccModel, 0x0, 0x1},
    {490, 491, PiccModelTab, 0x40026, 0x40026},
    {492, 495, PiccLine, 0x20101, 0x21004},
    {496, 499, PiccModelTab, 0x2, 0x5},
    {500, 501, PiccModelFrame, 0x0, 0x5},
    {502, 502, PiccModel, 0x850027, 0x850027},
    {503, 508, PiccTabAlt, 0x20200, 0x10a00},
    {509, 514, PiccSysTabAlt, 0x20200, 0x10a00},
    {515, 520, PiccModelIncDec, 0x20200, 0x10a00},
    {521, 522, PiccModel, 0x28, 0x14028},
    {523, 523, PiccLine, 0x1002, 0x1002},
    {524, 524, PiccRingIndicator, 0x20000, 0x20000},
    {525, 525, PiccModel, 0x40029, 0x40029},
    {526, 527, PiccModelShadowBox, 0x42021, 0x46021},
    {528, 531, PiccFolderButton, 0x804400, 0x804403},
    {532, 532, PiccBevelRect, 0x800100, 0x800100},
    {533, 533, PiccLine, 0x4000, 0x4000},
    {534, 535, PiccTwoLayerImage, 0x100, 0x200},
    {536, 555, PiccModel, 0x491013, 0x2a},
    {556, 573, PiccModelTab, 0x43026, 0x1005},
    {574, 591, PiccTab, 0x10000, 0x20005},
    {592, 609, PiccSysTab, 0x10000, 0x20005},
    {610, 610, PiccPatternFrame, 0x8402, 0x8402},
    {611, 618, PiccSysArrowButton, 0x10000, 0x80001},
    {619, 626, PiccSysScrollTrack, 0x10200, 0x80100},
    {627, 630, PiccSysScrollThumb, 0xc0100, 0x30200},
    {631, 632, PiccSysSplitBar, 0x30001, 0xc0001},
    {633, 634, PiccSysLine, 0xc0001, 0x30001},
    {635, 636, PiccSysSliderTrack, 0x200, 0x100},
    {637, 638, PiccSysSliderTrackAlt, 0x200, 0x100},
    {639, 646, PiccSysScrollArrow, 0x40000, 0x20001},
    {647, 648, PiccSysBarA, 0xc0000, 0x30000},
    {649, 650, PiccSysBarB, 0xc0000, 0x30000},
    {651, 652, PiccTreeExpander, 0x20000, 0x80000},
    {653, 654, PiccTreeArrow, 0x20000, 0x80000},
    {655, 656, PiccSysBevelBox, 0x0, 0x3},
    {657, 664, PiccCalendarButton, 0x0, 0x800003},
    {665, 665, PiccSysColorFill, 0x0, 0x0},
    {666, 666, PiccPlainFrame, 0x0, 0x0},
    {667, 668, PiccRefnumOutline, 0x2200, 0x1100},
    {669, 672, PiccSysCheckBoxClassic, 0x0, 0x2},
    {673, 673, PiccSysColorFill, 0x1, 0x1},
    {674, 674, PiccTagGlyph, 0x4010, 0x4010},
    {675, 679, PiccBlank, 0x804401, 0x804401},
};

TEST(PiccMessagesTest, TheTableRunByRun) {
  int32 next = 0;
  for (const TableRun &run : kRuns) {
    // next is the index just past the run before: after 0 to 11 it is 12, and the next row must
    // start there. A gap or an overlap ends the test at once, because the later rows would be
    // compared with the wrong entries.
    ASSERT_EQ(run.first, next) << "the runs follow each other";
    EXPECT_EQ(kPiccTable[run.first].proc, run.proc) << run.first;
    EXPECT_EQ(kPiccTable[run.last].proc, run.proc) << run.last;
    EXPECT_EQ(kPiccTable[run.first].param, run.firstParam) << run.first;
    EXPECT_EQ(kPiccTable[run.last].param, run.lastParam) << run.last;
    // The ends were compared above; this pass also covers the entries between them, so a foreign
    // procedure in the middle of a run is found and named by its index.
    for (int32 i = run.first; i <= run.last; ++i) EXPECT_EQ(kPiccTable[i].proc, run.proc) << i;
    next = run.last + 1;
  }
  // Entries added at the end of the table would pass the loop unnoticed. This check catches them:
  // the last run ends at 679, so the table must hold 680 entries.
  EXPECT_EQ(next, kPiccTableSize);
  // Ties table positions to picture numbers: entry i is number kPiccFirstImageIndex + i. With 680
  // entries and a last number of 688, the first must be 9.
  EXPECT_EQ(kPiccFirstImageIndex + kPiccTableSize - 1, 688);
}

}  // namespace picc_messages_test
