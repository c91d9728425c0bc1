// What the VI record's life does to its panel window, headless: the
// window attributes of each kind in the VI and in its panel's root record,
// opening a VI already in memory with its panel shown or brought forward,
// closing it, and staggering starting over once the VI list is empty.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/objheap/vi_record_fixture.h"
#include "tests/support/test_screen.h"
#include "zr/data_sharing.h"
#include "zr/editor.h"
#include "zr/panel_windows.h"
#include "zr/server.h"
#include "zr/window_ops.h"

namespace {

class VIPanelWindowTest : public VIRecordTest {
 protected:
  void SetUp() override {
    VIRecordTest::SetUp();
    ASSERT_EQ(WInitWindowSystem(), kErrNone);
    Rect screen{0, 0, 768, 1024};
    ASSERT_TRUE(SetTestScreen(&screen));
    SetPanelDefaultRect(nullptr);
    ResetPanelStagger();
  }
  void TearDown() override {
    VIRecordTest::TearDown();
    WTermWindowSystem();
  }
  // A listed subVI with a file.
  VI *WithPath(const std::string &name) {
    VI *vi = Make(kVIKindSubVI, name);
    if (vi) vi->path = FMakePath(nullptr, kPathAbsolute, PName("tmp").p(), PName(name).p(), nullptr);
    return vi;
  }
  static Path PathTo(const std::string &text) {
    Path path = nullptr;
    EXPECT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()), &path), kErrNone);
    return path;
  }
  static MgErr Open(const std::string &text, int32 flags) {
    Path path = PathTo(text);
    VI *vi = nullptr;
    return OpenInstrument(&path, &vi, flags);
  }
  static WindHandle RootWindow(VI *vi) {
    WindHandle window;
    std::memcpy(&window, reinterpret_cast<uInt8 *>(*vi->fpHeap) + (*vi->fpHeap)->root + kHdrExtWindow, sizeof window);
    return window;
  }
};

TEST_F(VIPanelWindowTest, WindowAttributesOfEachKindAreKeptInThePanelsRootRecord) {
  const struct {
    int32 kind;
    int16 attributes, windowKind;
  } cases[] = {{0, 0, 13}, {1, 0, 14}, {2, 31, 60}, {3, 3, 60}, {4, 31, 60},
               {5, 27, 60}, {6, 31, 60}, {7, 31, 60}, {10, 31, 60}};
  for (const auto &c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    VI *vi = Make(c.kind, "Kind " + std::to_string(c.kind) + ".vi");
    ASSERT_NE(vi, nullptr);
    ASSERT_NE(vi->fpHeap, nullptr);
    int16 kept;
    std::memcpy(&kept, reinterpret_cast<uInt8 *>(*vi->fpHeap) + (*vi->fpHeap)->root + 40, sizeof kept);
    EXPECT_EQ(kept, c.attributes);
    EXPECT_EQ(vi->windowAttributes, c.attributes);
    EXPECT_EQ(vi->windowKind, c.windowKind);
  }
}

TEST_F(VIPanelWindowTest, OpeningAVIInMemoryOpensItsPanelWhenAsked) {
  VI *filed = WithPath("Filed.vi");
  VI *fileless = Make(kVIKindSubVI, "Fileless.vi");
  ASSERT_TRUE(filed && fileless);
  const std::string filedFile = VIFileOnDisk("Filed.vi"), filelessFile = VIFileOnDisk("Fileless.vi");
  const struct {
    const char *what;
    std::string path;
    int32 flags;
    VI *vi;
    bool open;
  } cases[] = {
      {"without the open flag", filedFile, kOpenQuiet, filed, false},
      {"a VI without a file", filelessFile, kOpenQuiet | kOpenPanel, fileless, false},
      {"open flag", filedFile, kOpenQuiet | kOpenPanel, filed, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Open(c.path, c.flags), kErrNone);
    EXPECT_EQ(c.vi->panelWindow != 0, c.open);
    EXPECT_EQ(RootWindow(c.vi), c.vi->panelWindow);
  }
}

TEST_F(VIPanelWindowTest, OpeningWithShowFrontBringsAnOpenPanelForward) {
  VI *back = WithPath("Back.vi");
  VI *front = WithPath("Front.vi");
  ASSERT_TRUE(back && front);
  ASSERT_EQ(OpenFrontPanel(back, 0, 0, 1), 1);
  ASSERT_EQ(OpenFrontPanel(front, 0, 0, 1), 1);
  ASSERT_EQ(WActiveDocWind(), front->panelWindow);
  const std::string backFile = VIFileOnDisk("Back.vi");
  EXPECT_EQ(Open(backFile, kOpenQuiet), kErrNone);
  EXPECT_EQ(WActiveDocWind(), front->panelWindow) << "only asked to open";
  EXPECT_EQ(Open(backFile, kOpenQuiet | kOpenShowFront), kErrNone);
  EXPECT_EQ(WActiveDocWind(), back->panelWindow);
}

TEST_F(VIPanelWindowTest, ClosingAVIClosesItsPanelWindow) {
  VI *vi = WithPath("Held.vi");
  ASSERT_NE(vi, nullptr);
  ASSERT_EQ(OpenFrontPanel(vi, 0, 0, 1), 1);
  const WindHandle window = vi->panelWindow;
  ASSERT_NE(window, 0);
  (void)SetPurgeability(vi, 0);  // held: closed, not disposed
  EXPECT_EQ(CloseInstrument(vi, 0, 0, 0), kErrNone);
  EXPECT_EQ(vi->panelWindow, 0);
  EXPECT_EQ(RootWindow(vi), 0);
  EXPECT_EQ(vi->panelWindowCount, 0);
  EXPECT_FALSE((*vi->fpHeap)->flags & kPanelHeapWindowOpen);
  EXPECT_TRUE(vi->instrState & kInstrClosed);
  EXPECT_NE(WActiveDocWind(), window);
  (void)SetPurgeability(vi, 1);
}

// Closing a VI finishes the text being typed into its panel before the
// window goes, and a VI marked closed has its state display updated; one
// that the flags keep unmarked does not.
TEST_F(VIPanelWindowTest, ClosingFinishesFocusEditsAndUpdatesTheClosedState) {
  const struct {
    const char *what;
    uInt32 viFlags;
    bool markedClosed;
  } cases[] = {{"plain", 0, true}, {"kept unmarked", 0x2, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    VI *vi = WithPath("Typing.vi");
    ASSERT_NE(vi, nullptr);
    vi->viFlags |= c.viFlags;
    ASSERT_EQ(OpenFrontPanel(vi, 0, 0, 1), 1);
    (void)SetPurgeability(vi, 0);  // held: closed, not disposed
    ResetRecordedKeyFocusEdits();
    const int32 refreshes = VIStateDisplayRefreshCount();
    EXPECT_EQ(CloseInstrument(vi, 0, 0, 0), kErrNone);
    // Once by the close itself, once more by the window's closing.
    EXPECT_EQ(RecordedKeyFocusEdits().finished, 2);
    EXPECT_EQ(RecordedKeyFocusEdits().lastHeap, vi->fpHeap);
    EXPECT_EQ(bool(vi->instrState & kInstrClosed), c.markedClosed);
    EXPECT_EQ(VIStateDisplayRefreshCount() - refreshes, c.markedClosed ? 1 : 0);
    (void)SetPurgeability(vi, 1);
    CloseAllDisposableVIs(0);
    if (IsValidVI(vi)) DisposeInstrument(vi, 1);
  }
}

// A running VI that is closed while held, by force, is reset (this one has
// no data space, so the reset finds no run to stop); a remote-side copy is
// run by its remote side, which is told to close its panel instead, and it
// goes on running.
TEST_F(VIPanelWindowTest, ClosingARunningRemoteCopyClosesItsRemotePanelInsteadOfResetting) {
  const struct {
    const char *what;
    bool remoteCopy;
    int32 stateAfter;
    int32 remoteCloses;
  } cases[] = {{"local", false, kExecStateRunning, 0}, {"remote copy", true, kExecStateRunning, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    VI *vi = WithPath("Served.vi");
    ASSERT_NE(vi, nullptr);
    if (c.remoteCopy) vi->viFlags2 |= kVI2RemoteCopy;
    vi->execState = kExecStateRunning;
    (void)SetPurgeability(vi, 0);
    ResetRecordedRemotePanelCloses();
    EXPECT_EQ(CloseInstrument(vi, 0, 0, 1), kErrNone);
    EXPECT_EQ(vi->execState & 0xF, c.stateAfter);
    EXPECT_EQ(RecordedRemotePanelCloses().closed, c.remoteCloses);
    if (c.remoteCloses) {
      EXPECT_EQ(RecordedRemotePanelCloses().lastVI, vi);
    }
    vi->execState = kExecStateIdle;
    (void)SetPurgeability(vi, 1);
    DisposeInstrument(vi, 1);
  }
}

// Dropping a VI's panel heap releases the panel's data-sharing bindings
// and tags; disposing the VI frees its binding list and tags store.
TEST_F(VIPanelWindowTest, DisposalReleasesBindingsAndTags) {
  VI *vi = WithPath("Bound.vi");
  ASSERT_NE(vi, nullptr);
  ResetRecordedDataSharing();
  ResetRecordedVITags();
  const ObjHeap heap = vi->fpHeap;
  DisposePanelHeap(heap);
  EXPECT_EQ(RecordedDataSharing().panelDrops, 1);
  EXPECT_EQ(RecordedDataSharing().lastPanel, heap);
  EXPECT_EQ(RecordedVITags().heapDrops, 1);
  EXPECT_EQ(RecordedVITags().lastHeap, heap);
  EXPECT_EQ(RecordedDataSharing().listsDisposed, 0);
  EXPECT_EQ(RecordedVITags().storesDisposed, 0);
  const uintptr_t address = reinterpret_cast<uintptr_t>(vi);
  DisposeInstrument(vi, 1);
  EXPECT_EQ(RecordedDataSharing().panelDrops, 1) << "no heap left to drop";
  EXPECT_EQ(RecordedDataSharing().listsDisposed, 1);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(RecordedDataSharing().lastListOwner), address);
  EXPECT_EQ(RecordedVITags().storesDisposed, 1);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(RecordedVITags().lastStoreOwner), address);
}

TEST_F(VIPanelWindowTest, AHiddenTopLevelVIsWindowClosesWithTheLastOtherWindow) {
  VI *hidden = Make(kVIKindTopLevel, "Hidden.vi");
  VI *shown = Make(kVIKindTopLevel, "Shown.vi");
  ASSERT_TRUE(hidden && shown);
  hidden->viFlags3 |= kVI3HiddenTopLevel;
  ASSERT_EQ(OpenFrontPanel(hidden, 0, 0, 1), 1);
  ASSERT_EQ(OpenFrontPanel(shown, 0, 0, 1), 1);
  const WindHandle window = hidden->panelWindow;
  (void)SetPurgeability(hidden, 0);  // held, so that its panel heap can be read afterwards
  CloseAllDisposableVIs(0);
  EXPECT_EQ(hidden->panelWindow, window) << "another window is open";
  CloseVIFrontPanel(shown);
  CloseAllDisposableVIs(0);
  EXPECT_EQ(hidden->panelWindow, 0);
  EXPECT_EQ(RootWindow(hidden), 0) << "the window itself closed";
  EXPECT_EQ(hidden->panelWindowCount, 0);
  EXPECT_FALSE(hidden->viFlags3 & kVI3HiddenTopLevel);
  (void)SetPurgeability(hidden, 1);
}

TEST_F(VIPanelWindowTest, StaggeringStartsOverOnceTheVIListIsEmpty) {
  Rect first, second, next;
  StaggerWindowRect(&first);
  StaggerWindowRect(&second);
  ASSERT_NE(first.top, second.top);
  VI *a = MakeUnlisted("A.vi");
  VI *b = MakeUnlisted("B.vi");
  ASSERT_TRUE(a && b);
  AddToTestSet(a);
  AddToTestSet(b);
  ASSERT_TRUE(RemoveFromTestSet(a));
  StaggerWindowRect(&next);
  EXPECT_NE(next.top, first.top) << "a VI is still listed";
  ASSERT_TRUE(RemoveFromTestSet(b));
  StaggerWindowRect(&next);
  EXPECT_EQ(next.top, first.top);
  EXPECT_EQ(next.left, first.left);
}

}  // namespace
