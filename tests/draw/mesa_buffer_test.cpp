// The 3-D renderer's pixel exchange with the port: every operation on a
// small rect against pixels worked out by hand, the shared buffer's
// growth, framed parts sent strip by strip, and the failures the platform
// can be made to give.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "draw/draw_services.h"
#include "draw/images/image_manager_steps.h"
#include "draw/images/mesa_buffer_store.h"
#include "manager/memory/memory_fault.h"
#include "platform/metafile.h"
#include "platform/printer.h"
#include "tests/draw/image_fixture.h"
#include "tests/platform/gdi/printer/printer_test_kit.h"
#include "tests/support/debug_capture.h"
#include "tests/support/text_picture.h"
#include "zr/images.h"
#include "zr/pens.h"
#include "zr/window_port.h"

namespace mesa_buffer_test {
using image_fixture::ImageTest;

using Pixel = std::array<uInt8, 4>;
// Four pixels of a 2 x 2 rect: top left, top right, bottom left, bottom
// right.
using Quad = std::array<Pixel, 4>;
using Colours = std::array<uint32_t, 4>;

// Rows of the renderer, bottom row first, rowLength bytes apart; the
// bytes past each row's pixels are padding that must stay as it is.
class Rows {
 public:
  static constexpr uInt8 kPad = 0x5A;
  Rows(int32 width, int32 height, int32 rowLength, uInt8 fill = 0xEE)
      : width_(width), height_(height), rowLength_(rowLength), bytes_(size_t(rowLength) * size_t(height), kPad) {
    for (int32 y = 0; y < height; ++y)
      for (int32 x = 0; x < width; ++x) Set(x, y, Pixel{fill, fill, fill, fill});
  }
  // Pixel x of row y counted from the top, as the port shows it.
  uInt8 *Bytes(int32 x, int32 y) {
    return bytes_.data() + size_t(height_ - 1 - y) * size_t(rowLength_) + 4 * size_t(x);
  }
  Pixel At(int32 x, int32 y) {
    Pixel p;
    std::memcpy(p.data(), Bytes(x, y), 4);
    return p;
  }
  void Set(int32 x, int32 y, const Pixel &p) { std::memcpy(Bytes(x, y), p.data(), 4); }
  uInt8 *data() { return bytes_.data(); }
  int32 rowLength() const { return rowLength_; }
  bool PaddingKept() const {
    for (int32 y = 0; y < height_; ++y)
      for (int32 i = 4 * width_; i < rowLength_; ++i)
        if (bytes_[size_t(y) * size_t(rowLength_) + size_t(i)] != kPad) return false;
    return true;
  }
  Quad AsQuad() { return Quad{At(0, 0), At(1, 0), At(0, 1), At(1, 1)}; }
  static Rows Of(const Quad &q, int32 rowLength) {
    Rows rows(2, 2, rowLength);
    rows.Set(0, 0, q[0]), rows.Set(1, 0, q[1]), rows.Set(0, 1, q[2]), rows.Set(1, 1, q[3]);
    return rows;
  }

 private:
  int32 width_, height_, rowLength_;
  std::vector<uInt8> bytes_;
};

uint32_t Rgb(const Pixel &p) { return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]; }

class MesaBufferTest : public ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    UseScreenPalette(32);
    ASSERT_EQ(DInitDrawMgr(), kErrNone);
    MakePort(Rect{100, 100, 220, 220});
    ASSERT_NE(gPort.hdc, 0u);
  }
  void TearDown() override {
    ISetExportMode(0);
    IFreeMesaBuffer();
    WSetPort(0);
    DDisposeDrawMgr();
    ImageTest::TearDown();
  }

  // The engine rect of device pixels of the port.
  static Rect Device(int32 left, int32 top, int32 right, int32 bottom) {
    return Rect{int16(top + gPort.originV), int16(left + gPort.originH), int16(bottom + gPort.originV),
                int16(right + gPort.originH)};
  }
  static void PaintQuad(int x, int y, const Colours &c) {
    for (int i = 0; i < 4; ++i) draw_fixture::FillDevice(x + i % 2, y + i / 2, 1, 1, c[size_t(i)]);
  }
  static Colours ReadQuad(int x, int y) {
    const std::vector<uint32_t> p = draw_fixture::ReadPixels(x, y, 2, 2);
    return Colours{p[0], p[1], p[2], p[3]};
  }
  static ::testing::AssertionResult Shows(const char *name, int w, int h, const text_picture::Legend &legend,
                                          const char *picture) {
    const std::vector<uint32_t> pixels = draw_fixture::ReadPixels(0, 0, w, h);
    return text_picture::MatchesPicture(name, pixels.data(), w, h, w, legend, picture);
  }
};

// ---- The operations --------------------------------------------------------

// The port under the rect before each case, and the renderer's pixels.
constexpr Colours kPortBefore{0x102030, 0x405060, 0x000000, 0xA0B0C0};
constexpr Quad kRendered{Pixel{255, 0, 0, 255}, Pixel{0, 0, 255, 255}, Pixel{200, 100, 50, 128}, Pixel{1, 2, 3, 0}};

struct OperationCase {
  const char *what;
  int32 op;
  bool emptyRect;
  MgErr result;
  const char *message;  // null: none
  Colours portAfter;
  Quad rowsAfter;
};

const OperationCase kOperations[] = {
    {"put: R, G, B, A become the port's colours",
     kPutMesaBuffer,
     false,
     0,
     nullptr,
     {0xFF0000, 0x0000FF, 0xC86432, 0x010203},
     kRendered},
    {"get: the port's colours as R, G, B, the rows' alpha kept", kGetMesaBuffer, false, 0, nullptr, kPortBefore,
     Quad{Pixel{0x10, 0x20, 0x30, 255}, Pixel{0x40, 0x50, 0x60, 255}, Pixel{0, 0, 0, 128}, Pixel{0xA0, 0xB0, 0xC0, 0}}},
    {"masked put: the alpha-0 pixel leaves the destination",
     kPutMaskedMesaBuffer,
     false,
     0,
     nullptr,
     {0xFF0000, 0x0000FF, 0xC86432, 0xA0B0C0},
     kRendered},
    // {200, 100, 50} at 128 premultiplies to {100, 50, 25}, over black;
    // alpha 0 premultiplies to nothing, which leaves the destination.
    {"alpha put: premultiplied and blended",
     kPutAlphaMesaBuffer,
     false,
     0,
     nullptr,
     {0xFF0000, 0x0000FF, 0x643219, 0xA0B0C0},
     kRendered},
    {"raw put: the rows are B, G, R, A already",
     kPutRawMesaBuffer,
     false,
     0,
     nullptr,
     {0x0000FF, 0xFF0000, 0x3264C8, 0x030201},
     kRendered},
    {"acquiring direct access is refused", kAcquireDirectMesaBuffer, false, 1, "failed to acquire, get native, etc",
     kPortBefore, kRendered},
    {"releasing direct access is refused", kReleaseDirectMesaBuffer, false, 1, "failed to acquire, get native, etc",
     kPortBefore, kRendered},
    {"op 4 on a rect is no operation", 4, false, 0,
     "Tried an unknown IMesaBuffer operation, what are you doing here?!?!", kPortBefore, kRendered},
    {"an unknown op", 9, false, 0, "Tried an unknown IMesaBuffer operation, what are you doing here?!?!", kPortBefore,
     kRendered},
    {"op 4 with an empty rect, as the renderer drops a cache entry", 4, true, 0, nullptr, kPortBefore, kRendered},
    {"a put with an empty rect", kPutMesaBuffer, true, 0, nullptr, kPortBefore, kRendered},
    {"a refused op with an empty rect", kAcquireDirectMesaBuffer, true, 0, nullptr, kPortBefore, kRendered},
};

// Each case runs on a fresh buffer and on one grown larger first, where
// the rect sits in a corner of it, and in both export modes: while a panel
// image is exported every blit stretches, to the same pixels.
TEST_F(MesaBufferTest, EachOperationMovesThePixelsItNames) {
  for (int32 exportMode : {0, kExportPanelImage}) {
    for (bool grown : {false, true}) {
      for (const OperationCase &c : kOperations) {
        if (grown && c.emptyRect) continue;
        SCOPED_TRACE(testing::Message() << c.what << (grown ? ", grown buffer" : "") << ", export mode " << exportMode);
        IFreeMesaBuffer();
        if (grown) {
          Rows scratch(5, 7, 20);
          const Rect large = Device(20, 20, 25, 27);
          ASSERT_EQ(IMesaBuffer(&large, scratch.data(), kGetMesaBuffer, scratch.rowLength(), nullptr, nullptr), 0);
        }
        PaintQuad(3, 4, kPortBefore);
        Rows rows = Rows::Of(kRendered, 12);
        const Rect rect = c.emptyRect ? Device(3, 4, 3, 6) : Device(3, 4, 5, 6);
        ISetExportMode(exportMode);
        MgErr result = -1;
        const std::string log = CaptureDebugOutput(
            [&] { result = IMesaBuffer(&rect, rows.data(), c.op, rows.rowLength(), nullptr, nullptr); });
        ISetExportMode(0);
        EXPECT_EQ(result, c.result);
        if (c.message) {
          EXPECT_NE(log.find(c.message), std::string::npos) << log;
        } else {
          EXPECT_EQ(log.find("MesaBuffer"), std::string::npos) << log;
        }
        EXPECT_EQ(ReadQuad(3, 4), c.portAfter);
        EXPECT_EQ(rows.AsQuad(), c.rowsAfter);
        EXPECT_TRUE(rows.PaddingKept());
        if (c.emptyRect) {
          EXPECT_EQ(MesaColour().bitmap, 0u) << "no buffer is made for an empty rect";
        }
      }
    }
  }
}

// The raw get hands out the buffer's bytes as the blit left them: B, G, R,
// and the fourth byte of the port's pixels.
TEST_F(MesaBufferTest, ARawGetHandsOutTheBufferBytes) {
  PaintQuad(3, 4, kPortBefore);
  Rows rows = Rows::Of(kRendered, 8);
  const Rect rect = Device(3, 4, 5, 6);
  ASSERT_EQ(IMesaBuffer(&rect, rows.data(), kGetRawMesaBuffer, rows.rowLength(), nullptr, nullptr), kErrNone);
  const uInt8 fourth = rows.At(0, 0)[3];
  EXPECT_EQ(rows.AsQuad(), (Quad{Pixel{0x30, 0x20, 0x10, fourth}, Pixel{0x60, 0x50, 0x40, fourth},
                                 Pixel{0, 0, 0, fourth}, Pixel{0xC0, 0xB0, 0xA0, fourth}}));
  // What a raw get hands out, a raw put shows again.
  PaintQuad(3, 4, Colours{0, 0, 0, 0});
  ASSERT_EQ(IMesaBuffer(&rect, rows.data(), kPutRawMesaBuffer, rows.rowLength(), nullptr, nullptr), kErrNone);
  EXPECT_EQ(ReadQuad(3, 4), kPortBefore);
}

TEST_F(MesaBufferTest, NullRectOrRowsAreRefused) {
  Rows rows(2, 2, 8);
  const Rect rect = Device(0, 0, 2, 2);
  EXPECT_EQ(IMesaBuffer(nullptr, rows.data(), kPutMesaBuffer, 8, nullptr, nullptr), kErrArg);
  for (int32 op : {kPutMesaBuffer, kGetMesaBuffer, kPutMaskedMesaBuffer, kPutAlphaMesaBuffer, kPutRawMesaBuffer,
                   kGetRawMesaBuffer}) {
    SCOPED_TRACE(op);
    EXPECT_EQ(IMesaBuffer(&rect, nullptr, op, 8, nullptr, nullptr), kErrArg);
  }
  EXPECT_EQ(IMesaBufferFramed(nullptr, rows.data(), kPutMesaBuffer, nullptr), kErrArg);
}

TEST_F(MesaBufferTest, DirectAccessIsRefusedAndOnlyGivingItBackAsks) {
  const Rect rect = Device(0, 0, 2, 2);
  int32 direct = 77;
  MgErr result = -1;
  std::string log = CaptureDebugOutput([&] { result = IAcquireMesaBuffer(&rect, &direct); });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(log.find("failed to acquire"), std::string::npos) << log;
  log = CaptureDebugOutput([&] { result = IReleaseMesaBuffer(&rect, &direct); });
  EXPECT_EQ(result, 1);
  EXPECT_NE(log.find("failed to acquire, get native, etc"), std::string::npos) << log;
  EXPECT_EQ(direct, 77);
}

// ---- The shared buffer -------------------------------------------------------

TEST_F(MesaBufferTest, TheBufferGrowsToTheLargestWidthAndHeightAskedFor) {
  Rows wide(100, 50, 400, 0x80), tall(50, 100, 200, 0x80);
  Rect rect = Device(0, 0, 100, 50);
  ASSERT_EQ(IMesaBuffer(&rect, wide.data(), kPutMesaBuffer, wide.rowLength(), nullptr, nullptr), kErrNone);
  EXPECT_EQ(MesaColour().width, 100);
  EXPECT_EQ(MesaColour().height, 50);
  rect = Device(0, 0, 50, 100);
  ASSERT_EQ(IMesaBuffer(&rect, tall.data(), kPutMesaBuffer, tall.rowLength(), nullptr, nullptr), kErrNone);
  EXPECT_EQ(MesaColour().width, 100);
  EXPECT_EQ(MesaColour().height, 100);

  // A smaller rect keeps the buffer, and its pixels sit in the buffer's
  // bottom-left corner: rows and columns stay where they belong.
  const platform::HBITMAP kept = MesaColour().bitmap;
  const Quad quad{Pixel{10, 20, 30, 255}, Pixel{40, 50, 60, 255}, Pixel{70, 80, 90, 255}, Pixel{100, 110, 120, 255}};
  Rows rows = Rows::Of(quad, 8);
  rect = Device(7, 9, 9, 11);
  ASSERT_EQ(IMesaBuffer(&rect, rows.data(), kPutMesaBuffer, rows.rowLength(), nullptr, nullptr), kErrNone);
  EXPECT_EQ(MesaColour().bitmap, kept);
  EXPECT_EQ(ReadQuad(7, 9), (Colours{0x0A141E, 0x28323C, 0x46505A, 0x646E78}));
  Rows back(2, 2, 8);
  ASSERT_EQ(IMesaBuffer(&rect, back.data(), kGetMesaBuffer, back.rowLength(), nullptr, nullptr), kErrNone);
  EXPECT_EQ(back.AsQuad(), (Quad{Pixel{10, 20, 30, 0xEE}, Pixel{40, 50, 60, 0xEE}, Pixel{70, 80, 90, 0xEE},
                                 Pixel{100, 110, 120, 0xEE}}));
  // The masked put's mask buffer grows apart from it, and addresses the
  // same corner.
  rows.Bytes(1, 0)[3] = 0;
  PaintQuad(7, 9, Colours{1, 2, 3, 4});
  ASSERT_EQ(IMesaBuffer(&rect, rows.data(), kPutMaskedMesaBuffer, rows.rowLength(), nullptr, nullptr), kErrNone);
  EXPECT_EQ(MesaMask().width, 2);
  EXPECT_EQ(MesaMask().height, 2);
  EXPECT_EQ(ReadQuad(7, 9), (Colours{0x0A141E, 2, 0x46505A, 0x646E78}));
}

TEST_F(MesaBufferTest, FreeingDeletesBothBuffersAndMayBeRepeated) {
  const int dcs = platform::GdiLiveObjects(platform::OBJ_DC), bitmaps = platform::GdiLiveObjects(platform::OBJ_BITMAP);
  Rows rows = Rows::Of(kRendered, 8);
  const Rect rect = Device(0, 0, 2, 2);
  ASSERT_EQ(IMesaBuffer(&rect, rows.data(), kPutMaskedMesaBuffer, rows.rowLength(), nullptr, nullptr), kErrNone);
  EXPECT_EQ(platform::GdiLiveObjects(platform::OBJ_BITMAP), bitmaps + 2);
  std::string log = CaptureDebugOutput([] {
    IFreeMesaBuffer();
    IFreeMesaBuffer();
  });
  EXPECT_EQ(log.find("Unable to delete"), std::string::npos) << log;
  EXPECT_EQ(platform::GdiLiveObjects(platform::OBJ_DC), dcs);
  EXPECT_EQ(platform::GdiLiveObjects(platform::OBJ_BITMAP), bitmaps);
  // The next transfer makes them again.
  ASSERT_EQ(IMesaBuffer(&rect, rows.data(), kPutMesaBuffer, rows.rowLength(), nullptr, nullptr), kErrNone);
  EXPECT_EQ(ReadQuad(0, 0), (Colours{0xFF0000, 0x0000FF, 0xC86432, 0x010203}));
}

// ---- Framed parts ----------------------------------------------------------

const text_picture::Legend kFrameInks{{'.', 0xFFFFFF}, {'r', 0xFF0000}, {'g', 0x00FF00}, {'b', 0x0000FF}};

// A 6 x 6 part at (1, 1): its frame red, its inside green but for the
// pixel just inside the insets (1, 2), blue.
Rows FramedPart() {
  Rows rows(6, 6, 24);
  for (int32 y = 0; y < 6; ++y)
    for (int32 x = 0; x < 6; ++x)
      rows.Set(x, y, x >= 1 && x < 5 && y >= 2 && y < 4 ? Pixel{0, 255, 0, 255} : Pixel{255, 0, 0, 255});
  rows.Set(2, 2, Pixel{0, 0, 255, 255});  // column 2, row 3 from the bottom
  return rows;
}

const char *const kSentWhole = R"(
    ........
    .rrrrrr.
    .rrrrrr.
    .rgbggr.
    .rggggr.
    .rrrrrr.
    .rrrrrr.
    ........
)";
const char *const kSentFramedAndFilled = R"(
    ........
    .rrrrrr.
    .rrrrrr.
    .rbbbbr.
    .rbbbbr.
    .rrrrrr.
    .rrrrrr.
    ........
)";
const char *const kSentFramedOnly = R"(
    ........
    .rrrrrr.
    .rrrrrr.
    .r....r.
    .r....r.
    .rrrrrr.
    .rrrrrr.
    ........
)";

// Raw rows are B, G, R, A already: the red frame arrives blue.
const char *const kSentRawFramed = R"(
    ........
    .bbbbbb.
    .bbbbbb.
    .b....b.
    .b....b.
    .bbbbbb.
    .bbbbbb.
    ........
)";

struct FrameCase {
  const char *what;
  bool withRecord;
  uInt16 hInset, vInset;
  int32 flags;
  int32 op;
  int32 exportMode;
  const char *picture;
};

const FrameCase kFrames[] = {
    {"flags 2: the strips, and the inside filled", true, 1, 2, 2, kPutMesaBuffer, 0, kSentFramedAndFilled},
    {"flags 3 fill too", true, 1, 2, 3, kPutMesaBuffer, 0, kSentFramedAndFilled},
    {"a masked put fills too", true, 1, 2, 2, kPutMaskedMesaBuffer, 0, kSentFramedAndFilled},
    {"flags 1: the strips, the inside as the port shows it", true, 1, 2, 1, kPutMesaBuffer, 0, kSentFramedOnly},
    {"a raw put sends the strips but fills nothing", true, 1, 2, 2, kPutRawMesaBuffer, 0, kSentRawFramed},
    {"no flags: the whole rect", true, 1, 2, 0, kPutMesaBuffer, 0, kSentWhole},
    {"no record: the whole rect", false, 1, 2, 2, kPutMesaBuffer, 0, kSentWhole},
    {"an h inset of half the width: the whole rect", true, 3, 2, 2, kPutMesaBuffer, 0, kSentWhole},
    {"a v inset of half the height: the whole rect", true, 1, 3, 2, kPutMesaBuffer, 0, kSentWhole},
    {"export mode 2: the whole rect", true, 1, 2, 2, kPutMesaBuffer, kExportPanelImage, kSentWhole},
};

TEST_F(MesaBufferTest, AFramedPartSendsItsBorderStripsAndFillsItsInside) {
  for (const FrameCase &c : kFrames) {
    SCOPED_TRACE(c.what);
    draw_fixture::FillDevice(0, 0, 8, 8, 0xFFFFFF);
    Rows rows = FramedPart();
    MesaExchange exchange{c.hInset, c.vInset, c.flags, {11, 12}};
    ISetExportMode(c.exportMode);
    const Rect rect = Device(1, 1, 7, 7);
    EXPECT_EQ(IMesaBufferFramed(&rect, rows.data(), c.op, c.withRecord ? &exchange : nullptr), kErrNone);
    ISetExportMode(0);
    EXPECT_TRUE(Shows(c.what, 8, 8, kFrameInks, c.picture));
    EXPECT_EQ(exchange.renderer[0], 11);
    EXPECT_EQ(exchange.renderer[1], 12);
  }
}

// A get of a framed part reads only the strips that need drawing, each
// into its own place in the rows; the clip leaves out the right strip.
TEST_F(MesaBufferTest, AFramedGetReadsOnlyTheStripsThatNeedDrawing) {
  auto portColour = [](int32 x, int32 y) { return uint32_t(10 + 30 * x) << 16 | uint32_t(10 + 30 * y) << 8 | 99; };
  for (int32 y = 0; y < 8; ++y)
    for (int32 x = 0; x < 8; ++x) draw_fixture::FillDevice(x, y, 1, 1, portColour(x, y));
  const Rect clip = Device(0, 0, 6, 8);
  WClipState state{};
  WSetClipRect(&clip, &state);
  Rows rows(6, 6, 24);
  MesaExchange exchange{1, 2, 1, {0, 0}};
  const Rect rect = Device(1, 1, 7, 7);
  EXPECT_EQ(IMesaBufferFramed(&rect, rows.data(), kGetMesaBuffer, &exchange), kErrNone);
  WRestoreClip(&state);
  // 'p': the port's pixel there; '.': the rows as they were.
  const char *const read[] = {
      "pppppp", "pppppp", "p.....", "p.....", "pppppp", "pppppp",
  };
  for (int32 y = 0; y < 6; ++y) {
    for (int32 x = 0; x < 6; ++x) {
      SCOPED_TRACE(testing::Message() << "x " << x << " y " << y);
      const Pixel expected = read[y][x] == 'p' ? Pixel{uInt8(10 + 30 * (x + 1)), uInt8(10 + 30 * (y + 1)), 99, 0xEE}
                                               : Pixel{0xEE, 0xEE, 0xEE, 0xEE};
      EXPECT_EQ(rows.At(x, y), expected);
    }
  }
  EXPECT_TRUE(rows.PaddingKept());
}

// The pixel whose colour fills the inside lies one column and one row in
// from the insets; in a part one pixel wide it lies past the rows, and the
// transfer stops before reading it.
TEST_F(MesaBufferTest, AFillPixelPastTheRowsIsAnOffsetProblem) {
  draw_fixture::FillDevice(0, 0, 4, 6, 0xFFFFFF);
  Rows rows(1, 4, 4, 0x40);
  MesaExchange exchange{0, 1, 2, {0, 0}};
  const Rect rect = Device(1, 1, 2, 5);
  MgErr result = -1;
  const std::string log =
      CaptureDebugOutput([&] { result = IMesaBufferFramed(&rect, rows.data(), kPutMesaBuffer, &exchange); });
  EXPECT_EQ(result, kErrArg);
  EXPECT_NE(log.find("offset problems"), std::string::npos) << log;
  EXPECT_TRUE(Shows("untouched", 4, 6, kFrameInks, R"(
      ....
      ....
      ....
      ....
      ....
      ....
  )"));
}

// ---- Failures ----------------------------------------------------------------

TEST_F(MesaBufferTest, AHeaderThatCannotBeHadLeavesNoBuffer) {
  Rows rows = Rows::Of(kRendered, 8);
  const Rect rect = Device(0, 0, 2, 2);
  MgErr result = -1;
  std::string log = CaptureDebugOutput([&] {
    MemFaultArm(1);
    result = IMesaBuffer(&rect, rows.data(), kPutMesaBuffer, rows.rowLength(), nullptr, nullptr);
    EXPECT_TRUE(MemFaultDisarm());
  });
  EXPECT_EQ(result, kErrMemFull);
  EXPECT_NE(log.find("Failed to allocate BITMAPINFO."), std::string::npos) << log;
  EXPECT_EQ(MesaColour().bitmap, 0u);
  EXPECT_EQ(MesaColour().dc, 0u);

  // With the colour buffer made, the mask buffer's header fails alone.
  ASSERT_EQ(IMesaBuffer(&rect, rows.data(), kPutMesaBuffer, rows.rowLength(), nullptr, nullptr), kErrNone);
  log = CaptureDebugOutput([&] {
    MemFaultArm(1);
    result = IMesaBuffer(&rect, rows.data(), kPutMaskedMesaBuffer, rows.rowLength(), nullptr, nullptr);
    EXPECT_TRUE(MemFaultDisarm());
  });
  EXPECT_EQ(result, kErrMemFull);
  EXPECT_NE(log.find("Failed to allocate BITMAPINFO."), std::string::npos) << log;
  EXPECT_EQ(MesaMask().bitmap, 0u);
  PaintQuad(0, 0, kPortBefore);
  ASSERT_EQ(IMesaBuffer(&rect, rows.data(), kPutMaskedMesaBuffer, rows.rowLength(), nullptr, nullptr), kErrNone);
  EXPECT_EQ(ReadQuad(0, 0), (Colours{0xFF0000, 0x0000FF, 0xC86432, 0xA0B0C0}));
}

// A section past what the platform makes is refused before a row is read;
// the next, smaller transfer makes a buffer of its own size.
TEST_F(MesaBufferTest, ASectionTooLargeToMakeIsAnError) {
  Rows rows = Rows::Of(kRendered, 8);
  const Rect huge = Device(0, 0, 10000, 10000);
  MgErr result = -1;
  const std::string log = CaptureDebugOutput(
      [&] { result = IMesaBuffer(&huge, rows.data(), kPutMesaBuffer, rows.rowLength(), nullptr, nullptr); });
  EXPECT_EQ(result, kErrMemFull);
  EXPECT_NE(log.find("Unable to create DIB Section"), std::string::npos) << log;
  EXPECT_EQ(MesaColour().dc, 0u) << "the context made for it is gone again";
  const Rect rect = Device(0, 0, 2, 2);
  ASSERT_EQ(IMesaBuffer(&rect, rows.data(), kPutMesaBuffer, rows.rowLength(), nullptr, nullptr), kErrNone);
  EXPECT_EQ(MesaColour().width, 2);
  EXPECT_EQ(ReadQuad(0, 0), (Colours{0xFF0000, 0x0000FF, 0xC86432, 0x010203}));
}

// Without the engine palette the context cannot be prepared: the error,
// and nothing made is left behind.
TEST_F(MesaBufferTest, AContextWithoutThePaletteIsAnError) {
  const int dcs = platform::GdiLiveObjects(platform::OBJ_DC);
  Rows rows = Rows::Of(kRendered, 8);
  const Rect rect = Device(0, 0, 2, 2);
  const uintptr_t palette = gDefaultWinPalette;
  gDefaultWinPalette = 0;
  MgErr result = -1;
  const std::string log = CaptureDebugOutput(
      [&] { result = IMesaBuffer(&rect, rows.data(), kPutMesaBuffer, rows.rowLength(), nullptr, nullptr); });
  gDefaultWinPalette = palette;
  EXPECT_EQ(result, kErrArg);
  EXPECT_NE(log.find("Unable to set palette"), std::string::npos) << log;
  EXPECT_EQ(MesaColour().dc, 0u);
  EXPECT_EQ(platform::GdiLiveObjects(platform::OBJ_DC), dcs);
}

// Ports without pixels to read: a recording port, whose blit fails, and a
// printer, which is no raster display. The rows receive the cleared buffer,
// not what the last put left in it, their alpha bytes kept.
TEST_F(MesaBufferTest, AGetFromAPortWithoutPixelsHandsOutBlack) {
  printer_test_kit::PrinterSetup printers;
  printers.Configure("[Plain A4]\nFolder=@PAGES@\n");
  const struct {
    const char *what;
    platform::HDC dc;
    const char *message;
  } ports[] = {
      {"recording", platform::CreateEnhMetaFileA(0, nullptr, nullptr, nullptr),
       "Failed the kGetMesaBuffer in IMesaBuffer!"},
      {"printer", platform::CreateDCA("WINSPOOL", "Plain A4", nullptr, nullptr),
       "Bad DeviceCaps for kGetMesaBuffer in IMesaBuffer!"},
  };
  for (const auto &port : ports) {
    SCOPED_TRACE(port.what);
    ASSERT_NE(port.dc, 0u);
    Rows rows = Rows::Of(kRendered, 8);
    const Rect onWindow = Device(0, 0, 2, 2);
    ASSERT_EQ(IMesaBuffer(&onWindow, rows.data(), kPutMesaBuffer, rows.rowLength(), nullptr, nullptr), kErrNone);
    HDCPortSave saved{};
    DrawFuncTable *table = nullptr;
    ASSERT_EQ(ISetupToHDC(uintptr_t(port.dc), &saved, &table), 0);
    const Rect rect = Device(0, 0, 2, 2);
    MgErr result = -1;
    const std::string log = CaptureDebugOutput(
        [&] { result = IMesaBuffer(&rect, rows.data(), kGetMesaBuffer, rows.rowLength(), nullptr, nullptr); });
    ASSERT_EQ(IRestoreFromHDC(&saved, &table), 0);
    EXPECT_EQ(result, kErrNone);
    EXPECT_NE(log.find(port.message), std::string::npos) << log;
    EXPECT_EQ(rows.AsQuad(), (Quad{Pixel{0, 0, 0, 255}, Pixel{0, 0, 0, 255}, Pixel{0, 0, 0, 128}, Pixel{0, 0, 0, 0}}));
  }
  EXPECT_TRUE(platform::DeleteEnhMetaFile(platform::CloseEnhMetaFile(ports[0].dc)));
  EXPECT_TRUE(platform::DeleteDC(ports[1].dc));
}

// ---- Row copies --------------------------------------------------------------

TEST(CopyPixelRowsTest, CopiesOrSwapsRedAndBlueRowByRow) {
  // Two rows of two pixels, 12 bytes apart; copied into rows 8 apart.
  const std::vector<uInt8> source{1, 2,  3,  4,  5,  6,  7,  8,  0xAA, 0xAA, 0xAA, 0xAA,
                                  9, 10, 11, 12, 13, 14, 15, 16, 0xAA, 0xAA, 0xAA, 0xAA};
  struct Case {
    int32 mode;
    std::vector<uInt8> expected;
    const char *message;
  } cases[] = {
      {3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, nullptr},
      {2, {3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12, 15, 14, 13, 16}, nullptr},
      {0, std::vector<uInt8>(16, 0xEE), "what are we here for"},
      {4, std::vector<uInt8>(16, 0xEE), "what are we here for"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.mode);
    std::vector<uInt8> destination(16, 0xEE);
    const std::string log =
        CaptureDebugOutput([&] { CopyPixelRows(source.data(), 12, destination.data(), 8, 2, 2, c.mode); });
    EXPECT_EQ(destination, c.expected);
    EXPECT_EQ(log.find("what are we here for") != std::string::npos, c.message != nullptr) << log;
  }
}

}  // namespace mesa_buffer_test
