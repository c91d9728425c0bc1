// Tests of MNG and PNG images in the image table: streams made with the
// format builder, read into image objects held by table entries, drawn
// into a window port over a checkerboard, with the drawing preferences
// (animate, minimum frame delay) set by the test and put back after it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "draw/codecs/mng_image_object.h"
#include "draw/images/image_manager_steps.h"
#include "tests/draw/draw_fixture.h"
#include "tests/draw/image_drawing_fixture.h"
#include "tests/draw/mng_stream_builder.h"
#include "tests/support/image_slots.h"
#include "tests/support/text_picture.h"
#include "zr/images.h"
#include "zr/memory.h"
#include "zr/startup_prefs.h"

namespace mng_image_fixture {

// A new AZ handle holding the bytes.
inline UHandle HandleOf(const std::string &bytes) {
  UHandle h = AZNewHandle(bytes.size());
  if (h && !bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}

// The colours of the pictures: the image fixture's, and blends worked out
// by hand in the tests that use them.
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000;
inline const text_picture::Legend kMNGLegend{
    {'.', kWhite},   {'k', kBlack},   {'R', 0xFF0000}, {'g', 0x00FF00}, {'B', 0x0000FF}, {'r', 0x800000},
    {'p', 0xFF7F7F}, {'h', 0x004000}, {'G', 0xBFFFBF}, {'b', 0x7F7FFF}, {'n', 0x000080},
};

class MNGImageTest : public image_drawing_fixture::ManagedImageDrawTest {
 protected:
  void SetUp() override {
    ManagedImageDrawTest::SetUp();
    saved_ = *TheDrawingPrefs();
    TheDrawingPrefs()->mngAnimate = 1;
    TheDrawingPrefs()->mngMinFrameDelay = 0;
  }
  void TearDown() override {
    // The pixel exchange's buffer is kept between drawings.
    IFreeMesaBuffer();
    *TheDrawingPrefs() = saved_;
    EXPECT_EQ(MNGImageObj::LiveCount(), 0);
    ManagedImageDrawTest::TearDown();
  }

  // A new object that has read the stream (its read's result in *err
  // when given, else expected 0).
  static MNGImageObj *Read(const std::string &bytes, MgErr *err = nullptr) {
    auto *object = new MNGImageObj;
    UHandle data = HandleOf(bytes);
    const MgErr result = object->ReadHandle(data);
    (void)AZDisposeHandle(data);
    if (err) {
      *err = result;
    } else {
      EXPECT_EQ(result, kErrNone);
    }
    return object;
  }
  // An owned image entry (kind 18) of the stream.
  static ImageID Entry(const std::string &bytes) {
    return FillImageSlot(kMNGImage, kImageOwned, reinterpret_cast<uintptr_t>(Read(bytes)));
  }
  static MNGImageObj *Object(ImageID image) { return reinterpret_cast<MNGImageObj *>(IValidEntry(image)->words[0]); }

  // Device pixels of the port from (0, 0): white where x + y is even,
  // black where it is odd.
  static void Checkerboard(int width, int height) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) draw_fixture::FillDevice(x, y, 1, 1, (x + y) % 2 ? kBlack : kWhite);
  }
  // The port's device pixels from (0, 0) compared with the picture.
  static ::testing::AssertionResult Shows(const char *name, int width, int height, const char *picture) {
    const std::vector<uint32_t> pixels = draw_fixture::ReadPixels(0, 0, width, height);
    return text_picture::MatchesPicture(name, pixels.data(), width, height, width, kMNGLegend, picture);
  }
  // The colour of one device pixel.
  static uint32_t PixelAt(int x, int y) { return draw_fixture::ReadPixels(x, y, 1, 1)[0]; }

  DrawingPrefs saved_{};
};

}  // namespace mng_image_fixture
