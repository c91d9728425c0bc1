// The clipboard watcher in both of its modes: following the sequence
// number, and, where the system hides it, as a member of the viewer chain.
// Kind 31 tells of another program's change only, once per check.
#include "tests/support/debug_capture.h"
#include "tests/ui/clipboard_fixture.h"

namespace {
using clipboard_test::OtherProgramCopiesText;
using platform::CF_TEXT;

class ClipboardWatcherTest : public ClipboardUiTest, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    ClipboardUiTest::SetUp();
    platform::HideClipboardSequenceNumber(ViewerMode());
  }
  static bool ViewerMode() { return GetParam(); }
  // The engine reads the clipboard, which marks the watcher current.
  static void EngineReads() {
    ImageID image = 0;
    LStrHandle text = nullptr;
    (void)WGetExternalClipboard(&image, &text);
    if (text) Dispose(text);
  }
};

TEST_P(ClipboardWatcherTest, OnlyAnotherProgramsChangeIsTold) {
  StartWindowSystem();
  EXPECT_EQ(CheckOnce(), 1) << "the first check reports a change";
  EngineReads();
  EXPECT_EQ(CheckOnce(), 0) << "nothing changed since the engine read";

  LStrHandle text = Str("mine");
  ASSERT_EQ(TSetClipboard(text), kErrNone);
  Dispose(text);
  EXPECT_EQ(CheckOnce(), 0) << "the engine's own write";

  ASSERT_TRUE(OtherProgramCopiesText(CF_TEXT, "theirs"));
  EXPECT_EQ(CheckOnce(), 1) << "one event a check";
  ASSERT_TRUE(OtherProgramCopiesText(CF_TEXT, "again"));
  ASSERT_TRUE(OtherProgramCopiesText(CF_TEXT, "and again"));
  EXPECT_EQ(CheckOnce(), 1) << "several changes before a check still give one event";
  EngineReads();
  EXPECT_EQ(CheckOnce(), 0);
}

// The event goes to the window named; a null window is reported and
// given nothing.
TEST_P(ClipboardWatcherTest, EventsGoToTheWindowNamed) {
  StartWindowSystem();
  clipEvents() = 0;
  WSendClipboardEvent(kRootWindow);
  EXPECT_EQ(clipEvents(), 1);
  const std::string said = CaptureDebugOutput([] { WSendClipboardEvent(0); });
  EXPECT_NE(said.find("WSendClipboardEvent: no window"), std::string::npos) << said;
  EXPECT_EQ(clipEvents(), 1);
  const std::string read = CaptureDebugOutput(EngineReads);
  EXPECT_NE(read.find("Reading OS clipboard"), std::string::npos) << read;
}

INSTANTIATE_TEST_SUITE_P(Modes, ClipboardWatcherTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &info) {
                           return info.param ? "ViewerChain" : "SequenceNumber";
                         });

// In viewer mode the root OS window stands first in the chain before the
// viewer that was there: it passes each notice on to it, follows the
// chain when a viewer leaves, and leaves the chain at shutdown.
class ClipboardViewerChainTest : public ClipboardUiTest {
 protected:
  static constexpr const char *kViewerClass = "ZRClipViewer";
  void SetUp() override {
    ClipboardUiTest::SetUp();
    platform::HideClipboardSequenceNumber(true);
    seen().clear();
    platform::WNDCLASSEXA wc{0, ViewerProc, 0, nullptr, 0, 0, 0, kViewerClass};
    ASSERT_NE(platform::RegisterClassExA(&wc), 0);
    for (platform::HWND &viewer : viewers_) {
      viewer =
          platform::CreateWindowExA(0, kViewerClass, "viewer", platform::WS_POPUP, 0, 0, 1, 1, 0, 0, nullptr, nullptr);
      ASSERT_NE(viewer, 0u);
    }
  }
  void TearDown() override {
    StopWindowSystem();
    for (platform::HWND viewer : viewers_) (void)platform::ChangeClipboardChain(viewer, 0);
    for (platform::HWND viewer : viewers_) (void)platform::DestroyWindow(viewer);
    EXPECT_TRUE(platform::UnregisterClassA(kViewerClass, nullptr));
    ClipboardUiTest::TearDown();
  }
  struct Seen {
    platform::HWND window;
    platform::UINT message;
    platform::WPARAM wParam;
    platform::LPARAM lParam;
    bool operator==(const Seen &) const = default;
  };
  static std::vector<Seen> &seen() {
    static std::vector<Seen> log;
    return log;
  }
  static platform::LRESULT ViewerProc(platform::HWND w, platform::UINT m, platform::WPARAM wp, platform::LPARAM lp) {
    if (m == platform::WM_DRAWCLIPBOARD || m == platform::WM_CHANGECBCHAIN) {
      seen().push_back({w, m, wp, lp});
      return 0;
    }
    return platform::DefWindowProcA(w, m, wp, lp);
  }
  platform::HWND viewers_[2] = {0, 0};
};

TEST_F(ClipboardViewerChainTest, RootWindowPassesMessagesOn) {
  const platform::HWND far = viewers_[0], near = viewers_[1];
  (void)platform::SetClipboardViewer(far);
  (void)platform::SetClipboardViewer(near);
  StartWindowSystem();
  seen().clear();
  ASSERT_TRUE(OtherProgramCopiesText(CF_TEXT, "x"));
  EXPECT_EQ(seen(), (std::vector<Seen>{{near, platform::WM_DRAWCLIPBOARD, 0, 0}})) << "passed on to the next viewer";
  EXPECT_EQ(CheckOnce(), 1);

  // The next viewer leaves: the root window's next is the one after it.
  seen().clear();
  ASSERT_TRUE(platform::ChangeClipboardChain(near, far));
  EXPECT_TRUE(seen().empty()) << "the root window took the notice itself";
  ASSERT_TRUE(OtherProgramCopiesText(CF_TEXT, "y"));
  EXPECT_EQ(seen(), (std::vector<Seen>{{far, platform::WM_DRAWCLIPBOARD, 0, 0}}));

  // Another viewer's leaving is passed along.
  seen().clear();
  ASSERT_TRUE(platform::ChangeClipboardChain(near, 0));
  EXPECT_EQ(seen(), (std::vector<Seen>{{far, platform::WM_CHANGECBCHAIN, near, 0}}));

  // Shutdown: the root window leaves, its next viewer first again.
  StopWindowSystem();
  seen().clear();
  ASSERT_TRUE(OtherProgramCopiesText(CF_TEXT, "z"));
  EXPECT_EQ(seen(), (std::vector<Seen>{{far, platform::WM_DRAWCLIPBOARD, 0, 0}}));
}
}  // namespace
