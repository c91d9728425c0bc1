// Shadow images of printed pictures: a picture made for printing played
// into a printing port draws each record into a pixmap of twice its
// frame first (once, when the first pixmap cannot be had or special
// dialog images print), copies images, dimmed areas and masked images
// down from it, and draws everything else into both.
#include "draw/pictures/picture_shadow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "draw/images/image_entries.h"
#include "draw/pictures/picture_player.h"
#include "draw/render/render.h"
#include "editor/print_state.h"
#include "editor/printer_port_record.h"
#include "manager/memory/memory_fault.h"
#include "tests/draw/picture_bitmap_golden.h"
#include "tests/draw/screen_shapes_fixture.h"
#include "tests/support/debug_capture.h"
#include "tests/support/engine_setup.h"
#include "zr/draw_port.h"
#include "zr/memory.h"
#include "zr/startup_prefs.h"

namespace picture_shadow_test {
using namespace picture_bitmap_golden;
using screen_shapes_fixture::kBlack;
using screen_shapes_fixture::kInkLegend;
using screen_shapes_fixture::kRed;
using screen_shapes_fixture::kWhite;

Bytes Fields(std::initializer_list<int32_t> words16, std::initializer_list<int32_t> words32 = {}) {
  Bytes out;
  for (int32_t v : words16) Be16(&out, v);
  for (int32_t v : words32) Be32(&out, v);
  return out;
}

class PictureShadowTest : public screen_shapes_fixture::ScreenShapesTest {
 protected:
  void SetUp() override {
    EnsureManagerCore();
    ScreenShapesTest::SetUp();
    window_ = MakePort(screen_shapes_fixture::kPlace);
    FillDevice(0, 0, 40, 30, kWhite);
    PictShadowForget();
  }
  void TearDown() override {
    gPort.printing = 0;
    SetPrintSpecialImagesFlag(0);
    for (ImageID image : images_) (void)IRelease(image);
    ScreenShapesTest::TearDown();
  }
  ImageID FromBytes(const Bytes &bytes, const Rect &frame, bool printed) {
    UHandle h = AZNewHandle(int32(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    ImageID image = 0;
    EXPECT_EQ(ICreatePict(window_, &frame, 0, h, kImageAZPict, &image), kErrNone);
    if (printed) IEntryOf(image)->flags |= kImagePrinted;
    images_.push_back(image);
    return image;
  }
  // Plays the picture into the window while it prints (the player
  // itself: the image manager prints pictures its own way).
  void PlayPrinting(ImageID picture, const Rect &frame) {
    gPort.printing = 1;
    IDrawPicture(picture, &frame, &frame);
    gPort.printing = 0;
  }
  static bool Is(const Rect &r, int t, int l, int b, int rr) {
    return r.top == t && r.left == l && r.bottom == b && r.right == rr;
  }

  WindHandle window_ = 0;
  std::vector<ImageID> images_;
};

// A painted rect {1, 1, 2, 7} (a rect, not a line: pens are scaled on
// printing ports).
Bytes BarPicture() { return Picture({Record(10, Fields({1, 1, 2, 7}))}); }

const char *kBar =
    "........\n"
    ".######.\n"
    "........\n";

TEST_F(PictureShadowTest, APrintedPictureOnAPrintingPortDrawsThroughAShadowAtScaleTwo) {
  const Rect frame = Engine(Rect{0, 0, 10, 12});
  PlayPrinting(FromBytes(BarPicture(), frame, true), frame);
  const PictShadowReport report = PictLastShadow();
  EXPECT_EQ(report.used, 1);
  EXPECT_EQ(report.scale, 2.0);
  EXPECT_TRUE(Is(report.rect, 0, 0, 20, 24));
  EXPECT_EQ(report.copies, 0) << "a rect is drawn into both ports";
  EXPECT_TRUE(Matches("the rect drawn into the real port", 8, 3, kInkLegend, kBar));
}

TEST_F(PictureShadowTest, SpecialDialogImagesMakeTheScaleOne) {
  SetPrintSpecialImagesFlag(1);
  const Rect frame = Engine(Rect{0, 0, 10, 12});
  PlayPrinting(FromBytes(BarPicture(), frame, true), frame);
  EXPECT_EQ(PictLastShadow().scale, 1.0);
  EXPECT_TRUE(Is(PictLastShadow().rect, 0, 0, 10, 12));
  EXPECT_TRUE(Matches("the rect", 8, 3, kInkLegend, kBar));
}

// The first pixmap fails (an allocation made to fail): the scale falls to
// 1 and playback proceeds. Which allocation of the playback is the
// pixmap's is found by trying each in turn.
TEST_F(PictureShadowTest, WhenTheFirstPixmapFailsTheScaleFallsToOne) {
  const Rect frame = Engine(Rect{0, 0, 10, 12});
  const ImageID picture = FromBytes(BarPicture(), frame, true);
  bool found = false;
  for (int32 n = 1; n <= 60 && !found; ++n) {
    FillDevice(0, 0, 40, 30, kWhite);
    PictShadowForget();
    MemFaultArm(n);
    PlayPrinting(picture, frame);
    const bool fired = MemFaultDisarm();
    MemFullClear();
    const PictShadowReport report = PictLastShadow();
    if (fired && report.used && report.scale == 1.0) {
      found = true;
      EXPECT_TRUE(Is(report.rect, 0, 0, 10, 12));
      EXPECT_TRUE(Matches("the rect at scale 1", 8, 3, kInkLegend, kBar));
    }
  }
  EXPECT_TRUE(found) << "no failed allocation made the shadow fall to scale 1";
}

// Neither pixmap can be had: the message, and nothing is drawn.
TEST_F(PictureShadowTest, WithoutAnyPixmapNothingIsDrawn) {
  const Rect frame = Engine(Rect{0, 0, 10, 12});
  const ImageID picture = FromBytes(BarPicture(), frame, true);
  bool found = false;
  for (int32 n = 1; n <= 60 && !found; ++n) {
    FillDevice(0, 0, 40, 30, kWhite);
    PictShadowForget();
    std::string log;
    MemFaultArm(n, 1000);
    log = CaptureDebugOutput([&] { PlayPrinting(picture, frame); });
    (void)MemFaultDisarm();
    MemFullClear();
    if (log.find("Error creating shadowImage pixmap") != std::string::npos) {
      found = true;
      EXPECT_NE(log.find("curShadowTrayScale = 1"), std::string::npos) << log;
      EXPECT_EQ(PictLastShadow().used, 0);
      EXPECT_TRUE(Matches("nothing drawn", 8, 3, kInkLegend, "........\n........\n........\n"));
    }
  }
  EXPECT_TRUE(found);
}

TEST_F(PictureShadowTest, APictureNotMadeForPrintingNeverShadows) {
  const Rect frame = Engine(Rect{0, 0, 10, 12});
  PlayPrinting(FromBytes(BarPicture(), frame, false), frame);
  EXPECT_EQ(PictLastShadow().used, 0);
  EXPECT_EQ(PictLastShadow().scale, 0.0) << "no shadow was even tried";
  EXPECT_TRUE(Matches("the rect", 8, 3, kInkLegend, kBar));
  // Made for printing but not printing: no shadow either.
  IDrawPicture(FromBytes(BarPicture(), frame, true), &frame, &frame);
  EXPECT_EQ(PictLastShadow().scale, 0.0);
}

// Into a PostScript printer port a picture made for printing is shadowed
// only while colour printing (setting 77) is on.
TEST_F(PictureShadowTest, PostScriptPortsShadowWithColourPrintingOn) {
  const Rect frame{0, 0, 10, 12};
  const ImageID picture = FromBytes(BarPicture(), frame, true);
  UHandle printRecord = AZNewHClr(sizeof(PrintRecord));
  ASSERT_NE(printRecord, nullptr);
  DSetRect(&reinterpret_cast<PrintRecord *>(*printRecord)->page, 0, 0, 612, 792);
  ImageID port = 0;
  ASSERT_EQ(ICreatePrinterImage(0, 8, nullptr, &port, printRecord), kErrNone);
  const Bool32 before = TheDrawingPrefs()->printInColor;
  for (Bool32 colour : {0, 1}) {
    SCOPED_TRACE(colour ? "colour printing" : "no colour printing");
    TheDrawingPrefs()->printInColor = colour;
    PictShadowForget();
    ImagePortSave save{};
    IOpen(port, &save);
    (void)CaptureDebugOutput([&] { IDrawPicture(picture, &frame, &frame); });
    (void)IClose(port, &save);
    EXPECT_EQ(PictLastShadow().used, colour);
    EXPECT_EQ(PictLastShadow().scale, colour ? 2.0 : 0.0);
  }
  TheDrawingPrefs()->printInColor = before;
  EXPECT_EQ(IRelease(port), kErrNone);
  AZDisposeHandle(printRecord);
}

// An image record of a pixmap (a simple image) is drawn into both ports;
// a masked image record is copied from the shadow in the real pass, and
// lands where it would have been drawn.
TEST_F(PictureShadowTest, MaskedImagesAreCopiedFromTheShadow) {
  const Rect frame = Engine(Rect{0, 0, 10, 12});
  const Rect box{0, 0, 4, 4};
  ImageID red = 0, mask = 0;
  ASSERT_EQ(ICreatePixmap(window_, &box, 32, &red, 0), kErrNone);
  ASSERT_EQ(ICreatePixmap(window_, &box, 1, &mask, 0), kErrNone);
  images_.push_back(red);
  images_.push_back(mask);
  for (ImageID image : {red, mask}) {
    ImagePortSave save{};
    IOpen(image, &save);
    DSelectNormPen(image == red ? kRed : kBlack, kBlack);
    DPaintRect(&box);
    (void)IClose(image, &save);
  }
  auto imageRecord = [&](int32 opcode, int16 top, int16 left) {
    Bytes data;
    Be32(&data, int32_t(red));
    Append(&data, Fields({0, 0, 0, 0, int16(frame.top + top), int16(frame.left + left), int16(frame.top + top + 4),
                          int16(frame.left + left + 4)},
                         {0, int32_t(0xFFFFFF), 0, int32_t(0xFFFFFF)}));
    if (opcode == 39) Be32(&data, int32_t(mask));
    return Record(opcode, data);
  };
  const Bytes bytes = Picture({imageRecord(20, 1, 1), imageRecord(39, 1, 6)});
  PlayPrinting(FromBytes(bytes, frame, true), frame);
  EXPECT_EQ(PictLastShadow().copies, 1) << "only the masked record is copied";
  const text_picture::Legend legend{{'.', kWhite}, {'R', kRed}};
  EXPECT_TRUE(Matches("both images in place", 11, 6, legend,
                      "...........\n"
                      ".RRRR.RRRR.\n"
                      ".RRRR.RRRR.\n"
                      ".RRRR.RRRR.\n"
                      ".RRRR.RRRR.\n"
                      "...........\n"));
}
// 3-D content is drawn at the shadow's scale through the whole of a
// shadowed playback (both passes), at the ratio of the widths when a
// picture is played wider, and at whatever it was when the widths agree.
// A procedural image's drawing notes the scale each time.
std::vector<double> gSeenScales;
int32 NoteRenderScale(int32 message, int32 *, ProcImageParams *) {
  if (message == kProcImageDraw) gSeenScales.push_back(RMScaleFactor());
  return 0;
}

TEST_F(PictureShadowTest, ThreeDContentIsScaledByTheShadowsScale) {
  const Rect frame = Engine(Rect{0, 0, 10, 12});
  ImageID proc = 0;
  ASSERT_EQ(ICreateProcImage(NoteRenderScale, 0, &proc), kErrNone);
  images_.push_back(proc);
  Bytes data;
  Be32(&data, int32_t(proc));
  Append(&data,
         Fields({0, 0, 4, 4, int16(frame.top + 1), int16(frame.left + 1), int16(frame.top + 5), int16(frame.left + 5)},
                {0, int32_t(0xFFFFFF), 0, int32_t(0xFFFFFF)}));
  const ImageID picture = FromBytes(Picture({Record(20, data)}), frame, true);
  (void)RMSetScaleFactor(1.0);
  struct Case {
    const char *what;
    bool printing;
    int16 width;  // of the destination
    double before;
    std::vector<double> seen;
  };
  const Case cases[] = {
      {"shadowed: both passes at the shadow's scale", true, 12, 1.0, {2.0, 2.0}},
      {"twice as wide: the ratio", false, 24, 1.0, {2.0}},
      {"as wide: left as it was", false, 12, 3.0, {3.0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    gSeenScales.clear();
    (void)RMSetScaleFactor(c.before);
    const Rect destination{frame.top, frame.left, frame.bottom, int16(frame.left + c.width)};
    gPort.printing = c.printing;
    IDrawPicture(picture, &frame, &destination);
    gPort.printing = 0;
    EXPECT_EQ(gSeenScales, c.seen);
    EXPECT_EQ(RMSetScaleFactor(1.0), c.before) << "put back";
  }
}
}  // namespace picture_shadow_test
