// Drawing images of every kind through IDraw and IDrawMasked: icons and
// families by the port's depth, pixmaps of each depth, sub-images, window
// images, stretching, recording ports, kinds that draw nothing, and icons
// with masks painted as rectangles on printing ports. Pictures are drawn by
// hand from the rules: one-bit images show set pixels in fore and clear
// ones in back; masks keep the destination outside them.
#include <gtest/gtest.h>

#include "draw/images/image_drawing.h"
#include "editor/print_state.h"
#include "platform/metafile.h"
#include "tests/draw/image_drawing_fixture.h"

namespace image_draw_host_test {
using namespace image_drawing_fixture;

// The top-left 4 x 4 pixels of a 32 x 32 one-bit icon (bit 31 - h of row
// v); the rest is clear.
std::vector<uInt8> Icon(uInt32 r0, uInt32 r1, uInt32 r2, uInt32 r3) {
  return OneBitIcon({r0 << 28, r1 << 28, r2 << 28, r3 << 28});
}
const std::vector<uInt8> kIcon = Icon(0b1001, 0b0110, 0b0100, 0b1001);
const std::vector<uInt8> kMask = Icon(0b0000, 0b0111, 0b0111, 0b0000);

// An eight-bit icon whose top-left 4 x 4 pixels are the M indices given
// row by row (the rest 0).
std::vector<uInt8> EightBitIcon(const std::vector<uInt8> &corner) {
  std::vector<uInt8> bytes(1024, 0);
  for (size_t i = 0; i < corner.size(); ++i) bytes[(i / 4) * 32 + i % 4] = corner[i];
  return bytes;
}
// M indices of the tests' 8-bit table: the 6-level cube.
constexpr uInt8 kM8Red = 180, kM8Blue = 5, kM8White = 215;

class ImageDrawHostTest : public ImageDrawTest {
 protected:
  void TearDown() override {
    ThePrintState() = PrintState{};
    gPort.printing = 0;
    ImageDrawTest::TearDown();
  }
  static void Background(int side, uint32_t rgb) { draw_fixture::FillDevice(0, 0, side, side, rgb); }
};

const Rect kCorner{0, 0, 4, 4}, kAt1{1, 1, 5, 5}, kAt1Doubled{1, 1, 9, 9};

TEST_F(ImageDrawHostTest, AOneBitIconOverRedWithBackTransparentKeepsTheRed) {
  const ImageID icon = FillIconSlot(kIconImage, kIcon);
  draw_fixture::FillDevice(0, 0, 6, 6, kRed);
  EXPECT_EQ(IDraw(icon, &kCorner, &kAt1, kBlue, kDTransparent, kBlack, kWhite), 0);
  EXPECT_TRUE(Shows("icon over red", R"(
    RRRRRR
    RBRRBR
    RRBBRR
    RRBRRR
    RBRRBR
    RRRRRR
  )"));
  EXPECT_EQ(IRelease(icon), kErrNone);
}

// Twice the source's size stretches each pixel to 2 x 2; a mask keeps
// the destination outside it.
TEST_F(ImageDrawHostTest, AMaskedIconStretchedToTwiceItsSize) {
  const ImageID icon = FillIconSlot(kIconImage, kIcon), mask = FillIconSlot(kIconMaskImage, kMask);
  Background(10, kGreen);
  EXPECT_EQ(IDrawMasked(icon, &kCorner, &kAt1Doubled, kRed, kBlue, kBlack, kWhite, mask), 0);
  EXPECT_TRUE(Shows("stretched and masked", R"(
    gggggggggg
    gRRggggRRg
    gRRggggRRg
    gggRRRRBBg
    gggRRRRBBg
    gggRRBBBBg
    gggRRBBBBg
    gRRggggRRg
    gRRggggRRg
    gggggggggg
  )"));
  EXPECT_EQ(IRelease(icon), kErrNone);
  EXPECT_EQ(IRelease(mask), kErrNone);
}

// The member drawn by the port's depth; a 4-bit port without a 4-bit
// member takes the 8-bit one. A mask argument is ignored: the family's own
// mask is used.
TEST_F(ImageDrawHostTest, IconFamiliesDrawTheMemberOfThePortsDepth) {
  const ImageID oneBit = FillIconSlot(kIconImage, kIcon);
  const ImageID eightBit = FillIconSlot(kIcl8Image, EightBitIcon({kM8Red, kM8Red, kM8Blue, kM8Blue,    //
                                                                  kM8Red, kM8Red, kM8Blue, kM8Blue,    //
                                                                  kM8Blue, kM8Blue, kM8Red, kM8White,  //
                                                                  kM8Blue, kM8Blue, kM8Red, kM8White}));
  const ImageID familyMask = FillIconSlot(kIconMaskImage, kMask);
  const ImageID otherMask = FillIconSlot(kIconMaskImage, Icon(0b1111, 0b1111, 0b1111, 0b1111));
  const ImageID family = FillFamilySlot(oneBit, 0, eightBit, familyMask);
  const struct {
    int32 depth;
    const char *picture;
  } kPorts[] = {
      {4, R"(
        gggggg
        gggggg
        ggRBBg
        ggBR.g
        gggggg
        gggggg
      )"},
      {32, R"(
        gggggg
        gggggg
        ggRBBg
        ggBR.g
        gggggg
        gggggg
      )"},
      // One bit: the one-bit member in black and white, its set pixels
      // outside the mask too.
      {1, R"(
        ......
        .#..#.
        ..##..
        ..#...
        .#..#.
        ......
      )"},
  };
  for (const auto &p : kPorts) {
    SCOPED_TRACE(p.depth);
    const Rect bounds{0, 0, 6, 6};
    ImageID port = 0;
    ASSERT_EQ(ICreatePixmap(0, &bounds, p.depth, &port, 0), kErrNone);
    ImagePortSave save{};
    IOpen(port, &save);
    DSelectNormPen(p.depth == 1 ? kWhite : kGreen, kWhite);
    DPaintRect(&bounds);
    EXPECT_EQ(IDrawMasked(family, &kCorner, &kAt1, kBlack, kWhite, kBlack, kWhite, otherMask), 0);
    EXPECT_TRUE(Shows("family", p.picture));
    (void)IClose(port, &save);
    EXPECT_EQ(IRelease(port), kErrNone);
  }
  // The family releases its members.
  for (ImageID image : {family, otherMask}) EXPECT_EQ(IRelease(image), kErrNone);
}

// Pixmaps of each depth drawn at their size: one-bit pixmaps take fore and
// back like icons, the others show their own colours.
TEST_F(ImageDrawHostTest, PixmapsOfEachDepth) {
  const struct {
    int32 depth, rowBytes;
    std::vector<uInt8> rows;  // 4 x 2 pixels
    const char *picture;
  } kPixmaps[] = {
      {1, 2, {0b10010000, 0, 0b01100000, 0}, R"(
        gggggg
        gR..Rg
        g.RR.g
        gggggg
      )"},
      {24,
       12,
       {255, 0, 0,   0,   0, 255, 255, 255, 255, 0, 0, 0,  //
        0,   0, 255, 255, 0, 0,   255, 0,   0,   0, 0, 255},
       R"(
        gggggg
        gRB.kg
        gBRRBg
        gggggg
      )"},
      {32,
       16,
       {0, 255, 0, 0,   0, 0,   0, 255, 0, 255, 255, 255, 0, 0, 0, 0,  //
        0, 0,   0, 255, 0, 255, 0, 0,   0, 255, 0,   0,   0, 0, 0, 255},
       R"(
        gggggg
        gRB.kg
        gBRRBg
        gggggg
      )"},
  };
  for (const auto &p : kPixmaps) {
    SCOPED_TRACE(p.depth);
    const Rect bounds{10, 20, 12, 24};
    const ImageID pixmap = PixmapOf(bounds, p.depth, p.rows, p.rowBytes);
    Background(6, kGreen);
    const Rect dest{1, 1, 3, 5};
    EXPECT_EQ(IDraw(pixmap, nullptr, &dest, kRed, kWhite, kBlack, kWhite), 0);
    const std::vector<uint32_t> pixels = draw_fixture::ReadPixels(0, 0, 6, 4);
    EXPECT_TRUE(text_picture::MatchesPicture("pixmap", pixels.data(), 6, 4, 6, kLegend, p.picture));
    EXPECT_EQ(IRelease(pixmap), kErrNone);
  }
}

// 4- and 8-bit pixmaps show the colours of the default table of their
// depth.
TEST_F(ImageDrawHostTest, IndexedPixmapsShowTheirTablesColours) {
  for (const int32 depth : {4, 8}) {
    SCOPED_TRACE(depth);
    DColor table[256] = {};
    ASSERT_GT(IGetDefaultColorTable(depth, table), 3);
    const text_picture::Legend legend{{'g', kGreen}, {'0', table[0]}, {'1', table[1]}, {'2', table[2]}};
    const std::vector<uInt8> rows =
        depth == 4 ? std::vector<uInt8>{0x01, 0x20, 0x21, 0x00} : std::vector<uInt8>{0, 1, 2, 0, 2, 1, 0, 0};
    const Rect bounds{0, 0, 2, 4};
    const ImageID pixmap = PixmapOf(bounds, depth, rows, depth == 4 ? 2 : 4);
    Background(6, kGreen);
    const Rect dest{1, 1, 3, 5};
    EXPECT_EQ(IDraw(pixmap, nullptr, &dest, kBlack, kWhite, kBlack, kWhite), 0);
    const std::vector<uint32_t> pixels = draw_fixture::ReadPixels(0, 0, 6, 4);
    EXPECT_TRUE(text_picture::MatchesPicture("indexed", pixels.data(), 6, 4, 6, legend, R"(
      gggggg
      g0120g
      g2100g
      gggggg
    )"));
    EXPECT_EQ(IRelease(pixmap), kErrNone);
  }
}

// A sub-image draws its rectangle of the parent.
TEST_F(ImageDrawHostTest, ASubImageDrawsItsRectangleOfTheParent) {
  const std::vector<uInt8> rows{0, 255, 0, 0,   0, 0,   0, 255, 0, 255, 255, 255, 0, 0, 0, 0,  //
                                0, 0,   0, 255, 0, 255, 0, 0,   0, 255, 0,   0,   0, 0, 0, 255};
  const Rect bounds{10, 20, 12, 24};
  const ImageID parent = PixmapOf(bounds, 32, rows, 16);
  const Rect inParent{10, 21, 12, 23};
  ImageID sub = 0;
  ASSERT_EQ(ICreateSubImage(parent, &inParent, &sub), kErrNone);
  Background(4, kGreen);
  const Rect dest{1, 1, 3, 3};
  EXPECT_EQ(IDraw(sub, nullptr, &dest, kBlack, kWhite, kBlack, kWhite), 0);
  EXPECT_TRUE(Shows("sub-image", R"(
    gggg
    gB.g
    gRRg
    gggg
  )"));
  EXPECT_EQ(IRelease(sub), kErrNone);
  EXPECT_EQ(IRelease(parent), kErrNone);
}

// A window image copies what the window shows; a window without an OS
// window has nothing to copy.
TEST_F(ImageDrawHostTest, AWindowImageCopiesTheWindowsPixels) {
  draw_fixture::FillDevice(0, 0, 6, 6, kGreen);
  draw_fixture::FillDevice(2, 1, 2, 2, kRed);
  ImageID windowImage = 0;
  ASSERT_EQ(ICreateWindowImage(&windowImage, window_), kErrNone);
  const Rect bounds{0, 0, 4, 4};
  ImageID pixmap = 0;
  ASSERT_EQ(ICreatePixmap(0, &bounds, 32, &pixmap, 0), kErrNone);
  ImagePortSave save{};
  IOpen(pixmap, &save);
  DSelectNormPen(kBlue, kBlue);
  DPaintRect(&bounds);
  Point origin{};
  WGetContentRectOrigin(window_, &origin);
  const Rect source{int16(origin.v + 1), int16(origin.h + 1), int16(origin.v + 4), int16(origin.h + 4)};
  const Rect dest{0, 0, 3, 3};
  EXPECT_EQ(IDraw(windowImage, &source, &dest, kBlack, kWhite, kBlack, kWhite), 0);
  EXPECT_TRUE(Shows("window copy", R"(
    gRRB
    gRRB
    gggB
    BBBB
  )"));
  (void)IClose(pixmap, &save);
  ImageID orphan = 0;
  ASSERT_EQ(ICreateWindowImage(&orphan, 0), kErrNone);
  EXPECT_EQ(ICopyWindowImage(orphan, &source, &dest), 1);
  for (ImageID image : {windowImage, pixmap, orphan}) EXPECT_EQ(IRelease(image), kErrNone);
}

// Kinds that draw nothing, and a recording port, leave the port as it was.
TEST_F(ImageDrawHostTest, CursorsAndRecordingPortsDrawNothing) {
  const ImageID cursor = FillImageSlot(kCursorImage, 0, 0);
  const ImageID icon = FillIconSlot(kIconImage, kIcon);
  Background(6, kGreen);
  EXPECT_EQ(IDraw(cursor, &kCorner, &kAt1, kRed, kWhite, kBlack, kWhite), 0);
  gPort.recording = 1;
  EXPECT_EQ(IDraw(icon, &kCorner, &kAt1, kRed, kWhite, kBlack, kWhite), 0);
  gPort.recording = 0;
  // Both colours transparent: nothing to draw.
  (void)IDraw(icon, &kCorner, &kAt1, kDTransparent, kDTransparent, kBlack, kWhite);
  const Rect empty{1, 1, 1, 5};
  EXPECT_EQ(IDraw(icon, &kCorner, &empty, kRed, kWhite, kBlack, kWhite), 0);
  EXPECT_TRUE(Shows("nothing drawn", R"(
    gggggg
    gggggg
    gggggg
    gggggg
    gggggg
    gggggg
  )"));
  EXPECT_EQ(IRelease(icon), kErrNone);
  EXPECT_EQ(IRelease(cursor), kErrNone);
}

// A printer that does not print through bitmaps cannot mask: the icon is
// painted as rectangles, each pixel's one larger at the bottom and right.
TEST_F(ImageDrawHostTest, MaskedIconsArePaintedAsRectanglesWhilePrinting) {
  const ImageID icon = FillIconSlot(kIconImage, Icon(0b1001, 0b0110, 0b0110, 0b1001));
  const ImageID mask = FillIconSlot(kIconMaskImage, Icon(0b0000, 0b0110, 0b0110, 0b0000));
  Background(7, kGreen);
  gPort.printing = 1;
  EXPECT_EQ(IDrawMasked(icon, &kCorner, &kAt1, kRed, kBlue, kBlack, kWhite, mask), 0);
  gPort.printing = 0;
  EXPECT_TRUE(Shows("painted", R"(
    ggggggg
    ggggggg
    ggRRRgg
    ggRRRgg
    ggRRRgg
    ggggggg
    ggggggg
  )"));
  // An eight-bit icon's pixels take their palette colours.
  const ImageID eightBit = FillIconSlot(kIcl8Image, EightBitIcon({0, 0, 0, 0,             //
                                                                  0, kM8Red, 0, kM8Blue,  //
                                                                  0, kM8Red, 0, kM8Blue,  //
                                                                  0, 0, 0, 0}));
  const ImageID columns = FillIconSlot(kIconMaskImage, Icon(0b0000, 0b0101, 0b0101, 0b0000));
  Background(7, kGreen);
  gPort.printing = 1;
  EXPECT_EQ(IDrawMasked(eightBit, &kCorner, &kAt1, kBlack, kWhite, kBlack, kWhite, columns), 0);
  gPort.printing = 0;
  EXPECT_TRUE(Shows("eight-bit", R"(
    ggggggg
    ggggggg
    ggRRBBg
    ggRRBBg
    ggRRBBg
    ggggggg
    ggggggg
  )"));
  for (ImageID image : {eightBit, columns}) EXPECT_EQ(IRelease(image), kErrNone);
  // A pixmap is no icon.
  const Rect bounds{0, 0, 4, 4};
  const ImageID pixmap = PixmapOf(bounds, 32, {}, 0);
  const std::string output =
      CaptureDebugOutput([&] { IPaintMaskedIcon(pixmap, mask, &kCorner, &kAt1, kRed, kBlue, kBlack, kWhite); });
  EXPECT_NE(output.find("Can't mask a non-icon bitmap image"), std::string::npos) << output;
  for (ImageID image : {icon, mask, pixmap}) EXPECT_EQ(IRelease(image), kErrNone);
}

// A printer that does not print through bitmaps takes a plain copy of the
// image's pixels: a one-bit icon prints black on white whatever its
// colours. With the print job's window, the icon is first drawn in its
// colours into a pixmap, which is printed instead.
TEST_F(ImageDrawHostTest, PrintingWithoutBitmapsCopiesPlainly) {
  const ImageID icon = FillIconSlot(kIconImage, kIcon);
  const struct {
    WindHandle jobWindow;
    const char *picture;
  } kJobs[] = {
      {0, R"(
        gggggg
        g#..#g
        g.##.g
        g.#..g
        g#..#g
        gggggg
      )"},
      {window_, R"(
        gggggg
        gRBBRg
        gBRRBg
        gBRBBg
        gRBBRg
        gggggg
      )"},
  };
  for (const auto &job : kJobs) {
    SCOPED_TRACE(job.jobWindow);
    Background(6, kGreen);
    ThePrintState().jobWindow = job.jobWindow;
    gPort.printing = 1;
    EXPECT_EQ(IDraw(icon, &kCorner, &kAt1, kRed, kBlue, kBlack, kWhite), 0);
    gPort.printing = 0;
    EXPECT_TRUE(Shows("printed", job.picture));
  }
  EXPECT_EQ(IRelease(icon), kErrNone);
}

// A procedural picture that logs what it is sent: its bounds are 4 x 4, it
// answers message 10 with gRecordsPrimitives and message 17 with
// gSubstitute in red on blue.
struct Sent {
  int32 message;
  Rect rect;
  int32 fore, back;
};
std::vector<Sent> gSent;
int32 gRecordsPrimitives;
ImageID gSubstitute;
int32 LoggingProc(int32 message, int32 *, ProcImageParams *block) {
  Sent sent{message, Rect{}, block->paramA, block->paramB};
  if (message == kProcImageBounds) *reinterpret_cast<Rect *>(block->rect) = kCorner;
  if (message == kProcImageDraw) sent.rect = *reinterpret_cast<const Rect *>(block->rect);
  if (message == 10) block->answer = gRecordsPrimitives;
  if (message == 17 && gSubstitute) {
    block->answer = gSubstitute;
    block->paramA = int32(kRed);
    block->paramB = int32(kBlue);
  }
  gSent.push_back(sent);
  return 0;
}
bool WasSent(int32 message) {
  for (const Sent &s : gSent)
    if (s.message == message) return true;
  return false;
}

// Message 1 draws with the destination and the colours; a transparent
// fore stays transparent for the procedure.
TEST_F(ImageDrawHostTest, AProceduralPictureIsAskedToDraw) {
  ImageID proc = 0;
  ASSERT_EQ(ICreateProcImage(LoggingProc, 0, &proc), kErrNone);
  gSent.clear();
  EXPECT_EQ(IDraw(proc, nullptr, &kAt1, kDTransparent, kBlue, kRed, kWhite), 0);
  ASSERT_TRUE(WasSent(kProcImageDraw));
  const Sent &draw = gSent.back();
  EXPECT_EQ(draw.message, kProcImageDraw);
  EXPECT_TRUE(image_fixture::Same(draw.rect, kAt1));
  EXPECT_EQ(DColor(draw.fore), kDTransparent);
  EXPECT_EQ(DColor(draw.back), kBlue);
  // While recording, only a procedure that answers message 10 draws (its
  // primitives are recorded); otherwise the image is recorded whole.
  for (const int32 answer : {0, 1}) {
    SCOPED_TRACE(answer);
    gRecordsPrimitives = answer;
    gSent.clear();
    gPort.recording = 1;
    (void)IDraw(proc, &kCorner, &kAt1, kRed, kBlue, kBlack, kWhite);
    gPort.recording = 0;
    EXPECT_TRUE(WasSent(10));
    EXPECT_EQ(WasSent(kProcImageDraw), answer != 0);
  }
  gRecordsPrimitives = 0;
  EXPECT_EQ(IRelease(proc), kErrNone);
}

// On a black-and-white port a procedural picture may name another image to
// draw; its colours then give way to the black-and-white ones.
TEST_F(ImageDrawHostTest, ABlackAndWhitePortTakesTheProceduresSubstitute) {
  ImageID proc = 0;
  ASSERT_EQ(ICreateProcImage(LoggingProc, 0, &proc), kErrNone);
  const ImageID icon = FillIconSlot(kIconImage, kIcon);
  gSubstitute = icon;
  gSent.clear();
  Background(6, kGreen);
  const int32 bw = gPort.bw;
  gPort.bw = 1;
  EXPECT_EQ(IDraw(proc, &kCorner, &kAt1, kGreen, kBlue, kBlack, kWhite), 0);
  gPort.bw = bw;
  gSubstitute = 0;
  ASSERT_FALSE(gSent.empty());
  EXPECT_EQ(gSent.front().message, 17);
  EXPECT_EQ(DColor(gSent.front().fore), kGreen);
  EXPECT_FALSE(WasSent(kProcImageDraw));
  EXPECT_TRUE(Shows("substitute", R"(
    gggggg
    g#..#g
    g.##.g
    g.#..g
    g#..#g
    gggggg
  )"));
  EXPECT_EQ(IRelease(icon), kErrNone);
  EXPECT_EQ(IRelease(proc), kErrNone);
}

// A metafile image is drawn by its own road: the red square that is all
// its recording shows on the destination.
TEST_F(ImageDrawHostTest, AMetafileImageIsPlayed) {
  const platform::HDC recorder = platform::CreateEnhMetaFileA(0, nullptr, nullptr, nullptr);
  ASSERT_NE(recorder, 0u);
  const platform::HBRUSH red = platform::CreateSolidBrush(platform::RGB(255, 0, 0));
  const platform::HGDIOBJ old = platform::SelectObject(recorder, red);
  EXPECT_TRUE(platform::PatBlt(recorder, 1, 1, 2, 2, platform::PATCOPY));
  (void)platform::SelectObject(recorder, old);
  EXPECT_TRUE(platform::DeleteObject(red));
  const platform::HENHMETAFILE metafile = platform::CloseEnhMetaFile(recorder);
  ImageID image = 0;
  ASSERT_EQ(ICreatePCMetaFile(window_, 0, uintptr_t(metafile), &image, nullptr), kErrNone);
  Background(5, kGreen);
  const Rect dest{1, 1, 3, 3};
  EXPECT_EQ(IDraw(image, nullptr, &dest, kBlack, kWhite, kBlack, kWhite), 0);
  EXPECT_TRUE(Shows("metafile", R"(
    ggggg
    gRRgg
    gRRgg
    ggggg
    ggggg
  )"));
  EXPECT_EQ(IRelease(image), kErrNone);
}

}  // namespace image_draw_host_test
