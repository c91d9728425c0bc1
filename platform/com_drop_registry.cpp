// The drop targets registered for windows. The registry holds one
// reference to each target until it is revoked.
#include <map>
#include <mutex>

#include "platform/com_objects.h"

namespace platform {
namespace {
std::mutex gDropTargetsLock;
std::map<HWND, IDropTarget *> gDropTargets;
}  // namespace

HRESULT RegisterDragDrop(HWND window, IDropTarget *target) {
  if (!ComOleInitializedOnThread()) return CO_E_NOTINITIALIZED;
  if (!target) return E_INVALIDARG;
  if (!IsWindow(window)) return DRAGDROP_E_INVALIDHWND;
  std::lock_guard<std::mutex> hold(gDropTargetsLock);
  if (!gDropTargets.emplace(window, target).second) return DRAGDROP_E_ALREADYREGISTERED;
  target->vtbl->AddRef(target);
  return S_OK;
}

HRESULT RevokeDragDrop(HWND window) {
  IDropTarget *target = nullptr;
  {
    std::lock_guard<std::mutex> hold(gDropTargetsLock);
    const auto found = gDropTargets.find(window);
    if (found == gDropTargets.end()) return DRAGDROP_E_NOTREGISTERED;
    target = found->second;
    gDropTargets.erase(found);
  }
  target->vtbl->Release(target);  // outside the lock: the last release runs the target's destructor
  return S_OK;
}

IDropTarget *ComDropTargetFor(HWND window) {
  std::lock_guard<std::mutex> hold(gDropTargetsLock);
  for (HWND w = window; w; w = GetParent(w)) {
    const auto found = gDropTargets.find(w);
    if (found == gDropTargets.end()) continue;
    found->second->vtbl->AddRef(found->second);
    return found->second;
  }
  return nullptr;
}
}  // namespace platform
