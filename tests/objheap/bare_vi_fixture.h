// VI records that tests load piece by piece from files the fixture tool
// writes: the linker and the type manager are up, images are ready, and
// every VI a test makes is disposed when it ends.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/type_heap/type_heap.h"
#include "tests/files/resources/rsrc_fixture.h"
#include "tests/objheap/linker/linker_state_kept.h"
#include "tests/support/engine_setup.h"
#include "zr/app.h"
#include "zr/draw.h"
#include "zr/linker.h"
#include "zr/panel_load.h"
#include "zr/panel_windows.h"
#include "zr/vi.h"

class BareVITest : public RsrcTest {
 protected:
  // The icon VIs without one of their own get from the engine's resources.
  inline static const Bytes kDefaultIcon = Bytes(256, 0x55);
  // What an icon family loaded from it holds as its one-bit member: the
  // icon half of the 'ICN#'.
  inline static const Bytes kDefaultIconBits = Bytes(128, 0x55);

  static void SetUpTestSuite() {
    EnsureManagerCore();
    ASSERT_EQ(InitLinker(), kErrNone);
    if (!TheTypeHeap()) {
      ASSERT_EQ(InitTypeManager(), kErrNone);
    }
  }
  void SetUp() override {
    RsrcTest::SetUp();
    ASSERT_EQ(IInitImages(16), kErrNone);
    gZRLoadErrorCode = 0;
    linker_.Note();
  }
  void TearDown() override {
    DisposeVIs();
    CloseEngineResources();
    IShutdownImages();
    gZRLoadErrorCode = 0;
    linker_.Restore();
    RsrcTest::TearDown();
  }

  // The engine's resources, with the default icon unless left out.
  void UseEngineResources(bool defaultIcon = true) {
    RsrcBuilder engine;
    if (defaultIcon) engine.Add("ICN#", 5501, kDefaultIcon);
    WriteBytes("zrapp.rsc", engine.Build());
    ASSERT_EQ(OpenEngineResourcesIn(P()), kErrNone);
  }
  // A VI of the kind with the name, without a panel heap or types, saved
  // under the engine's own region; disposed when the test ends.
  VI *NewBareVI(int32 kind, const std::string &name) {
    const PName p(name);
    VI *vi = NewVICore(kind, p.p(), -1, 0);
    EXPECT_NE(vi, nullptr);
    if (!vi) return nullptr;
    vis_.push_back(vi);
    if (vi->fpHeap) DisposePanelHeap(vi->fpHeap);
    if (HasInstrTypeRec(vi)) {
      EXPECT_EQ(DisposeInstrTypeRec(vi), kErrNone);
    }
    vi->savedRegion = 0;
    return vi;
  }
  // Disposes a VI the test made, its panel's window first.
  void Dispose(VI *vi) {
    if (vi->fpHeap) ClosePanelWindow(vi->fpHeap);
    if (IsValidVI(vi)) (void)RemoveFromTestSet(vi);
    DisposeInstrument(vi, 1);
    std::erase(vis_, vi);
  }
  void DisposeVIs() {
    while (!vis_.empty()) Dispose(vis_.back());
  }

 private:
  std::vector<VI *> vis_;
  LinkerStateKept linker_;
};
