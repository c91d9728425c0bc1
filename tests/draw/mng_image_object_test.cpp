// MNG image objects: animation on the test clock (a frame is due when its
// timer runs out, drawing shows the next one, the minimum frame delay
// stretches what is reported), the first frame kept with animation off,
// handles shared by copies and released by the last of them, the alpha
// test, saving a stream again, and objects without a stream.
#include "draw/codecs/mng_image_object.h"

#include <gtest/gtest.h>

#include <string>

#include "draw/codecs/mng_canvas_blit.h"
#include "draw/codecs/mng_stream.h"
#include "draw/codecs/png_chunk_check.h"
#include "draw/images/image_entries.h"
#include "manager/memory/memory_fault.h"
#include "tests/draw/draw_fixture.h"
#include "tests/draw/mng_image_fixture.h"
#include "tests/draw/mng_stream_builder.h"
#include "tests/support/image_slots.h"
#include "tests/support/leak_check.h"
#include "tests/support/test_clock.h"
#include "zr/draw.h"
#include "zr/errors.h"
#include "zr/geometry.h"
#include "zr/images.h"
#include "zr/memory.h"
#include "zr/startup_prefs.h"

namespace mng_image_object_test {
using mng_image_fixture::MNGImageTest;
using namespace mng_stream_builder;

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;
constexpr int32 kNothingPending = 0x7FFFFFFF;

// Three 2 x 2 frames, red for 100 ms, green for 200 ms, blue for 300 ms.
const std::string kThreeFrames =
    Mng(2, 2, {Pixels(4, 0xFF0000FF), Pixels(4, 0x00FF00FF), Pixels(4, 0x0000FFFF)}, {100, 200, 300});
const Rect kFrameAt0{0, 0, 2, 2};

class MNGAnimationTest : public MNGImageTest {
 protected:
  // Draws the image at (0, 0) and answers the colour it shows.
  uint32_t DrawnColour(ImageID image) {
    draw_fixture::FillDevice(0, 0, 2, 2, 0x808080);
    EXPECT_EQ(IDraw(image, nullptr, &kFrameAt0, kImageBlack, kImageWhite, kImageBlack, kImageWhite), 0);
    return PixelAt(1, 1);
  }
  TestClock clock_{1000};
};

TEST_F(MNGAnimationTest, ThreeFramesFollowTheTestClock) {
  const ImageID image = Entry(kThreeFrames);
  MNGImageObj &mng = *Object(image);
  // The first drawing starts the animation: red, the next frame due 100 ms on.
  EXPECT_EQ(DrawnColour(image), kRed);
  EXPECT_EQ(mng.TimeToNextFrame(1000), 100);
  EXPECT_EQ(mng.TimeToNextFrame(1040), 60);
  EXPECT_EQ(mng.FrameDelay(), 100u);
  EXPECT_FALSE(mng.IsFrameDue(1099));
  EXPECT_TRUE(mng.IsFrameDue(1100));
  // Not yet due: the frame stays.
  clock_.Set(1099);
  EXPECT_EQ(DrawnColour(image), kRed);
  EXPECT_EQ(mng.TimeToNextFrame(1099), 1);
  clock_.Set(1100);
  EXPECT_EQ(DrawnColour(image), kGreen);
  EXPECT_EQ(mng.TimeToNextFrame(1100), 200);
  EXPECT_EQ(mng.FrameDelay(), 200u);
  EXPECT_FALSE(mng.IsFrameDue(1299));
  // Late drawing: the frame after shows, its timer starting then.
  clock_.Set(1450);
  EXPECT_EQ(DrawnColour(image), kBlue);
  EXPECT_EQ(mng.FrameDelay(), 300u);
  // After the last frame the animation ends: nothing is pending and the
  // last frame stays.
  for (int step = 0; step < 4 && mng.TimeToNextFrame(TestClock::Now()) != kNothingPending; ++step) {
    clock_.Advance(300);
    EXPECT_EQ(DrawnColour(image), kBlue);
  }
  EXPECT_EQ(mng.TimeToNextFrame(TestClock::Now()), kNothingPending);
  EXPECT_EQ(mng.FrameDelay(), uInt32(kNothingPending));
  clock_.Advance(10000);
  EXPECT_EQ(DrawnColour(image), kBlue);
  EXPECT_EQ(IRelease(image), kErrNone);
}

// The minimum delay stretches what is reported for a shorter frame; when
// the frame is due stays libmng's timer.
TEST_F(MNGAnimationTest, TheMinimumFrameDelayStretchesShorterFrames) {
  // What a minimum of 5 in the configuration becomes.
  TheDrawingPrefs()->mngMinFrameDelay = 10;
  const ImageID fast = Entry(Mng(2, 2, {Pixels(4, 0xFF0000FF), Pixels(4, 0x00FF00FF)}, {4, 4}));
  EXPECT_EQ(DrawnColour(fast), kRed);
  EXPECT_EQ(Object(fast)->FrameDelay(), 10u);
  EXPECT_EQ(Object(fast)->TimeToNextFrame(1000), 10);
  EXPECT_TRUE(Object(fast)->IsFrameDue(1004));

  TheDrawingPrefs()->mngMinFrameDelay = 150;
  const ImageID image = Entry(kThreeFrames);
  EXPECT_EQ(DrawnColour(image), kRed);
  EXPECT_EQ(Object(image)->FrameDelay(), 150u);
  EXPECT_EQ(Object(image)->TimeToNextFrame(1000), 150);
  EXPECT_TRUE(Object(image)->IsFrameDue(1100));
  clock_.Set(1100);
  EXPECT_EQ(DrawnColour(image), kGreen);
  // Longer than the minimum: the frame's own.
  EXPECT_EQ(Object(image)->FrameDelay(), 200u);
  EXPECT_EQ(Object(image)->TimeToNextFrame(1100), 200);
  EXPECT_EQ(IRelease(image), kErrNone);
  EXPECT_EQ(IRelease(fast), kErrNone);
}

TEST_F(MNGAnimationTest, WithAnimationOffTheFirstFrameStays) {
  TheDrawingPrefs()->mngAnimate = 0;
  const ImageID image = Entry(kThreeFrames);
  EXPECT_EQ(DrawnColour(image), kRed);
  for (int step = 0; step < 3; ++step) {
    clock_.Advance(1000);
    EXPECT_EQ(DrawnColour(image), kRed);
  }
  EXPECT_EQ(IRelease(image), kErrNone);
}

// Freeze, reset and display take a running animation back to its first
// frame (what restarting an image does).
TEST_F(MNGAnimationTest, ResettingTheDisplayRestartsFromTheFirstFrame) {
  const ImageID image = Entry(kThreeFrames);
  MNGImageObj &mng = *Object(image);
  EXPECT_FALSE(mng.IsDisplaying());
  EXPECT_EQ(DrawnColour(image), kRed);
  clock_.Set(1100);
  EXPECT_EQ(DrawnColour(image), kGreen);
  ASSERT_TRUE(mng.IsDisplaying());
  EXPECT_EQ(mng.Freeze(), 0);
  EXPECT_EQ(mng.ResetDisplay(), 0);
  EXPECT_EQ(mng.Display(), 15);  // libmng's wait for the next frame
  EXPECT_EQ(DrawnColour(image), kRed);
  EXPECT_EQ(IRelease(image), kErrNone);
}

// A frame that redraws part of the image leaves the rest as the frame
// before drew it (a 1 x 1 blue image placed at (1, 0) over red).
TEST_F(MNGAnimationTest, AFrameThatRedrawsPartKeepsTheRest) {
  const std::string partial = MngOf(2, 2, 0x03,
                                    FramDelay(100) + Defi(0, 0, 0) + ImageChunks(2, 2, Pixels(4, 0xFF0000FF)) +
                                        FramDelay(100) + Defi(1, 1, 0) + ImageChunks(1, 1, Pixels(1, 0x0000FFFF)));
  const ImageID image = Entry(partial);
  EXPECT_EQ(DrawnColour(image), kRed);
  clock_.Set(1100);
  (void)DrawnColour(image);
  EXPECT_EQ(PixelAt(0, 0), kRed);
  EXPECT_EQ(PixelAt(1, 0), kBlue);
  EXPECT_EQ(PixelAt(0, 1), kRed);
  EXPECT_EQ(PixelAt(1, 1), kRed);
  // Drawn again with no new frame: the same.
  EXPECT_EQ(DrawnColour(image), kRed);
  EXPECT_EQ(PixelAt(1, 0), kBlue);
  EXPECT_EQ(IRelease(image), kErrNone);
}

// Two entries of one handle show the same frame; the handle goes with the
// last of them.
TEST_F(MNGAnimationTest, CopiesShareOneHandleUntilTheLastIsReleased) {
  const ImageID image = Entry(kThreeFrames);
  ImageID copy = 0;
  ASSERT_EQ(IDuplicateImage(image, &copy), kErrNone);
  EXPECT_NE(Object(copy), Object(image));
  EXPECT_EQ(Object(copy)->handle, Object(image)->handle);
  EXPECT_EQ(Object(copy)->hasAlpha, Object(image)->hasAlpha);
  EXPECT_EQ(ZRMNGUser(Object(image)->handle)->refCount, 2);
  Rect rect{};
  EXPECT_EQ(IGetRect(copy, &rect), 1);
  EXPECT_TRUE(DEqualRect(&rect, &kFrameAt0));
  EXPECT_EQ(DrawnColour(image), kRed);
  clock_.Set(1100);
  EXPECT_EQ(DrawnColour(copy), kGreen);
  EXPECT_EQ(DrawnColour(image), kGreen);
  EXPECT_EQ(IRelease(image), kErrNone);
  EXPECT_EQ(ZRMNGUser(Object(copy)->handle)->refCount, 1);
  clock_.Set(1300);
  EXPECT_EQ(DrawnColour(copy), kBlue);
  EXPECT_EQ(MNGImageObj::LiveCount(), 1);
  EXPECT_EQ(IRelease(copy), kErrNone);
  // The fixture checks that the handle and its record went.
}

// Without memory for the canvas libmng is not asked to draw (it would draw
// through a null row); the next drawing makes it.
TEST_F(MNGAnimationTest, WithoutMemoryForTheCanvasNothingIsDrawn) {
  const ImageID image = Entry(kThreeFrames);
  MemFaultArm(1);
  EXPECT_EQ(DrawMNG(Object(image)->handle), kErrArg);
  EXPECT_TRUE(MemFaultDisarm());
  EXPECT_EQ(ZRMNGUser(Object(image)->handle)->canvas, nullptr);
  MemFaultArm(1);
  EXPECT_EQ(Object(image)->Display(), kErrMemFull);
  EXPECT_TRUE(MemFaultDisarm());
  EXPECT_EQ(DrawnColour(image), kRed);
  EXPECT_EQ(IRelease(image), kErrNone);
}

TEST_F(MNGImageTest, ReleasingBothCopiesLeaksNothing) {
  ExpectNoLeak("two copies of one MNG released", [this] {
    const ImageID image = Entry(kThreeFrames);
    ImageID copy = 0;
    ASSERT_EQ(IDuplicateImage(image, &copy), kErrNone);
    EXPECT_EQ(IRelease(copy), kErrNone);
    EXPECT_EQ(IRelease(image), kErrNone);
  });
}

struct AlphaCase {
  const char *what;
  std::string stream;
  int32 hasAlpha;
};

TEST_F(MNGImageTest, TheAlphaTest) {
  const AlphaCase cases[] = {
      {"PNG all opaque", Png(2, 1, {0x102030FF, 0xFFFFFFFF}), 0},
      {"PNG with one pixel at 254", Png(2, 1, {0x102030FF, 0xFFFFFFFE}), 1},
      {"PNG with one pixel at 0", Png(2, 1, {0x10203000, 0xFFFFFFFF}), 1},
      {"MNG whose profile has transparency", MngOf(2, 1, 0x0B, ImageChunks(2, 1, {0x102030FF, 0xFFFFFFFF})), 1},
      // The profile is believed; the pixels are not looked at.
      {"MNG whose profile has none", MngOf(2, 1, 0x03, ImageChunks(2, 1, {0x10203000, 0xFFFFFF00})), 0},
  };
  for (const AlphaCase &c : cases) {
    SCOPED_TRACE(c.what);
    MNGImageObj *object = Read(c.stream);
    EXPECT_EQ(object->hasAlpha, c.hasAlpha);
    EXPECT_EQ(object->TestAlpha(), c.hasAlpha);
    delete object;
  }
}

// A saved stream is a whole MNG that reads back to the same animation.
TEST_F(MNGAnimationTest, SavingWritesTheStreamAgain) {
  MNGImageObj *object = Read(kThreeFrames);
  UHandle saved = nullptr;
  ASSERT_EQ(object->SaveToHandle(&saved), kErrNone);
  ASSERT_NE(saved, nullptr);
  const int32 size = AZGetHandleSize(saved);
  int32 kind = 0;
  EXPECT_EQ(CheckChunkStream(*saved, size_t(size), &kind), kErrNone);
  EXPECT_EQ(kind, kChunkStreamMNG);
  const std::string bytes(reinterpret_cast<const char *>(*saved), size_t(size));
  EXPECT_EQ(bytes.substr(0, 8), kMNGSignature);
  EXPECT_EQ(bytes.substr(bytes.size() - 12, 8), std::string("\0\0\0\0MEND", 8));
  (void)AZDisposeHandle(saved);
  const ImageID copy = Entry(bytes);
  EXPECT_EQ(DrawnColour(copy), kRed);
  clock_.Set(1100);
  EXPECT_EQ(DrawnColour(copy), kGreen);
  // Saving again after drawing gives the same bytes.
  ASSERT_EQ(Object(copy)->SaveToHandle(&saved), kErrNone);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(*saved), size_t(AZGetHandleSize(saved))), bytes);
  (void)AZDisposeHandle(saved);
  EXPECT_EQ(IRelease(copy), kErrNone);
  delete object;
}

TEST_F(MNGImageTest, AnObjectWithoutAStream) {
  MNGImageObj empty;
  Rect rect{1, 2, 3, 4};
  const Rect none{0, 0, 0, 0};
  empty.GetRect(&rect);
  EXPECT_TRUE(DEqualRect(&rect, &none));
  EXPECT_EQ(empty.Init(true), 16);
  MNGImageObj copy;
  EXPECT_EQ(copy.CopyFrom(empty), 16);
  EXPECT_EQ(empty.Draw(nullptr, &kFrameAt0, 0, 0, 0, 0), 16);
  UHandle saved = reinterpret_cast<UHandle>(&rect);
  EXPECT_EQ(empty.SaveToHandle(&saved), 16);
  EXPECT_EQ(saved, nullptr);
  EXPECT_FALSE(empty.IsFrameDue(12345));
  EXPECT_EQ(empty.TimeToNextFrame(0), kNothingPending);
  EXPECT_EQ(empty.FrameDelay(), uInt32(kNothingPending));
  EXPECT_FALSE(empty.IsDisplaying());
  EXPECT_EQ(empty.TestAlpha(), 0);
  // A copy of an empty entry fails and leaves no entry.
  auto *object = new MNGImageObj;
  const ImageID entry = FillImageSlot(kMNGImage, kImageOwned, reinterpret_cast<uintptr_t>(object));
  ImageID duplicate = 99;
  EXPECT_EQ(IDuplicateImage(entry, &duplicate), 16);
  EXPECT_EQ(duplicate, 0);
  EXPECT_EQ(IRelease(entry), kErrNone);
}

TEST_F(MNGImageTest, StreamsThatDoNotReadGive6) {
  MgErr err = 0;
  delete Read("not a stream at all", &err);
  EXPECT_EQ(err, kErrIO);
  delete Read(Png(2, 1, {0, 0}).substr(0, 40), &err);
  EXPECT_EQ(err, kErrIO);
  MNGImageObj object;
  EXPECT_EQ(object.ReadHandle(nullptr), kErrIO);
  EXPECT_EQ(MNGImageObj::LiveCount(), 1);
}

// The blit's scratch buffer is kept while an image object lives, grows to
// the largest destination, and goes with the last object; a blit with no
// object alive keeps nothing.
TEST_F(MNGImageTest, TheScratchBufferLivesWithTheImageObjects) {
  const uInt8 pixels[16] = {};
  const Rect source{0, 0, 2, 2}, small{0, 0, 2, 2}, large{0, 0, 5, 6};
  ASSERT_EQ(MNGImageObj::LiveCount(), 0);
  EXPECT_EQ(MNGBlitCanvas(&source, &large, pixels, 16, 1, 0, 0, 0, 0, 0, 2), 0);
  EXPECT_EQ(MNGBlitScratchSize(), 0);
  {
    MNGImageObj holder;
    EXPECT_EQ(MNGBlitCanvas(&source, &small, pixels, 16, 1, 0, 0, 0, 0, 0, 2), 0);
    EXPECT_EQ(MNGBlitScratchSize(), 16);
    EXPECT_EQ(MNGBlitCanvas(&source, &large, pixels, 16, 1, 0, 0, 0, 0, 0, 2), 0);
    EXPECT_EQ(MNGBlitScratchSize(), 5 * 6 * 4);
    EXPECT_EQ(MNGBlitCanvas(&source, &small, pixels, 16, 1, 0, 0, 0, 0, 0, 2), 0);
    EXPECT_EQ(MNGBlitScratchSize(), 5 * 6 * 4);
  }
  EXPECT_EQ(MNGBlitScratchSize(), 0);
}

}  // namespace mng_image_object_test
