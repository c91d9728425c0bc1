// Event records: the vocabulary that names an event (source kind, type
// code, object level), the record of each kind (a common header followed
// by the kind's own fields), the holder that owns one record and frees
// what it owns, and the counted handle through which producers, queues and
// event structures share a holder.
//
// The records are laid out as the clusters of the built-in event types
// (EventDataTD): packed, the header as eleven 32-bit words.
#pragma once

#include <atomic>
#include <new>
#include <utility>

#include "zr/events.h"
#include "zr/objheap.h"
#include "zr/path.h"
#include "zr/type_desc.h"
#include "zr/types.h"

// ---------------------------------------------------------------------
// Vocabulary

// Source kinds (m_eSource). Refnum classes use the number of their class.
enum : int32 {
  kEvSrcUI = 0,           // the engine's own windows and controls
  kEvSrcAutomation = 1,   // automation event sinks
  kEvSrcNotifier = 17,    // notifier events
  kEvSrcUserEvent = 25,   // user events
};

// Object levels (m_flags).
enum : int32 {
  kEvLevelNone = 0,
  kEvLevelApp = 1,
  kEvLevelPanel = 2,
  kEvLevelControl = 4,
};

// Type codes (m_eType): bit 30 marks a notify event, bit 31 a filter event.
enum : uInt32 {
  kEvNotifyBit = 0x40000000u,
  kEvFilterBit = 0x80000000u,
  kEvCodeMask = 0x3FFFFFFFu,

  kEvTypeTimeout = 0x40000001u,
  kEvTypeValueChange = 0x40000002u,
  kEvTypePanelClose_ = 0x80000003u,  // Panel Close?
  kEvTypeAppExit_ = 0x80000004u,     // Application Exit?
  kEvTypeMenuSelUser = 0x40000005u,
  kEvTypeMenuSelApp_ = 0x80000006u,  // Menu Selection? (App)
  kEvTypeMouseDown_ = 0x80000007u,   // Mouse Down?
  kEvTypeMouseUp = 0x40000008u,
  kEvTypeMouseMove = 0x40000009u,
  kEvTypeKeyDown_ = 0x8000000Au,     // Key Down?
  kEvTypeKeyRepeat_ = 0x8000000Bu,   // Key Repeat?
  kEvTypeKeyUp = 0x4000000Cu,
  kEvTypeListboxDblClick = 0x4000000Du,
  kEvTypeMouseLeave = 0x4000000Eu,
  kEvTypeMouseEnter = 0x4000000Fu,
  kEvTypeTreeItemOpen_ = 0x80000010u,   // Tree Item Open?
  kEvTypeTreeItemClose_ = 0x80000011u,  // Tree Item Close?
  kEvTypeMouseDown = 0x40000012u,
  kEvTypePanelResize = 0x40000013u,
  kEvTypeTreeDrop_ = 0x80000014u,  // Tree Drop?
  kEvTypeTreeDrag_ = 0x80000015u,  // Tree Drag?
  kEvTypeTreeDblClick = 0x40000016u,
  kEvTypeKeyDown = 0x40000017u,
  kEvTypeKeyRepeat = 0x40000018u,
  kEvTypePanelClose = 0x40000019u,
  kEvTypeAppExit = 0x4000001Au,
  kEvTypeMenuSelApp = 0x4000001Bu,
  kEvTypeTreeDrop = 0x4000001Cu,
  kEvTypeTreeDrag = 0x4000001Du,
  kEvTypeTreeItemOpen = 0x4000001Eu,
  kEvTypeTreeItemClose = 0x4000001Fu,
  kEvTypeMenuActivation_ = 0x80000020u,  // Menu Activation?
  kEvTypeAppString = 0x40000021u,
  kEvTypeAppNoData = 0x40000022u,
  kEvTypeAppRect = 0x40000023u,
  kEvTypePanelNoData = 0x40000024u,
  kEvTypeScaleRange = 0x40000025u,
  kEvTypeOpenDocument_ = 0x80000040u,  // the application's open-document filter
  kEvTypeUserEvent = 1000,             // user events and notifier events
};

// A source-0 filter event (its default action waits for the reply).
inline bool EvIsUIFilter(int32 source, uInt32 type) { return source == kEvSrcUI && (type & kEvFilterBit); }

// ---------------------------------------------------------------------
// Records

#pragma pack(push, 1)

// The common header.
struct EventRec {
  ObjHeap m_heap;        // panel heap of the event, or null
  int32 m_ddo;           // control (object offset in m_heap), or 0
  int32 m_viRefC;        // reference of the panel's VI, set on dispatch
  int32 m_flags;         // object level
  void (*m_callback)(void *arg);  // called when an event structure finishes the event
  void *m_cbarg;
  int32 m_seq;           // filter sequence number, 0 otherwise
  int32 m_eSource;
  uInt32 m_eType;
  uInt32 m_time;         // MilliSecs at creation
  int32 m_ref;           // reference of the receiving registration
};
static_assert(sizeof(EventRec) == 44);

// Modifier flags of mouse and key records: the pair {menu key or command,
// bit 5} followed by five flags, one byte each.
struct EvModifiers {
  uInt8 pair[2];
  uInt8 flags[5];
};
static_assert(sizeof(EvModifiers) == 7);
// Mouse records take bit 11 as the first flag, key records bit 7.
EvModifiers EvModifiersFrom(uInt32 modifierWord, int32 firstBit);

struct AppExitEventRec {
  EventRec hdr;
  uInt8 shellFlag;
};
struct ValueChangeEventRec {
  EventRec hdr;
  UPtr oldValue;  // owned, the value before the change
  UPtr newValue;  // owned, a deep copy of the current value
  TypeDesc *td;   // owned private copy of the control's descriptor
};
struct MenuSelectionEventRec {
  EventRec hdr;
  int32 menuRef;
  LStrHandle itemTag;   // owned
  LStrHandle itemPath;  // owned
};
struct MouseEventRec {
  EventRec hdr;
  int32 h, v;
  int16 button;
  EvModifiers mods;
};
struct MousePosEventRec {
  EventRec hdr;
  int32 h, v;
};
struct KeyEventRec {
  EventRec hdr;
  int16 character;
  int16 vkey;      // event key value ("zreventvkey.ctl")
  int16 keyWord3;  // third word of the engine key event
  EvModifiers mods;
  int32 focusRef;  // object reference of the key focus, 0 when none
};
struct KeyUpEventRec {
  EventRec hdr;
  int16 character;
  EvModifiers mods;
  int32 focusRef;
};
struct ListboxClickEventRec {
  EventRec hdr;
  int32 h, v;
  int16 button;  // always 1
  EvModifiers mods;
  int32 item;
};
struct TreeItemEventRec {
  EventRec hdr;
  LStrHandle itemTag;  // owned
};
struct TreeDropEventRec {
  EventRec hdr;
  LStrHandle text1, text2;  // owned
  uInt8 flag;
  uInt8 flags[5];
};
struct PanelResizeEventRec {
  EventRec hdr;
  int16 oldBounds[4];  // left, top, right, bottom
  int16 newBounds[4];
  int32 panelState;
  int32 sizeAction;
};
struct TreeDragEventRec {
  TreeDropEventRec drop;
  uInt8 dragFlag;  // always 1
};
struct TreeClickEventRec {
  EventRec hdr;
  int32 h, v;
  int16 button;  // always 1
  EvModifiers mods;
  LStrHandle itemTag;  // owned
};
struct MenuActivationEventRec {
  EventRec hdr;
  int32 menuRef;
};
struct ScaleRangeEventRec {
  EventRec hdr;
  int16 scaleId;
  int32 word;      // given by the caller
  int32 graphRef;  // object reference of the graph
  double range[5];  // minimum, maximum, increment, minor increment, start
};
struct StringEventRec {
  EventRec hdr;
  LStrHandle text;  // owned
  int32 word;
};
struct RectEventRec {
  EventRec hdr;
  int16 bounds[4];  // left, top, right, bottom
};
struct PathEventRec {
  EventRec hdr;
  Path path;  // owned
};

// The data type of a user event: {count, private descriptor copy}; the
// refnum holds one count and every generated event still queued another.
struct UserEventType {
  std::atomic<int32> count;
  TypeDesc *td;
};
// A new holder with count 1 and a private copy of the descriptor; null
// when memory runs out.
UserEventType *NewUserEventType(const TypeDesc *td);
// Raises the count unless it has already fallen to 0 (the holder is
// being freed): true when a count was taken.
bool UserEventTypeTryRetain(UserEventType *t);
// Lowers the count; at 0 frees the descriptor copy and the holder.
void UserEventTypeRelease(UserEventType *t);

struct UserEventRec {
  EventRec hdr;
  UPtr data;              // owned copy of the value
  UserEventType *utype;   // one count held
};
struct AutomationEventRec {
  EventRec hdr;
  int32 word;
  void *eventData;  // the sink's event data, not owned
};
struct RefnumClassEventRec {
  EventRec hdr;
  int32 ref;
  UPtr data;      // owned, freed by td
  TypeDesc *td;   // not owned
};

#pragma pack(pop)

// Record kinds; the first sixteen are the kinds of the flat form and
// index the built-in event descriptors (EventDataTD), path is 17.
enum EventRecordKind : int32 {
  kEvRecHeaderOnly = 0,
  kEvRecAppExit = 1,
  kEvRecValueChange = 2,
  kEvRecMenuSelection = 3,
  kEvRecMouse = 4,
  kEvRecMousePos = 5,
  kEvRecKey = 6,
  kEvRecKeyUp = 7,
  kEvRecListboxClick = 8,
  kEvRecTreeItem = 9,
  kEvRecTreeDrop = 10,
  kEvRecPanelResize = 11,
  kEvRecTreeDrag = 12,
  kEvRecTreeClick = 13,
  kEvRecMenuActivation = 14,
  kEvRecScaleRange = 15,
  kEvRecPath = 17,
  // Kinds without a flat form.
  kEvRecString = 100,
  kEvRecRect,
  kEvRecUserEvent,
  kEvRecAutomation,
  kEvRecRefnumClass,
};

// Sets heap, control, time stamp (MilliSecs), source, type and level and
// clears the other header fields.
void InitEventRec(EventRec *rec, ObjHeap heap, int32 control, int32 source, uInt32 type, int32 level);

// ---------------------------------------------------------------------
// Holders

// An event holder: one record, polymorphic in what its destructor frees.
class AbstractEvent {
 public:
  virtual ~AbstractEvent() = default;
  virtual EventRec *Record() = 0;
  virtual EventRecordKind Kind() const = 0;
  ObjHeap Heap() { return Record()->m_heap; }
  int32 DDO() { return Record()->m_ddo; }
  int32 Ref() { return Record()->m_ref; }
  uInt32 EType() { return Record()->m_eType; }
  void SetVIRefC(int32 ref) { Record()->m_viRefC = ref; }
  bool VIRefCIs(int32 ref) { return Record()->m_viRefC == ref; }
  int32 ESource() { return Record()->m_eSource; }
  int32 Flags() { return Record()->m_flags; }
  // Writes the header to the debug log, one line per field.
  void LogHeader();
  void SetSequence(int32 seq) { Record()->m_seq = seq; }
  int32 Sequence() { return Record()->m_seq; }
};

// Frees what a record of the kind owns (the per-kind destructors).
void FreeEventRecord(ValueChangeEventRec *r);
void FreeEventRecord(MenuSelectionEventRec *r);
void FreeEventRecord(TreeItemEventRec *r);
void FreeEventRecord(TreeDropEventRec *r);
void FreeEventRecord(TreeDragEventRec *r);
void FreeEventRecord(TreeClickEventRec *r);
void FreeEventRecord(StringEventRec *r);
void FreeEventRecord(PathEventRec *r);
void FreeEventRecord(UserEventRec *r);
void FreeEventRecord(RefnumClassEventRec *r);
template <typename R>
inline void FreeEventRecord(R *) {}

// Duplicates what a record owns, into a copy that already holds the
// same bytes: 0 or 2 (then the copy owns nothing).
MgErr DuplicateEventRecord(ValueChangeEventRec *r);
MgErr DuplicateEventRecord(MenuSelectionEventRec *r);
MgErr DuplicateEventRecord(TreeItemEventRec *r);
MgErr DuplicateEventRecord(TreeDropEventRec *r);
MgErr DuplicateEventRecord(TreeDragEventRec *r);
MgErr DuplicateEventRecord(TreeClickEventRec *r);
MgErr DuplicateEventRecord(StringEventRec *r);
MgErr DuplicateEventRecord(PathEventRec *r);
MgErr DuplicateEventRecord(UserEventRec *r);
template <typename R>
inline MgErr DuplicateEventRecord(R *) { return kErrNone; }

template <typename R, EventRecordKind K>
class EventHolder final : public AbstractEvent {
 public:
  // The record this holder keeps and its kind, for code that builds a
  // holder from a record read elsewhere.
  using RecordType = R;
  static constexpr EventRecordKind kRecordKind = K;

  // Takes over what the record owns.
  explicit EventHolder(const R &rec) : rec_(rec) {}
  ~EventHolder() override { FreeEventRecord(&rec_); }
  EventHolder(const EventHolder &) = delete;
  EventHolder &operator=(const EventHolder &) = delete;
  EventRec *Record() override { return reinterpret_cast<EventRec *>(&rec_); }
  EventRecordKind Kind() const override { return K; }
  R &Rec() { return rec_; }

 private:
  R rec_;
};

using HeaderOnlyEvent = EventHolder<EventRec, kEvRecHeaderOnly>;
using AppExitEvent = EventHolder<AppExitEventRec, kEvRecAppExit>;
using ValueChangeEvent = EventHolder<ValueChangeEventRec, kEvRecValueChange>;
using MenuSelectionEvent = EventHolder<MenuSelectionEventRec, kEvRecMenuSelection>;
using MouseEvent = EventHolder<MouseEventRec, kEvRecMouse>;
using MousePosEvent = EventHolder<MousePosEventRec, kEvRecMousePos>;
using KeyEvent = EventHolder<KeyEventRec, kEvRecKey>;
using KeyUpEvent = EventHolder<KeyUpEventRec, kEvRecKeyUp>;
using ListboxClickEvent = EventHolder<ListboxClickEventRec, kEvRecListboxClick>;
using TreeItemEvent = EventHolder<TreeItemEventRec, kEvRecTreeItem>;
using TreeDropEvent = EventHolder<TreeDropEventRec, kEvRecTreeDrop>;
using PanelResizeEvent = EventHolder<PanelResizeEventRec, kEvRecPanelResize>;
using TreeDragEvent = EventHolder<TreeDragEventRec, kEvRecTreeDrag>;
using TreeClickEvent = EventHolder<TreeClickEventRec, kEvRecTreeClick>;
using MenuActivationEvent = EventHolder<MenuActivationEventRec, kEvRecMenuActivation>;
using ScaleRangeEvent = EventHolder<ScaleRangeEventRec, kEvRecScaleRange>;
using PathEvent = EventHolder<PathEventRec, kEvRecPath>;
using StringEvent = EventHolder<StringEventRec, kEvRecString>;
using RectEvent = EventHolder<RectEventRec, kEvRecRect>;
using UserEvent = EventHolder<UserEventRec, kEvRecUserEvent>;
using AutomationEvent = EventHolder<AutomationEventRec, kEvRecAutomation>;
using RefnumClassEvent = EventHolder<RefnumClassEventRec, kEvRecRefnumClass>;

// A holder owning a copy of the record: what the record owns is
// duplicated; null when memory runs out.
template <typename H, typename R>
inline H *CopyEventHolder(const R &rec) {
  R copy = rec;
  if (DuplicateEventRecord(&copy) != kErrNone) return nullptr;
  return new (std::nothrow) H(copy);
}

// ---------------------------------------------------------------------
// Counted handle

// A counted handle to a holder: one heap block {count, holder}. Copies
// share the block and raise the count atomically; the last release
// destroys the holder and frees the block.
template <typename T>
class RefCountedPtr {
 public:
  RefCountedPtr() = default;
  // Takes ownership of the holder with count 1; an empty handle when
  // holder is null or the block cannot be allocated (then the holder is
  // destroyed).
  static RefCountedPtr Adopt(T *holder) {
    RefCountedPtr p;
    if (!holder) return p;
    p.b_ = new (std::nothrow) Block{{1}, holder};
    if (!p.b_) delete holder;
    return p;
  }
  RefCountedPtr(const RefCountedPtr &o) : b_(o.b_) {
    if (b_) b_->count.fetch_add(1, std::memory_order_relaxed);
  }
  RefCountedPtr(RefCountedPtr &&o) noexcept : b_(std::exchange(o.b_, nullptr)) {}
  RefCountedPtr &operator=(RefCountedPtr o) noexcept {
    std::swap(b_, o.b_);
    return *this;
  }
  ~RefCountedPtr() { Reset(); }
  void Reset() {
    Block *b = std::exchange(b_, nullptr);
    if (b && b->count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      delete b->holder;
      delete b;
    }
  }
  T *get() const { return b_ ? b_->holder : nullptr; }
  T *operator->() const { return get(); }
  explicit operator bool() const { return b_ != nullptr; }
  int32 Count() const { return b_ ? b_->count.load(std::memory_order_relaxed) : 0; }

 private:
  struct Block {
    std::atomic<int32> count;
    T *holder;
  };
  Block *b_ = nullptr;
};

using EventRef = RefCountedPtr<AbstractEvent>;

// The built-in cluster type of a record kind (flat kinds and path), null
// for the kinds without one.
const TypeDesc *EventRecordTD(EventRecordKind kind);

// ---------------------------------------------------------------------
// Producers in the execution engine

struct WEventRec;

// 1 when the panel heap wants events of its controls: an 'FPHP' heap
// whose VI is running (any of execution-state bits 1 to 3 set); else 0.
int32 FPHeapWantsEvents(ObjHeap heap);

// One entry of an object path, from the panel down to a changed object.
struct EvObjPathEntry {
  int32 object;
  uInt32 tag;  // 'DDO ' for data-display objects, 'SUBP' for a subpanel
  int32 word2, word3;
};
// Raises Value Change for the changed control (the path's innermost
// object) and then for each qualifying container outwards, each when
// registered, stopping at a subpanel boundary.
void GenerateEvent(ObjHeap heap, const EvObjPathEntry *path, int32 count, int32 acrossSubpanels);

// Engine key events: kinds 6 key down, 7 repeat, 8 up; 58 and 59 keys
// re-posted after a control-level filter, 60 and 61 after a panel-level
// one. The key data: character (i16) at 16, engine key code (i16) at 18,
// the third word (i16) at 20, the modifier word (u32) at 24. Kinds 6 to 8
// are those of zr/events.h.
enum : int32 { kEvtKeyDownAfterCtl = 58, kEvtKeyRepeatAfterCtl = 59, kEvtKeyDownAfterPanel = 60,
               kEvtKeyRepeatAfterPanel = 61 };
enum : int32 { kKeyEvChar = 16, kKeyEvCode = 18, kKeyEvWord3 = 20, kKeyEvModifiers = 24 };
// Raises the key events of the panel and of its focus control (0: none):
// 1 when a registered filter withholds the key until it completes, else 0.
int32 GenerateKeyEvents(const WEventRec *key, ObjHeap heap, int32 focus);
// Raises Mouse Enter (entered) or Mouse Leave for the panel when its
// running VI has that event registered.
void GeneratePanelMouseCrossing(ObjHeap heap, int32 entered);

// The event key value ("zreventvkey.ctl") of an engine key code, and the
// engine key code of an event key value.
int32 EventKeyValue(int32 engineKeyCode);
int32 EngineKeyCode(int32 eventKeyValue);
