// Recording drawing calls into a picture: the golden picture recorded from
// the calls that draw it, each recordable call's record, and the
// recorder's edge cases (interning of pens and fonts, predefined fonts,
// the current pen, pictures that name the engine's own tools, copies of
// texts and borrowed images that the picture owns).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "draw/draw_services.h"
#include "draw/images/image_entries.h"
#include "draw/pictures/picture_owned.h"
#include "draw/pictures/picture_records.h"
#include "fixtures/picture_builder.h"
#include "tests/draw/picture_golden.h"
#include "tests/draw/screen_shapes_fixture.h"
#include "tests/support/debug_capture.h"
#include "tests/support/engine_setup.h"
#include "tests/support/leak_check.h"
#include "tests/support/test_fonts.h"
#include "zr/draw_port.h"
#include "zr/fonts.h"
#include "zr/images.h"
#include "zr/memory.h"
#include "zr/pens.h"
#include "zr/text_record.h"

namespace picture_recorder_test {

// Tests in this namespace make a picture, hand it to Record, which makes it the port while a
// lambda of drawing calls runs, and then look at what the picture holds. Some compare its bytes
// whole with records built by PictureBuilder, adding the opening clip through AfterOpening; others
// walk the records with PictRecordReader and pass over that clip first. The ownership tests go on
// to PictOwnedItems, the image table and the handles named in the records. The frame is 50 high
// and 60 wide, and kOpeningClip spells out the same numbers, so the two must change together.
const Rect kFrame{0, 0, 50, 60};

// Opening a picture as the port clips the port to the picture's frame,
// which a picture port records as its first record: WSetClip (22), data
// size 8, rect 0, 0, 50, 60.
const Bytes kOpeningClip = {0x00, 0x16, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x32, 0x00, 0x3C};

// A picture's bytes as recorded: the opening clip record before its
// records, counted in its length word.
Bytes AfterOpening(const Bytes &picture) {
  // The picture must hold at least its four-byte length word. That word is copied in and out in
  // the machine's own byte order, unlike the clip record, whose bytes are written high byte first.
  // The clip adds 14 to it: 2 for the opcode, 4 for the data size and 8 for the rect.
  uint32_t length = 0;
  std::memcpy(&length, picture.data(), 4);
  length += uint32_t(kOpeningClip.size());
  Bytes out(4);
  std::memcpy(out.data(), &length, 4);
  // The new length word is already in place, so the old one is left out by starting four bytes
  // into the picture.
  out.insert(out.end(), kOpeningClip.begin(), kOpeningClip.end());
  out.insert(out.end(), picture.begin() + 4, picture.end());
  return out;
}

class PictureRecorderTest : public screen_shapes_fixture::ScreenShapesTest {
 protected:
  // A failed ASSERT here makes the test framework skip the test body, yet TearDown still runs. The
  // port and the font come last because they build on the base fixture and the initialised fonts.
  void SetUp() override {
    EnsureManagerCore();
    ASSERT_TRUE(zrtest::PinTestFonts());
    ScreenShapesTest::SetUp();
    ASSERT_EQ(TXInitFonts(), kErrNone);
    window_ = MakePort(screen_shapes_fixture::kPlace);
    font_ = NewFont("ZrTest", 10);
  }
  void TearDown() override {
    // Pictures go first, while the fonts and the window are still there, and the font goes before
    // the font manager is finished. A test that releases a listed picture itself must take it out
    // of images_, or it would be released twice.
    for (ImageID image : images_) (void)IRelease(image);
    TDisposeFont(font_);
    TXFinishFonts();
    ScreenShapesTest::TearDown();
  }

  // Makes a Pascal string, a length byte followed by the letters: "ZrTest" becomes the byte 6 and
  // six letters. The face must therefore be at most 255 characters long. The caller disposes of
  // the font.
  static FontIndex NewFont(const std::string &face, int32 size) {
    const std::string name = std::string(1, char(face.size())) + face;
    return TNewFont(reinterpret_cast<ConstPStr>(name.data()), size, 0, 0);
  }
  // Makes an empty picture with no data handle and lists it for release in TearDown. The newest
  // picture is at the back of images_, which a test relies on when it takes its own picture out
  // again.
  ImageID Picture(int32 flags = 0) {
    ImageID image = 0;
    EXPECT_EQ(ICreatePict(window_, &kFrame, 0, nullptr, flags, &image), kErrNone);
    images_.push_back(image);
    return image;
  }
  // The calls made with the picture as the port.
  void Record(ImageID picture, const std::function<void()> &calls) {
    // The same save goes to IOpen and IClose, so it has to live across the calls. The lambda runs
    // before Record returns, which is why the tests may capture their locals by reference.
    ImagePortSave save{};
    IOpen(picture, &save);
    ASSERT_TRUE(gPort.recording);
    calls();
    (void)IClose(picture, &save);
  }
  static Bytes Held(ImageID picture) {
    // Word 0 of the entry is the picture's data handle. The bytes are copied out, so a result
    // stays good when the picture is later reopened or released.
    const UHandle h = IHandleWord(IValidEntry(picture), 0);
    return Bytes(*h, *h + AZGetHandleSize(h));
  }
  // Fills each field it sets from the arguments or a constant, with a solid pattern and a white
  // back colour, and passes the whole state with kPenAll. Two calls with equal arguments thus give
  // two pens of one state, which the interning test needs. The caller destroys the pen.
  static int32 PenOf(uInt32 fore, int16 size) {
    PenState state{};
    state.foreColor = fore;
    state.backColor = 0xFFFFFF;
    std::memset(state.pattern, 0xFF, sizeof state.pattern);
    state.size = size;
    return DNewPen(-1, kPenAll, &state);
  }

  WindHandle window_ = 0;
  FontIndex font_ = 0;
  std::vector<ImageID> images_;
};

TEST_F(PictureRecorderTest, RecordingTheGoldenCallsGivesTheGoldenBytes) {
  const int32 pen = PenOf(0x0000FF, 2);
  const ImageID picture = Picture();
  Record(picture, [&] {
    DSelectPen(pen, 0x000000, 0xFFFFFF);
    DMoveTo(10, 20);
    DLineTo(30, 40);
    const Rect rect{5, 6, 15, 26}, box{0, 0, 12, 40};
    DPaintRect(&rect);
    TBox(&box, 0, reinterpret_cast<const uInt8 *>("Hi!"), 3, font_, 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF);
  });
  EXPECT_EQ(Held(picture), AfterOpening(picture_golden::kGolden));
  // The scene uses one pen and one font that is not predefined. Each takes a slot, which makes 2.
  EXPECT_EQ(IPictInfoOf(IValidEntry(picture))->toolCount, 2) << "the tool index became the count of tools";
  (void)DDestroyPen(pen);
}

// Each recordable call appends exactly its record, written here with the
// builder from the format.
TEST_F(PictureRecorderTest, EachCallAppendsItsRecord) {
  // The values all differ, so swapped fields would show in the bytes. Rects and points are stored
  // with the vertical value first, while calls taking two numbers have the horizontal one first:
  // DSetPixel(7, 8) is recorded as the point (8, 7).
  const Rect r{1, 2, 3, 4};
  const Point points[3] = {{1, 2}, {3, 4}, {5, 6}};
  const uInt8 pattern[5] = {9, 8, 7, 6, 5};
  // Used by the DSetPenState case alone, and made before any picture is open.
  const int32 pen = PenOf(0x00FF00, 1);
  struct Case {
    const char *what;
    std::function<void()> call;
    Bytes expected;
    // The pen case sets kPictDirectTools so that its record names the pen by the engine's index.
    // Without it a record storing the pen would come first, and the call would no longer give
    // exactly one record.
    int32 flags = 0;  // of the picture
  };
  const Case cases[] = {
      {"DSelectNormPen", [] { DSelectNormPen(0x123456, 0xFFFFFF); },
       PictureBuilder().SelectNormPen(0x123456, 0xFFFFFF).Build()},
      {"DSetPixel", [] { DSetPixel(7, 8); }, PictureBuilder().Record(4, PictFields().Pt(8, 7)).Build()},
      {"DMove", [] { DMove(-3, 5); }, PictureBuilder().Record(5, PictFields().Pt(5, -3)).Build()},
      {"DLine", [] { DLine(4, -6); }, PictureBuilder().Record(7, PictFields().Pt(-6, 4)).Build()},
      {"DFrameRect", [&] { DFrameRect(&r); }, PictureBuilder().Record(9, PictFields().Rect(1, 2, 3, 4)).Build()},
      {"DFrameOval", [&] { DFrameOval(&r); }, PictureBuilder().Record(11, PictFields().Rect(1, 2, 3, 4)).Build()},
      {"DPaintOval", [&] { DPaintOval(&r); }, PictureBuilder().Record(12, PictFields().Rect(1, 2, 3, 4)).Build()},
      {"DFrameArc", [&] { DFrameArc(&r, 90, -45); },
       PictureBuilder().Record(13, PictFields().Rect(1, 2, 3, 4).I16(90).I16(-45)).Build()},
      {"DPaintArc", [&] { DPaintArc(&r, 0, 360); },
       PictureBuilder().Record(14, PictFields().Rect(1, 2, 3, 4).I16(0).I16(360)).Build()},
      {"DGrayOutRect", [&] { DGrayOutRect(&r, 0x808080); },
       PictureBuilder().Record(15, PictFields().Rect(1, 2, 3, 4).I32(0x808080)).Build()},
      {"DPolyLine: n segments, n + 1 points", [&] { DPolyLine(points, 2); },
       PictureBuilder().Record(16, PictFields().I32(2).Pt(1, 2).Pt(3, 4).Pt(5, 6)).Build()},
      {"DPaintPoly", [&] { DPaintPoly(points, 1, 1); },
       PictureBuilder().Record(17, PictFields().I32(1).I32(1).Pt(1, 2).Pt(3, 4)).Build()},
      {"DFrameRoundRect", [&] { DFrameRoundRect(&r, 6, 8); },
       PictureBuilder().Record(24, PictFields().Rect(1, 2, 3, 4).I16(6).I16(8)).Build()},
      {"DPaintRoundRect", [&] { DPaintRoundRect(&r, 6, 8); },
       PictureBuilder().Record(25, PictFields().Rect(1, 2, 3, 4).I16(6).I16(8)).Build()},
      {"DMHLineTo", [] { DMHLineTo(11, 12, 1); }, PictureBuilder().Record(34, PictFields().Pt(12, 11).I32(1)).Build()},
      {"DPolyPattern: n points, then the rect", [&] { DPolyPattern(pattern, 2, points, &r); },
       PictureBuilder().Record(35, PictFields().Raw({9, 8, 7, 6, 5}).I32(2).Pt(1, 2).Pt(3, 4).Rect(1, 2, 3, 4)).Build()},
      {"DFadeRect: the keep factor as a single float", [&] { DFadeRect(&r, 0xFF0000, 0.75f); },
       PictureBuilder().Record(43, PictFields().Rect(1, 2, 3, 4).I32(0xFF0000).F32(0.75f)).Build()},
      {"DSetPenState with mask 0: 8 bytes", [&] { PenState s{}; EXPECT_EQ(DSetPenState(pen, 0, &s), kErrNone); },
       PictureBuilder().Record(3, PictFields().I32(pen).I32(0)).Build(), kPictDirectTools},
      {"an odd text length is padded", [] {
         // One letter is an odd length, so a padding byte follows it before the font and the
         // colours. The font is a predefined one, which is stored as its index less 100 and needs
         // no font record.
         const Rect box{0, 0, 10, 10};
         TBox(&box, 8, reinterpret_cast<const uInt8 *>("a"), 1, gAppFont, 1, 2, 0, 0xFFFFFF);
       },
       PictureBuilder().TextBox(0, 0, 10, 10, 8, "a", gAppFont - 100, 1, 2, 0, 0xFFFFFF).Build()},
  };
  // A new picture for each case keeps the records of one call out of the next comparison. The tool
  // count stays 0 because no case names a pen or font that would have to be stored.
  for (const Case &c : cases) {
    const ImageID picture = Picture(c.flags);
    Record(picture, c.call);
    EXPECT_EQ(Held(picture), AfterOpening(c.expected)) << c.what;
    EXPECT_EQ(IPictInfoOf(IValidEntry(picture))->toolCount, 0) << c.what;
  }
  (void)DDestroyPen(pen);
}

// The calls that record and then also act: the resolution and the origin.
TEST_F(PictureRecorderTest, ResolutionAndOriginRecordAndChangeThePort) {
  const ImageID picture = Picture();
  Record(picture, [&] {
    (void)DSetResolution(300, 150);
    // The restore record carries no data; h and v are just places for the call's results and are
    // not compared.
    int32 h = 0, v = 0;
    (void)DRestoreResolution(&h, &v);
    // The point is {v, h}, so -7 becomes the vertical origin and 9 the horizontal one. The port is
    // read inside the lambda, while the picture is still open.
    DSetOrigin(PackedPoint(Point{-7, 9}));
    EXPECT_EQ(gPort.originH, 9);
    EXPECT_EQ(gPort.originV, -7);
  });
  EXPECT_EQ(Held(picture), AfterOpening(PictureBuilder()
                                            .Record(37, PictFields().I32(300).I32(150))
                                            .Record(38, Bytes{})
                                            .Record(42, PictFields().Pt(-7, 9))
                                            .Build()));
}

// Interning: equal pens and fonts are stored once; the current pen (-1)
// and the predefined fonts are never stored; a picture that names the
// engine's own tools stores none.
TEST_F(PictureRecorderTest, ToolsAreStoredOncePerPicture) {
  // The first two pens have different indices but the same state, and the font `same` repeats the
  // face and size of font_. A recorder that compared indices instead of contents would store them
  // twice and fail the counts below.
  const int32 blue = PenOf(0x0000FF, 1), sameBlue = PenOf(0x0000FF, 1), red = PenOf(0xFF0000, 1);
  const FontIndex same = NewFont("ZrTest", 10), tall = NewFont("ZrTestTall", 14);
  const Rect box{0, 0, 10, 10};
  const auto text = reinterpret_cast<const uInt8 *>("ab");
  struct Case {
    const char *what;
    int32 flags;
    std::function<void()> calls;
    // The opening clip record is left out of this list.
    std::vector<int32> opcodes;
    // Slot numbers for stored tools, -1 for the current pen, the index less 100 for predefined
    // fonts, and the engine's own index in a direct-tools picture.
    std::vector<int32> references;  // of the drawing records, in order
    int32 tools;
  };
  const Case cases[] = {
      {"two pens of one state: one tool",
       0,
       [&] {
         // The first selection stores the pen as tool 0 and then names it. The second finds an
         // equal state and names 0 again with no new pen record. Red matches nothing, so it is
         // stored as tool 1.
         DSelectPen(blue, 0, 0xFFFFFF);
         DSelectPen(sameBlue, 0, 0xFFFFFF);
         DSelectPen(red, 0, 0xFFFFFF);
       },
       {kOpNewPen, kOpSelectPen, kOpSelectPen, kOpNewPen, kOpSelectPen},
       {0, 0, 1},
       2},
      {"the current pen is stored as -1",
       0,
       [&] {
         DSelectPen(-1, 0, 0xFFFFFF);
         // The set-state record for the current pen is appended through IRecord directly, with
         // mask 0, so no field of the empty state is meant to be stored.
         PenState none{};
         (void)IRecord(kOpSetPenState, -1, 0, &none);
         PenState state{};
         // Blue is the first pen here that needs storing. It gets slot 0, since the two records
         // naming -1 took no slot.
         state.size = 3;
         (void)DSetPenState(blue, kPenSize, &state);
       },
       {kOpSelectPen, kOpSetPenState, kOpNewPen, kOpSetPenState},
       {-1, -1, 0},
       1},
      {"equal fonts: one tool; predefined fonts: none",
       0,
       [&] {
         // The font records come just before the first text that needs them: font_ takes slot 0,
         // `same` shares it, and tall takes slot 1. The system and dialog fonts in between use up
         // no slot.
         TBox(&box, 0, text, 2, font_, 0, 0xFFFFFF, 0, 0xFFFFFF);
         TBox(&box, 0, text, 2, same, 0, 0xFFFFFF, 0, 0xFFFFFF);
         TBox(&box, 0, text, 2, gSystemFont, 0, 0xFFFFFF, 0, 0xFFFFFF);
         TBox(&box, 0, text, 2, tall, 0, 0xFFFFFF, 0, 0xFFFFFF);
         TBox(&box, 0, text, 2, gDialogFont, 0, 0xFFFFFF, 0, 0xFFFFFF);
       },
       {kOpNewFont, kOpTBox, kOpTBox, kOpTBox, kOpNewFont, kOpTBox, kOpTBox},
       {0, 0, gSystemFont - 100, 1, gDialogFont - 100},
       2},
      {"a picture naming the engine's own tools stores none",
       kPictDirectTools,
       [&] {
         DSelectPen(blue, 0, 0xFFFFFF);
         TBox(&box, 0, text, 2, font_, 0, 0xFFFFFF, 0, 0xFFFFFF);
       },
       {kOpSelectPen, kOpTBox},
       {blue, font_},
       0},
  };
  for (const Case &c : cases) {
    const ImageID picture = Picture(c.flags);
    Record(picture, c.calls);
    const Bytes held = Held(picture);
    PictRecordReader records(held.data(), int32(held.size()));
    std::vector<int32> opcodes, references;
    // This steps over the opening clip, so the lists gathered below start with the records of the
    // calls themselves.
    ASSERT_TRUE(records.Next() && records.opcode() == kOpSetClip) << c.what;
    while (records.Next()) {
      opcodes.push_back(records.opcode());
      if (records.opcode() == kOpSelectPen || records.opcode() == kOpSetPenState) references.push_back(records.Word(0));
      // The font's word follows an 8-byte rect, 8 more bytes and the text. Every text in these
      // cases is two bytes long, which puts it at 18; a case with a text of another length would
      // need another offset.
      if (records.opcode() == kOpTBox) references.push_back(records.Word(16 + 2));  // after "ab"
    }
    EXPECT_EQ(opcodes, c.opcodes) << c.what;
    EXPECT_EQ(references, c.references) << c.what;
    EXPECT_EQ(IPictInfoOf(IValidEntry(picture))->toolCount, c.tools) << c.what;
  }
  for (int32 pen : {blue, sameBlue, red}) (void)DDestroyPen(pen);
  TDisposeFont(same);
  TDisposeFont(tall);
}

// A text drawn into a picture is stored as the picture's own copy.
TEST_F(PictureRecorderTest, ATextIsStoredAsACopy) {
  const Rect rect{0, 0, 10, 40};
  // The caller's own text, made before recording, so that its handle can be compared with the one
  // in the record.
  const TextRecHandle text = TNew(&rect, 0, reinterpret_cast<const uInt8 *>("ab"), 2, font_, 0, 0xFFFFFF);
  ASSERT_NE(text, nullptr);
  const ImageID picture = Picture();
  Record(picture, [&] { TDraw(text); });
  const Bytes held = Held(picture);
  PictRecordReader records(held.data(), int32(held.size()));
  ASSERT_TRUE(records.Next() && records.opcode() == kOpSetClip);
  ASSERT_TRUE(records.Next());
  ASSERT_EQ(records.opcode(), kOpTDraw);
  // The record keeps the handle as a 32-bit word. Going through uInt32 first widens it with zeros,
  // where a signed value with its top bit set would be extended with ones and give another
  // address.
  const auto copy = reinterpret_cast<UHandle>(uintptr_t(uInt32(records.Word(0))));
  EXPECT_NE(copy, text);
  EXPECT_TRUE(DSIsHandle(copy));
  const std::vector<PictOwnedItem> owned = PictOwnedItems(IValidEntry(picture));
  // The list of owned items must name the very handle found in the record, since that is how the
  // copy is tied to the picture's life.
  ASSERT_EQ(owned.size(), 1u);
  EXPECT_EQ(owned[0].kind, kPictOwnedText);
  EXPECT_EQ(owned[0].value, uInt32(reinterpret_cast<uintptr_t>(copy)));
  TDispose(text);  // the picture's copy stays good without the caller's
  EXPECT_TRUE(DSIsHandle(copy));
}

// A borrowed image drawn into a picture is stored as a copy the picture
// owns; releasing the picture releases the copy, not the caller's image.
TEST_F(PictureRecorderTest, ABorrowedImageIsRecordedAsACopyThePictureOwns) {
  // This handle is the whole data of the borrowed picture. Being borrowed, it stays the test's to
  // dispose of, which happens at the end, after the image that uses it is released.
  const UHandle inner = AZNewHClr(4);
  ImageID borrowed = 0;
  ASSERT_EQ(ICreatePict(window_, &kFrame, 0, inner, kImageBorrowed | kImageAZPict, &borrowed), kErrNone);
  // The contrast to the borrowed image: it has its own data, so the picture should store its id
  // and make no copy.
  ImageID plain = 0;
  ASSERT_EQ(ICreatePict(window_, &kFrame, 0, nullptr, 0, &plain), kErrNone);
  const ImageID picture = Picture();
  const Rect destination{0, 0, 10, 10};
  Record(picture, [&] {
    (void)IDraw(borrowed, nullptr, &destination, 0, 0xFFFFFF, 0, 0xFFFFFF);
    (void)IDraw(plain, nullptr, &destination, 0, 0xFFFFFF, 0, 0xFFFFFF);
  });
  const Bytes held = Held(picture);
  PictRecordReader records(held.data(), int32(held.size()));
  ASSERT_TRUE(records.Next() && records.opcode() == kOpSetClip);
  ASSERT_TRUE(records.Next());
  const ImageID copy = records.Word(0);
  EXPECT_NE(copy, borrowed);
  ASSERT_NE(IEntryOf(copy), nullptr);
  // Of the two flags masked here, the in-picture one must be set and the borrowed one clear: the
  // copy does not lean on the caller's handle.
  EXPECT_EQ(IEntryOf(copy)->flags & (kImageBorrowed | kImageInPicture), kImageInPicture);
  ASSERT_TRUE(records.Next());
  EXPECT_EQ(records.Word(0), plain) << "an image of its own creator's is stored by id";
  const std::vector<PictOwnedItem> owned = PictOwnedItems(IValidEntry(picture));
  ASSERT_EQ(owned.size(), 1u) << "the picture owns the copy alone";
  EXPECT_EQ(owned[0].kind, kPictOwnedImage);
  EXPECT_EQ(ImageID(owned[0].value), copy);

  // Picture() put this picture at the back of the list, and the other two images were never added
  // to it. Taking it out here keeps TearDown from releasing it a second time.
  images_.pop_back();
  ASSERT_EQ(IRelease(picture), kErrNone);
  EXPECT_EQ(IEntryOf(copy), nullptr) << "the copy went with the picture";
  EXPECT_NE(IEntryOf(borrowed), nullptr);
  EXPECT_NE(IEntryOf(plain), nullptr);
  (void)IRelease(borrowed);
  (void)IRelease(plain);
  AZDisposeHandle(inner);
}

// What a picture owns is its own recording's: opening it again releases
// and forgets it, and a copy of the picture owns copies of its own.
TEST_F(PictureRecorderTest, TheListOfWhatAPictureOwnsBelongsToOneRecording) {
  const UHandle inner = AZNewHClr(4);
  ImageID borrowed = 0;
  ASSERT_EQ(ICreatePict(window_, &kFrame, 0, inner, kImageBorrowed | kImageAZPict, &borrowed), kErrNone);
  const ImageID picture = Picture();
  const Rect destination{0, 0, 10, 10};
  Record(picture, [&] { (void)IDraw(borrowed, nullptr, &destination, 0, 0xFFFFFF, 0, 0xFFFFFF); });
  ASSERT_EQ(PictOwnedCount(IValidEntry(picture)), 1);
  // The id is kept now because the list it comes from is emptied by the second recording.
  const ImageID copy = ImageID(PictOwnedItems(IValidEntry(picture))[0].value);

  ImageID duplicate = 0;
  ASSERT_EQ(IDuplicateImage(picture, &duplicate), kErrNone);
  images_.push_back(duplicate);
  ASSERT_EQ(PictOwnedCount(IValidEntry(duplicate)), 1);
  // The duplicate must own a copy with another id. If both lists named one image, releasing either
  // picture would take it from the other.
  EXPECT_NE(ImageID(PictOwnedItems(IValidEntry(duplicate))[0].value), copy);
  EXPECT_EQ(PictOwnedCount(IValidEntry(picture)), 1);

  // The lambda is empty, so opening alone has to release what the first recording owned. No image
  // is drawn either, so no new copy could take the freed entry and hide the result.
  Record(picture, [] {});
  EXPECT_EQ(PictOwnedCount(IValidEntry(picture)), 0);
  EXPECT_EQ(IEntryOf(copy), nullptr) << "the copy went with the records it served";
  (void)IRelease(borrowed);
  AZDisposeHandle(inner);
}

// A picture owning a text and an image, and its duplicate, released in
// either order: the duplicate's records name copies of its own, each
// picture's copies live until that picture goes, and afterwards the
// handles and the image table's free entries are where they began.
TEST_F(PictureRecorderTest, ADuplicateAndItsSourceAreReleasedInEitherOrder) {
  const Rect rect{0, 0, 10, 40};
  const TextRecHandle text = TNew(&rect, 0, reinterpret_cast<const uInt8 *>("ab"), 2, font_, 0, 0xFFFFFF);
  ASSERT_NE(text, nullptr);
  const UHandle inner = AZNewHClr(4);
  ImageID borrowed = 0;
  ASSERT_EQ(ICreatePict(window_, &kFrame, 0, inner, kImageBorrowed | kImageAZPict, &borrowed), kErrNone);
  const auto freeEntries = [] {
    int32 count = 0;
    // Counting starts at 1 because 0 stands for no image.
    for (ImageID i = 1; i < IImageCount(); ++i) count += IEntryOf(i) == nullptr;
    return count;
  };
  // The text and image words of a picture's records 19 and 20.
  const auto named = [](ImageID picture) {
    const UHandle h = IHandleWord(IValidEntry(picture), 0);
    PictRecordReader records(*h, AZGetHandleSize(h));
    std::vector<uInt32> words;
    // Filtering by opcode passes over the opening clip as well. The words come in drawing order,
    // so below index 0 is the text's handle and index 1 the image's id.
    while (records.Next())
      if (records.opcode() == kOpTDraw || records.opcode() == kOpIDraw) words.push_back(uInt32(records.Word(0)));
    return words;
  };
  for (bool sourceFirst : {true, false}) {
    SCOPED_TRACE(sourceFirst ? "source released first" : "duplicate released first");
    // The text and the borrowed image already exist here and outlive the loop, so they do not
    // disturb the comparison at its end.
    const int32 freeBefore = freeEntries();
    ExpectNoLeak("a picture and its duplicate", [&] {
      // These two are made without Picture(), because the test releases both inside the leak check
      // and TearDown must not do it again.
      ImageID source = 0, duplicate = 0;
      ASSERT_EQ(ICreatePict(window_, &kFrame, 0, nullptr, 0, &source), kErrNone);
      const Rect destination{0, 0, 10, 10};
      Record(source, [&] {
        TDraw(text);
        (void)IDraw(borrowed, nullptr, &destination, 0, 0xFFFFFF, 0, 0xFFFFFF);
      });
      ASSERT_EQ(IDuplicateImage(source, &duplicate), kErrNone);
      // The words are copied out of the records while both pictures are alive, so they can still
      // be compared and looked up after a release.
      const std::vector<uInt32> mine = named(source), theirs = named(duplicate);
      ASSERT_EQ(mine.size(), 2u);
      ASSERT_EQ(theirs.size(), 2u);
      const auto textOf = [](uInt32 word) { return reinterpret_cast<UHandle>(uintptr_t(word)); };
      EXPECT_NE(theirs[0], mine[0]);
      EXPECT_NE(theirs[1], mine[1]);
      EXPECT_TRUE(PictOwns(IValidEntry(duplicate), kPictOwnedText, theirs[0]));
      EXPECT_TRUE(PictOwns(IValidEntry(duplicate), kPictOwnedImage, theirs[1]));
      const ImageID first = sourceFirst ? source : duplicate, second = sourceFirst ? duplicate : source;
      // These references must follow the same choice as first and second. With the source released
      // first, gone is mine and kept is theirs; in the second round they change places.
      const std::vector<uInt32> &kept = sourceFirst ? theirs : mine, &gone = sourceFirst ? mine : theirs;
      ASSERT_EQ(IRelease(first), kErrNone);
      EXPECT_FALSE(DSIsHandle(textOf(gone[0])));
      EXPECT_EQ(IEntryOf(ImageID(gone[1])), nullptr);
      // The survivor's copies must still be good at this point, which would fail if its records
      // named anything belonging to the picture just released.
      EXPECT_TRUE(DSIsHandle(textOf(kept[0])));
      EXPECT_NE(IEntryOf(ImageID(kept[1])), nullptr);
      ASSERT_EQ(IRelease(second), kErrNone);
      EXPECT_FALSE(DSIsHandle(textOf(kept[0])));
      EXPECT_EQ(IEntryOf(ImageID(kept[1])), nullptr);
    });
    // ExpectNoLeak covers the allocations; this covers image table entries left taken after both
    // releases.
    EXPECT_EQ(freeEntries(), freeBefore);
  }
  (void)IRelease(borrowed);
  AZDisposeHandle(inner);
  TDispose(text);
}

// Which images a record stores as the picture's own copies: borrowed and
// shared ones, and every one when the picture owns what is drawn into it;
// a mask the same way as its image.
TEST_F(PictureRecorderTest, ImagesAreCopiedWhenTheyAreBorrowedOrSharedOrThePictureOwnsThem) {
  const Rect destination{0, 0, 10, 10};
  struct Case {
    const char *what;
    // Set on entries that were created as ordinary pictures, and cleared again before those are
    // released.
    int32 imageFlags, maskFlags;  // added to the drawn images' entries
    int32 pictureFlags;
    int32 opcode;
    bool imageCopied, maskCopied;
  };
  const Case cases[] = {
      {"an image of its creator's", 0, 0, 0, kOpDrawImage, false, false},
      {"a borrowed image", kImageBorrowed, 0, 0, kOpDrawImage, true, false},
      {"a shared image", 0x100, 0, 0, kOpDrawImage, true, false},
      {"any image into a picture that owns its images", 0, 0, kPictOwnsImages, kOpDrawImage, true, false},
      {"a shared image with a mask of its creator's", 0x100, 0, 0, kOpDrawImageMasked, true, false},
      {"an image of its creator's with a borrowed mask", 0, kImageBorrowed, 0, kOpDrawImageMasked, false, true},
      {"a borrowed image drawn blended", kImageBorrowed, 0, 0, kOpDrawBlended, true, false},
  };
  for (const Case &c : cases) {
    ImageID image = 0, mask = 0;
    ASSERT_EQ(ICreatePict(window_, &kFrame, 0, nullptr, 0, &image), kErrNone);
    ASSERT_EQ(ICreatePict(window_, &kFrame, 0, nullptr, 0, &mask), kErrNone);
    // The flag is put on the finished entry, so the image keeps data of its own and merely looks
    // borrowed or shared to the recorder. That lets one way of creating images serve every row.
    IValidEntry(image)->flags |= uInt16(c.imageFlags);
    IValidEntry(mask)->flags |= uInt16(c.maskFlags);
    const ImageID picture = Picture(c.pictureFlags);
    Record(picture, [&] {
      // One of the three calls runs per case. The mask is created in every case but is drawn with
      // in the masked ones alone.
      if (c.opcode == kOpDrawImage) (void)IDraw(image, nullptr, &destination, 0, 0xFFFFFF, 0, 0xFFFFFF);
      if (c.opcode == kOpDrawImageMasked)
        (void)IDrawMasked(image, nullptr, &destination, 0, 0xFFFFFF, 0, 0xFFFFFF, mask);
      if (c.opcode == kOpDrawBlended) IDrawBlended(&destination, image, 0.5);
    });
    const Bytes held = Held(picture);
    PictRecordReader records(held.data(), int32(held.size()));
    ASSERT_TRUE(records.Next() && records.opcode() == kOpSetClip) << c.what;
    ASSERT_TRUE(records.Next()) << c.what;
    ASSERT_EQ(records.opcode(), c.opcode) << c.what;
    // A blended record begins with its 8-byte destination rect, so the image comes at 8. The
    // others begin with the image.
    const ImageID storedImage = records.Word(c.opcode == kOpDrawBlended ? 8 : 0);
    // The mask follows the image (4 bytes), two rects (16) and four colours (16), so it is at 36.
    const ImageID storedMask = c.opcode == kOpDrawImageMasked ? records.Word(36) : 0;
    std::vector<ImageID> copies;
    for (const PictOwnedItem &item : PictOwnedItems(IValidEntry(picture))) copies.push_back(ImageID(item.value));
    // Filled with the image before the mask, the order in which the picture is expected to list
    // its copies. Comparing the whole list also catches a copy that no row asks for.
    std::vector<ImageID> expected;
    EXPECT_EQ(storedImage != image, c.imageCopied) << c.what;
    if (c.imageCopied) expected.push_back(storedImage);
    if (c.opcode == kOpDrawImageMasked) {
      EXPECT_EQ(storedMask != mask, c.maskCopied) << c.what;
      if (c.maskCopied) expected.push_back(storedMask);
    }
    EXPECT_EQ(copies, expected) << c.what;
    for (ImageID copy : copies) {
      ASSERT_NE(IEntryOf(copy), nullptr) << c.what;
      EXPECT_EQ(IEntryOf(copy)->flags & (kImageBorrowed | 0x100 | kImageInPicture), kImageInPicture) << c.what;
    }
    for (ImageID drawn : {image, mask}) {
      // The flags set by hand are taken off first, so each image is released as the ordinary owner
      // of its data that it was created as.
      IValidEntry(drawn)->flags &= uInt16(~(kImageBorrowed | 0x100));
      EXPECT_EQ(IRelease(drawn), kErrNone) << c.what;
    }
  }
}

// Without an image in the port nothing is appended.
TEST_F(PictureRecorderTest, NoImageInThePortAppendsNothing) {
  const ImageID picture = Picture();
  Record(picture, [&] {
    // The port's image is put back before the lambda ends, because Record still has to close the
    // picture.
    const ImageID image = gPort.image;
    gPort.image = 0;
    // With no image the call still returns kErrNone, so the debug message is the sign that nothing
    // was recorded.
    const std::string output = CaptureDebugOutput([] { EXPECT_EQ(IRecord(kOpMoveTo, 1, 2), kErrNone); });
    EXPECT_NE(output.find("IRecord - gPort has no image"), std::string::npos) << output;
    gPort.image = image;
  });
  EXPECT_EQ(Held(picture), AfterOpening(PictureBuilder().Build()));
}

}  // namespace picture_recorder_test
