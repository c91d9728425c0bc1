// Drop-enabled windows: the drop procedure kept in the top-level window's
// record, the OLE drop target of the OS window, and the system's file
// drops (WM_DROPFILES), which reach the same procedure as a drop of drag
// kind 1.
#include "ui/shell/drop_target.h"
#include "ui/windows/window_record.h"
#include "zr/window_ops.h"

namespace {
WindowRecord *DropRecordOf(WindHandle window) {
  WindowRecord *r = WResolvedRecord(window);
  if (r && IsSubpanelChild(r)) return WRecordOf(r->host);
  return r;
}
}  // namespace

void WEnableDrops(WindHandle window, WDropProc proc) {
  const uInt32 os = WGetHWND(window);
  WindowRecord *r = DropRecordOf(window);
  if (!os || !r) return;
  if (proc) r->dropProc = proc;
  if (OleIsStarted() && !r->dropTarget) r->dropTarget = NewDropTarget(os);
  platform::DragAcceptFiles(os, true);
}

void WDisableDrops(WindHandle window) {
  const uInt32 os = WGetHWND(window);
  WindowRecord *r = DropRecordOf(window);
  if (!r) return;
  r->dropProc = nullptr;
  if (r->dropTarget) {
    (void)RevokeDropTarget(os, r->dropTarget);
    r->dropTarget = nullptr;
  }
  if (os) platform::DragAcceptFiles(os, false);
}

void WDropFiles(WindHandle window, uInt32 osWindow, uInt32 drop) {
  WBringToFront(window);
  platform::POINT cursor{0, 0};
  (void)platform::GetCursorPos(&cursor);
  DragHandle handle = nullptr;
  if (NewDragHandle(&handle, drop) == kErrNone) {
    (void)DeliverDragEvent(kEvtDrop, handle, kDragKindFileDrop, osWindow, platform::POINTL{cursor.x, cursor.y});
    DisposeDragHandle(handle);
  }
  platform::DragFinish(drop);
}
