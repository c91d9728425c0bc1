// A panel whose heap is not in memory is read from the VI's file when its
// window is opened or its heap asked for; a file that is gone opens
// nothing. Proxies never have a panel, and a pointer that is no listed VI
// is refused before anything is read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fixtures/vi_builder_fixtures.h"
#include "tests/objheap/bare_vi_fixture.h"
#include "tests/support/test_screen.h"
#include "zr/app.h"
#include "zr/draw.h"
#include "zr/linker.h"
#include "zr/panel_load.h"
#include "zr/panel_windows.h"
#include "zr/vi.h"
#include "zr/window_ops.h"

namespace {

class PanelWindowLoadTest : public BareVITest {
 protected:
  void SetUp() override {
    BareVITest::SetUp();
    ASSERT_EQ(WInitWindowSystem(), kErrNone);
    const Rect screen{0, 0, 768, 1024};
    ASSERT_TRUE(SetTestScreen(&screen));
    SetPanelDefaultRect(nullptr);
    ResetPanelStagger();
    UseEngineResources();
  }
  void TearDown() override {
    DisposeVIs();
    WTermWindowSystem();
    BareVITest::TearDown();
  }
  // A VI of the kind named like the panel fixture's file, which lies in the
  // folder (of the scratch folder) when asked, with no panel heap in memory.
  VI *Unloaded(int32 kind, const std::string &folder, bool withFile) {
    const std::string name = "min-panel.vi";
    VI *vi = NewBareVI(kind, name);
    if (!vi) return nullptr;
    std::filesystem::create_directories(Native(folder));
    if (withFile) WriteBytes(folder + "/" + name, *vifix::Fixture(name));
    vi->path = FEmptyPath(nullptr);
    EXPECT_EQ(FPathCpy(vi->path, P(folder + "/" + name)), kErrNone);
    return vi;
  }
};

TEST_F(PanelWindowLoadTest, AnAbsentPanelIsReadWhenFirstNeeded) {
  enum Via { kOpen, kOpenChecked, kGetHeap };
  struct Case {
    const char *what;
    int32 kind;
    bool withFile;
    bool listed;
    Via via;
    bool loaded;
    int32 opened;  // the open call's answer
  };
  const Case cases[] = {
      {"opened", kVIKindSubVI, true, true, kOpen, true, 1},
      {"opened, checked", kVIKindSubVI, true, true, kOpenChecked, true, 1},
      {"heap asked for", kVIKindSubVI, true, true, kGetHeap, true, 0},
      {"file gone, opened", kVIKindSubVI, false, true, kOpen, false, 0},
      {"file gone, heap asked for", kVIKindSubVI, false, true, kGetHeap, false, 0},
      {"not listed, checked", kVIKindSubVI, true, false, kOpenChecked, false, 0},
      {"proxy, heap asked for", kVIKindProxy, true, true, kGetHeap, false, 0},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    gZRLoadErrorCode = 0;
    VI *vi = Unloaded(c.kind, "c" + std::to_string(n++), c.withFile);
    ASSERT_NE(vi, nullptr);
    ASSERT_EQ(vi->fpHeap, nullptr);
    if (!c.listed) {
      ASSERT_TRUE(RemoveFromTestSet(vi));
    }
    switch (c.via) {
      case kOpen: EXPECT_EQ(OpenFrontPanel(vi, 0, 0, 1), c.opened); break;
      case kOpenChecked: EXPECT_EQ(OpenVIFrontPanelChecked(vi, 0), c.opened); break;
      case kGetHeap: EXPECT_EQ(GetVIFPHeap(vi), vi->fpHeap); break;
    }
    EXPECT_EQ(vi->fpHeap != nullptr, c.loaded);
    EXPECT_EQ(vi->panelWindow != 0, c.opened == 1);
    if (vi->panelWindow) {
      EXPECT_TRUE(WIsVisible(vi->panelWindow));
    }
    EXPECT_EQ(vi->openResFile, 0) << "the file found again is closed";
    Dispose(vi);
  }
}

}  // namespace
