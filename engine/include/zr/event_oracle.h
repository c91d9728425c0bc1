// The event oracle: the one process-wide broker between the producers of
// events (panels, the application shell, user events, notifiers,
// automation sinks) and the event structures of running VIs.
//
// A consumer owns a queue (its id at least 1) and registers it for the
// events it wants; a producer asks IsEventRegistered before it builds an
// event, then hands the event to DispatchEvent, which puts a counted
// reference into every registered queue and fires the queues' observing
// occurrences. A filter event goes to one queue at a time: the next
// registered queue gets it when the previous one is done without discard.
//
// Registrations are kept per slot: slot 0 holds the events without a
// panel object (user events, notifiers, automation); a panel's slot
// belongs to its heap, a control's to the control, which must have an
// annex (its part 66).
//
// Locks, always taken in this order: the registration lock, the
// queue-table lock, one queue's lock. Debug builds check the order.
#pragma once

#include "zr/event_records.h"
#include "zr/objheap.h"
#include "zr/occurrences.h"
#include "zr/types.h"

struct VI;
struct QE;
class RemoteConnection;
struct RemoteRegistration;

// Queue states.
enum : int32 { kEvQueueInUse = 0, kEvQueueFree = 1, kEvQueueReleasePending = 2 };

// What a queue holds, for diagnostics and tests.
struct EventQueueInfo {
  int32 state;     // -1 for an id past the table
  int32 handlers;  // event structures holding the first event
  int32 queued;    // events queued
  int32 observers;
  int32 creationWord;
};

class EventOracle {
 public:
  // Start-up and shutdown of the execution engine: 0, or 2 when a lock
  // cannot be made (nothing is left behind). Uninit frees every queue and
  // slot.
  static MgErr Init(void);
  static void Uninit(void);

  // Queues. CreateQueue reuses the lowest free id; with an occurrence the
  // queue is observed by it. DestroyQueue frees the queue and removes its
  // registrations; a queue whose first event is still held stays until
  // that handler is done.
  static MgErr CreateQueue(int32 *queueId, Occurrence occ, int32 creationWord);
  static void DestroyQueue(int32 queueId, int32 force);
  // 0; 1 for an id past the table (reported).
  static int32 ObserveQueue(int32 queueId, Occurrence occ);
  static int32 UnobserveQueue(int32 queueId, Occurrence occ);
  static int32 QueueCount(void);
  static EventQueueInfo QueueInfo(int32 queueId);

  // Registration. With a callback VI (a VI reference; cbWord1 is the user
  // parameter handed to it) the VI is prepared for calling and runs for
  // each event the queue receives, in the dispatching thread. 0; 1 for an
  // invalid queue id or a callback VI that cannot be prepared (and for
  // UnregisterEvent an object without slot).
  static int32 RegisterEvent(int32 queueId, int32 source, uInt32 type, int32 level, int32 panelLock,
                             ObjHeap heap, int32 control, int32 ref, int32 callbackVI = 0, int32 cbWord1 = 0,
                             int32 cbWord2 = 0, int32 cbWord3 = 0);
  static int32 UnregisterEvent(int32 queueId, int32 source, uInt32 type, int32 level, ObjHeap heap,
                               int32 control, int32 ref);
  // Removes every registration made for the panel heap: 0; 1 for a null
  // heap (reported).
  static int32 UnregisterVI(ObjHeap heap);
  // Whether a queue is registered for (source, type, level) in the slot
  // (low 16 bits count); with a non-zero reference, one registered with it.
  static bool IsEventRegistered(int32 slot, int32 source, uInt32 type, int32 level, int32 ref);

  // Delivery. afterQueue -1 for a new event; a queue id continues a
  // filter event after that queue. 1 when a queue took the event.
  static int32 DispatchEvent(const EventRef &event, int32 slot, int32 afterQueue, int32 unused = 0);

  // Consumers; each call takes the queue-table lock itself. PeekQueue describes the first event without taking it; an
  // empty queue gives type 0, source 0, level 1, time 0, reference -1.
  static void PeekQueue(int32 queueId, uInt32 *type, int32 *source, int32 *level, uInt32 *time, int32 *ref);
  // The record of the first event, counting one more handler; null for
  // an empty queue (reported) or an id past the table. The record stays
  // valid until the handler is done with it.
  static EventRec *GetFrontEvent(int32 queueId);
  // The reference through which the queue received its first event.
  static int32 FrontEventRef(int32 queueId);
  // Finishes the first event of the queue: with discard, or when no
  // further queue takes a filter event, the event leaves the queue; the
  // waiting element (the cell's QE) is cleared and put back on its run
  // queue once the event is completely processed.
  static void DoneProcessingEvent(int32 queueId, int32 discard, QE **waitingCell);

  // A run of dynamic registrations: the calling thread takes the
  // registration lock once and becomes its owner, so the oracle calls it
  // makes meanwhile do not lock again. Suspend/Resume release and retake
  // it around calls out of the engine.
  static void BeginDynamicRegistration(void);
  static void SuspendDynamicRegistration(void);
  static void ResumeDynamicRegistration(void);
  static void EndDynamicRegistration(void);

  // Slots of panels and controls (0: none). A control of class kind 100
  // counts as its inner control (part 8010).
  static int32 PanelSlot(ObjHeap heap);
  static int32 ControlSlot(ObjHeap heap, int32 control);

  // Panel locks held while a locking event is queued or handled: each
  // raises or lowers the event-lock count of the panel's VI; the last
  // unlock posts application event 56 for the panel's window unless quiet.
  static void LockPanelForEvent(ObjHeap heap);
  static void UnlockPanelForEvent(ObjHeap heap, int32 quiet);

  // Remote panels (zr/event_remote.h). Client side: RegisterRemote mirrors
  // a registration of the server (op 51) for the panel heap and control,
  // under queue 0, and records the server's slot with the connection: 0,
  // or 1 when nothing was registered. UnregisterRemote removes one (op
  // 52): 0; 1 when the object has no slot. SendQueuedMsg sends the oldest
  // message queued for the heap: 1 when one was sent. Server side:
  // ResendRegistrations sends op 51 for every handler of the panel heap's
  // slots when the connection's client takes control of the panel.
  static int32 RegisterRemote(RemoteConnection *conn, const RemoteRegistration &words, ObjHeap heap, int32 control);
  static int32 UnregisterRemote(int32 queueId, int32 source, uInt32 type, ObjHeap heap, int32 control, int32 level);
  static int32 SendQueuedMsg(ObjHeap heap);
  static void ResendRegistrations(RemoteConnection *conn, ObjHeap heap);
};

// Releases the event locks the VI's panel holds, so that input deferred
// for an event structure is not left waiting on a closed panel.
void ClearPanelLocks(VI *vi);
// The VI's event-lock count.
int32 PanelEventLocks(const VI *vi);

