// The drop target: a component object whose interface table OLE calls on
// the main thread for each phase of a drag over its OS window. It turns
// each phase into a drag event for the window's drop procedure and answers
// the copy effect when the procedure accepts.
//
// References: one of its own from creation, one for the external lock and
// one that the drop-target registry holds. RevokeDropTarget gives all three
// back, and the last release deletes the object.
#include "ui/shell/drop_target.h"

#include <new>

#include "ui/windows/window_record.h"
#include "zr/errors.h"
#include "zr/geometry.h"
#include "zr/window_port.h"

namespace {
using platform::HRESULT;
using platform::IDataObject;
using platform::IDropTarget;
using platform::POINTL;

struct DropTarget {
  IDropTarget object;
  int32 references;
  uInt32 osWindow;
  IDataObject *data;  // the data object of the drag in progress
};

DropTarget *DropTargetOf(IDropTarget *self) { return reinterpret_cast<DropTarget *>(self); }

constexpr MgErr kErrDropTargetRevoke = 80;

void KeepData(DropTarget *target, IDataObject *data) {
  if (target->data) target->data->vtbl->Release(target->data);
  target->data = data;
  if (data) data->vtbl->AddRef(data);
}

// One phase with a data object: a handle around it for the call.
uint32_t DeliverWithData(DropTarget *target, int32 kind, POINTL point) {
  DragHandle handle = nullptr;
  if (NewDragHandle(&handle, uintptr_t(target->data)) != kErrNone) return platform::DROPEFFECT_NONE;
  const int32 refused = DeliverDragEvent(kind, handle, kDragKindDataObject, target->osWindow, point);
  DisposeDragHandle(handle);
  return refused ? platform::DROPEFFECT_NONE : platform::DROPEFFECT_COPY;
}

HRESULT PLATFORM_STDCALL DropTargetQueryInterface(IDropTarget *self, const platform::GUID *iid, void **out) {
  if (!out) return platform::E_POINTER;
  *out = nullptr;
  if (!iid ||
      (!platform::SameGuid(*iid, platform::IID_IUnknown) && !platform::SameGuid(*iid, platform::IID_IDropTarget)))
    return platform::E_NOINTERFACE;
  self->vtbl->AddRef(self);
  *out = self;
  return platform::S_OK;
}

uint32_t PLATFORM_STDCALL DropTargetAddRef(IDropTarget *self) { return uint32_t(++DropTargetOf(self)->references); }

uint32_t PLATFORM_STDCALL DropTargetRelease(IDropTarget *self) {
  DropTarget *target = DropTargetOf(self);
  const int32 left = --target->references;
  if (left == 0) {
    KeepData(target, nullptr);
    delete target;
  }
  return uint32_t(left);
}

HRESULT PLATFORM_STDCALL DropTargetDragEnter(IDropTarget *self, IDataObject *data, uint32_t, POINTL point,
                                             uint32_t *effect) {
  if (!data || !effect) return platform::E_INVALIDARG;
  DropTarget *target = DropTargetOf(self);
  KeepData(target, data);
  *effect = DeliverWithData(target, kEvtDragEnter, point);
  return platform::S_OK;
}

HRESULT PLATFORM_STDCALL DropTargetDragOver(IDropTarget *self, uint32_t, POINTL point, uint32_t *effect) {
  if (!effect) return platform::E_INVALIDARG;
  DropTarget *target = DropTargetOf(self);
  // Without a kept data object no drag has entered: nothing to offer.
  *effect = target->data ? DeliverWithData(target, kEvtDragOver, point) : platform::DROPEFFECT_NONE;
  return platform::S_OK;
}

HRESULT PLATFORM_STDCALL DropTargetDragLeave(IDropTarget *self) {
  DropTarget *target = DropTargetOf(self);
  (void)DeliverDragEvent(kEvtDragLeave, nullptr, kDragKindDataObject, target->osWindow, POINTL{0, 0});
  KeepData(target, nullptr);
  return platform::S_OK;
}

HRESULT PLATFORM_STDCALL DropTargetDrop(IDropTarget *self, IDataObject *data, uint32_t, POINTL point,
                                        uint32_t *effect) {
  if (!data || !effect) return platform::E_INVALIDARG;
  DropTarget *target = DropTargetOf(self);
  KeepData(target, data);
  *effect = DeliverWithData(target, kEvtDrop, point);
  KeepData(target, nullptr);
  return platform::S_OK;
}

const platform::IDropTargetVtbl kDropTargetVtbl = {
    DropTargetQueryInterface, DropTargetAddRef,    DropTargetRelease, DropTargetDragEnter,
    DropTargetDragOver,       DropTargetDragLeave, DropTargetDrop,
};

WindHandle TopLevelWindowOf(uInt32 osWindow) {
  const WindHandle window = WLookupOSWindow(osWindow, 1);
  const WindowRecord *r = WRecordOf(window);
  if (r && IsSubpanelChild(r)) return r->host;
  return window;
}
}  // namespace

IDropTarget *NewDropTarget(uInt32 osWindow) {
  auto *target = new (std::nothrow) DropTarget{{&kDropTargetVtbl}, 0, osWindow, nullptr};
  if (!target) return nullptr;
  IDropTarget *object = &target->object;
  object->vtbl->AddRef(object);
  auto *unknown = reinterpret_cast<platform::IUnknown *>(object);
  if (!platform::Succeeded(platform::CoLockObjectExternal(unknown, 1, 0))) {
    object->vtbl->Release(object);
    return nullptr;
  }
  if (!platform::Succeeded(platform::RegisterDragDrop(osWindow, object))) {
    // A refused registration leaves the window with file drops alone.
    (void)platform::CoLockObjectExternal(unknown, 0, 1);
    object->vtbl->Release(object);
    return nullptr;
  }
  return object;
}

MgErr RevokeDropTarget(uInt32 osWindow, IDropTarget *target) {
  if (!target) return kErrArg;
  const HRESULT revoked = platform::RevokeDragDrop(osWindow);
  const HRESULT unlocked = platform::CoLockObjectExternal(reinterpret_cast<platform::IUnknown *>(target), 0, 1);
  target->vtbl->Release(target);
  return platform::Succeeded(revoked) && platform::Succeeded(unlocked) ? kErrNone : kErrDropTargetRevoke;
}

int32 DeliverDragEvent(int32 kind, DragHandle handle, int32 dragKind, uInt32 osWindow, POINTL screen) {
  const WindHandle window = TopLevelWindowOf(osWindow);
  const WindowRecord *r = WRecordOf(window);
  if (!r || !r->dropProc) return 1;
  WEventRec event{};
  event.kind = kind;
  event.window = window;
  event.source = kEventSourceInput;
  if (kind != kEvtDragLeave) {
    platform::POINT local{screen.x, screen.y};
    (void)platform::ScreenToClient(osWindow, &local);
    event.SetI32(kDragLocalOffset, PackedPoint(Point{int16(local.y), int16(local.x)}));
    event.SetI32(kDragScreenOffset, PackedPoint(Point{int16(screen.y), int16(screen.x)}));
  }
  event.SetPtr(kDragHandleOffset, handle);
  event.SetI32(kDragKindOffset, dragKind);
  const WDropProc proc = r->dropProc;
  const intptr_t refValue = r->refValue;
  WSetupRec port{};
  WSetup(window, &port);
  const int32 answer = proc(&event, refValue);
  WRestore(&port);
  return answer;
}
