// The filter-data stack: the action data of each pending filter event,
// paired with its event by the sequence number the dispatcher stamps.
#include <cstring>
#include <mutex>
#include <vector>

#include "zr/debug.h"
#include "zr/event_filter.h"

namespace {

// Holds the action records of pending filter events in one mutex-guarded vector. The push
// functions fill a blank record and append it unstamped, SetFilterSequence then numbers the newest
// record of the heap, and PopFilterData hands the record with that number to the completion. Push
// and stamp must follow each other for a heap, because the stamp finds its record by position. A
// record may own a path, which passes to whoever pops it and is destroyed when the record is
// dropped instead.
struct FilterStack {
  std::mutex lock;
  std::vector<FilterData> records;
};

FilterStack &Stack() {
  // Allocated on first use and never deleted, so the stack outlives static destruction.
  static FilterStack *s = [] {
    auto *made = new FilterStack;
    made->records.reserve(5);
    return made;
  }();
  return *s;
}

void FreeRecord(FilterData *d) {
  (void)FDestroyPath(&d->path);
}

FilterData Blank(ObjHeap heap, FilterDataKind kind) {
  FilterData d{};
  d.heap = heap;
  // The completion compares target with heap to pick the panel to unlock; equal values mean the
  // event's own panel.
  d.target = heap;
  d.kind = kind;
  return d;
}

int32 Push(const FilterData &d) {
  FilterStack &s = Stack();
  std::lock_guard<std::mutex> l(s.lock);
  try {
    // The stored record shares the path pointer of d: after success the stack owns that path,
    // after a failure the caller still does.
    s.records.push_back(d);
  } catch (const std::bad_alloc &) {
    return kErrMemFull;
  }
  return 0;
}

}  // namespace

int32 PushKeyData(ObjHeap heap, const WEventRec *key, int32 controlLevel, int32 selStart, int32 selEnd,
                  int32 focusWord) {
  if (!key || (key->kind != kEvtKeyDown && key->kind != kEvtKeyRepeat)) {
    DWarn("PushKeyData called for non-key event");
    return 1;
  }
  FilterData d = Blank(heap, kFilterKey);
  d.event = *key;
  const bool down = key->kind == kEvtKeyDown;
  // For example, a key-down with controlLevel 0 gets kEvtKeyDownAfterPanel, and a repeat with
  // controlLevel 1 gets kEvtKeyRepeatAfterCtl.
  if (controlLevel) {
    d.reKind = down ? kEvtKeyDownAfterCtl : kEvtKeyRepeatAfterCtl;
  } else {
    d.reKind = down ? kEvtKeyDownAfterPanel : kEvtKeyRepeatAfterPanel;
  }
  d.selStart = selStart;
  d.selEnd = selEnd;
  d.focus = focusWord;
  return Push(d);
}

int32 PushMenuActivationData(ObjHeap heap, const WEventRec *menu) {
  constexpr int32 kMenuKindThreeWords = 6, kMenuKindOneWord = 1;
  if (!menu || (menu->kind != kMenuKindThreeWords && menu->kind != kMenuKindOneWord)) {
    DWarn("Bad event type passes in PushMenuActivationData");
    return 1;
  }
  FilterData d = Blank(heap, kFilterMenuActivation);
  d.event.SetI32(16, menu->GetI32(16));
  if (menu->kind == kMenuKindThreeWords) {
    d.event.SetI32(20, menu->GetI32(20));
    d.event.SetI32(24, menu->GetI32(24));
  }
  // Only the menu words are copied, not the kind, so this flag lets PerformAction choose between
  // its two activation kinds: kind 1 gives 1, kind 6 gives 0.
  d.menuFlag = menu->kind == kMenuKindOneWord ? 1 : 0;
  return Push(d);
}

int32 PushMenuSelectionData(ObjHeap heap, int32 w1, int32 w2, int32 w3) {
  FilterData d = Blank(heap, kFilterMenuSelection);
  d.event.SetI32(16, w1);
  d.event.SetI32(20, w2);
  d.event.SetI32(24, w3);
  return Push(d);
}

int32 PushMouseData(ObjHeap heap, WindHandle window, int32 h, int32 v, int32 button, uInt32 modifiers) {
  FilterData d = Blank(heap, kFilterMouse);
  d.window = window;
  d.h = h;
  d.v = v;
  d.button = button;
  d.modifiers = modifiers;
  return Push(d);
}

int32 PushPanelCloseData(ObjHeap heap, int32 word) {
  FilterData d = Blank(heap, kFilterPanelClose);
  d.event.SetI32(16, word);
  return Push(d);
}

int32 PushOpenDocumentData(ObjHeap heap, const WEventRec *openDoc) {
  if (!openDoc) return 1;
  FilterData d = Blank(heap, kFilterOpenDocument);
  d.event = *openDoc;
  // The copied event still points at the caller's path. Clearing it leaves d.path, a copy of its
  // own, as the record's only path.
  d.event.SetPtr(kOpenDocPathOffset, nullptr);
  if (auto source = static_cast<Path>(openDoc->GetPtr(kOpenDocPathOffset))) {
    d.path = FEmptyPath(nullptr);
    if (!d.path || FPathCpy(d.path, source) != kErrNone) {
      FreeRecord(&d);
      return kErrMemFull;
    }
  }
  const int32 err = Push(d);
  if (err) FreeRecord(&d);
  return err;
}

int32 PushAppExitData(ObjHeap heap) { return Push(Blank(heap, kFilterAppExit)); }

int32 PushTreeData(ObjHeap heap) { return Push(Blank(heap, kFilterTree)); }

void SetFilterSequence(ObjHeap heap, int32 seq) {
  FilterStack &s = Stack();
  std::lock_guard<std::mutex> l(s.lock);
  // Searches from the newest record, so an older pending record of the same heap keeps the number
  // it already has.
  for (auto it = s.records.rbegin(); it != s.records.rend(); ++it) {
    if (it->heap != heap) continue;
    it->seq = seq;
    return;
  }
  DWarn("No filter event for data when setting sequence number");
}

int32 PopFilterData(ObjHeap heap, FilterData *out, int32 seq) {
  FilterStack &s = Stack();
  std::lock_guard<std::mutex> l(s.lock);
  for (auto it = s.records.begin(); it != s.records.end(); ++it) {
    if (it->seq != seq) continue;
    if (it->heap != heap) {
      // Sequence numbers are unique: this record can pair with no event.
      DWarn("Filter event data not in-sync");
      FreeRecord(&*it);
      s.records.erase(it);
      *out = FilterData{};
      return 1;
    }
    *out = *it;
    // The path is not destroyed here: it now belongs to *out, and the caller must free it.
    s.records.erase(it);
    return 0;
  }
  DWarn("ProcessFilterEvent: No Matching event found");
  *out = FilterData{};
  return 1;
}

// Drops the records of the heap whether stamped or not. A completion that arrives later finds no
// match, so its action is skipped.
void DropFilterData(ObjHeap heap) {
  FilterStack &s = Stack();
  std::lock_guard<std::mutex> l(s.lock);
  std::erase_if(s.records, [heap](FilterData &d) {
    if (d.heap != heap) return false;
    FreeRecord(&d);
    return true;
  });
}

int32 FilterDataCount(void) {
  FilterStack &s = Stack();
  std::lock_guard<std::mutex> l(s.lock);
  return int32(s.records.size());
}

void FreeFilterData(void) {
  FilterStack &s = Stack();
  std::lock_guard<std::mutex> l(s.lock);
  for (FilterData &d : s.records) FreeRecord(&d);
  s.records.clear();
}
