// A drag from another program moved over the desktop and dropped: the
// drop targets of the windows under the pointer are entered, moved over,
// left and dropped on in the order the system's drag loop would.
#include "platform/com_objects.h"

namespace platform {
namespace {
// The drop target of the window under the point (through its parents),
// with a reference; null when none.
IDropTarget *TargetAt(POINT screen) {
  const HWND under = WindowFromPoint(screen);
  return under ? ComDropTargetFor(under) : nullptr;
}

// The window under the point, or its nearest parent, that accepts files.
HWND FileDropWindowAt(POINT screen) {
  for (HWND w = WindowFromPoint(screen); w; w = GetParent(w))
    if (uint32_t(GetWindowLongA(w, GWL_EXSTYLE)) & WS_EX_ACCEPTFILES) return w;
  return 0;
}

POINTL AsPointL(POINT p) { return POINTL{p.x, p.y}; }
}  // namespace

DragSession::DragSession(IDataObject *data) : data_(data) {
  if (data_) data_->vtbl->AddRef(data_);
}

DragSession::~DragSession() {
  Leave();
  if (data_) data_->vtbl->Release(data_);
}

void DragSession::Leave() {
  if (!target_) return;
  IDropTarget *left = target_;
  target_ = nullptr;
  (void)left->vtbl->DragLeave(left);
  left->vtbl->Release(left);
}

uint32_t DragSession::Move(POINT screen) {
  if (!data_) return DROPEFFECT_NONE;
  IDropTarget *now = TargetAt(screen);
  uint32_t effect = DROPEFFECT_NONE;
  if (now && now == target_) {
    now->vtbl->Release(now);
    (void)target_->vtbl->DragOver(target_, 0, AsPointL(screen), &effect);
    return effect;
  }
  Leave();
  if (!now) return DROPEFFECT_NONE;
  target_ = now;
  (void)target_->vtbl->DragEnter(target_, data_, 0, AsPointL(screen), &effect);
  return effect;
}

uint32_t DragSession::Drop(POINT screen) {
  if (!data_) return DROPEFFECT_NONE;
  IDropTarget *now = TargetAt(screen);
  if (now != target_) {
    // The drop lands where the pointer is: enter there first.
    if (now) now->vtbl->Release(now);
    (void)Move(screen);
  } else if (now) {
    now->vtbl->Release(now);
  }
  uint32_t effect = DROPEFFECT_NONE;
  if (target_) {
    IDropTarget *dropped = target_;
    target_ = nullptr;
    (void)dropped->vtbl->Drop(dropped, data_, 0, AsPointL(screen), &effect);
    dropped->vtbl->Release(dropped);
    return effect;
  }
  const HWND accepting = FileDropWindowAt(screen);
  if (!accepting) return DROPEFFECT_NONE;
  const FORMATETC files{CF_HDROP, 0, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{TYMED_NULL, 0, nullptr};
  if (data_->vtbl->GetData(data_, &files, &medium) != S_OK) return DROPEFFECT_NONE;
  if (medium.tymed != TYMED_HGLOBAL || medium.pUnkForRelease ||
      !PostMessage(accepting, WM_DROPFILES, medium.hGlobal, 0)) {
    ReleaseStgMedium(&medium);
    return DROPEFFECT_NONE;
  }
  return DROPEFFECT_COPY;  // the receiver finishes the block
}
}  // namespace platform
