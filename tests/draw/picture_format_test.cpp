// The picture layout: golden bytes written field by field from the format,
// the fixture builder writing the same bytes, the engine's writer writing
// them from fields, and the readers decoding every kind of record and
// refusing records whose inner counts pass their data size.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "draw/pictures/picture_record_append.h"
#include "draw/pictures/picture_record_read.h"
#include "fixtures/picture_builder.h"
#include "tests/draw/picture_golden.h"
#include "tests/support/engine_setup.h"
#include "zr/memory.h"

namespace picture_format_test {

using picture_golden::kGolden;

// Rebuilds the golden picture through the fixture builder, so the builder is checked against bytes
// it had no part in writing. The calls must keep the order of the golden records, since the
// comparison covers the whole byte string.
Bytes GoldenFromBuilder() {
  PictPenToolFields pen{0x0000FF, 0xFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 2, 0, 0, 0};
  // The text box names font 1 and the pen selection pen 0: the pen tool and the font tool share
  // one numbering, in the order of their records. MoveTo and LineTo take h before v, while
  // PaintRect takes top, left, bottom, right.
  return PictureBuilder()
      .PenTool(pen)
      .SelectPen(0, 0x000000, 0xFFFFFF)
      .MoveTo(10, 20)
      .LineTo(30, 40)
      .PaintRect(5, 6, 15, 26)
      .FontTool(10, 0, 0, "ZrTest")
      .TextBox(0, 0, 12, 40, 0, "Hi!", 1, 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF)
      .Build();
}

TEST(PictureFormat, TheBuilderWritesTheGoldenBytes) {
  const Bytes golden = kGolden;
  // The length word counts the records but not its own four bytes, hence 158 in a picture of 162.
  ASSERT_EQ(golden.size(), 4u + 158u);
  EXPECT_EQ(GoldenFromBuilder(), golden);
}

// The records of a picture's bytes, walked with the engine's reader.
struct Walk {
  // Copies the bytes before handing the reader a pointer to them, so a temporary such as the
  // result of Build() can be passed.
  explicit Walk(const Bytes &bytes) : bytes_(bytes), records(bytes_.data(), int32(bytes_.size())) {}
  // Must stay declared before the reader: members are initialised in declaration order, and the
  // reader is given this vector's data pointer.
  Bytes bytes_;
  PictRecordReader records;
};

// Each record takes two steps: Next() makes it current, then the reader for its kind decodes it.
// The decoding does not advance the walk, so the opcode can still be asked for afterwards.
TEST(PictureFormat, TheReadersDecodeTheGoldenRecords) {
  Walk walk(kGolden);
  PictRecordReader &r = walk.records;

  ASSERT_TRUE(r.Next());
  PenState pen;
  // Asserted rather than expected, because the field checks below mean nothing if the reader
  // refused the record.
  ASSERT_TRUE(PictReadPenTool(r, &pen));
  EXPECT_EQ(pen.foreColor, 0x0000FFu);
  EXPECT_EQ(pen.backColor, 0xFFFFFFu);
  EXPECT_EQ(pen.pattern[0], 0xFF);
  EXPECT_EQ(pen.pattern[7], 0xFF);
  EXPECT_EQ(pen.size, 2);
  EXPECT_EQ(pen.geometric, 0);

  ASSERT_TRUE(r.Next());
  PictPenChoice choice;
  ASSERT_TRUE(PictReadSelectPen(r, &choice));
  EXPECT_EQ(choice.pen, 0);
  EXPECT_EQ(choice.bwBack, 0xFFFFFFu);

  Point point;
  ASSERT_TRUE(r.Next());
  ASSERT_TRUE(PictReadPoint(r, &point));
  // One reader decodes both move and line records, so only the opcode tells the two apart.
  EXPECT_EQ(r.opcode(), kOpMoveTo);
  // A point is stored v first: the golden bytes 00 14 00 0A give v 20 and h 10, although the
  // builder was called with (10, 20).
  EXPECT_EQ(point.v, 20);
  EXPECT_EQ(point.h, 10);
  ASSERT_TRUE(r.Next());
  ASSERT_TRUE(PictReadPoint(r, &point));
  EXPECT_EQ(r.opcode(), kOpLineTo);
  EXPECT_EQ(point.h, 30);

  ASSERT_TRUE(r.Next());
  Rect rect;
  ASSERT_TRUE(PictReadRect(r, &rect));
  EXPECT_EQ(r.opcode(), kOpPaintRect);
  EXPECT_EQ(rect.top, 5);
  EXPECT_EQ(rect.left, 6);
  EXPECT_EQ(rect.bottom, 15);
  EXPECT_EQ(rect.right, 26);

  ASSERT_TRUE(r.Next());
  StashedFont stash;
  ASSERT_TRUE(PictReadFontTool(r, &stash));
  // This is the flat form's own length, nine fixed bytes plus the six of the name. The record's
  // data size is 16, because it also counts the padding byte.
  EXPECT_EQ(stash.length, 15);
  // The size is kept as two bytes, high byte first, so 10 sits in the second one.
  EXPECT_EQ(stash.size[1], 10);
  // The name begins with its length byte and has no terminator to rely on, so the string is built
  // from the count.
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(stash.name + 1), stash.name[0]), "ZrTest");

  ASSERT_TRUE(r.Next());
  PictTextBox box;
  ASSERT_TRUE(PictReadTextBox(r, &box));
  // The length leaves out the padding byte: three characters are read although the record stores
  // four.
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(box.text), size_t(box.length)), "Hi!");
  EXPECT_EQ(box.rect.right, 40);
  EXPECT_EQ(box.font, 1);
  EXPECT_EQ(box.background, 0xFFFFFFu);
  EXPECT_EQ(box.bwBackground, 0xFFFFFFu);

  EXPECT_FALSE(r.Next());
  // Next() returns false both at a proper end and at a record that does not fit; overran()
  // separates the two.
  EXPECT_FALSE(r.overran());
}

// A reader refuses a record of another opcode, so that no field is read
// from a record it does not belong to.
TEST(PictureFormat, AReaderRefusesAnotherOpcodesRecord) {
  Walk walk(kGolden);
  ASSERT_TRUE(walk.records.Next());  // the pen tool
  Rect rect;
  PictTextBox box;
  Point point;
  // The pen tool holds 32 data bytes, ample for a rect's 8 or a point's 4, so a size check alone
  // would not refuse these two reads. The opcode has to be compared.
  EXPECT_FALSE(PictReadRect(walk.records, &rect));
  EXPECT_FALSE(PictReadTextBox(walk.records, &box));
  EXPECT_FALSE(PictReadPoint(walk.records, &point));
}

// Gives each test a picture of only its four-byte length word, the empty picture that the writer
// appends to.
class PictureWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureManagerCore();
    picture_ = AZNewHClr(4);
    ASSERT_NE(picture_, nullptr);
  }
  void TearDown() override { AZDisposeHandle(picture_); }
  // Copies the whole handle, length word included. The handle is dereferenced afresh on each call
  // instead of keeping a block pointer, since appending resizes it.
  Bytes Held() const { return Bytes(*picture_, *picture_ + AZGetHandleSize(picture_)); }
  UHandle picture_ = nullptr;
};

// The engine's one writer, given the golden records' fields, writes the
// golden bytes and grows the handle to exactly what the length says.
TEST_F(PictureWriter, WritesTheGoldenBytesFromFields) {
  const uInt8 solid[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const Rect rect{5, 6, 15, 26}, box{0, 0, 12, 40};
  // The flat font by hand: total length 15, version 2, then size 10, style and weight in two bytes
  // each, high byte first, and the name behind its length byte. The total must agree with the
  // name: 9 + 6 = 15.
  const uInt8 stash[15] = {15, 2, 0, 10, 0, 0, 0, 0, 6, 'Z', 'r', 'T', 'e', 's', 't'};
  using F = PictField;
  // The fields add up to the pen tool's data size: 4 + 4 + 8 + 2 + 2 + 4 + 4 + 4 = 32. The last
  // four are the unused bytes, which still have to be written.
  ASSERT_EQ(PictAppendRecord(picture_, kOpNewPen,
                             {F::I32(0xFF), F::I32(0xFFFFFF), F::Bytes(solid, 8), F::I16(2), F::I16(0), F::I32(0),
                              F::I32(0), F::Zeros(4)}),
            kErrNone);
  ASSERT_EQ(PictAppendRecord(picture_, kOpSelectPen, {F::I32(0), F::I32(0), F::I32(0xFFFFFF)}), kErrNone);
  ASSERT_EQ(PictAppendRecord(picture_, kOpMoveTo, {F::PointHV(10, 20)}), kErrNone);
  ASSERT_EQ(PictAppendRecord(picture_, kOpLineTo, {F::PointHV(30, 40)}), kErrNone);
  ASSERT_EQ(PictAppendRecord(picture_, kOpPaintRect, {F::RectOf(&rect)}), kErrNone);
  int32 offset = 0;
  // The flat font is 15 bytes long, so the caller passes one zero byte to bring the data to an
  // even 16.
  ASSERT_EQ(PictAppendRecord(picture_, kOpNewFont, {F::Bytes(stash, 15), F::Zeros(1)}, &offset), kErrNone);
  // The offset is where the new record's header starts, counted from the start of the handle. It
  // sums the length word and the five records before it, each with its six-byte header, giving 94.
  EXPECT_EQ(offset, 4 + 38 + 18 + 10 + 10 + 14);
  // The padding after an odd text is a field like the others. With it the data is 4 + 8 + 4 + 3 +
  // 1 + 4 + 16 = 40 bytes.
  ASSERT_EQ(PictAppendRecord(picture_, kOpTBox,
                             {F::I32(3), F::RectOf(&box), F::I32(0), F::Bytes("Hi!", 3), F::Zeros(1), F::I32(1),
                              F::I32(0), F::I32(0xFFFFFF), F::I32(0), F::I32(0xFFFFFF)}),
            kErrNone);
  EXPECT_EQ(Held(), kGolden);
}

// Truncating takes back the record just appended, length word and all.
TEST_F(PictureWriter, TruncatingTakesBackTheLastRecord) {
  ASSERT_EQ(PictAppendRecord(picture_, kOpMoveTo, {PictField::PointHV(1, 2)}), kErrNone);
  int32 offset = 0;
  ASSERT_EQ(PictAppendRecord(picture_, kOpLineTo, {PictField::PointHV(3, 4)}, &offset), kErrNone);
  // The line record starts at offset 14, after the length word and the ten bytes of the move.
  // Cutting there must also bring the length word down from 20 to 10, or the comparison with a
  // freshly built picture fails.
  PictTruncate(picture_, offset);
  EXPECT_EQ(Held(), PictureBuilder().MoveTo(1, 2).Build());
}

// ---- The framing ----------------------------------------------------------

Bytes WithLength(int32 length, const Bytes &records) {
  Bytes out(4);
  std::memcpy(out.data(), &length, 4);
  out.insert(out.end(), records.begin(), records.end());
  return out;
}

// One damaged or unusual picture, with the opcodes the walk should yield before it stops and
// whether it should report a record that did not fit.
struct FramingCase {
  const char *what;
  Bytes picture;
  std::vector<int32> opcodes;  // of the records read
  bool overran;
};

TEST(PictureFormat, TheWalkStopsAtTheFirstRecordThatDoesNotFit) {
  const Bytes move = PictureBuilder().MoveTo(1, 2).Build();
  // Drops the length word, so that WithLength can put a false one before the same ten bytes.
  const Bytes moveRecords(move.begin() + 4, move.end());
  // The second record claims five data bytes and has four, so it passes the end by a single byte.
  // The sound move before it must still be read.
  const Bytes claimsTooMuch = PictureBuilder().MoveTo(1, 2).RecordClaiming(8, 5, {0, 1, 0, 2}).Build();
  const Bytes negative = PictureBuilder().RecordClaiming(8, -2, {0, 1, 0, 2}).Build();
  // A move needs four data bytes; the three nines are surplus. The walk has to step by the stored
  // data size, not by what the opcode needs.
  const Bytes trailing = PictureBuilder().Record(6, {0, 1, 0, 2, 9, 9, 9}).MoveTo(3, 4).Build();
  // A wrong length word never counts as an overrun: 400 is cut to the bytes present, and -4 reads
  // as no records. Only a record that starts and does not fit sets the flag.
  const FramingCase cases[] = {
      {"an empty picture", WithLength(0, {}), {}, false},
      {"a length word larger than the handle is cut to it", WithLength(400, moveRecords), {kOpMoveTo}, false},
      {"a negative length word reads as empty", WithLength(-4, moveRecords), {}, false},
      {"a data size past the end", claimsTooMuch, {kOpMoveTo}, true},
      {"a negative data size", negative, {}, true},
      {"half a header", WithLength(9, Bytes{0, 6, 0, 0, 0, 4, 0, 1, 0}), {}, true},
      {"trailing bytes in a record are stepped over", trailing, {kOpMoveTo, kOpMoveTo}, false},
      {"a handle shorter than the length word", Bytes{1, 0}, {}, false},
  };
  for (const FramingCase &c : cases) {
    PictRecordReader records(c.picture.data(), int32(c.picture.size()));
    std::vector<int32> read;
    while (records.Next()) read.push_back(records.opcode());
    // The opcodes alone cannot tell an empty picture from one whose first record is broken, since
    // both lists are empty; the flag checked next does.
    EXPECT_EQ(read, c.opcodes) << c.what;
    EXPECT_EQ(records.overran(), c.overran) << c.what;
  }
}

TEST(PictureFormat, TrailingBytesAreNotReadAsTheNextRecord) {
  // The surplus bytes 0, 8, 0, 0 resemble the start of a line header. They belong to the move,
  // whose data size of 8 takes the walk past them.
  Walk walk(PictureBuilder().Record(6, {0, 1, 0, 2, 0, 8, 0, 0}).LineTo(7, 9).Build());
  Point point;
  ASSERT_TRUE(walk.records.Next());
  ASSERT_TRUE(PictReadPoint(walk.records, &point));
  EXPECT_EQ(point.v, 1);
  EXPECT_EQ(point.h, 2);
  ASSERT_TRUE(walk.records.Next());
  EXPECT_EQ(walk.records.opcode(), kOpLineTo);
}

// ---- Records read -------------------------------------------------------------

TEST(PictureFormat, TextBoxesPadOddTextsOnly) {
  for (const std::string text : {"", "a", "ab", "abc"}) {
    Walk walk(PictureBuilder().TextBox(1, 2, 3, 4, 5, text, -2, 1, 2, 3, 4).Build());
    ASSERT_TRUE(walk.records.Next());
    // The fixed part is 36 bytes: length 4, rect 8, mode 4, font 4 and four colours of 4. An odd
    // text adds one byte more than its length, so "abc" gives 40 while "ab" gives 38.
    EXPECT_EQ(walk.records.size(), 36 + int32(text.size() + text.size() % 2)) << text;
    PictTextBox box;
    ASSERT_TRUE(PictReadTextBox(walk.records, &box)) << text;
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(box.text), size_t(box.length)), text);
    EXPECT_EQ(box.mode, 5);
    // The font and colours lie after the text, so wrong padding would shift them. For "a" the font
    // starts at data offset 18, not 17.
    EXPECT_EQ(box.font, -2) << text;
    EXPECT_EQ(box.bwBackground, 4u) << text;
  }
}

TEST(PictureFormat, PenStateFieldsFollowTheirMaskInStoredOrder) {
  // mask 0xFF: fore, back, pattern, size, mode, style, fill rule (2 bytes), geometric.
  const Bytes pattern{1, 2, 3, 4, 5, 6, 7, 8};
  Walk all(
      PictureBuilder()
          .Record(3,
                  PictFields().I32(-1).I32(0xFF).I32(0x11).I32(0x22).Raw(pattern).I16(3).I16(2).I32(4).I16(-1).I32(1))
          .Build());
  ASSERT_TRUE(all.records.Next());
  PictPenStateChange change;
  ASSERT_TRUE(PictReadPenState(all.records, &change));
  EXPECT_EQ(change.pen, -1);
  EXPECT_EQ(change.state.foreColor, 0x11u);
  EXPECT_EQ(change.state.backColor, 0x22u);
  EXPECT_EQ(change.state.pattern[7], 8);
  EXPECT_EQ(change.state.size, 3);
  EXPECT_EQ(change.state.mode, 2);
  EXPECT_EQ(change.state.style, 4);
  EXPECT_EQ(change.state.fillRule, -1) << "two stored bytes, sign-extended";
  EXPECT_EQ(change.state.geometric, 1);

  // mask 0x20 alone: 10 bytes; mask 0: 8 bytes changing nothing.
  Walk fill(PictureBuilder()
                .Record(3, PictFields().I32(0).I32(0x20).I16(0x8001))
                .Record(41, PictFields().I32(2).I32(0))
                .Build());
  ASSERT_TRUE(fill.records.Next());
  ASSERT_TRUE(PictReadPenState(fill.records, &change));
  EXPECT_EQ(change.state.fillRule, -32767);
  // The same change object held size 3 after the previous record. Zero here shows that fields
  // outside the mask are reset, not left over.
  EXPECT_EQ(change.state.size, 0);
  ASSERT_TRUE(fill.records.Next());
  ASSERT_TRUE(PictReadPenState(fill.records, &change));
  // With an empty mask the record ends after the pen and the mask. Opcode 41 goes through the same
  // reader as opcode 3.
  EXPECT_EQ(change.mask, 0);
  EXPECT_EQ(change.pen, 2);
}

TEST(PictureFormat, ImageRecordsCarryTheirMaskOnlyInTheMaskedKind) {
  PictFields fields;
  // Image number, two rects and four colours make 36 bytes. The destination is the second rect,
  // and 0x01000001 is the value that stands for the current colour, not a colour of its own.
  fields.I32(7).Rect(0, 0, 0, 0).Rect(1, 2, 3, 4).I32(0x01000001).I32(5).I32(6).I32(0xFFFFFF);
  PictFields masked = fields;
  masked.I32(9);
  Walk walk(PictureBuilder().Record(20, fields).Record(39, masked).Record(48, fields).Build());
  // Shared by all three records on purpose: the last one carries no mask, so its expected 0 fails
  // if the 9 from the record before is kept.
  PictImageDraw draw;
  for (int32 mask : {0, 9, 0}) {
    ASSERT_TRUE(walk.records.Next());
    ASSERT_TRUE(PictReadImageDraw(walk.records, &draw));
    EXPECT_EQ(draw.image, 7);
    EXPECT_EQ(draw.destination.right, 4);
    EXPECT_EQ(draw.fore, kPictCurrentColour);
    EXPECT_EQ(draw.bwBack, 0xFFFFFFu);
    EXPECT_EQ(draw.mask, mask);
  }
}

TEST(PictureFormat, SmallerRecordsReadTheirFields) {
  Walk walk(PictureBuilder()
                .Record(13, PictFields().Rect(1, 2, 3, 4).I16(90).I16(-45))
                .Record(15, PictFields().Rect(1, 2, 3, 4).I32(0x123456))
                .Record(34, PictFields().Pt(5, 6).I32(1))
                .Record(37, PictFields().I32(300).I32(150))
                .Record(43, PictFields().Rect(1, 2, 3, 4).I32(0xFF).F32(0.25f))
                .Record(44, PictFields().Rect(1, 2, 3, 4).I32(12).F32(0.5f))
                .Record(26, PictFields().I32(0x1234))
                .Build());
  PictRecordReader &r = walk.records;
  Rect rect;
  int32 first = 0, second = 0;
  // The && keeps the reader from running on the previous record when the walk has already ended.
  ASSERT_TRUE(r.Next() && PictReadRectPair(r, &rect, &first, &second));
  EXPECT_EQ(first, 90);
  // The two numbers are stored in 16 bits and returned in 32, so the sign has to be carried over.
  EXPECT_EQ(second, -45);
  DColor colour = 0;
  ASSERT_TRUE(r.Next() && PictReadGrayOut(r, &rect, &colour));
  EXPECT_EQ(colour, 0x123456u);
  Point point;
  ASSERT_TRUE(r.Next() && PictReadMHLineTo(r, &point, &first));
  EXPECT_EQ(point.v, 5);
  EXPECT_EQ(first, 1);
  ASSERT_TRUE(r.Next() && PictReadResolution(r, &first, &second));
  EXPECT_EQ(first, 300);
  EXPECT_EQ(second, 150);
  float real = 0;
  ASSERT_TRUE(r.Next() && PictReadFade(r, &rect, &colour, &real));
  // 0.25 and 0.5 have exact binary forms, which is why plain equality works for these floats.
  EXPECT_EQ(real, 0.25f);
  ASSERT_TRUE(r.Next() && PictReadBlended(r, &rect, &first, &real));
  EXPECT_EQ(first, 12);
  EXPECT_EQ(real, 0.5f);
  uInt32 word = 0;
  ASSERT_TRUE(r.Next() && PictReadHandleWord(r, &word));
  EXPECT_EQ(word, 0x1234u);
}

TEST(PictureFormat, PolygonsReadTheirPoints) {
  Walk walk(PictureBuilder()
                .Record(16, PictFields().I32(1).Pt(1, 2).Pt(3, 4))
                .Record(17, PictFields().I32(2).I32(1).Pt(1, 2).Pt(3, 4).Pt(5, 6))
                .Record(35, PictFields().Raw({1, 2, 3, 4, 5}).I32(2).Pt(7, 8).Pt(9, 10).Rect(0, 1, 2, 3))
                .Build());
  PictRecordReader &r = walk.records;
  int32 n = 0, flag = 0;
  PictPointList points;
  ASSERT_TRUE(r.Next() && PictReadPoly(r, &n, &flag, &points));
  EXPECT_EQ(n, 1);
  // For opcodes 16 and 17 the stored number is one less than the number of points: 1 is followed
  // by two points, and 2 by three.
  EXPECT_EQ(points.count, 2);
  EXPECT_EQ(points.At(1).h, 4);
  ASSERT_TRUE(r.Next() && PictReadPoly(r, &n, &flag, &points));
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(points.At(2).v, 5);
  const uInt8 *pattern = nullptr;
  Rect rect;
  ASSERT_TRUE(r.Next() && PictReadPolyPattern(r, &pattern, &points, &rect));
  EXPECT_EQ(pattern[4], 5);
  // The pattern polygon stores its true point count, so 2 means two points here. The count follows
  // five pattern bytes and so lies at an odd offset in the data.
  EXPECT_EQ(points.count, 2);
  EXPECT_EQ(points.At(1).h, 10);
  EXPECT_EQ(rect.right, 3);
}

// Bitmap records: without a colour table the pixels start at data offset
// 24; with one (count field 1: two entries) after the flags word and the
// 16 table bytes, at 42; PNG data keeps no table of its own.
TEST(PictureFormat, BitmapPartsLieWhereTheHeaderSays) {
  // A 3 x 2 one-bit bitmap: rows of (3 + 15) / 8 = 2 bytes, 4 pixel bytes.
  PictFields plain;
  // The header is 4 + 8 + 2 + 4 + 4 + 2 = 24 bytes: pixel byte count, bounds, depth, two colours
  // and the colour count field. The rect is top 10, left 20, bottom 12, right 23, hence three wide
  // and two high.
  plain.I32(4).Rect(10, 20, 12, 23).I16(1).I32(0).I32(0xFFFFFF).I16(0).Raw({0xA0, 0, 0x40, 0});
  PictFields table;
  table.I32(4).Rect(10, 20, 12, 23).I16(1).I32(0).I32(0xFFFFFF).I16(1).I16(int16_t(0x8000));
  table.Raw(Bytes(16, 0x11)).Raw({0xA0, 0, 0x40, 0});
  PictFields masked = plain;
  masked.Raw({0xE0, 0, 0xE0, 0});  // two mask rows of 2 bytes
  PictFields png;
  // The PNG record stores its byte count negated, -3 for three bytes. Its nonzero colour count
  // still brings the flags word, which moves the data from 24 to 26, but no table entries follow.
  png.I32(-3).Rect(0, 0, 0, 0).I16(8).I32(0).I32(0).I16(5).I16(int16_t(0x8000)).Raw({0x89, 'P', 'N'});
  Walk walk(PictureBuilder().Record(29, plain).Record(29, table).Record(40, masked).Record(47, png).Build());
  PictRecordReader &r = walk.records;
  PictBitmap bitmap;
  ASSERT_TRUE(r.Next() && PictReadBitmap(r, &bitmap));
  EXPECT_EQ(bitmap.pixels - r.data(), 24);
  EXPECT_EQ(bitmap.colourTable, nullptr);
  EXPECT_EQ(bitmap.bounds.left, 20);
  ASSERT_TRUE(r.Next() && PictReadBitmap(r, &bitmap));
  EXPECT_EQ(bitmap.colourCount, 2);
  EXPECT_EQ(bitmap.colourTable - r.data(), 26);
  EXPECT_EQ(bitmap.pixels - r.data(), 42);
  ASSERT_TRUE(r.Next() && PictReadBitmap(r, &bitmap));
  // The mask comes straight after the pixels: 24 header bytes plus 4 pixel bytes.
  EXPECT_EQ(bitmap.mask - r.data(), 28);
  EXPECT_EQ(bitmap.maskBytes, 4);
  ASSERT_TRUE(r.Next() && PictReadBitmap(r, &bitmap));
  EXPECT_TRUE(bitmap.png);
  EXPECT_EQ(bitmap.pixelBytes, 3);
  EXPECT_EQ(bitmap.pixels - r.data(), 26);
  // The bitmap object is reused from the earlier records, one of which had a table, so the reader
  // has to clear this pointer itself.
  EXPECT_EQ(bitmap.colourTable, nullptr);
}

TEST(PictureFormat, RowBytesFollowTheDepth) {
  const struct {
    int32 width, depth, bytes;
  } cases[] = {{1, 1, 2}, {16, 1, 2}, {17, 1, 4}, {3, 4, 2}, {5, 8, 6}, {5, 24, 15}, {5, 32, 20}, {0, 8, 0}};
  for (const auto &c : cases) EXPECT_EQ(PictRowBytes(c.width, c.depth), c.bytes) << c.width << " x " << c.depth;
}

// Each record claims more inside than its data size holds; the walk goes
// on, but the record's reader refuses it.
TEST(PictureFormat, InnerCountsPastTheRecordAreRefused) {
  struct Case {
    const char *what;
    uInt16 opcode;
    PictFields data;
  };
  // Several cases miss by little. A polyline count of 2 needs three points and has two; 0x7FFFFFFF
  // overflows once one is added for the last point. The pen's fields take 28 bytes and an image's
  // 36, so 27 and 35 are one short. A count field of 255 means 256 table entries of 8 bytes. The 2
  // by 3 one-bit bitmaps need 4 bytes of pixels, and as many again for a mask.
  const Case cases[] = {
      {"a polyline of more points than stored", 16, PictFields().I32(2).Pt(1, 2).Pt(3, 4)},
      {"a polyline of a negative count", 16, PictFields().I32(-1).Pt(1, 2)},
      {"a polyline of a count that overflows", 16, PictFields().I32(0x7FFFFFFF).Pt(1, 2)},
      {"a polygon without its flag", 17, PictFields().I32(0)},
      {"a pattern polygon whose rect is missing", 35, PictFields().Raw({1, 2, 3, 4, 5}).I32(1).Pt(1, 2)},
      {"a text box whose text passes the record", 18, PictFields().I32(40).Rect(0, 0, 1, 1).I32(0).Raw({'a', 'b'})},
      {"a text box of a negative length", 18, PictFields().I32(-2).Rect(0, 0, 1, 1).I32(0)},
      {"a text box without its colours", 18, PictFields().I32(2).Rect(0, 0, 1, 1).I32(0).Raw({'a', 'b'}).I32(1)},
      {"a scene longer than the record", 46, PictFields().Rect(0, 0, 1, 1).I32(5).Raw({1, 2})},
      {"a pen state whose fields are missing", 3, PictFields().I32(0).I32(0xFF).I32(1)},
      {"a pen tool of 27 bytes", 30, PictFields().Raw(Bytes(27, 0))},
      {"a font tool whose flat form passes the record", 31, PictFields().Raw({20, 2, 0, 10, 0, 0, 0, 0, 2, 'a'})},
      {"a font tool whose name disagrees with its length", 31,
       PictFields().Raw({11, 2, 0, 10, 0, 0, 0, 0, 9, 'a', 'b', 0})},
      {"an image record of 35 bytes", 20, PictFields().Raw(Bytes(35, 0))},
      {"a masked image record without its mask", 39, PictFields().Raw(Bytes(36, 0))},
      {"a rect of 6 bytes", 10, PictFields().I16(1).I16(2).I16(3)},
      {"a point of 2 bytes", 6, PictFields().I16(1)},
      {"bitmap pixels past the record", 29, PictFields().I32(100).Rect(0, 0, 1, 1).I16(1).I32(0).I32(0).I16(0)},
      {"bitmap pixels fewer than its rows", 29,
       PictFields().I32(2).Rect(0, 0, 2, 3).I16(1).I32(0).I32(0).I16(0).Raw({0, 0})},
      {"a colour table past the record", 29, PictFields().I32(0).Rect(0, 0, 0, 0).I16(8).I32(0).I32(0).I16(255).I16(0)},
      {"a bitmap of depth 12", 29, PictFields().I32(0).Rect(0, 0, 0, 0).I16(12).I32(0).I32(0).I16(0)},
      {"a bitmap mask shorter than its rows", 40,
       PictFields().I32(4).Rect(0, 0, 2, 3).I16(1).I32(0).I32(0).I16(0).Raw({0, 0, 0, 0, 0, 0})},
  };
  for (const Case &c : cases) {
    // The move placed behind each bad record shows afterwards that refusing the contents did not
    // disturb the walk.
    Walk walk(PictureBuilder().Record(c.opcode, c.data).MoveTo(1, 1).Build());
    PictRecordReader &r = walk.records;
    ASSERT_TRUE(r.Next()) << c.what;
    int32 n = 0, flag = 0, length = 0;
    PictPointList points;
    PictTextBox box;
    PictPenStateChange change;
    PenState pen;
    StashedFont stash;
    PictImageDraw draw;
    PictBitmap bitmap;
    Rect rect;
    Point point;
    const uInt8 *bytes = nullptr;
    // Starts true so that a case whose opcode has no branch in the switch fails the check below
    // instead of passing unread.
    bool read = true;
    switch (c.opcode) {
      case 16:
      case 17: read = PictReadPoly(r, &n, &flag, &points); break;
      case 35: read = PictReadPolyPattern(r, &bytes, &points, &rect); break;
      case 18: read = PictReadTextBox(r, &box); break;
      case 46: read = PictReadScene(r, &rect, &bytes, &length); break;
      case 3: read = PictReadPenState(r, &change); break;
      case 30: read = PictReadPenTool(r, &pen); break;
      case 31: read = PictReadFontTool(r, &stash); break;
      case 20:
      case 39: read = PictReadImageDraw(r, &draw); break;
      case 10: read = PictReadRect(r, &rect); break;
      case 6: read = PictReadPoint(r, &point); break;
      case 29:
      case 40: read = PictReadBitmap(r, &bitmap); break;
    }
    EXPECT_FALSE(read) << c.what;
    // The outer data size is sound in these records, so Next() succeeds here even though the
    // reader has just refused what is inside.
    ASSERT_TRUE(r.Next()) << c.what << ": the walk goes on by the data size";
    EXPECT_EQ(r.opcode(), kOpMoveTo) << c.what;
  }
}

}  // namespace picture_format_test
