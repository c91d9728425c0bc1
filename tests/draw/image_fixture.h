// Tests of the image manager: the drawing fixture with the test palette
// and M-index tables, helpers that make pixmaps with known pixels, and a
// check after each test that every handle and platform object it made is
// gone again.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "draw/images/image_entries.h"
#include "platform/gdi/gdi.h"
#include "platform/metafile.h"
#include "tests/draw/draw_fixture.h"
#include "tests/support/image_slots.h"
#include "tests/support/live_memory.h"
#include "zr/regions.h"

namespace image_fixture {

// What a test may not leave behind: handles of both zones and the
// platform's drawing objects.
struct Counts {
  int32 az, ds;
  int objects[7];
  bool operator==(const Counts &o) const {
    return az == o.az && ds == o.ds && std::equal(objects, objects + 7, o.objects);
  }
};
inline Counts ReadCounts() {
  const LiveMemory live = ReadLiveMemory();
  Counts c{live.azHandles, live.dsHandles, {}};
  const uint32_t types[7] = {platform::OBJ_BITMAP, platform::OBJ_DC,     platform::OBJ_PAL,        platform::OBJ_BRUSH,
                             platform::OBJ_PEN,    platform::OBJ_REGION, platform::OBJ_ENHMETAFILE};
  for (int i = 0; i < 7; ++i) c.objects[i] = platform::GdiLiveObjects(types[i]);
  return c;
}
inline std::string Describe(const Counts &c) {
  std::string s = "az " + std::to_string(c.az) + " ds " + std::to_string(c.ds) + " objects";
  for (int n : c.objects) s += " " + std::to_string(n);
  return s;
}

// The M-index tables of the tests: at 8 bits M index m is the 8-bit
// palette's colour m (m below 221; above, colour m - 221), at 4 bits the
// 4-bit palette's colour m; both inverse tables give each palette index
// back as its M index.
inline UHandle Words(const std::vector<uInt32> &words) {
  UHandle h = nullptr;
  EXPECT_EQ(AZNewHandleFromPtr(words.data(), &h, int32(words.size() * 4)), kErrNone);
  return h;
}
inline UHandle Bytes(const std::vector<uInt8> &bytes) {
  UHandle h = nullptr;
  EXPECT_EQ(AZNewHandleFromPtr(bytes.data(), &h, int32(bytes.size())), kErrNone);
  return h;
}
inline void LoadTestMaps() {
  std::vector<uInt32> colours4, colours8;
  for (int32 m = 0; m < 16; ++m) colours4.push_back(DIndexToColor(m, 4));
  for (int32 m = 0; m < 256; ++m) colours8.push_back(DIndexToColor(m < 221 ? m : m - 221, 8));
  std::vector<uInt8> inverse4(129, 0), inverse8(221);
  for (int32 p = 0; p < 16; ++p) inverse4[size_t(p)] = uInt8(p);
  for (int32 p = 0; p < 221; ++p) inverse8[size_t(p)] = uInt8(p);
  DSetColorMaps(
      DColorMaps{Words(colours4), Words(colours8), Bytes(inverse4), Bytes(inverse8), Bytes({0}), Bytes({0}), nullptr});
}

// The enhanced metafile of a header and an end record, whose bounds are
// (left, top, right, bottom) inclusive.
inline std::vector<uInt8> MetafileBytes(int32 left, int32 top, int32 right, int32 bottom) {
  std::vector<uInt8> b(108, 0);
  auto put = [&b](size_t at, uInt32 v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uInt8(v >> (8 * i));
  };
  put(0, 1);  // EMR_HEADER
  put(4, 88);
  put(8, uInt32(left)), put(12, uInt32(top)), put(16, uInt32(right)), put(20, uInt32(bottom));
  put(40, 0x464D4520);  // " EMF"
  put(44, 0x10000);
  put(48, 108);  // bytes
  put(52, 2);    // records
  put(56, 1);    // handles
  put(72, 1024), put(76, 768), put(80, 320), put(84, 240);
  put(88, 14);  // EMR_EOF
  put(92, 20);
  put(104, 20);
  return b;
}
inline uintptr_t MakeMetafile(int32 left, int32 top, int32 right, int32 bottom) {
  const std::vector<uInt8> bytes = MetafileBytes(left, top, right, bottom);
  return platform::SetEnhMetaFileBits(uInt32(bytes.size()), bytes.data());
}

inline bool Same(const Rect &a, const Rect &b) { return DEqualRect(&a, &b); }

class ImageTest : public draw_fixture::DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    draw_fixture::LoadTestPalette();
    LoadTestMaps();
    // The port's clip region is made on first use and kept for the run.
    if (!gPort.clipRgn) gPort.clipRgn = DRectRgn(nullptr);
    before_ = ReadCounts();
  }
  void TearDown() override {
    // Windows a test made go before the count.
    WSetLazyPort(0);
    WSetLazyPort(1);
    WSetPort(0);
    for (WindHandle w : windows_)
      if (WIsListedWindow(w)) WDestroy(w);
    windows_.clear();
    // Their records go when their disposals are delivered.
    WEventRec event{};
    while (WGetNextEvent(&event)) WSendEvent(&event);
    const Counts after = ReadCounts();
    EXPECT_TRUE(after == before_) << "before: " << Describe(before_) << "\nafter:  " << Describe(after);
    DrawTest::TearDown();
  }

  // The default palette made for a screen of the depth (what 4- and 8-bit
  // pixels are read through).
  static void UseScreenPalette(int32 depth) {
    DeclareScreen(depth);
    draw_fixture::LoadTestPalette();
  }

  // A pixmap of the rect and depth whose pixels are the host rows given.
  static ImageID PixmapOf(const Rect &rect, int32 depth, const std::vector<uInt8> &rows, int32 rowBytes) {
    ImageID image = 0;
    EXPECT_EQ(ICreatePixmap(0, &rect, depth, &image, 0), kErrNone);
    if (image && !rows.empty()) {
      EXPECT_EQ(IPutHostBits(image, 0, depth, &rect, rowBytes, rows.data(), int32(rows.size())), kErrNone);
    }
    return image;
  }

  // The host rows of a rect of the image at the depth.
  static std::vector<uInt8> HostRows(ImageID image, int32 depth, Rect rect, int32 *rowBytes = nullptr) {
    int32 row = 0, size = 0;
    EXPECT_EQ(IGetHostBits(image, 0, &depth, &rect, &row, &size, nullptr, nullptr), kErrNone);
    std::vector<uInt8> bits(size_t(size), 0xEE);
    EXPECT_EQ(IGetHostBits(image, 0, &depth, &rect, &row, &size, bits.data(), nullptr), kErrNone);
    if (rowBytes) *rowBytes = row;
    return bits;
  }

  Counts before_{};
};

}  // namespace image_fixture
