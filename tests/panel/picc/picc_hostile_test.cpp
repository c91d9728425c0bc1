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

constexpr int kArea = 32;

// The device rects, inside a 32 x 32 area.
const Rect kRects[] = {
    {8, 8, 8, 8},    // empty
    {16, 16, 8, 8},  // inverted
    {8, 8, 9, 9},    // one pixel
    {8, 8, 9, 28},   // one pixel high
    {8, 8, 28, 9},   // one pixel wide
    {8, 8, 11, 11},  // 3 x 3
    {8, 8, 13, 28},  // flat
    {8, 8, 28, 13},  // tall
};

const uInt32 kOddParams[] = {0xFFFFFFFF, 0x00F0FFFF, 0x00B0F00F, 0x00050000};

// The area's pixels, read in one blit into a 32-bit top-down section.
class AreaReader {
 public:
  AreaReader() {
    platform::BITMAPINFO info{};
    info.bmiHeader =
        platform::BITMAPINFOHEADER{platform::kInfoHeaderSize, kArea, -kArea, 1, 32, platform::BI_RGB, 0, 0, 0, 0, 0};
    dc_ = platform::CreateCompatibleDC(0);
    bitmap_ = platform::CreateDIBSection(dc_, &info, sizeof info, platform::DIB_RGB_COLORS, &bits_);
    previous_ = platform::SelectObject(dc_, bitmap_);
  }
  ~AreaReader() {
    (void)platform::SelectObject(dc_, previous_);
    (void)platform::DeleteObject(bitmap_);
    (void)platform::DeleteDC(dc_);
  }
  // The pixels outside the rect that are not the background.
  int StrayPixels(const Rect &r) {
    EXPECT_TRUE(platform::BitBlt(dc_, 0, 0, kArea, kArea, platform::HDC(gPort.hdc), 0, 0, platform::SRCCOPY));
    const auto *pixels = static_cast<const uint32_t *>(bits_);
    int stray = 0;
    for (int v = 0; v < kArea; ++v)
      for (int h = 0; h < kArea; ++h) {
        const bool inside = v >= r.top && v < r.bottom && h >= r.left && h < r.right;
        if (!inside && (pixels[v * kArea + h] & 0xFFFFFF) != kBackground) ++stray;
      }
    return stray;
  }

 private:
  platform::HDC dc_;
  platform::HBITMAP bitmap_;
  platform::HGDIOBJ previous_;
  void *bits_ = nullptr;
};

struct Colours {
  DColor fore, back;
};
// Both colours set, either one transparent, and both: a transparent
// colour leaves out what is drawn in it, and a procedure that falls back
// to the default crossed box draws it in black and white instead.
const Colours kEveryColouring[] = {
    {0x000080, kFill}, {kDTransparent, kFill}, {0x000080, kDTransparent}, {kDTransparent, kDTransparent}};
const Colours kOneColour[] = {{0x000080, kFill}};

template <size_t N>
void DrawEverywhere(AreaReader &reader, PiccProc proc, uInt32 param, const Colours (&colours)[N], const char *what) {
  for (const Rect &r : kRects) {
    for (const Colours &c : colours) {
      Rect rect = PiccDrawTest::At(r.top, r.left, r.bottom, r.right);
      int32 data[3] = {int32(param), 0, 0};
      PiccMsgRec rec{};
      rec.rect = reinterpret_cast<uintptr_t>(&rect);
      rec.paramA = int32(c.fore);
      rec.paramB = int32(c.back);
      PiccDrawTest::Clear(kArea, kArea);
      (void)CaptureDebugOutput([&] { (void)proc(kPiccDraw, data, &rec); });
      const int stray = reader.StrayPixels(r);
      if (stray) {
        ADD_FAILURE() << what << " param 0x" << std::hex << param << std::dec << " in " << r.top << "," << r.left << ","
                      << r.bottom << "," << r.right << " colours " << std::hex << c.fore << "/" << c.back << std::dec
                      << ": " << stray << " pixels outside";
        return;
      }
    }
  }
}

// Entries whose procedure and param an earlier entry already had.
bool Repeated(int32 i) {
  for (int32 j = 0; j < i; ++j)
    if (kPiccTable[j].proc == kPiccTable[i].proc && kPiccTable[j].param == kPiccTable[i].param) return true;
  return false;
}
bool FirstOfRun(int32 i) { return i == 0 || kPiccTable[i].proc != kPiccTable[i - 1].proc; }

TEST_F(PiccHostileTest, NoPictureDrawsOutsideItsRect) {
  Open();
  AreaReader reader;
  for (int32 i = 0; i < kPiccTableSize; ++i) {
    if (Repeated(i)) continue;
    const std::string what = "entry " + std::to_string(i);
    // The transparent colours once per procedure.
    if (FirstOfRun(i))
      DrawEverywhere(reader, kPiccTable[i].proc, kPiccTable[i].param, kEveryColouring, what.c_str());
    else
      DrawEverywhere(reader, kPiccTable[i].proc, kPiccTable[i].param, kOneColour, what.c_str());
  }
}

TEST_F(PiccHostileTest, ParamsOutsideTheTable) {
  Open();
  AreaReader reader;
  // One procedure of each kind is enough to meet every routine.
  for (int32 i = 0; i < kPiccTableSize; ++i) {
    if (!FirstOfRun(i)) continue;
    for (uInt32 param : kOddParams)
      DrawEverywhere(reader, kPiccTable[i].proc, param, kOneColour, ("entry " + std::to_string(i)).c_str());
  }
}

TEST_F(PiccHostileTest, BlackAndWhitePortsToo) {
  Open(32, true);
  AreaReader reader;
  for (int32 i = 0; i < kPiccTableSize; ++i) {
    if (!FirstOfRun(i)) continue;
    DrawEverywhere(reader, kPiccTable[i].proc, kPiccTable[i].param, kEveryColouring,
                   ("bw entry " + std::to_string(i)).c_str());
  }
}

// Rects as wide as the coordinates allow: drawn without a crash and
// without a pixel above or below them.
TEST_F(PiccHostileTest, RectsOfTheWidestSpan) {
  Open();
  AreaReader reader;
  for (int32 i = 0; i < kPiccTableSize; ++i) {
    if (!FirstOfRun(i)) continue;
    Rect rect{int16(10 + gPort.originV), -16384, int16(16 + gPort.originV), 16383};
    int32 data[3] = {int32(kPiccTable[i].param), 0, 0};
    PiccMsgRec rec{};
    rec.rect = reinterpret_cast<uintptr_t>(&rect);
    rec.paramA = 0x000080;
    rec.paramB = int32(kFill);
    Clear(kArea, kArea);
    (void)CaptureDebugOutput([&] { (void)kPiccTable[i].proc(kPiccDraw, data, &rec); });
    EXPECT_EQ(reader.StrayPixels(Rect{10, 0, 16, kArea}), 0) << "entry " << i;
  }
}

}  // namespace picc_hostile_test
