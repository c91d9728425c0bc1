// The records that compiled VI code shares with the execution engine: the
// execution context handed to every clump, queue elements, run queues, the
// entry record and parameter table in a data space, and the offsets of the
// data-space header that the queue operations read. Compiled code reads
// these at fixed byte offsets, so every offset is written out here once, as
// a number that both C++ and the assembler thunks use (this header is
// included by the .S files, which see only the numbers).
#pragma once

// Execution context ('ECTX'), 100 bytes.
#define ZR_ECTX_TAG 0
#define ZR_ECTX_PREQ 4
#define ZR_ECTX_SYSTEM 8
#define ZR_ECTX_GROUP 12
#define ZR_ECTX_CURRENT 16
#define ZR_ECTX_HELD 20
#define ZR_ECTX_SLICE 24
#define ZR_ECTX_THREAD 28
#define ZR_ECTX_IN_LOOP 32
#define ZR_ECTX_RUNNING 36
#define ZR_ECTX_IN_OUTSIDE_CODE 40
#define ZR_ECTX_UNUSED 44
#define ZR_ECTX_PRIORITY 52
#define ZR_ECTX_THREAD_INDEX 56
#define ZR_ECTX_INFO 60
#define ZR_ECTX_OWN_INDEX 64
#define ZR_ECTX_NEXT_FREE 68
#define ZR_ECTX_AWAITED 72
#define ZR_ECTX_ERROR 76
#define ZR_ECTX_COM_MODE 80
#define ZR_ECTX_PARKED 84
#define ZR_ECTX_START 88
#define ZR_ECTX_YIELD_MODE 92
#define ZR_ECTX_WAKE_EVENT 96
#define ZR_ECTX_SIZE 100

// Queue element, 48 bytes.
#define ZR_QE_NEXT 0
#define ZR_QE_PARAMS 4
#define ZR_QE_DATA_SPACE 8
#define ZR_QE_CODE 12
#define ZR_QE_AWAITED 16
#define ZR_QE_AUX 20
#define ZR_QE_RUNNING_CTX 24
#define ZR_QE_HOME_CTX 28
#define ZR_QE_FIRE_COUNT 32
#define ZR_QE_LIST 36
#define ZR_QE_STATE 37
#define ZR_QE_KIND 38
#define ZR_QE_STAGE 39
#define ZR_QE_INDEX 40
#define ZR_QE_HOLD 44
#define ZR_QE_SIZE 48
// The kind byte of an element whose data space is being reset.
#define ZR_QE_KIND_RESETTING 1

// Priority lists ('EXEQ'): a 12-byte head, then a head and a tail pointer
// per list.
#define ZR_EXECQ_TAG 0
#define ZR_EXECQ_LISTS 4
#define ZR_EXECQ_COUNT 8
#define ZR_EXECQ_HEADS 12

// Run queue of an execution system ('PREQ'), 44 bytes.
#define ZR_PREQ_TAG 0
#define ZR_PREQ_SYSTEM 4
#define ZR_PREQ_MAIN 8
#define ZR_PREQ_WAKE_HOOK 12
#define ZR_PREQ_LOCK 16
#define ZR_PREQ_WAITING 20
#define ZR_PREQ_DEFERRED 24
#define ZR_PREQ_DEFERRED_FLAG 28
#define ZR_PREQ_MERGE_TOGGLE 32
#define ZR_PREQ_THREADS 36
#define ZR_PREQ_CONTEXTS 40
#define ZR_PREQ_SIZE 44

// Entry record of a data space ('VENT'), 72 bytes.
#define ZR_VENT_RIGHTS 0
#define ZR_VENT_MESSAGE_LOCK 4
#define ZR_VENT_WAIT_LIST 8
#define ZR_VENT_CALLER 12
#define ZR_VENT_ENTRY_QE 16
#define ZR_VENT_CALLEE_QUEUE 64
#define ZR_VENT_TAG 68
#define ZR_VENT_SIZE 72
// The tag word 'VENT' as it lies in memory.
#define ZR_VENT_TAG_WORD 0x544E4556

// Parameter table ('PTAB'): seven header words, then an 8-byte entry per
// connector.
#define ZR_PTAB_VI 4
#define ZR_PTAB_FLAGS 12
#define ZR_PTAB_SOURCE 16
#define ZR_PTAB_TAG 20
#define ZR_PTAB_WORD6 24
#define ZR_PTAB_ENTRIES 28

// Aligned buffer ('FAKE'), standing in for a handle: its first word is the
// aligned data pointer, as a handle's first word points at its block. The
// descriptor handle of a data space built in one follows the seven words.
#define ZR_FAKE_DATA 0
#define ZR_FAKE_SELF 4
#define ZR_FAKE_TAG 8
#define ZR_FAKE_RAW 12
#define ZR_FAKE_SIZE 16
#define ZR_FAKE_ALIGNMENT 20
#define ZR_FAKE_CAPACITY 24
#define ZR_FAKE_TYPE_DESC 28
#define ZR_FAKE_RECORD_SIZE 32

// Front-panel data controller: a 60-byte entry of a data space's controller
// table, written by the compiler and completed by the data-space layout.
#define ZR_FPDCO_INDEX 0
#define ZR_FPDCO_FLAGS 2
#define ZR_FPDCO_INIT_BYTE 4
#define ZR_FPDCO_FIFTH_COPY 5
#define ZR_FPDCO_CONNECTOR 7
#define ZR_FPDCO_HEADER 8
#define ZR_FPDCO_TYPE_INDEX 12
#define ZR_FPDCO_DATA_SIZE 16
#define ZR_FPDCO_BOUND 20
#define ZR_FPDCO_PANEL_UPDATE 21
#define ZR_FPDCO_INDICATOR 22
#define ZR_FPDCO_DATA 24
#define ZR_FPDCO_TRANSFER 28
#define ZR_FPDCO_SLOT 32
#define ZR_FPDCO_ELEMENT_SIZE 36
#define ZR_FPDCO_KEEP_SLOT 40
#define ZR_FPDCO_FORCED_WRITE 41
#define ZR_FPDCO_FIRST_ELEMENT 42
#define ZR_FPDCO_DIMS 43
#define ZR_FPDCO_COPY_PROC 44
#define ZR_FPDCO_FLAGS_BYTE 47
#define ZR_FPDCO_OWN_COPY 48
#define ZR_FPDCO_COPY_IN 52
#define ZR_FPDCO_COPY_OUT 56
#define ZR_FPDCO_SIZE 60
// The 12-byte transfer header in front of a controller's data.
#define ZR_XFER_PANEL_WAITING 0
#define ZR_XFER_DIAGRAM_WAITING 1
#define ZR_XFER_DISPLAY_PENDING 2
#define ZR_XFER_SHOW_STATE 3
#define ZR_XFER_LOCK 4
#define ZR_XFER_CHANGED 8
#define ZR_XFER_REMOTE_OR_DIALOG 9
#define ZR_XFER_INIT_COPY 11
#define ZR_XFER_SIZE 12

// Unit access record ('UACC'), 20 bytes: tag, lock, execution-system group
// (-1 none), holder, wait list.
#define ZR_UACC_TAG 0
#define ZR_UACC_LOCK 4
#define ZR_UACC_GROUP 8
#define ZR_UACC_HOLDER 12
#define ZR_UACC_WAIT_LIST 16
#define ZR_UACC_SIZE 20

// The data-space header, 336 bytes: the first element of every data
// space's type map. Words written by the VI record and loader side first,
// then the execution engine's.
#define ZR_DS_SHARED_BLOCK 0
#define ZR_DS_TYPE_MAP 4
#define ZR_DS_SELF_HANDLE 8
#define ZR_DS_VI 12
#define ZR_DS_PANEL_HEAP 16
#define ZR_DS_NEXT_CLONE 20
#define ZR_DS_TAG 24
// 28 header bytes directly after the tag, in this order.
#define ZR_DS_ATTENTION 28
#define ZR_DS_OPEN_PANEL 29
#define ZR_DS_SUSPEND 30
#define ZR_DS_CALLER_FLAGS 31
#define ZR_DS_RUN_END_OPTIONS 32
#define ZR_DS_BUFFERS_RELEASED 33
#define ZR_DS_BUSY 34
#define ZR_DS_BUFFERS_READY 35
#define ZR_DS_NEEDS_STAGE 36
#define ZR_DS_KEEP_UPDATING 37
#define ZR_DS_PANEL_CALL_OPTIONS 38
#define ZR_DS_SUSPEND_WHEN_CALLED 39
#define ZR_DS_DEALLOC_REQUEST 40
#define ZR_DS_MISMATCH 41
#define ZR_DS_FURTHER_BYTE 42
#define ZR_DS_FINISH 43
#define ZR_DS_RESET_WITHOUT_ELEMENT 44
#define ZR_DS_PENDING_BREAK 45
#define ZR_DS_PANEL_OPEN 46
#define ZR_DS_THREADED 47
#define ZR_DS_SHOWN_AS_RUNNING 48
#define ZR_DS_FIRST_INPUT_LIST 49
#define ZR_DS_CHANGED_LIST 50
#define ZR_DS_SUBROUTINE 51
#define ZR_DS_START_PRIORITY 52
#define ZR_DS_PRIORITY 53
#define ZR_DS_EXEC_SYSTEM 54
// The execution-system byte of a data space that runs in its caller's system.
#define ZR_DS_SAME_AS_CALLER 0xFF
#define ZR_DS_OPENED_FOR_CALL 55
#define ZR_DS_SELF_POINTER 56
#define ZR_DS_PATH 60
#define ZR_DS_UPDATE_QUEUE 64
#define ZR_DS_CODE_WORD 68
#define ZR_DS_DONE_OCCURRENCE 72
#define ZR_DS_SERIAL 76
#define ZR_DS_WORD_80 80
#define ZR_DS_WORD_84 84
#define ZR_DS_ENTRY_RECORD 88
#define ZR_DS_ROOT_QE 160
#define ZR_DS_SUBVI_SLOT 208
#define ZR_DS_PROC_TABLE 212
#define ZR_DS_RUN_STATE 216
#define ZR_DS_ABORTED 217
#define ZR_DS_RUN_COUNT 220
#define ZR_DS_RESERVATIONS 224
#define ZR_DS_ELEMENT_COUNT 228
#define ZR_DS_ELEMENTS 232
#define ZR_DS_PARAM_TABLE 236
#define ZR_DS_ENTRY_CODE 240
#define ZR_DS_CLONE_CALLER 244
#define ZR_DS_CLONE_SHARED_WORD 248
#define ZR_DS_CLEANUP_TABLE 252
#define ZR_DS_EXEC_RECORD 256
// 260 to 335 belong to the execution engine and start as zeros (272 is
// also cleared at load for VIs saved before 0x05008007).
#define ZR_DS_SYSTEM_INDEX 260
#define ZR_DS_CLUMP_QUEUES 264
// The row of the priority-by-group system table for the data space's
// current priority (set by priority propagation).
#define ZR_DS_LOOKUP_ROW 268
#define ZR_DS_OLD_VI_WORD 272
// The front-panel data-controller table (its count and its address in the
// data space), the data space a proxy stands for (VI kind 8), the data
// spaces of the VI's subVIs (a count and an array of offsets in this data
// space of words that hold them, 0 for none yet), the probe element
// waiting to start and the record of a synchronous caller waiting for the
// run's end.
#define ZR_DS_CONTROLLER_COUNT 276
#define ZR_DS_CONTROLLERS 280
#define ZR_DS_PROXIED 284
#define ZR_DS_SUB_DS_COUNT 288
#define ZR_DS_SUB_DS_OFFSETS 292
#define ZR_DS_PENDING_PROBE 296
#define ZR_DS_SYNC_WAITER 300
// The word a reset leaves for the next start (cleared after the reset
// procedure and at every start).
#define ZR_DS_RESET_RESULT 304
// The chart-history table: its number of groups and its data-space offset
// (0 for none), placed from the layout record's third table.
#define ZR_DS_CHART_HISTORY_COUNT 308
#define ZR_DS_CHART_HISTORIES 312
#define ZR_DS_HEADER_SIZE 336
// Entries of the procedure table that a data space is allocated with.
#define ZR_DS_PROC_TABLE_ENTRIES 20

// Procedure entry 16 (the diagram's entry) in a data space's procedure table.
#define ZR_DS_PROC_DIAGRAM 16

#ifndef __ASSEMBLER__

#include <cstddef>

#include "zr/types.h"

struct ThThread;
struct ThMutex;
struct ThEvent;
struct PrEQ;
struct ExecCtx;

struct QE {
  QE *next;
  void *params;
  UPtr dataSpace;
  uintptr_t code;
  void *awaited;
  uintptr_t aux;
  ExecCtx *runningCtx;
  ExecCtx *homeCtx;
  int32 fireCount;
  uInt8 list;
  uInt8 state;
  uInt8 kind;
  uInt8 stage;
  int32 index;
  int32 hold;
};

struct ExecQList {
  QE *head;
  QE *tail;
};

// Allocated as one block of ExecQBytes(lists).
struct ExecQ {
  uInt32 tag;
  uInt32 lists;
  int32 count;
  ExecQList list[1];
};
constexpr size_t ExecQBytes(uInt32 lists) { return ZR_EXECQ_HEADS + sizeof(ExecQList) * lists; }

typedef int32 (*PrEQWakeHook)(void);

struct PrEQ {
  uInt32 tag;
  int32 system;
  ExecQ *main;
  PrEQWakeHook wakeHook;
  ThMutex *lock;
  int32 waiting;
  ExecQ *deferred;
  int32 deferredFlag;
  int32 mergeToggle;
  int32 threads;
  ExecCtx **contexts;
};

struct ExecCtx {
  uInt32 tag;
  PrEQ *preq;
  int32 system;
  int32 group;
  QE *current;
  QE *held;
  int32 slice;
  ThThread *thread;
  int32 inLoop;
  int32 running;
  QE *inOutsideCode;  // the element whose call into an outside library runs on this thread
  int32 unused[2];
  int32 priority;
  int32 threadIndex;
  void *info;
  int32 ownIndex;
  int32 nextFree;
  QE *awaited;
  int32 error;
  int32 comMode;
  QE *parked;
  int32 start;
  int32 yieldMode;
  ThEvent *wakeEvent;
};

struct VIEntryRec {
  ThMutex *rights;
  ThMutex *messageLock;
  void *waitList;
  QE *caller;
  QE entry;
  PrEQ *calleeQueue;
  uInt32 tag;
};

constexpr uInt32 kTagECTX = FourCharTag("ECTX");
constexpr uInt32 kTagPREQ = FourCharTag("PREQ");
constexpr uInt32 kTagEXEQ = FourCharTag("EXEQ");
constexpr uInt32 kTagVENT = FourCharTag("VENT");
constexpr uInt32 kTagPTAB = FourCharTag("PTAB");
constexpr uInt32 kTagDATA = FourCharTag("DATA");
static_assert(kTagVENT == ZR_VENT_TAG_WORD);

static_assert(sizeof(void *) == 4, "the records are those of 32-bit compiled code");
static_assert(offsetof(ExecCtx, tag) == ZR_ECTX_TAG && offsetof(ExecCtx, preq) == ZR_ECTX_PREQ);
static_assert(offsetof(ExecCtx, system) == ZR_ECTX_SYSTEM && offsetof(ExecCtx, group) == ZR_ECTX_GROUP);
static_assert(offsetof(ExecCtx, current) == ZR_ECTX_CURRENT && offsetof(ExecCtx, held) == ZR_ECTX_HELD);
static_assert(offsetof(ExecCtx, slice) == ZR_ECTX_SLICE && offsetof(ExecCtx, thread) == ZR_ECTX_THREAD);
static_assert(offsetof(ExecCtx, inLoop) == ZR_ECTX_IN_LOOP && offsetof(ExecCtx, running) == ZR_ECTX_RUNNING);
static_assert(offsetof(ExecCtx, inOutsideCode) == ZR_ECTX_IN_OUTSIDE_CODE && offsetof(ExecCtx, unused) == ZR_ECTX_UNUSED);
static_assert(offsetof(ExecCtx, priority) == ZR_ECTX_PRIORITY);
static_assert(offsetof(ExecCtx, threadIndex) == ZR_ECTX_THREAD_INDEX && offsetof(ExecCtx, info) == ZR_ECTX_INFO);
static_assert(offsetof(ExecCtx, ownIndex) == ZR_ECTX_OWN_INDEX && offsetof(ExecCtx, nextFree) == ZR_ECTX_NEXT_FREE);
static_assert(offsetof(ExecCtx, awaited) == ZR_ECTX_AWAITED && offsetof(ExecCtx, error) == ZR_ECTX_ERROR);
static_assert(offsetof(ExecCtx, comMode) == ZR_ECTX_COM_MODE && offsetof(ExecCtx, parked) == ZR_ECTX_PARKED);
static_assert(offsetof(ExecCtx, start) == ZR_ECTX_START && offsetof(ExecCtx, yieldMode) == ZR_ECTX_YIELD_MODE);
static_assert(offsetof(ExecCtx, wakeEvent) == ZR_ECTX_WAKE_EVENT && sizeof(ExecCtx) == ZR_ECTX_SIZE);

static_assert(offsetof(QE, next) == ZR_QE_NEXT && offsetof(QE, params) == ZR_QE_PARAMS);
static_assert(offsetof(QE, dataSpace) == ZR_QE_DATA_SPACE && offsetof(QE, code) == ZR_QE_CODE);
static_assert(offsetof(QE, awaited) == ZR_QE_AWAITED && offsetof(QE, aux) == ZR_QE_AUX);
static_assert(offsetof(QE, runningCtx) == ZR_QE_RUNNING_CTX && offsetof(QE, homeCtx) == ZR_QE_HOME_CTX);
static_assert(offsetof(QE, fireCount) == ZR_QE_FIRE_COUNT && offsetof(QE, list) == ZR_QE_LIST);
static_assert(offsetof(QE, state) == ZR_QE_STATE && offsetof(QE, kind) == ZR_QE_KIND);
static_assert(offsetof(QE, stage) == ZR_QE_STAGE && offsetof(QE, index) == ZR_QE_INDEX);
static_assert(offsetof(QE, hold) == ZR_QE_HOLD && sizeof(QE) == ZR_QE_SIZE);

static_assert(offsetof(ExecQ, tag) == ZR_EXECQ_TAG && offsetof(ExecQ, lists) == ZR_EXECQ_LISTS);
static_assert(offsetof(ExecQ, count) == ZR_EXECQ_COUNT && offsetof(ExecQ, list) == ZR_EXECQ_HEADS);
static_assert(sizeof(ExecQList) == 8);

static_assert(offsetof(PrEQ, tag) == ZR_PREQ_TAG && offsetof(PrEQ, system) == ZR_PREQ_SYSTEM);
static_assert(offsetof(PrEQ, main) == ZR_PREQ_MAIN && offsetof(PrEQ, wakeHook) == ZR_PREQ_WAKE_HOOK);
static_assert(offsetof(PrEQ, lock) == ZR_PREQ_LOCK && offsetof(PrEQ, waiting) == ZR_PREQ_WAITING);
static_assert(offsetof(PrEQ, deferred) == ZR_PREQ_DEFERRED && offsetof(PrEQ, deferredFlag) == ZR_PREQ_DEFERRED_FLAG);
static_assert(offsetof(PrEQ, mergeToggle) == ZR_PREQ_MERGE_TOGGLE && offsetof(PrEQ, threads) == ZR_PREQ_THREADS);
static_assert(offsetof(PrEQ, contexts) == ZR_PREQ_CONTEXTS && sizeof(PrEQ) == ZR_PREQ_SIZE);

static_assert(offsetof(VIEntryRec, rights) == ZR_VENT_RIGHTS && offsetof(VIEntryRec, messageLock) == ZR_VENT_MESSAGE_LOCK);
static_assert(offsetof(VIEntryRec, waitList) == ZR_VENT_WAIT_LIST && offsetof(VIEntryRec, caller) == ZR_VENT_CALLER);
static_assert(offsetof(VIEntryRec, entry) == ZR_VENT_ENTRY_QE && offsetof(VIEntryRec, calleeQueue) == ZR_VENT_CALLEE_QUEUE);
static_assert(offsetof(VIEntryRec, tag) == ZR_VENT_TAG && sizeof(VIEntryRec) == ZR_VENT_SIZE);

// The entry record lies directly before the root element, and the header's
// execution words after both.
static_assert(ZR_DS_ENTRY_RECORD + ZR_VENT_SIZE == ZR_DS_ROOT_QE);
static_assert(ZR_DS_ROOT_QE + ZR_QE_SIZE == ZR_DS_SUBVI_SLOT && ZR_DS_EXEC_RECORD + 4 == ZR_DS_SYSTEM_INDEX);
static_assert(ZR_DS_TAG + 4 == ZR_DS_ATTENTION && ZR_DS_OPENED_FOR_CALL + 1 == ZR_DS_SELF_POINTER);
static_assert(ZR_DS_OLD_VI_WORD + 4 <= ZR_DS_CONTROLLER_COUNT && ZR_DS_HEADER_SIZE % 4 == 0);
static_assert(ZR_DS_RESET_RESULT + 4 <= ZR_DS_CHART_HISTORY_COUNT && ZR_DS_CHART_HISTORIES + 4 <= ZR_DS_HEADER_SIZE);

// Field access into a data-space header by its fixed offsets.
template <typename T>
inline T &DSField(UPtr ds, size_t offset) {
  return *reinterpret_cast<T *>(ds + offset);
}
inline uInt8 &DSByte(UPtr ds, size_t offset) { return DSField<uInt8>(ds, offset); }
inline VIEntryRec *DSEntryRecord(UPtr ds) { return reinterpret_cast<VIEntryRec *>(ds + ZR_DS_ENTRY_RECORD); }
inline QE *DSEntryElement(UPtr ds) { return &DSEntryRecord(ds)->entry; }
struct VI;
inline VI *DSOwnerVI(UPtr ds) { return DSField<VI *>(ds, ZR_DS_VI); }
inline QE *DSRootElement(UPtr ds) { return reinterpret_cast<QE *>(ds + ZR_DS_ROOT_QE); }

// Calls a clump at code with the register contract of compiled code
// (EAX element, EBP data space, ESI context, EDI wait flag, EBX 0, the stack
// aligned to 16); answers the clump's EAX: its resume address, 0 when done.
extern "C" uintptr_t zr_call_clump(uintptr_t code, QE *element, UPtr dataSpace, ExecCtx *ctx, int32 wait);
// Calls procedure entry 16 of a data space (EAX the context's current
// element, EBX the context, EBP and ESI the data space); answers its EAX.
extern "C" uintptr_t zr_call_diagram_entry(uintptr_t code, UPtr dataSpace, ExecCtx *ctx);
// The root-clump entry: a clump that calls procedure entry 0 of its data
// space with (data space, element) and returns the answer as the element's
// next code address.
extern "C" uInt8 zr_root_clump[];

#endif  // __ASSEMBLER__

// Compiled-code blocks. A VI's code is one block of 32-bit little-endian
// words: an eight-word header, the machine code, a patch list and a
// five-word trailer. Activation writes the header's self and VI words and
// the trailer's VI, routine-table and type-map words; compiled code reads
// them back at these offsets.
#define ZR_CODE_INITIALISER 0
#define ZR_CODE_PLATFORM 4
#define ZR_CODE_PATCH_LIST 8
#define ZR_CODE_SELF 12
#define ZR_CODE_OLD_PLATFORM 16
#define ZR_CODE_ENTRY_TAG 20
#define ZR_CODE_VI 24
#define ZR_CODE_TRAILER 28
#define ZR_CODE_HEADER_SIZE 32
// The trailer, at the header's trailer offset.
#define ZR_CODE_END_TAG 0
#define ZR_CODE_END_VI 4
#define ZR_CODE_END_ROUTINE_TABLE 8
#define ZR_CODE_END_TYPE_MAP 12
#define ZR_CODE_END_OFFSET 16
#define ZR_CODE_TRAILER_SIZE 20
// A patch-list entry: {offset of a word, routine slot} for a routine, or
// {base, -1} opening a relocation block; an entry whose first word is 0
// ends the list.
#define ZR_PATCH_ENTRY_SIZE 8
#define ZR_PATCH_RELOCATION_MARK (-1)

#ifndef __ASSEMBLER__

struct CodeBlockHeader {
  uInt32 initialiser;
  uInt32 platform;
  uInt32 patchList;
  uInt32 self;
  uInt32 oldPlatform;
  uInt32 entryTag;
  uInt32 vi;
  uInt32 trailer;
};

struct CodeBlockTrailer {
  uInt32 endTag;
  uInt32 vi;
  uInt32 routineTable;
  uInt32 typeMap;
  uInt32 trailerCopy;
};

constexpr uInt32 kTagCodeEntry = FourCharTag("code");
constexpr uInt32 kTagCodeEnd = FourCharTag("CODE");

static_assert(offsetof(CodeBlockHeader, initialiser) == ZR_CODE_INITIALISER);
static_assert(offsetof(CodeBlockHeader, platform) == ZR_CODE_PLATFORM);
static_assert(offsetof(CodeBlockHeader, patchList) == ZR_CODE_PATCH_LIST);
static_assert(offsetof(CodeBlockHeader, self) == ZR_CODE_SELF);
static_assert(offsetof(CodeBlockHeader, oldPlatform) == ZR_CODE_OLD_PLATFORM);
static_assert(offsetof(CodeBlockHeader, entryTag) == ZR_CODE_ENTRY_TAG);
static_assert(offsetof(CodeBlockHeader, vi) == ZR_CODE_VI && offsetof(CodeBlockHeader, trailer) == ZR_CODE_TRAILER);
static_assert(sizeof(CodeBlockHeader) == ZR_CODE_HEADER_SIZE);
static_assert(offsetof(CodeBlockTrailer, endTag) == ZR_CODE_END_TAG);
static_assert(offsetof(CodeBlockTrailer, vi) == ZR_CODE_END_VI);
static_assert(offsetof(CodeBlockTrailer, routineTable) == ZR_CODE_END_ROUTINE_TABLE);
static_assert(offsetof(CodeBlockTrailer, typeMap) == ZR_CODE_END_TYPE_MAP);
static_assert(offsetof(CodeBlockTrailer, trailerCopy) == ZR_CODE_END_OFFSET);
static_assert(sizeof(CodeBlockTrailer) == ZR_CODE_TRAILER_SIZE);

#endif  // __ASSEMBLER__
