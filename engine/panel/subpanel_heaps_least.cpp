// The least form of subpanel controls' heaps, which the subpanel control
// replaces.
// Panels shown inside subpanel controls, least form: the links an
// insertion makes, kept in one list under its own lock. The number of
// links is also kept outside the lock, so that the common question about
// a heap while no panel is inserted anywhere is answered without it.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "zr/subpanel_heaps.h"

namespace {

struct Shown {
  ObjHeap host;
  int32 subpanel;
  ObjHeap inserted;
};

struct Links {
  std::mutex lock;
  std::vector<Shown> shown;
  std::atomic<size_t> count{0};  // shown.size(), written under the lock
};

Links &All() {
  static Links *links = new Links;
  return *links;
}

ObjHeap ParentLocked(const std::vector<Shown> &shown, ObjHeap heap) {
  for (const Shown &s : shown)
    if (s.inserted == heap) return s.host;
  return nullptr;
}

}  // namespace

void SubPanelSetInsertedHeap(ObjHeap host, int32 subpanel, ObjHeap inserted) {
  if (!host || !subpanel || inserted == host) return;
  Links &l = All();
  std::lock_guard<std::mutex> g(l.lock);
  std::erase_if(l.shown, [&](const Shown &s) {
    return (s.host == host && s.subpanel == subpanel) || (inserted && s.inserted == inserted);
  });
  if (inserted) l.shown.push_back(Shown{host, subpanel, inserted});
  l.count.store(l.shown.size(), std::memory_order_release);
}

ObjHeap SubPanelInsertedHeap(ObjHeap heap, int32 subpanel) {
  Links &l = All();
  std::lock_guard<std::mutex> g(l.lock);
  for (const Shown &s : l.shown)
    if (s.host == heap && s.subpanel == subpanel) return s.inserted;
  return nullptr;
}

ObjHeap SubPanelParentHeap(ObjHeap heap) {
  Links &l = All();
  std::lock_guard<std::mutex> g(l.lock);
  return heap ? ParentLocked(l.shown, heap) : nullptr;
}

ObjHeap SubPanelHostOf(ObjHeap heap, int32 *subpanel) {
  Links &l = All();
  if (subpanel) *subpanel = 0;
  if (l.count.load(std::memory_order_acquire) == 0) return nullptr;
  std::lock_guard<std::mutex> g(l.lock);
  for (const Shown &s : l.shown)
    if (heap && s.inserted == heap) {
      if (subpanel) *subpanel = s.subpanel;
      return s.host;
    }
  return nullptr;
}

ObjHeap SubPanelTopHeap(ObjHeap heap) {
  Links &l = All();
  std::lock_guard<std::mutex> g(l.lock);
  // Each step goes one host up; a loop of insertions ends after as many
  // steps as there are links.
  ObjHeap top = heap;
  for (size_t steps = 0; top && steps < l.shown.size(); ++steps) {
    ObjHeap up = ParentLocked(l.shown, top);
    if (!up) break;
    top = up;
  }
  return top;
}

void SubPanelForgetHeap(ObjHeap heap) {
  if (!heap) return;
  Links &l = All();
  std::lock_guard<std::mutex> g(l.lock);
  std::erase_if(l.shown, [heap](const Shown &s) { return s.host == heap || s.inserted == heap; });
  l.count.store(l.shown.size(), std::memory_order_release);
}
