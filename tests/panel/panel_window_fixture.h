// Fixture VIs whose panels open in windows of a headless desktop: the
// fonts pinned, the window system, the drawing manager and the system
// colours up, and the engine's resources. A test writes a fixture VI,
// opens its panel bound to a data space of one I32 and compares the
// window's capture with a picture painted from the drawing rules.
#pragma once

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/startup/fp_images.h"
#include "tests/objheap/bare_vi_fixture.h"
#include "tests/panel/panel_load_fixture.h"
#include "tests/support/desktop_kit.h"
#include "tests/support/test_fonts.h"
#include "zr/colors.h"
#include "zr/exec_abi.h"
#include "zr/fonts.h"
#include "zr/pens.h"
#include "zr/support.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

class PanelCaptureTest : public BareVITest {
 protected:
  void SetUp() override {
    BareVITest::SetUp();
    ASSERT_TRUE(zrtest::PinTestFonts());
    ASSERT_EQ(TXInitFonts(), kErrNone);
    ASSERT_EQ(WInitWindowSystem(), kErrNone);
    desktop_.emplace(320, 240);
    ASSERT_EQ(WReserveWindowImage(), kErrNone);
    ASSERT_EQ(DInitDrawMgr(), kErrNone);
    DRefreshSystemColors();
    SetPanelDefaultRect(nullptr);
    ResetPanelStagger();
  }
  void TearDown() override {
    DisposeVIs();
    if (controlImages_) ReleaseFPImages();
    WSetPort(0);
    DDisposeDrawMgr();
    WForgetWindowImage();
    WTermWindowSystem();
    desktop_.reset();
    if (typeMap_) DSDisposeHandle(typeMap_);
    TXFinishFonts();
    BareVITest::TearDown();
  }

  // Writes the VI's bytes under "vis/" and opens its panel, bound to a data
  // space of the header and one I32; the VI, or null after a failure.
  VI *OpenFixturePanel(const std::string &name, const Bytes &bytes) {
    return OpenFixturePanel(name, bytes, paneltest::kLoadMap, paneltest::kLoadDataSize, nullptr);
  }
  // The same with a zeroed data space of the size and type map, into which
  // `write` (when given) puts values before the panel opens.
  VI *OpenFixturePanel(const std::string &name, const Bytes &bytes, const std::vector<uInt8> &map, int32 dataSize,
                       const std::function<void(UHandle)> &write) {
    std::filesystem::create_directories(Native("vis"));
    WriteBytes("vis/" + name, bytes);
    VI *vi = NewBareVI(kVIKindSubVI, name);
    if (!vi) return nullptr;
    vi->path = FEmptyPath(nullptr);
    EXPECT_EQ(FPathCpy(vi->path, P("vis/" + name)), kErrNone);
    if (typeMap_) DSDisposeHandle(typeMap_);
    typeMap_ = nullptr;
    EXPECT_EQ(DSNewHandleFromPtr(map.data(), &typeMap_, int32(map.size())), kErrNone);
    vi->dataSpace = DSNewHClr(size_t(dataSize));
    if (!vi->dataSpace || !typeMap_) return nullptr;
    std::memcpy(*vi->dataSpace + ZR_DS_TYPE_MAP, &typeMap_, 4);
    if (write) write(vi->dataSpace);
    EXPECT_EQ(OpenFrontPanel(vi, 0, 0, 1), 1);
    if (!vi->panelWindow) return nullptr;
    desktop_->PumpUntilIdle();
    return vi;
  }
  // The engine's resources with the panel pixmap and its 100 pieces, which
  // the start-up step that makes the built-in control images needs, and
  // those images made (released again at the end of the test).
  void UseControlImages() {
    const Bytes pixmap = {0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 8, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Bytes pieces = {0, 100};
    for (int i = 0; i < 100; ++i) pieces.insert(pieces.end(), {0, 0, 0, 0, 0, 8, 0, 8});
    WriteBytes("zrapp.rsc",
               RsrcBuilder().Add("ICN#", 5501, kDefaultIcon).Add("bmap", 129, pixmap).Add("Rct#", 129, pieces).Build());
    ASSERT_EQ(OpenEngineResourcesIn(P()), kErrNone);
    InitFPImages();
    ASSERT_NE(FPImages().controlParts[0], 0);
    controlImages_ = true;
  }
  // The panel window's content as the desktop shows it.
  desktop_kit::Capture PanelCapture(VI *vi) { return desktop_->Window(WGetHWND(vi->panelWindow), true); }
  // The heap lets go of the data space before the data space goes.
  static void CloseFixturePanel(VI *vi) {
    ClosePanelWindow(vi->fpHeap);
    if (vi->fpHeap) DisposePanelHeap(vi->fpHeap);
    DSDisposeHandle(vi->dataSpace);
    vi->dataSpace = nullptr;
  }

  std::optional<desktop_kit::TestDesktop> desktop_;
  UHandle typeMap_ = nullptr;
  bool controlImages_ = false;
};
