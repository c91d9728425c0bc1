// Double-buffered drawing through the shared off-screen pixmap: nested
// pairs where only the outermost makes, opens, closes and copies the
// pixmap; the pixmap kept and reused as it is for an empty rect and
// resized for another; drawing left on the window when no pixmap can be
// made; an unmatched ICopyOffscreen refused.
#include <gtest/gtest.h>

#include <string>

#include "draw/images/image_manager_steps.h"
#include "manager/memory/memory_fault.h"
#include "tests/draw/image_drawing_fixture.h"
#include "tests/draw/image_port_fixture.h"
#include "tests/support/debug_capture.h"

namespace offscreen_test {
using image_drawing_fixture::ImageDrawTest;
using image_fixture::Same;
using image_port_fixture::Paint;

class OffscreenTest : public ImageDrawTest {
 protected:
  void SetUp() override {
    ImageDrawTest::SetUp();
    IGetPort(&window_image_, nullptr);
  }
  void TearDown() override {
    // The pixmap is kept between uses: it goes before the count of what
    // the test left.
    IReleaseOffscreenPixmap();
    ImageDrawTest::TearDown();
  }
  static ImageID PortImage() {
    ImageID image = 0;
    IGetPort(&image, nullptr);
    return image;
  }
  static Rect Clip() {
    Rect clip{};
    WGetClipRect(&clip);
    return clip;
  }
  static Rect BoundsOf(ImageID image) {
    Rect bounds{};
    EXPECT_EQ(IGetRect(image, &bounds), 1);
    return bounds;
  }
  static bool SameClipState(const WClipState &a, const WClipState &b) {
    return a.set == b.set && (!a.set || Same(a.clip, b.clip));
  }
  ImageID window_image_ = 0;
};

// Only the outermost pair makes and opens the pixmap, and only its copy
// closes it and shows it on the window; the inner pair only narrows the
// clip and puts it back.
TEST_F(OffscreenTest, NestedPairsUseThePixmapOnlyAtTheOutermost) {
  draw_fixture::FillDevice(0, 0, 10, 8, image_drawing_fixture::kBlue);
  WClipState before{};
  WGetClipState(&before);
  const Rect outerRect{1, 1, 6, 9}, innerRect{2, 3, 4, 6};
  WClipState outer{}, inner{};

  EXPECT_EQ(IDrawOffscreen(&outerRect, &outer), kErrNone);
  const ImageID pixmap = PortImage();
  ASSERT_NE(pixmap, window_image_);
  EXPECT_EQ(IGetType(pixmap), kPixmapImage);
  EXPECT_TRUE(Same(BoundsOf(pixmap), outerRect));
  EXPECT_TRUE(Same(Clip(), outerRect));
  Paint(outerRect, image_drawing_fixture::kWhite);

  EXPECT_EQ(IDrawOffscreen(&innerRect, &inner), kErrNone);
  EXPECT_EQ(PortImage(), pixmap) << "the inner pair opens nothing";
  EXPECT_TRUE(Same(BoundsOf(pixmap), outerRect)) << "nor resizes";
  EXPECT_TRUE(Same(Clip(), innerRect));
  Paint(outerRect, image_drawing_fixture::kRed);  // lands only inside the inner clip

  ICopyOffscreen(&inner, 1);
  EXPECT_EQ(PortImage(), pixmap) << "the inner copy closes nothing";
  EXPECT_TRUE(Same(Clip(), outerRect));

  ICopyOffscreen(&outer, 1);
  EXPECT_EQ(PortImage(), window_image_);
  WClipState after{};
  WGetClipState(&after);
  EXPECT_TRUE(SameClipState(after, before));
  EXPECT_TRUE(Shows("copied at the pixmap's bounds", R"(
      BBBBBBBBBB
      B........B
      B..RRR...B
      B..RRR...B
      B........B
      B........B
      BBBBBBBBBB
  )"));
}

// The pixmap stays for the next use: an empty rect opens it as it is, with
// what was drawn into it, and another rect resizes the same image. A copy
// of 0 shows nothing.
TEST_F(OffscreenTest, AnEmptyRectReusesThePixmapAsItIs) {
  draw_fixture::FillDevice(0, 0, 6, 6, image_drawing_fixture::kBlue);
  const Rect first{0, 0, 3, 4}, empty{5, 5, 5, 5}, second{0, 0, 2, 2};
  WClipState save{};
  EXPECT_EQ(IDrawOffscreen(&first, &save), kErrNone);
  const ImageID pixmap = PortImage();
  Paint(first, image_drawing_fixture::kRed);
  ICopyOffscreen(&save, 0);
  EXPECT_EQ(PortImage(), window_image_);
  EXPECT_TRUE(Shows("no copy", R"(
      BBBBBB
      BBBBBB
      BBBBBB
  )"));

  EXPECT_EQ(IDrawOffscreen(&empty, &save), kErrNone);
  EXPECT_EQ(PortImage(), pixmap);
  EXPECT_TRUE(Same(BoundsOf(pixmap), first));
  ICopyOffscreen(&save, 1);
  EXPECT_TRUE(Shows("the red drawn before", R"(
      RRRRBB
      RRRRBB
      RRRRBB
      BBBBBB
  )"));

  EXPECT_EQ(IDrawOffscreen(&second, &save), kErrNone);
  EXPECT_EQ(PortImage(), pixmap) << "the same image, resized";
  EXPECT_TRUE(Same(BoundsOf(pixmap), second));
  ICopyOffscreen(&save, 0);
}

// When the pixmap cannot be made, drawing goes straight to the window, the
// memory-full state the failure left is cleared, and the copy draws
// nothing over the window.
TEST_F(OffscreenTest, WithoutAPixmapDrawingStaysOnTheWindow) {
  draw_fixture::FillDevice(0, 0, 6, 6, image_drawing_fixture::kBlue);
  const Rect rect{0, 0, 4, 5};
  WClipState save{};
  MemFaultArm(1);
  EXPECT_EQ(IDrawOffscreen(&rect, &save), kErrNoImageRecord);
  EXPECT_TRUE(MemFaultDisarm());
  EXPECT_FALSE(MemFullGet(nullptr));
  EXPECT_EQ(PortImage(), window_image_);
  EXPECT_TRUE(Same(Clip(), rect));
  Paint(Rect{1, 1, 3, 3}, image_drawing_fixture::kRed);
  // (Read inside the clip: pixels outside it read as none.)
  EXPECT_TRUE(Shows("drawn on the window at once", R"(
      BBBBB
      BRRBB
      BRRBB
      BBBBB
  )"));
  ICopyOffscreen(&save, 1);
  EXPECT_EQ(PortImage(), window_image_);
  EXPECT_TRUE(Shows("nothing copied over it", R"(
      BBBBBB
      BRRBBB
      BRRBBB
      BBBBBB
  )"));
  // The next pair makes the pixmap.
  EXPECT_EQ(IDrawOffscreen(&rect, &save), kErrNone);
  EXPECT_EQ(IGetType(PortImage()), kPixmapImage);
  ICopyOffscreen(&save, 0);
}

// An ICopyOffscreen without its IDrawOffscreen is refused with a warning
// and changes nothing; without the refusal the count would drop below 0
// and no later pair would reach the pixmap again.
TEST_F(OffscreenTest, AnUnmatchedCopyIsRefused) {
  const Rect limit{0, 0, 5, 5}, rect{1, 1, 3, 3};
  WSetClipRect(&limit, nullptr);
  WClipState before{}, stale{};
  WGetClipState(&before);
  stale.set = 1;
  stale.clip = Rect{0, 0, 1, 1};
  const std::string output = CaptureDebugOutput([&] { ICopyOffscreen(&stale, 1); });
  EXPECT_NE(output.find("ICopyOffscreen without IDrawOffscreen"), std::string::npos) << output;
  WClipState after{};
  WGetClipState(&after);
  EXPECT_TRUE(SameClipState(after, before)) << "the clip is not restored from the stale record";

  WClipState save{};
  EXPECT_EQ(IDrawOffscreen(&rect, &save), kErrNone);
  EXPECT_EQ(IGetType(PortImage()), kPixmapImage) << "the next pair still uses the pixmap";
  ICopyOffscreen(&save, 0);
  EXPECT_EQ(PortImage(), window_image_);
}

// Without a rect no pixmap is made and the error says so, but the call
// still counts: its ICopyOffscreen is taken as its match, not refused.
TEST_F(OffscreenTest, NoRectIsAnErrorThatStillPairs) {
  WClipState save{};
  MgErr err = kErrNone;
  (void)CaptureDebugOutput([&] { err = IDrawOffscreen(nullptr, &save); });
  EXPECT_EQ(err, kErrArg);
  EXPECT_EQ(PortImage(), window_image_);
  const std::string output = CaptureDebugOutput([&] { ICopyOffscreen(&save, 1); });
  EXPECT_EQ(output.find("without IDrawOffscreen"), std::string::npos) << output;
  const Rect rect{0, 0, 2, 2};
  EXPECT_EQ(IDrawOffscreen(&rect, &save), kErrNone);
  EXPECT_EQ(IGetType(PortImage()), kPixmapImage);
  ICopyOffscreen(&save, 0);
  EXPECT_EQ(PortImage(), window_image_);
}

}  // namespace offscreen_test
