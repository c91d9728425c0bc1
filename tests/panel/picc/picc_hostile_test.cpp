// Hostile pictures: every procedure of the built-in table, and params the
// table never uses, drawn in rects that are empty, inverted, one pixel,
// one pixel high or wide, tiny, or 32767 pixels wide, with transparent
// colours. None may crash, and none may touch a pixel outside its rect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/panel/picc/picc_fixture.h"
#include "tests/support/debug_capture.h"

namespace picc_hostile_test {
using namespace picc_fixture;

class PiccHostileTest : public PiccDrawTest {};

constexpr int kArea = 40;

// The device rects, inside a 40 x 40 area.
const Rect kRects[] = {
    {10, 10, 10, 10},  // empty
    {10, 10, 10, 20},  // no height
    {20, 20, 10, 10},  // inverted
    {10, 10, 11, 11},  // one pixel
    {10, 10, 11, 30},  // one pixel high
    {10, 10, 30, 11},  // one pixel wide
    {10, 10, 12, 12},  // 2 x 2
    {10, 10, 13, 13},  // 3 x 3
    {10, 10, 15, 30},  // flat
    {10, 10, 30, 15},  // tall
    {10, 10, 30, 30},  // square
};

const uInt32 kOddParams[] = {0xFFFFFFFF, 0x00F0FFFF, 0x000000FF, 0x00FF0000, 0x00B0F00F, 0x00050000};

// The pixels of the area outside the rect that are not the background.
int StrayPixels(const Rect &r) {
  const std::vector<uint32_t> pixels = draw_fixture::ReadPixels(0, 0, kArea, kArea);
  int stray = 0;
  for (int v = 0; v < kArea; ++v)
    for (int h = 0; h < kArea; ++h) {
      const bool inside = v >= r.top && v < r.bottom && h >= r.left && h < r.right;
      if (!inside && pixels[size_t(v * kArea + h)] != kBackground) ++stray;
    }
  return stray;
}

struct Colours {
  DColor fore, back;
};
const Colours kColours[] = {{0x000080, kFill}, {kDTransparent, kFill}, {0x000080, kDTransparent}};

void DrawEverywhere(PiccProc proc, uInt32 param, const char *what) {
  for (const Rect &r : kRects) {
    for (const Colours &c : kColours) {
      Rect rect = PiccDrawTest::At(r.top, r.left, r.bottom, r.right);
      int32 data[3] = {int32(param), 0, 0};
      PiccMsgRec rec{};
      rec.rect = reinterpret_cast<uintptr_t>(&rect);
      rec.paramA = int32(c.fore);
      rec.paramB = int32(c.back);
      PiccDrawTest::Clear(kArea, kArea);
      (void)CaptureDebugOutput([&] { (void)proc(kPiccDraw, data, &rec); });
      const int stray = StrayPixels(r);
      if (stray) {
        ADD_FAILURE() << what << " param 0x" << std::hex << param << std::dec << " in " << r.top << "," << r.left << ","
                      << r.bottom << "," << r.right << " colours " << std::hex << c.fore << "/" << c.back << std::dec
                      << ": " << stray << " pixels outside";
        return;
      }
    }
  }
}

TEST_F(PiccHostileTest, NoPictureDrawsOutsideItsRect) {
  Open();
  for (int32 i = 0; i < kPiccTableSize; ++i) {
    const std::string what = "entry " + std::to_string(i);
    DrawEverywhere(kPiccTable[i].proc, kPiccTable[i].param, what.c_str());
  }
}

TEST_F(PiccHostileTest, ParamsOutsideTheTable) {
  Open();
  // One procedure of each kind is enough to meet every routine.
  for (int32 i = 0; i < kPiccTableSize; ++i) {
    if (i > 0 && kPiccTable[i].proc == kPiccTable[i - 1].proc) continue;
    for (uInt32 param : kOddParams) DrawEverywhere(kPiccTable[i].proc, param, ("entry " + std::to_string(i)).c_str());
  }
}

TEST_F(PiccHostileTest, BlackAndWhitePortsToo) {
  Open(32, true);
  for (int32 i = 0; i < kPiccTableSize; ++i) {
    if (i > 0 && kPiccTable[i].proc == kPiccTable[i - 1].proc && kPiccTable[i].param == kPiccTable[i - 1].param)
      continue;
    DrawEverywhere(kPiccTable[i].proc, kPiccTable[i].param, ("bw entry " + std::to_string(i)).c_str());
  }
}

// Rects as wide as the coordinates allow: drawn without a crash and
// without a pixel above or below them.
TEST_F(PiccHostileTest, RectsOfTheWidestSpan) {
  Open();
  for (int32 i = 0; i < kPiccTableSize; ++i) {
    if (i > 0 && kPiccTable[i].proc == kPiccTable[i - 1].proc) continue;
    Rect rect{int16(10 + gPort.originV), -16384, int16(16 + gPort.originV), 16383};
    int32 data[3] = {int32(kPiccTable[i].param), 0, 0};
    PiccMsgRec rec{};
    rec.rect = reinterpret_cast<uintptr_t>(&rect);
    rec.paramA = 0x000080;
    rec.paramB = int32(kFill);
    Clear(kArea, kArea);
    (void)CaptureDebugOutput([&] { (void)kPiccTable[i].proc(kPiccDraw, data, &rec); });
    EXPECT_EQ(StrayPixels(Rect{10, 0, 16, kArea}), 0) << "entry " << i;
  }
}

}  // namespace picc_hostile_test
