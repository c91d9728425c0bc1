// What other subsystems hold for a VI goes with it: scripting object
// references, the target layer's execution records and the remote panels
// watching it are released when the VI is disposed; at shutdown the
// engine's dialogs and remote panels close before the VIs go.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/objheap/vi_record_fixture.h"
#include "tests/support/leak_check.h"
#include "zr/editor.h"
#include "zr/errors.h"
#include "zr/obj_refs.h"
#include "zr/panel_observers.h"
#include "zr/server.h"

namespace {

int32 TopObject(const VI *vi) {
  return *reinterpret_cast<int32 *>(reinterpret_cast<uInt8 *>(*vi->fpHeap) + (*vi->fpHeap)->root);
}

// Each holder is taken on a VI, and must be gone once the VI is disposed.
// A second VI holds the same kind of thing and keeps it.
TEST_F(VIRecordTest, DisposalReleasesWhatOthersHoldForTheVI) {
  struct Holder {
    const char *what;
    std::function<void(VI *vi)> take;
    std::function<bool(VI *vi)> held;  // vi is only compared, never read
  };
  // Ids of the scripting references taken, by VI.
  static std::vector<std::pair<VI *, uInt32>> refs;
  refs.clear();
  static int remotePanel, connection;
  const Holder holders[] = {
      {"scripting object reference",
       [](VI *vi) {
         uInt32 ref = 0;
         ASSERT_EQ(ZRObjRefForObject(vi, TopObject(vi), &ref), kErrNone);
         ASSERT_EQ(ScriptingObjRefsAdd(vi, ref), kErrNone);
         refs.emplace_back(vi, ref);
       },
       [](VI *vi) {
         for (const auto &[owner, ref] : refs) {
           ObjRefRecord record;
           if (owner == vi) return ScriptingObjRefsCount(vi) == 1 || ZRObjRefResolve(ref, &record) == kErrNone;
         }
         return false;
       }},
      {"execution record on a target",
       [](VI *vi) { ASSERT_EQ(TargetRecordAttach(vi, reinterpret_cast<UPtr>(vi) + 8), kErrNone); },
       [](VI *vi) { return TargetRecordOf(reinterpret_cast<UPtr>(vi) + 8) != nullptr; }},
      {"remote panel",
       [](VI *vi) {
         ASSERT_EQ(vi->panelObservers.Insert({kObserverUserHolds, 1, 0, &connection}, -1), kErrNone);
         vi->remotePanel = &remotePanel;
       },
       [](VI *vi) {
         for (VI *listed = TestSetHead(); listed; listed = listed->next) {
           void *through = nullptr;
           if (listed == vi)
             return VIFindRemoteObserver(listed, &through) != nullptr && through == &connection &&
                    listed->remotePanel == &remotePanel;
         }
         return false;
       }},
  };
  for (const Holder &h : holders) {
    SCOPED_TRACE(h.what);
    VI *gone = Make(kVIKindSubVI, "Gone.vi");
    VI *kept = Make(kVIKindSubVI, "Kept.vi");
    ASSERT_TRUE(gone && kept);
    h.take(gone);
    h.take(kept);
    ASSERT_TRUE(h.held(gone));
    ASSERT_TRUE(h.held(kept));
    DisposeInstrument(gone, 1);
    EXPECT_FALSE(h.held(gone));
    EXPECT_TRUE(h.held(kept));
    DisposeInstrument(kept, 1);
    EXPECT_FALSE(h.held(kept));
  }
  for (const auto &[vi, ref] : refs) EXPECT_EQ(ZRObjRefRelease(ref), kErrObjRefInvalid) << "released, not left naming nothing";
  EXPECT_EQ(TargetRecordCount(), 0);
  EXPECT_EQ(RemotePanelCount(), 0);
}

// An object that goes drops the scripting references held on it and only
// those.
TEST_F(VIRecordTest, ScriptingReferencesGoWithTheirObject) {
  VI *vi = Make(kVIKindSubVI, "Scripted.vi");
  ASSERT_NE(vi, nullptr);
  uInt32 top = 0, list = 0;
  ASSERT_EQ(ZRObjRefForObject(vi, TopObject(vi), &top), kErrNone);
  ASSERT_EQ(ZRObjRefForObject(vi, vi->panelList, &list), kErrNone);
  ASSERT_EQ(ScriptingObjRefsAdd(vi, top), kErrNone);
  ASSERT_EQ(ScriptingObjRefsAdd(vi, list), kErrNone);
  ASSERT_EQ(ScriptingObjRefsAdd(vi, list), kErrNone) << "listed once";
  EXPECT_EQ(ScriptingObjRefsCount(vi), 2);
  EXPECT_EQ(ScriptingObjRefsAdd(nullptr, top), kErrArg);
  EXPECT_EQ(ScriptingObjRefsAdd(vi, 0), kErrArg);

  ScriptingObjRefsDrop(vi->fpHeap, vi->panelList, 0);
  EXPECT_EQ(ScriptingObjRefsCount(vi), 1);
  EXPECT_EQ(ZRObjRefRelease(list), kErrObjRefInvalid);
  ObjRefRecord record;
  EXPECT_EQ(ZRObjRefResolve(top, &record), kErrNone);
  ScriptingObjRefsDrop(nullptr, TopObject(vi), 0);  // another heap's object
  EXPECT_EQ(ScriptingObjRefsCount(vi), 1);
}

// Releasing a VI's remote state drops its remote clients and its remote
// panel record; its own controlling observer stays.
TEST_F(VIRecordTest, ReleasingTheRemoteStateEndsTheRemotePanel) {
  VI *vi = Make(kVIKindSubVI, "Watched.vi");
  ASSERT_NE(vi, nullptr);
  int remotePanel = 0, connection = 0;
  ASSERT_EQ(VISetControllerObserver(vi, {kObserverUserHolds, 0, 1, nullptr}), kErrNone);
  ASSERT_EQ(vi->panelObservers.Insert({kObserverClientMayControl, 1, 0, &connection}, -1), kErrNone);
  ASSERT_EQ(vi->panelObservers.Insert({kObserverUserYields, 1, 0, &connection}, -1), kErrNone);
  vi->remotePanel = &remotePanel;
  EXPECT_EQ(RemotePanelCount(), 1);
  ReleaseRemoteState(vi);
  EXPECT_EQ(RemotePanelCount(), 0);
  EXPECT_EQ(vi->remotePanel, nullptr);
  EXPECT_EQ(VIFindRemoteObserver(vi, nullptr), nullptr);
  ASSERT_EQ(vi->panelObservers.Count(), 1);
  EXPECT_EQ(VIControllerObserver(vi)->kind, kObserverUserHolds);
}

// The dialogs close before the first VI goes, last opened first; a
// dialog that closed by itself is not closed again. A dialog's VI (not on
// the list) goes with its dialog.
TEST_F(VIRecordTest, CleanUpTestSetClosesDialogsAndRemotePanelsFirst) {
  struct Dialog {
    std::string name;
    VI *listed = nullptr;    // a VI the dialog holds
    ObjHeap heap = nullptr;  // its own panel
    bool listedAtClose = false;
  };
  static std::vector<std::string> closed;
  const auto close = [](void *d) {
    auto *dialog = static_cast<Dialog *>(d);
    closed.push_back(dialog->name);
    dialog->listedAtClose = IsValidVI(dialog->listed);
    if (dialog->listed) (void)SetPurgeability(dialog->listed, 1);
    if (dialog->heap) DisposeInstrument(ObjHeapOwnerVI(dialog->heap), 1);
  };
  ExpectNoLeak("shutdown with dialogs and remote panels open", [&] {
    closed.clear();
    VI *shown = NewVICore(kVIKindSubVI, PName("Shown.vi").p(), -1, 0);
    VI *watched = NewVICore(kVIKindSubVI, PName("Watched.vi").p(), -1, 0);
    ASSERT_TRUE(shown && watched);
    (void)SetPurgeability(shown, 0);
    int connection = 0;
    ASSERT_EQ(watched->panelObservers.Insert({kObserverUserHolds, 1, 0, &connection}, -1), kErrNone);
    Dialog first{"first", shown, NewPanelOnlyHeap()}, second{"second"}, gone{"closed by itself"};
    ASSERT_NE(first.heap, nullptr);
    ASSERT_EQ(RegisterOpenDialog(close, &first), kErrNone);
    ASSERT_EQ(RegisterOpenDialog(close, &gone), kErrNone);
    ASSERT_EQ(RegisterOpenDialog(close, &second), kErrNone);
    UnregisterOpenDialog(&gone);
    EXPECT_EQ(OpenDialogCount(), 2);
    EXPECT_EQ(RegisterOpenDialog(nullptr, &gone), kErrArg);

    CleanUpTestSet(0);
    EXPECT_EQ(closed, (std::vector<std::string>{"second", "first"}));
    EXPECT_TRUE(first.listedAtClose) << "closed before the VIs went";
    EXPECT_EQ(OpenDialogCount(), 0);
    EXPECT_EQ(RemotePanelCount(), 0);
    EXPECT_EQ(TestSetHead(), nullptr);
    WEventRec event;
    while (WGetNextEvent(&event)) {
    }
  });
}

}  // namespace
