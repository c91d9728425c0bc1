// Drag and drop onto engine windows: OLE start and stop, the drop
// procedure's events for drags of files and text from other programs and
// for the system's file drops, the drag-handle questions (with their
// warnings), and the drop target's references.
#include "zr/drag_drop.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/com_objects.h"
#include "tests/support/debug_capture.h"
#include "tests/support/desktop_kit.h"
#include "tests/support/drag_kit.h"
#include "tests/ui/ui_fixture.h"
#include "zr/exec.h"
#include "zr/path.h"
#include "zr/window_ops.h"

namespace drag_drop_test {
using drag_kit::Drag;

// What the drop procedure saw of one event, and what it asked.
struct SeenDrag {
  int32 kind = 0;
  WindHandle window = 0;
  int32 local = 0, screen = 0;
  int32 dragKind = 0;
  // Stays -1 when no question was asked, which a drag holding 0 items could not be confused with.
  int32 count = -1;
  std::vector<int32> flags;        // DragItemIs{File,Text,Flag8} packed as 4, 1, 8
  std::vector<std::string> paths;  // each item's path text ("" when it failed)
  std::string text;
  // Stays -1 unless a string was made, so an empty text (0) differs from none.
  int32 textCnt = -1;
};

std::vector<SeenDrag> gSeen;
// What RecordDrop returns: 0 accepts the drag, and the 1 set by the refusing test turns the effect
// into none.
int32 gAnswer = 0;

// A length of zero or less gives an empty string, so a failed conversion reads like an empty path.
std::string PathText(Path path) {
  char buffer[1024];
  const int32 length = FPathToCText(path, buffer, sizeof buffer);
  return length > 0 ? std::string(buffer, size_t(length)) : std::string();
}

// Copies all it needs out of the event during the call, so that the tests can check it after the
// drag has ended. The handle is only questioned here and is not disposed.
int32 RecordDrop(WEventRec *event, intptr_t) {
  SeenDrag seen;
  seen.kind = event->kind;
  seen.window = event->window;
  seen.local = event->GetI32(kDragLocalOffset);
  seen.screen = event->GetI32(kDragScreenOffset);
  seen.dragKind = event->GetI32(kDragKindOffset);
  auto handle = static_cast<DragHandle>(event->GetPtr(kDragHandleOffset));
  // A leave is recorded without questions, which keeps count and textCnt at -1 and the lists
  // empty.
  if (handle && event->kind != kEvtDragLeave) {
    seen.count = DragGetItemCount(handle, seen.dragKind);
    // Must come before the flag questions: until the list is built, each index is out of range and
    // answers 0 with a warning.
    EXPECT_EQ(DragBuildFlavorList(handle, seen.dragKind), kErrNone);
    for (int32 i = 0; i < seen.count; ++i) {
      // Each answer is 0 or 1, so the sum keeps them apart: a file gives 4 + 0 + 0 = 4, a text 0 +
      // 1 + 0 = 1.
      seen.flags.push_back(4 * DragItemIsFile(handle, i) + DragItemIsText(handle, i) + 8 * DragItemIsFlag8(handle, i));
      Path path = nullptr;
      // A failure still adds an entry, so that paths[i] and flags[i] speak of the same item.
      seen.paths.push_back(DragGetItemPath(handle, i, &path, seen.dragKind) == kErrNone ? PathText(path) : "");
      if (path) (void)FDisposePath(path);
    }
    LStrHandle text = nullptr;
    if (DragGetItemText(handle, &text, seen.dragKind) == kErrNone && text) {
      seen.textCnt = LStrLen(*text);
      seen.text.assign(reinterpret_cast<const char *>(LStrBuf(*text)), size_t(LStrLen(*text)));
    }
    // The string belongs to the caller once made, so it is freed here after its bytes were copied.
    if (text) (void)DSDisposeHandle(reinterpret_cast<UHandle>(text));
  }
  gSeen.push_back(seen);
  return gAnswer;
}

int32 IgnoreEvents(WEventRec *, intptr_t) { return 0; }

// Puts v in the low 16 bits and h in the high ones: v 5, h 10 gives 0x000A0005. Going through
// uInt16 stops the sign bits of a negative v from spilling into h.
int32 Packed(int v, int h) { return int32(uInt32(uInt16(int16(v))) | (uInt32(uInt16(int16(h))) << 16)); }

class DragDropTest : public UiTest {
 protected:
  void SetUp() override {
    // Made before the engine's set-up and dropped after its tear-down, so the desktop outlasts the
    // windows on it.
    desktop_.emplace(200, 150);
    UiTest::SetUp();
    gSeen.clear();
    gAnswer = 0;
    // In the order top, left, bottom, right: the content is 100 wide and 60 high.
    const Rect place{40, 50, 100, 150};
    window_ = WCreate(kWStyleDocument, nullptr, IgnoreEvents, &place, 0, 1, 0);
    ASSERT_NE(window_, 0);
    os_ = WGetHWND(window_);
    // The content's corner in screen coordinates. Drags are given screen points, so adding to this
    // origin yields a known local point.
    platform::POINT origin{0, 0};
    ASSERT_TRUE(platform::ClientToScreen(os_, &origin));
    originX_ = origin.x;
    originY_ = origin.y;
    Pump();
  }
  void TearDown() override {
    // The drop target is withdrawn while OLE still runs and the window still exists; OLE is
    // stopped only where a test left it started.
    if (window_) WDisableDrops(window_);
    if (OleIsStarted()) OleStop();
    UiTest::TearDown();
    desktop_.reset();
    gSeen.clear();
  }
  static void Pump() { (void)WMainLoop(0, 1); }

  std::optional<desktop_kit::TestDesktop> desktop_;
  WindHandle window_ = 0;
  uInt32 os_ = 0;
  int originX_ = 0, originY_ = 0;
};

TEST_F(DragDropTest, OleStartsOnceAndStopGivesEveryInitialisationBack) {
  OleStart();
  ASSERT_TRUE(OleIsStarted());
  OleStart();  // started already: nothing more is entered
  const platform::ComSecurity security = platform::ComRecordedSecurity();
  EXPECT_TRUE(security.set);
  EXPECT_EQ(security.authnLevel, 2u);  // the defaults: connect and identify
  EXPECT_EQ(security.impLevel, 2u);
  OleStop();
  EXPECT_FALSE(OleIsStarted());
  EXPECT_EQ(MainThreadComInitCount(), 0);
  // The thread's apartment was left as often as it was entered.
  EXPECT_EQ(platform::CoInitialize(nullptr), platform::S_OK);
  // Balances the CoInitialize of the check itself. Its S_OK, where S_FALSE would mean already
  // initialised, shows that nothing was left over.
  platform::CoUninitialize();
}

TEST_F(DragDropTest, ThreeFilesDraggedInGiveCountThreeAndFileFlags) {
  OleStart();
  WEnableDrops(window_, RecordDrop);
  const int x = originX_ + 10, y = originY_ + 5;
  Drag drag = Drag::Files({"/f/one", "/f/two", "/f/three"});
  ASSERT_TRUE(drag.Made());
  EXPECT_EQ(drag.MoveTo(x, y), platform::DROPEFFECT_COPY);
  // One pixel further within the same window gives an over, not a second enter; the release at
  // that point then adds just the drop, three events in all.
  EXPECT_EQ(drag.MoveTo(x + 1, y), platform::DROPEFFECT_COPY);
  EXPECT_EQ(drag.DropAt(x + 1, y), platform::DROPEFFECT_COPY);
  ASSERT_EQ(gSeen.size(), 3u);
  const int32 kinds[] = {kEvtDragEnter, kEvtDragOver, kEvtDrop};
  for (size_t i = 0; i < 3; ++i) {
    const SeenDrag &s = gSeen[i];
    EXPECT_EQ(s.kind, kinds[i]);
    EXPECT_EQ(s.window, window_);
    EXPECT_EQ(s.dragKind, kDragKindDataObject);
    EXPECT_EQ(s.count, 3);
    EXPECT_EQ(s.flags, (std::vector<int32>{4, 4, 4}));
    EXPECT_EQ(s.paths, (std::vector<std::string>{"/f/one", "/f/two", "/f/three"}));
    EXPECT_EQ(s.textCnt, -1);  // no text offered: the string is not made
  }
  EXPECT_EQ(gSeen[0].local, Packed(5, 10));
  EXPECT_EQ(gSeen[0].screen, Packed(y, x));
  // The x was moved by 1 before the drop, so h is 11 and v is still 5.
  EXPECT_EQ(gSeen[2].local, Packed(5, 11));
}

TEST_F(DragDropTest, TextDraggedInIsOneTextItemAndARefusingProcedureGivesNoEffect) {
  OleStart();
  WEnableDrops(window_, RecordDrop);
  gAnswer = 1;
  Drag drag = Drag::Text("dropped words");
  EXPECT_EQ(drag.MoveTo(originX_ + 2, originY_ + 2), platform::DROPEFFECT_NONE);
  EXPECT_EQ(drag.DropAt(originX_ + 2, originY_ + 2), platform::DROPEFFECT_NONE);
  // The release reaches the procedure even after it refused the move. Both events have a count of
  // 1, so neither is a leave, which would have kept -1.
  ASSERT_EQ(gSeen.size(), 2u);
  for (const SeenDrag &s : gSeen) {
    EXPECT_EQ(s.count, 1);
    EXPECT_EQ(s.flags, (std::vector<int32>{1}));
    EXPECT_EQ(s.paths, (std::vector<std::string>{""}));
    EXPECT_EQ(s.text, "dropped words");
  }
}

TEST_F(DragDropTest, LeavingTheWindowDeliversALeaveWithoutPoints) {
  OleStart();
  WEnableDrops(window_, RecordDrop);
  Drag drag = Drag::Text("t");
  EXPECT_EQ(drag.MoveTo(originX_ + 2, originY_ + 2), platform::DROPEFFECT_COPY);
  EXPECT_EQ(drag.MoveTo(2, 2), platform::DROPEFFECT_NONE);  // outside the window
  ASSERT_EQ(gSeen.size(), 2u);
  EXPECT_EQ(gSeen[1].kind, kEvtDragLeave);
  EXPECT_EQ(gSeen[1].local, 0);
  EXPECT_EQ(gSeen[1].screen, 0);
  EXPECT_EQ(gSeen[1].count, -1);
}

TEST_F(DragDropTest, AWindowWithoutProcedureRefuses) {
  OleStart();
  // gAnswer is 0 here, so the refusal comes from the missing procedure alone.
  WEnableDrops(window_, nullptr);
  Drag drag = Drag::Text("t");
  EXPECT_EQ(drag.MoveTo(originX_ + 2, originY_ + 2), platform::DROPEFFECT_NONE);
  EXPECT_EQ(drag.DropAt(originX_ + 2, originY_ + 2), platform::DROPEFFECT_NONE);
}

TEST_F(DragDropTest, DropTargetHoldsItsReferencesUntilDropsAreDisabled) {
  OleStart();
  WEnableDrops(window_, RecordDrop);
  // The lookup hands out a reference that the caller must release. Three standing ones and this
  // make 4, AddRef gives 5, and the two releases lead back to 3.
  platform::IDropTarget *target = platform::ComDropTargetFor(os_);
  ASSERT_NE(target, nullptr);
  // Its own, the external lock's and the registry's, plus the one just taken.
  EXPECT_EQ(target->vtbl->AddRef(target), 5u);
  EXPECT_EQ(target->vtbl->Release(target), 4u);
  EXPECT_EQ(target->vtbl->Release(target), 3u);
  WEnableDrops(window_, RecordDrop);  // enabled again: still the one target
  platform::IDropTarget *again = platform::ComDropTargetFor(os_);
  EXPECT_EQ(again, target);
  // Again 3 after giving back the lookup's reference, so enabling twice added none.
  EXPECT_EQ(again->vtbl->Release(again), 3u);
  EXPECT_EQ(uint32_t(platform::GetWindowLongA(os_, platform::GWL_EXSTYLE)) & platform::WS_EX_ACCEPTFILES,
            platform::WS_EX_ACCEPTFILES);
  WDisableDrops(window_);
  EXPECT_EQ(platform::ComDropTargetFor(os_), nullptr);
  EXPECT_EQ(uint32_t(platform::GetWindowLongA(os_, platform::GWL_EXSTYLE)) & platform::WS_EX_ACCEPTFILES, 0u);
  Drag drag = Drag::Text("t");
  EXPECT_EQ(drag.DropAt(originX_ + 2, originY_ + 2), platform::DROPEFFECT_NONE);
  // With the target gone and the accept-files style cleared, the drop finds no way to the
  // procedure.
  EXPECT_TRUE(gSeen.empty());
}

TEST_F(DragDropTest, SystemFileDropBringsTheWindowForwardAndDeliversADrop) {
  // Without OLE only the system's file drops reach the window.
  WEnableDrops(window_, RecordDrop);
  EXPECT_EQ(platform::ComDropTargetFor(os_), nullptr);
  const Rect other{30, 40, 110, 160};  // covers the first window
  const WindHandle cover = WCreate(kWStyleDocument, nullptr, IgnoreEvents, &other, 0, 1, 0);
  ASSERT_NE(cover, 0);
  Pump();
  // The cover must be in front first, or the later check that the drop raised the window would
  // prove nothing.
  ASSERT_EQ(platform::GetWindow(os_, platform::GW_HWNDFIRST), WGetHWND(cover));
  // Posted straight to the window, as the shell does.
  const platform::HDROP drop = platform::NewFileDropBlock({"/d/a", "/d/b", "/d/c"}, platform::POINT{1, 1});
  ASSERT_NE(drop, 0u);
  // Posting only queues the message; the drop is delivered by the Pump below. From here the block
  // is the window's to free, so the test does not finish it.
  ASSERT_TRUE(platform::PostMessage(os_, platform::WM_DROPFILES, drop, 0));
  Pump();
  ASSERT_EQ(gSeen.size(), 1u);
  EXPECT_EQ(gSeen[0].kind, kEvtDrop);
  EXPECT_EQ(gSeen[0].dragKind, kDragKindFileDrop);
  EXPECT_EQ(gSeen[0].count, 3);
  EXPECT_EQ(gSeen[0].flags, (std::vector<int32>{4, 4, 4}));
  EXPECT_EQ(gSeen[0].paths, (std::vector<std::string>{"/d/a", "/d/b", "/d/c"}));
  EXPECT_EQ(gSeen[0].textCnt, -1);            // kind 1 leaves the string alone
  EXPECT_EQ(platform::GlobalSize(drop), 0u);  // finished by the window
  EXPECT_EQ(platform::GetWindow(os_, platform::GW_HWNDFIRST), os_);
  // A drag of files from another program falls back to the same path.
  Drag drag = Drag::Files({"/d/z"});
  EXPECT_EQ(drag.DropAt(originX_ + 2, originY_ + 2), platform::DROPEFFECT_COPY);
  // The fallback also goes through the message queue, so the event is counted only after pumping.
  Pump();
  ASSERT_EQ(gSeen.size(), 2u);
  EXPECT_EQ(gSeen[1].dragKind, kDragKindFileDrop);
  EXPECT_EQ(gSeen[1].paths, (std::vector<std::string>{"/d/z"}));
}
}  // namespace drag_drop_test
