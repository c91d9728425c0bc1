// What the VI record's life does to its panel window, headless: the
// window attributes of each kind in the VI and in its panel's root record,
// opening a VI already in memory with its panel shown or brought forward,
// closing it, and staggering starting over once the VI list is empty.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/objheap/vi_record_fixture.h"
#include "zr/panel_windows.h"
#include "zr/window_ops.h"

namespace {

// Runs each test against a freshly started window system on top of the VI record fixture, which
// disposes every VI a test made.
class VIPanelWindowTest : public VIRecordTest {
 protected:
  void SetUp() override {
    VIRecordTest::SetUp();
    ASSERT_EQ(WInitWindowSystem(), kErrNone);
    // Rect fields run top, left, bottom, right, so this screen is 768 high and 1024 wide.
    Rect screen{0, 0, 768, 1024};
    WSetScreenRect(&screen);
    SetPanelDefaultRect(nullptr);
    // The stagger position carries over from one window to the next, so it is reset to keep a test
    // independent of those run before it.
    ResetPanelStagger();
  }
  void TearDown() override {
    // The base disposes the VIs first, some with their panels still open, so the window system has
    // to outlive them.
    VIRecordTest::TearDown();
    WFinishWindowSystem();
  }
  // A listed subVI with a file.
  VI *WithPath(const std::string &name) {
    VI *vi = Make(kVIKindSubVI, name);
    // No file is created. The directory differs from the /x that the tests open, so a VI in memory
    // can be matched by its name but not by its whole path.
    if (vi) vi->path = FMakePath(nullptr, kPathAbsolute, PName("tmp").p(), PName(name).p(), nullptr);
    return vi;
  }
  static Path PathTo(const std::string &text) {
    Path path = nullptr;
    EXPECT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()), &path), kErrNone);
    return path;
  }
  // The VI handed back is dropped; tests look at the record they made themselves, which shows that
  // the one in memory was used.
  static MgErr Open(const std::string &text, int32 flags) {
    Path path = PathTo(text);
    VI *vi = nullptr;
    return OpenInstrument(&path, &vi, flags);
  }
  // Reads the panel heap's own copy of the window, to be compared with vi->panelWindow. The root
  // is a byte offset from the heap's start, and the handle is dereferenced afresh on each call.
  static WindHandle RootWindow(VI *vi) {
    WindHandle window;
    std::memcpy(&window, reinterpret_cast<uInt8 *>(*vi->fpHeap) + (*vi->fpHeap)->root + kHdrExtWindow, sizeof window);
    return window;
  }
};

TEST_F(VIPanelWindowTest, WindowAttributesOfEachKindAreKeptInThePanelsRootRecord) {
  // Kinds 0 and 1 have no attributes and a window kind of their own. Among the rest, 31 sets the
  // five low bits, 27 is 31 without the bit of value 4, and 3 keeps the lowest two.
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
    // The root record holds the attributes as a 16-bit word at byte 40.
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
  const struct {
    const char *what;
    const char *path;
    int32 flags;
    VI *vi;
    bool open;
  } cases[] = {
      {"without the open flag", "/x/Filed.vi", kOpenQuiet, filed, false},
      {"a VI without a file", "/x/Fileless.vi", kOpenQuiet | kOpenPanel, fileless, false},
      {"open flag", "/x/Filed.vi", kOpenQuiet | kOpenPanel, filed, true},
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
  // Opened second, so this panel covers the other.
  ASSERT_EQ(OpenFrontPanel(front, 0, 0, 1), 1);
  ASSERT_EQ(WFrontWindow(), front->panelWindow);
  EXPECT_EQ(Open("/x/Back.vi", kOpenQuiet), kErrNone);
  EXPECT_EQ(WFrontWindow(), front->panelWindow) << "only asked to open";
  EXPECT_EQ(Open("/x/Back.vi", kOpenQuiet | kOpenShowFront), kErrNone);
  EXPECT_EQ(WFrontWindow(), back->panelWindow);
}

TEST_F(VIPanelWindowTest, ClosingAVIClosesItsPanelWindow) {
  VI *vi = WithPath("Held.vi");
  ASSERT_NE(vi, nullptr);
  ASSERT_EQ(OpenFrontPanel(vi, 0, 0, 1), 1);
  // Copied now because closing zeroes the field, and the last window check still needs the old
  // value.
  const WindHandle window = vi->panelWindow;
  ASSERT_NE(window, 0);
  (void)SetPurgeability(vi, 0);  // held: closed, not disposed
  EXPECT_EQ(CloseInstrument(vi, 0, 0, 0), kErrNone);
  EXPECT_EQ(vi->panelWindow, 0);
  EXPECT_EQ(RootWindow(vi), 0);
  EXPECT_EQ(vi->panelWindowCount, 0);
  EXPECT_FALSE((*vi->fpHeap)->flags & kPanelHeapWindowOpen);
  EXPECT_TRUE(vi->instrState & kInstrClosed);
  EXPECT_NE(WFrontWindow(), window);
  (void)SetPurgeability(vi, 1);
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
  // With two panels open this call must spare the hidden VI; the same call after the other panel
  // has closed takes its window and clears the hidden mark.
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
  // If two successive rects had the same top, the later comparisons with the first would prove
  // nothing.
  ASSERT_NE(first.top, second.top);
  VI *a = MakeUnlisted("A.vi");
  VI *b = MakeUnlisted("B.vi");
  ASSERT_TRUE(a && b);
  // Listing by hand lets the test choose when the list empties. The fixture noted both VIs when
  // they were made and still disposes them at the end.
  AddToTestSet(a);
  AddToTestSet(b);
  ASSERT_TRUE(RemoveFromTestSet(a));
  StaggerWindowRect(&next);
  EXPECT_NE(next.top, first.top) << "a VI is still listed";
  ASSERT_TRUE(RemoveFromTestSet(b));
  // Removing B emptied the list, so this fourth rect lands exactly where the first did.
  StaggerWindowRect(&next);
  EXPECT_EQ(next.top, first.top);
  EXPECT_EQ(next.left, first.left);
}

}  // namespace
