// The run time of compiled event structures: the routine-table slots that
// take the next event of an event structure's queue and choose its case,
// finish an event, manage registration refnums (dynamic registration) and
// wait on several of them, and two small conversions; the cookie jars of
// registration refnums and user events.
#pragma once

#include "zr/cookie_jar.h"
#include "zr/occurrences.h"
#include "zr/type_desc.h"
#include "zr/types.h"

struct QE;
struct EventRec;

// Case table of an event structure, built by the compiler: a handle
// {i32 count, count entries}.
struct EventCaseEntry {
  int32 caseIndex;  // returned to the compiled code
  int32 refKind;    // kind of reference naming the source (static registration)
  int32 options;    // bit 0: lock the panel while the case runs
  int32 source;
  uInt32 type;
  int32 level;      // 1 application, 2 panel, 4 control
  int32 control;    // object offset in the panel heap, 0 for panel and application events
  int32 unused;
  int32 dynKey;     // 0 for static cases, else the key GetEventRTData is called with
};
static_assert(sizeof(EventCaseEntry) == 36);
struct EventCaseTable {
  int32 count;
  EventCaseEntry entries[1];
};
typedef EventCaseTable **EventCaseTableHandle;

// Event-structure information record: its occurrence, its case table.
struct EventStructInfo {
  Occurrence occurrence;
  EventCaseTableHandle cases;
};
static_assert(sizeof(EventStructInfo) == 8);

// Dynamic registration on a VI that is not running.
constexpr MgErr kErrDynRegisterIdleVI = 1027;

// Registration entry of a registration refnum (twelve words).
enum : int32 {
  kRegOptLockPanel = 0x1,  // lock the panel while the case runs
  kRegOptCallback = 0x2,   // register a callback VI instead of the queue
};
struct RegistrationEntry {
  uInt32 type;
  int32 source;
  int32 level;
  int32 options;
  UPtr td;            // type of the value to register (a private copy once registered)
  UPtr value;         // the wired value's address; a private deep copy once registered
  UPtr prevValue;     // the value registered before, 0 when none
  uInt32 callbackVI;  // callback VI reference
  UPtr callbackTD;
  UPtr callbackData;  // a private copy once registered
  UPtr prevCallbackData;
  int32 callbackWord;
};
// The information of a registration refnum: a DS handle.
struct RegistrationInfo {
  int32 queueId;
  int32 creationFlag;
  int32 count;
  RegistrationEntry entries[1];
};
typedef RegistrationInfo **RegistrationInfoHandle;
constexpr int32 kRegistrationInfoHeader = 12;
#if defined(__i386__)
static_assert(sizeof(RegistrationEntry) == 48);
static_assert(offsetof(RegistrationInfo, entries) == kRegistrationInfoHeader);
#endif

// The two cookie jars, made together at execution-engine start-up: 0, or
// 2 with neither left. Disposed together at shutdown.
[[nodiscard]] MgErr InitEventRefnumJars(void);
void DisposeEventRefnumJars(void);
CookieJar RegistrationRefnumJar(void);
CookieJar UserEventJar(void);
// Whether a value is a live registration refnum, a live user-event refnum.
Bool32 IsRegistrationRefnum(uInt32 refnum);
Bool32 IsUserEventRefnum(uInt32 refnum);

// Slot 697: the case index for the next event of the queue; -1 for a
// missing out pointer, information record or case table; -43 when there
// is nothing to run yet or no case matches (the record, if any, is then
// stored). viRecord's fifth word is the calling VI's panel heap.
extern "C" int32 GetEventRTData(const void *viRecord, const EventStructInfo *info, int32 queueId, EventRec **out,
                                int32 dynKey, OccurHdlr timeoutHandler);
// Slot 698: finishes the event (calls its callback first): 0.
extern "C" int32 EventStructDone(int32 queueId, EventRec *event, int32 unused1, int32 unused2, int32 discard,
                                 QE **waitingCell);
// Slot 736: picks, among the current queue and the refnums' queues, the
// one whose first event is oldest: the 1-based index of the refnum chosen,
// 0 when none was better than the current queue.
extern "C" int32 WaitOnRegistrationRefnums(int32 *queueId, int32 count, const uInt32 *refnums,
                                           RegistrationInfoHandle *info, uInt32 *type, int32 *source, int32 *level,
                                           int32 *reference);
// Slot 737: the registration of the refnum variable (made when it holds
// none): the handle, or null (entry count differs, or no memory).
extern "C" RegistrationInfoHandle GetRegistrationRefnum(int32 count, int32 creationFlag, uInt32 *refnum);
// Slot 738: moves the occurrence's watch from the previous refnums to the
// current ones where they differ: 0 (the count when it is not positive).
extern "C" int32 UpdateWatchedRefnums(int32 count, uInt32 *previous, const uInt32 *current, Occurrence occurrence);
// Slot 739: the result of disposing the cookie (1 for a dead refnum).
extern "C" MgErr DestroyRegistrationRefnum(uInt32 refnum, int32 force);
// Slot 740: registers (register 1) or unregisters the entries: 0, 1055 for
// a null handle or a bad queue id, 2 for a failed copy, or the first error.
extern "C" MgErr RegisterRegistrationEntries(RegistrationInfoHandle info, int32 doRegister);
// Slot 766: a new zero-filled DS pointer of 16 bytes holding a copy of
// source, also stored in *out.
extern "C" UPtr CopySixteenBytes(const void *source, UPtr *out);
// Slot 767: the event-type enumeration value of an event code (flag bits
// ignored); 0 for codes of 48 and above.
extern "C" void EventCodeToEventType(uInt32 code, uInt16 *value);

// Registers or unregisters the sources named by a reference value whose
// type is td (a refnum, or arrays of one dimension and clusters of them):
// 0, 1 for a malformed type, 1001, 1025, 1026, 1027, 1055 or the oracle's
// error.
[[nodiscard]] MgErr DynEventRegister(int32 queueId, int32 source, uInt32 type, int32 level, int32 options,
                                     const TypeDesc *td, const void *data, int32 doRegister, uInt32 callbackVI,
                                     int32 callbackWord1, int32 callbackWord2, const void *callbackArgs);

// Routine-table slots of event structures, registrations and user events.
enum : int32 {
  kSlotStaticEventRegister = 696,
  kSlotGetEventRTData = 697,
  kSlotEventStructDone = 698,
  kSlotWaitOnRegistrationRefnums = 736,
  kSlotGetRegistrationRefnum = 737,
  kSlotUpdateWatchedRefnums = 738,
  kSlotDestroyRegistrationRefnum = 739,
  kSlotRegisterRegistrationEntries = 740,
  kSlotCreateUserEvent = 741,
  kSlotDestroyUserEvent = 742,
  kSlotGenerateUserEvent = 743,
  kSlotCopySixteenBytes = 766,
  kSlotEventCodeToEventType = 767,
};

// The routine-table slots of the event-structure run time and user events.
void FillEventRoutineSlots(void **table);
