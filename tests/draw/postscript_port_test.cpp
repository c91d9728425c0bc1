// PostScript printer ports: the depth and black-and-white queries, the
// attach that resets the port's drawing state, and the page rectangle,
// reached through the current drawing table; and the tables chosen for
// ports that are not PostScript.
#include <gtest/gtest.h>

#include "editor/printer_port_record.h"
#include "tests/support/engine_setup.h"
#include "zr/draw.h"
#include "zr/memory.h"
#include "zr/window_ops.h"

namespace {

class PostScriptPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureManagerCore();
    ASSERT_EQ(IInitImages(8), kErrNone);
    printRecord_ = AZNewHClr(sizeof(PrintRecord));
    ASSERT_NE(printRecord_, nullptr);
    PrintRecord *record = reinterpret_cast<PrintRecord *>(*printRecord_);
    for (int32 i = 0; i < 6; ++i) record->header[i] = -1;  // must not be taken for the page
    DSetRect(&record->page, 0, 0, 612, 792);
  }
  void TearDown() override {
    IShutdownImages();
    AZDisposeHandle(printRecord_);
  }

  ImageID MakePort(int32 depth) {
    ImageID port = 0;
    EXPECT_EQ(ICreatePrinterImage(0, depth, nullptr, &port, printRecord_), kErrNone);
    EXPECT_EQ(IGetType(port), kPrinterImage);
    return port;
  }

  UHandle printRecord_ = nullptr;
};

TEST_F(PostScriptPortTest, DepthAndBlackAndWhiteFollowThePortRecord) {
  const struct {
    int32 depth;
    int32 bw;
  } kCases[] = {{1, 1}, {8, 0}, {24, 0}};
  for (const auto &c : kCases) {
    const ImageID port = MakePort(c.depth);
    DSetDrawFuncTable(port);
    EXPECT_EQ(DGetDepth(), c.depth);
    EXPECT_EQ(DIsBW(), c.bw);
    EXPECT_EQ(PSIsBW(), c.bw);
    EXPECT_EQ(IRelease(port), kErrNone);
  }
}

TEST_F(PostScriptPortTest, AttachResetsPenClipAndLastPen) {
  const ImageID port = MakePort(8);
  DSetDrawFuncTable(port);
  DrawFuncTable *table = DCurrentDrawFuncTable();
  ASSERT_NE(table, nullptr);
  // Drawing state left over from an earlier port.
  table->penPos = Point{40, 50};
  DSetRect(&table->clipRect, 1, 2, 3, 4);
  DSetRect(&table->psClip, 5, 6, 7, 8);
  PSLastPen = 1;
  DSetDrawFuncTable(port);
  EXPECT_EQ(table->drawable, port);
  EXPECT_EQ(table->penPos.v, 0);
  EXPECT_EQ(table->penPos.h, 0);
  const Rect empty{0, 0, 0, 0};
  EXPECT_TRUE(DEqualRect(&table->clipRect, &empty));
  EXPECT_EQ(PSLastPen, 0);  // the next pen selection writes every attribute
  // The clip last written to the output is kept.
  const Rect written{6, 5, 8, 7};
  EXPECT_TRUE(DEqualRect(&table->psClip, &written));
}

TEST_F(PostScriptPortTest, PortRectangleIsThePrintRecordsPage) {
  DSetDrawFuncTable(MakePort(8));
  Rect out{-1, -1, -1, -1};
  using GetRectSlot = int32 (*)(Rect *);
  EXPECT_EQ(reinterpret_cast<GetRectSlot>(DCurrentDrawFuncTable()->slots[kDrawGetDrawableRect])(&out), 1);
  EXPECT_EQ(out.top, 0);
  EXPECT_EQ(out.left, 0);
  EXPECT_EQ(out.bottom, 792);
  EXPECT_EQ(out.right, 612);
}

TEST_F(PostScriptPortTest, PortsThatAreNotPostScriptGetOtherTables) {
  const ImageID port = MakePort(1);
  DSetDrawFuncTable(port);
  DrawFuncTable *postScript = DCurrentDrawFuncTable();

  // No image: the refusing table, depth 0 and not black and white.
  DSetDrawFuncTable(0);
  DrawFuncTable *refusing = DCurrentDrawFuncTable();
  EXPECT_NE(refusing, postScript);
  EXPECT_EQ(refusing->drawable, 0);
  EXPECT_EQ(DGetDepth(), 0);
  EXPECT_EQ(DIsBW(), 0);

  // A window that is not shown draws nothing either.
  ImageID window = 0;
  ASSERT_EQ(ICreateWindowImage(&window, 0), kErrNone);
  DSetDrawFuncTable(window);
  EXPECT_EQ(DCurrentDrawFuncTable(), refusing);
  EXPECT_EQ(refusing->drawable, window);
  EXPECT_EQ(DGetDepth(), 0);
  EXPECT_EQ(DIsBW(), 0);

  // Back on the PostScript port its answers return.
  DSetDrawFuncTable(port);
  EXPECT_EQ(DCurrentDrawFuncTable(), postScript);
  EXPECT_EQ(DIsBW(), 1);
}

TEST_F(PostScriptPortTest, PrinterPortCreation) {
  ImageID port = 0;
  EXPECT_EQ(ICreatePrinterImage(0, 8, nullptr, nullptr, printRecord_), kErrArg);
  // Depth 0 is the window's (here the screen's).
  ASSERT_EQ(ICreatePrinterImage(0, 0, nullptr, &port, printRecord_), kErrNone);
  EXPECT_EQ(IGetDepth(port), WGetDepth(0));
  EXPECT_EQ(IRelease(port), kErrNone);
  EXPECT_EQ(IRelease(0x7777), kErrArg);
}

}  // namespace
