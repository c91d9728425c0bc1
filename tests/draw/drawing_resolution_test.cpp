// The drawing resolution: the current and previous pairs, 0 until the
// first setting; a zero argument refused with 1; restoring refused with 1
// while the previous pair holds a 0; the screen's and the printer's
// resolutions; the current table told of each change.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "editor/print_state.h"
#include "tests/draw/draw_fixture.h"
#include "tests/draw/image_fixture.h"

namespace drawing_resolution_test {
using draw_fixture::Count;
using draw_fixture::DrawTest;

constexpr const char *kRefused = "gZRDrawable's imageType is not allowed";
const Rect kPlace{100, 100, 160, 200};

struct Pair {
  int32 h, v;
  bool operator==(const Pair &o) const { return h == o.h && v == o.v; }
};
std::ostream &operator<<(std::ostream &out, const Pair &p) { return out << "(h " << p.h << ", v " << p.v << ")"; }
Pair Get(int32 which) {
  Pair p{-1, -1};
  DGetResolution(&p.h, &p.v, which);
  return p;
}

class DrawingResolutionTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    ASSERT_EQ(DInitDrawMgr(), kErrNone);
    MakePort(kPlace);
  }
  void TearDown() override {
    SetPrinterResolution(0, 0);
    WSetPort(0);
    DDisposeDrawMgr();
    DrawTest::TearDown();
  }
};

// The drawing manager has just started (the fixture's set-up): nothing has
// set a resolution since.
TEST_F(DrawingResolutionTest, RestoringRightAfterStartUpIsRefused) {
  Pair out{-1, -1};
  EXPECT_EQ(DRestoreResolution(&out.h, &out.v), 1);
  EXPECT_EQ(out, (Pair{0, 0})) << "the current pair is answered all the same";
  EXPECT_EQ(Get(0), (Pair{0, 0}));
  EXPECT_EQ(Get(1), (Pair{0, 0}));
}

TEST_F(DrawingResolutionTest, SettingAndRestoringMoveThePairs) {
  EXPECT_EQ(DSetResolution(300, 200), kErrNone);
  const Pair first = Get(0);
  EXPECT_EQ(first, (Pair{200, 300})) << "set vertical first, read horizontal first";
  Pair out{};
  EXPECT_EQ(DRestoreResolution(&out.h, &out.v), 1) << "the previous pair is still (0, 0)";
  EXPECT_EQ(out, first);
  EXPECT_EQ(Get(0), first);

  EXPECT_EQ(DSetResolution(600, 400), kErrNone);
  EXPECT_EQ(Get(0), (Pair{400, 600}));
  EXPECT_EQ(Get(1), first);
  EXPECT_EQ(DSetResolution(0, 300), 1);
  EXPECT_EQ(DSetResolution(300, 0), 1);
  EXPECT_EQ(Get(0), (Pair{400, 600})) << "a refused setting changes nothing";
  EXPECT_EQ(Get(1), first);

  EXPECT_EQ(DRestoreResolution(&out.h, &out.v), kErrNone);
  EXPECT_EQ(out, (Pair{400, 600})) << "the pair being left";
  EXPECT_EQ(Get(0), first);
}

TEST_F(DrawingResolutionTest, TheScreenAndThePrinterResolutions) {
  SetPrinterResolution(150, 100);
  EXPECT_EQ(Get(2), (Pair{72, 72}));
  EXPECT_EQ(Get(3), (Pair{100, 150}));
  EXPECT_EQ(Get(4), (Pair{-1, -1})) << "other values leave the outputs";
  EXPECT_EQ(Get(-1), (Pair{-1, -1}));
}

// Each accepted setting and restoring reaches the current table; the
// refusing table warns once for each call it gets.
TEST_F(DrawingResolutionTest, TheTableIsToldOfEachChange) {
  ASSERT_EQ(DSetResolution(120, 120), kErrNone);
  DSetDrawFuncTable(0);
  Pair out{};
  const struct {
    const char *what;
    std::function<MgErr()> call;
    MgErr result;
    int calls;
  } kCases[] = {
      {"set", [] { return DSetResolution(240, 240); }, kErrNone, 1},
      {"zero", [] { return DSetResolution(0, 240); }, 1, 0},
      {"restore", [&] { return DRestoreResolution(&out.h, &out.v); }, kErrNone, 1},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    MgErr result = -1;
    const std::string output = CaptureDebugOutput([&] { result = c.call(); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(Count(output, kRefused), c.calls) << output;
  }
}

// While a picture is recorded, a zero argument is refused as anywhere.
TEST_F(DrawingResolutionTest, AZeroArgumentIsRefusedWhileRecording) {
  const Rect rect{0, 0, 10, 10};
  ImageID picture = 0;
  ASSERT_EQ(ICreatePict(IGetPortWindow(), &rect, 0, nullptr, 0, &picture), kErrNone);
  ImagePortSave save{};
  IOpen(picture, &save);
  ASSERT_EQ(IIsRecording(), 1);
  const Pair current = Get(0), previous = Get(1);
  EXPECT_EQ(DSetResolution(0, 300), 1);
  EXPECT_EQ(Get(0), current);
  EXPECT_EQ(Get(1), previous);
  (void)IClose(picture, &save);
  EXPECT_EQ(IRelease(picture), kErrNone);
}

}  // namespace drawing_resolution_test
