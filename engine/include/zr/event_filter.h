// Filter events and their completion. A producer of a filter event does
// not perform the user's action: it pushes the action's data onto the
// filter-data stack and dispatches the event. Each registered event
// structure in turn may change the event's fields or discard it; after
// the last one ProcessFilterEvent performs the action on the
// user-interface thread with the values as the handlers left them, or
// drops it. Application Exit uses the same completion so that quitting
// waits for every handler; inside a mouse-tracking loop the loop itself
// completes the event.
//
// Data and event are paired by the event's sequence number: the
// dispatcher stamps the newest record of the event's heap with it.
#pragma once

#include "zr/event_records.h"
#include "zr/events.h"
#include "zr/types.h"

struct QE;

// Engine events the completion posts.
enum : int32 {
  kEvtUnlockPanel = 56,          // deferred input of the panel resumes
  kEvtPanelCloseRequest = 57,         // close the panel's window
  kEvtMenuCommand = 64,          // three menu words at 16, 20, 24
  kEvtMenuActivateWord = 66,     // the activation word at 16
  kEvtMenuActivateMenus = 67,    // the menu words at 16, 20, 24
  kEvtOpenDocumentFiltered = 68, // the open-document event passed its filter
  kEvtMouseDownFiltered = 0x3E,  // mouse down re-posted after its filter
  kEvtMouseDownFiltered2 = 0x3F, // the same for button 2
};

// Engine mouse events: position (i32 each) at 16 and 20, button (i16) at
// 24, modifier word (u32) at 26.
enum : int32 { kMouseEvH = 16, kMouseEvV = 20, kMouseEvButton = 24, kMouseEvModifiers = 26 };

// The button bits of an engine modifier word, for buttons 1, 2 and 3.
constexpr uInt32 kMouseButtonBits[3] = {0x0400, 0x4000, 0x2000};
constexpr uInt32 kMouseButtonMask = 0x6400;
// The modifier word of a re-posted mouse down: the record's modifier
// flags over the pushed word, whose button bits other than the pushed
// button's survive, with the record's button bit added.
uInt32 FilteredMouseModifiers(uInt32 pushedWord, int32 pushedButton, int32 recordButton, const EvModifiers &mods);
// The modifier word with the seven flag bits taken from mods (the first
// flag at firstBit: 11 for mouse records, 7 for key records).
uInt32 EvModifiersInto(uInt32 word, const EvModifiers &mods, int32 firstBit);

// What a record of the filter-data stack holds, by the push that made it.
enum FilterDataKind : int32 {
  kFilterKey,
  kFilterMenuActivation,
  kFilterMenuSelection,
  kFilterMouse,
  kFilterPanelClose,
  kFilterOpenDocument,
  kFilterAppExit,
  kFilterTree,
};

struct FilterData {
  ObjHeap heap;    // the panel of the event
  ObjHeap target;  // the panel unlocked after the action (usually heap)
  int32 seq;       // 0 until the event is dispatched
  FilterDataKind kind;
  WEventRec event;    // key, menu, panel close and open-document events as pushed
  int32 reKind;       // key: 58 to 61, the kind the key is re-posted with
  int32 selStart;     // key: the focus text's selection (0 and 0x7FFFFFFF without text)
  int32 selEnd;
  int32 focus;        // key: the panel's focus word
  int32 menuFlag;     // menu activation: 1 for a kind-1 event
  WindHandle window;  // mouse: the target window
  int32 h, v;         // mouse
  int32 button;       // mouse
  uInt32 modifiers;   // mouse
  Path path;          // open document: owned copy of the event's path
};

// The filter-data stack. The pushes give 0 (1 with a report for an
// engine event of the wrong kind, 2 without memory).
// PushKeyData: kinds 6 and 7; controlLevel selects re-post kinds 58/59,
// else 60/61. selStart and selEnd of the focus text, 0 and 0x7FFFFFFF
// without one.
int32 PushKeyData(ObjHeap heap, const WEventRec *key, int32 controlLevel, int32 selStart = 0,
                  int32 selEnd = 0x7FFFFFFF, int32 focusWord = 0);
// Kind 6 keeps three words of the event, kind 1 one word with flag 1.
int32 PushMenuActivationData(ObjHeap heap, const WEventRec *menu);
int32 PushMenuSelectionData(ObjHeap heap, int32 w1, int32 w2, int32 w3);
// window 0 stands for the heap's panel window.
int32 PushMouseData(ObjHeap heap, WindHandle window, int32 h, int32 v, int32 button, uInt32 modifiers);
int32 PushPanelCloseData(ObjHeap heap, int32 word);
int32 PushOpenDocumentData(ObjHeap heap, const WEventRec *openDoc);
int32 PushAppExitData(ObjHeap heap);
int32 PushTreeData(ObjHeap heap);
// Stamps the newest record of the heap with the sequence number.
void SetFilterSequence(ObjHeap heap, int32 seq);
// Copies out and removes the first record (from the bottom) carrying the
// sequence number: 0, or 1 when none does (the out record then owns
// nothing). The caller frees out->path.
int32 PopFilterData(ObjHeap heap, FilterData *out, int32 seq);
// Removes every record of the heap.
void DropFilterData(ObjHeap heap);
// Records on the stack (diagnostics and tests).
int32 FilterDataCount(void);
// Frees the stack (the oracle's shutdown).
void FreeFilterData(void);

// The completion, on the user-interface thread. ProcessFilterReply is the
// procedure the oracle posts when the last queue finished a filter event
// (or an Application Exit): a, b, c, d are the discard flag, the heap, the
// queue id and the waiting element's cell.
void ProcessFilterReply(intptr_t discard, intptr_t heap, intptr_t queueId, intptr_t waitingCell);
// post 1: the engine events of the action are posted, else sent.
void ProcessFilterEvent(int32 discard, const EventRef &event, int32 queueId, QE **waitingCell, int32 post);

// Mouse-tracking loops. TrackingLoopBegin/End bracket a loop of the
// heap's panel; a filter event of that panel raised meanwhile is
// completed by the loop.
void TrackingLoopBegin(ObjHeap heap);
void TrackingLoopEnd(void);
int32 TrackingDepth(void);
// Called by the dispatcher for a new filter event of a panel.
void NoteTrackingFilter(ObjHeap heap);
// 1 when the loop's event was replaced by the completed filter event.
int32 ProcessTrackingFilter(ObjHeap heap, WEventRec *loopEvent);
void FinishTrackingFilter(void);
// Whether a completed filter event waits in the tracking-loop slot.
bool TrackingSlotHoldsEvent(void);
bool TrackingFilterPending(void);
// Frees the slot (the oracle's shutdown).
void ResetTrackingState(void);

// Engine events withheld while a tracking loop runs. An event of kind 3,
// 4 or 11 replaces the last stored one of the same kind and heap.
void TrackingEventPush(const WEventRec *event, ObjHeap heap);
int32 TrackingEventAny(ObjHeap heap, int32 any);
// 1 with the oldest event (of the heap unless any), 0 when none (reported).
int32 TrackingEventPop(WEventRec *out, ObjHeap heap, int32 any);
void DropTrackingEvents(ObjHeap heap);
