// Front-panel data controllers (FPDCOs): the entries of a data space's
// controller table that carry a control's value between the running code
// and the panel. The table lives in the data space; its entries are those
// of zr/exec_abi.h. What the panel code shares with the run procedures.
#pragma once

#include <cstddef>
#include <cstring>

#include "zr/exec_abi.h"
#include "zr/objheap.h"
#include "zr/type_desc.h"
#include "zr/types.h"
#include "zr/vi_run_procs.h"

struct ThMutex;

// FPDCO flags: the controller shares the value of the controller whose
// index is in the low 5 bits.
constexpr uInt16 kFPDCOSharesValue = 0x400;

// The table's place comes from the VI's layout record and the data space
// of this target is packed, so an entry can start at any byte: the entry
// is read and written without assuming any alignment.
struct [[gnu::packed]] FPDCO {
  int16 index;             // in the panel's list of data controllers
  uInt16 flags;            // kFPDCOSharesValue, with the sharing controller's index
  uInt8 initByte;          // copied to transfer-header byte 11 at set-up
  uInt8 fifthCopy;
  uInt8 flat;              // the value holds no handles: compared byte for byte before a write
  int8 connector;          // -1: not wired to the connector pane
  int32 headerOffset;      // of the 12-byte transfer header
  int32 typeIndex;
  int32 dataSize;
  uInt8 unused20;          // the compiler's; the engine writes no byte of an entry
  uInt8 panelUpdate;
  uInt8 indicator;         // set-up keeps a diagram cell that is already set
  uInt8 atomic8;           // an 8-byte value is moved as one 64-bit access
  int32 dataOffset;        // the value; then "dfd", "txd", "old" and "ext" copies
  int32 transferOffset;
  int32 slotOffset;        // of the data-pointer slot, 0 none
  int32 elementSize;
  uInt8 keepSlot;
  uInt8 forcedWrite;
  uInt8 firstElement;
  uInt8 dims;
  uInt8 copyProc;
  uInt8 unused45[2];
  uInt8 flagsByte;
  int32 ownCopy;           // copy procedure 15: offset from the code base
  int32 copyIn;            // conversion procedures, offsets from the code base, 0 none
  int32 copyOut;
};
static_assert(offsetof(FPDCO, flags) == ZR_FPDCO_FLAGS && offsetof(FPDCO, initByte) == ZR_FPDCO_INIT_BYTE);
static_assert(offsetof(FPDCO, fifthCopy) == ZR_FPDCO_FIFTH_COPY && offsetof(FPDCO, connector) == ZR_FPDCO_CONNECTOR);
static_assert(offsetof(FPDCO, headerOffset) == ZR_FPDCO_HEADER && offsetof(FPDCO, typeIndex) == ZR_FPDCO_TYPE_INDEX);
static_assert(offsetof(FPDCO, dataSize) == ZR_FPDCO_DATA_SIZE && offsetof(FPDCO, unused20) == ZR_FPDCO_BOUND);
static_assert(offsetof(FPDCO, panelUpdate) == ZR_FPDCO_PANEL_UPDATE);
static_assert(offsetof(FPDCO, indicator) == ZR_FPDCO_INDICATOR && offsetof(FPDCO, dataOffset) == ZR_FPDCO_DATA);
static_assert(offsetof(FPDCO, transferOffset) == ZR_FPDCO_TRANSFER && offsetof(FPDCO, slotOffset) == ZR_FPDCO_SLOT);
static_assert(offsetof(FPDCO, elementSize) == ZR_FPDCO_ELEMENT_SIZE && offsetof(FPDCO, keepSlot) == ZR_FPDCO_KEEP_SLOT);
static_assert(offsetof(FPDCO, forcedWrite) == ZR_FPDCO_FORCED_WRITE && offsetof(FPDCO, firstElement) == ZR_FPDCO_FIRST_ELEMENT);
static_assert(offsetof(FPDCO, dims) == ZR_FPDCO_DIMS && offsetof(FPDCO, copyProc) == ZR_FPDCO_COPY_PROC);
static_assert(offsetof(FPDCO, flagsByte) == ZR_FPDCO_FLAGS_BYTE && offsetof(FPDCO, ownCopy) == ZR_FPDCO_OWN_COPY);
static_assert(offsetof(FPDCO, copyIn) == ZR_FPDCO_COPY_IN && offsetof(FPDCO, copyOut) == ZR_FPDCO_COPY_OUT);
static_assert(sizeof(FPDCO) == ZR_FPDCO_SIZE);

// The 12-byte header of a controller's transfer record, in front of its
// five copies of the value. Compiled code reads and writes it at the same
// byte offsets (the ZR_XFER_* words of zr/exec_abi.h). Bytes 0 and 1 are
// two one-slot mailboxes on the transfer copy; they, byte 2 and the
// transfer copy are touched only under the entry lock.
struct FPDCOTransferHeader {
  uInt8 panelWaiting;    // a panel value waits for the diagram
  uInt8 diagramWaiting;  // a diagram value waits for the panel (an update is queued, or read at the next refresh)
  uInt8 displayPending;  // a value was stored without queueing: the next displayed write queues
  uInt8 showState;       // kShowHidden, kShowDisplayAlways
  ThMutex *lock;         // the entry lock, made at set-up
  uInt8 changed;         // the run procedures': copied out since the call started
  uInt8 alwaysCopy;      // writes skip the comparison of flat values (dialog VIs, remote-side copies)
  uInt8 unused10;
  uInt8 initCopy;        // entry byte 4, as 0 or 1
};
static_assert(offsetof(FPDCOTransferHeader, panelWaiting) == ZR_XFER_PANEL_WAITING);
static_assert(offsetof(FPDCOTransferHeader, diagramWaiting) == ZR_XFER_DIAGRAM_WAITING);
static_assert(offsetof(FPDCOTransferHeader, displayPending) == ZR_XFER_DISPLAY_PENDING);
static_assert(offsetof(FPDCOTransferHeader, showState) == ZR_XFER_SHOW_STATE);
static_assert(offsetof(FPDCOTransferHeader, lock) == ZR_XFER_LOCK);
static_assert(offsetof(FPDCOTransferHeader, changed) == ZR_XFER_CHANGED);
static_assert(offsetof(FPDCOTransferHeader, alwaysCopy) == ZR_XFER_REMOTE_OR_DIALOG);
static_assert(offsetof(FPDCOTransferHeader, initCopy) == ZR_XFER_INIT_COPY);
static_assert(sizeof(FPDCOTransferHeader) == ZR_XFER_SIZE);

// Entry byte 47: both bits set, the control publishes to a data-sharing
// binding.
constexpr uInt8 kFPDCOPublishFlags = 0x81;
inline bool FPDCOPublishes(const FPDCO *c) { return (c->flagsByte & kFPDCOPublishFlags) == kFPDCOPublishFlags; }

// The controllers of a data space (count and table from its header).
inline int32 DSControllerCount(UPtr ds) { return DSField<int32>(ds, ZR_DS_CONTROLLER_COUNT); }
inline FPDCO *DSController(UPtr ds, int32 i) { return DSField<FPDCO *>(ds, ZR_DS_CONTROLLERS) + i; }
// A controller's transfer header and its five data copies. FPDCOHeader
// gives the header's stored bytes, FPDCOTransfer the record over them.
enum FPDCOCopy : int32 { kCopyValue = 0, kCopyDefault = 1, kCopyTransfer = 2, kCopyOld = 3, kCopyExt = 4 };
inline uInt8 *FPDCOHeader(UPtr ds, const FPDCO *c) { return ds + c->headerOffset; }
inline FPDCOTransferHeader *TransferHeaderAt(uInt8 *bytes) { return reinterpret_cast<FPDCOTransferHeader *>(bytes); }
inline FPDCOTransferHeader *FPDCOTransfer(UPtr ds, const FPDCO *c) { return TransferHeaderAt(FPDCOHeader(ds, c)); }
inline UPtr FPDCOData(UPtr ds, const FPDCO *c, FPDCOCopy copy) { return ds + c->dataOffset + copy * c->dataSize; }

// The entry lock in the transfer header. create 1 makes it
// (ThMutexCreate's error), 0 destroys it and clears the word.
inline ThMutex *&FPDCOEntryLock(FPDCOTransferHeader *header) { return header->lock; }
[[nodiscard]] MgErr FPDCOSetTransferLock(FPDCOTransferHeader *header, int32 create);
// Sets up (init) or resets one controller's transfer state: init clears
// the header, copies entry byte 4 to header byte 11 and makes the entry
// lock; a reset clears the two waiting bytes.
void FPDCOInit(UPtr ds, FPDCO *controller, bool init);
// Destroys the entry locks of the data space's table.
void FPDCODisposeTransferLocks(UPtr ds);
// Checks one entry of a data space read from a VI file, its offsets just
// computed by set-up, before anything reads or writes through it: its
// transfer record (header and five buffers inside its own type-map element
// of areaSize bytes, past the data-space header), its copy-routine index,
// its diagram cell (inside the data space of dataSpaceSize bytes) and its
// array shape. 0, or kErrBadData with the fault reported.
[[nodiscard]] MgErr FPDCOCheckEntry(UPtr ds, int32 index, int32 areaSize, int32 dataSpaceSize);
// The data-space offset just past a checked entry's transfer record: its
// header, then the value's five buffers.
int64 FPDCORecordEnd(const FPDCO *controller);

// The data-space offset of the panel data controller's operate data: its
// dsOffset + 12 aligned for the value type (null: the controller's own
// type). A dsOffset of 0 is reported and answers 0.
int32 CalcFPDCOOpDSO(ObjHeap panel, int32 fpdco, const TypeDesc *type);
// The table index of the entry whose transfer header lies at the panel
// data controller's dsOffset; -1 when none, or the dsOffset is not positive.
int32 FindFPDCOIndex(ObjHeap panel, int32 fpdco, UPtr ds);

// Write types of FPDCOWrite.
enum : int32 { kFPDCOWriteDiagram = 0, kFPDCOWritePanel = 1, kFPDCOWriteBoth = 2, kFPDCOWriteForced = 3 };
// Read modes of FPDCORead.
enum : int32 { kFPDCOReadDiagram = 0, kFPDCOReadPanel = 1, kFPDCOReadAlways = 2 };
// Show-state bits of transfer-header byte 3.
enum : uInt8 { kShowHidden = 0x01, kShowDisplayAlways = 0x04 };
// The data-space byte that lets plain diagram writes reach the panel: the
// needs-stage byte, which the run procedure sets for a top-level start and
// computes at each call from the VI's settings and the caller's options.
constexpr size_t kDSPanelTransfer = ZR_DS_NEEDS_STAGE;

// Stores a value in the transfer copy by the write type (any thread) and
// queues one control update when somebody can see it. The copy routine's
// error, or the queue's when an entry was queued; 0 for an index outside
// the table.
extern "C" MgErr FPDCOWrite(UPtr ds, int32 index, const void *source, int32 type);
// Copies the transfer copy into destination when the mode says so and
// clears the byte the mode names. The copy's error, else 0.
extern "C" MgErr FPDCORead(UPtr ds, int32 index, void *destination, int32 mode);
// The main thread's half of a diagram-to-indicator transfer: the transfer
// copy into the operate data, the chart histories, the display (with the
// value shown before when "useOldData" and "useOldDataOnArrays" are both
// true), the remote viewers and the data-sharing binding.
void FPDCOUpdateControl(UPtr ds, int32 index, ObjHeap panel);
// The operate data's offset of the panel data controller; a diagram value
// waiting for it is read and displayed first.
int32 FPDCOReadFromDS(ObjHeap panel, int32 fpdco, const TypeDesc *type);
// FPDCOReadFromDS for every data controller of the panel, in order; then
// a host-to-target connection is asked to refresh the panel.
void FPRefreshAllFromDS(ObjHeap panel, UPtr ds);
// 1 when a diagram value was waiting and the control is not hidden: it is
// read into the operate data.
int32 FPDCOPullDiagramValue(UPtr ds, int32 index);
// Recomputes header byte 3 of the entry from the panel's state (display
// always: the heap or the VI asks for it, or a remote client watches).
void ComputeShowState(UHandle dsHandle, ObjHeap panel, int32 index);
// Tells a host-to-target connection, then sets the bits of set and clears
// the others of mask in header byte 3.
void SetShowState(UPtr ds, int32 index, uInt8 set, uInt8 mask);
// A control of the panel was shown or hidden: the show state of its
// controller recomputed, and its display brought up to its value without
// drawing on the panel.
void FPDCOShowStateChanged(ObjHeap panel, int32 fpdco);
// The panel side's value of the control changed: FPDCOTxToDS for its
// entry, unless the VI is a dialog VI or the data space has no table.
void FPDCOValueChanged(ObjHeap panel, int32 fpdco, int32 fireEvent);
// The operate data into the transfer copy (a panel write); published to
// the control's data-sharing binding (FPDCOPublishValue); reported to a
// host-to-target
// connection; with fireEvent, reported to the VI's panel observers. The
// write's error, else the report's (0 without fireEvent).
[[nodiscard]] MgErr FPDCOTxToDS(UPtr ds, int32 index, int32 fireEvent);
// Publishes a value of the entry to the VI's data-sharing binding when the
// VI has bindings, the entry publishes (kFPDCOPublishFlags) and bit 0 of
// the VI's execution state is clear.
void FPDCOPublishValue(UPtr ds, const FPDCO *c, int32 index, const void *value);
// A latch-action Boolean read by the diagram returns to rest.
extern "C" MgErr LatchedBoolTxDataHasBeenRead(UPtr ds, int32 index, uInt8 *header, UPtr operateData, int32 size,
                                              int32 displayObject, int32 offset, int32 mechanism,
                                              int32 checkTracking);
// size bytes between a buffer and the transfer copy.
extern "C" MgErr WriteFlatTransferData(UPtr ds, int32 index, const void *source);
extern "C" MgErr ReadFlatTransferData(UPtr ds, int32 index, void *destination);
// The contents of a flat handle to or from the handle in the transfer copy.
extern "C" MgErr WriteFlatHandleTransferData(UPtr ds, int32 index, UHandle *source, int32, int32, int32 length);
extern "C" MgErr ReadFlatHandleTransferData(UPtr ds, int32 index, UHandle *destination, int32, int32, int32 length);
// Wakes whoever waits for activity on the VI's panel.
extern "C" void SignalFPActivity(UPtr ds);
// Set by the panel's event handling; the next panel-to-diagram transfer
// signals activity once and clears it.
void SetFPActivityPending(void);
// Activity signals given since start.
int32 FPActivitySignals(void);
// Releases the variable-size storage of an idle VI's values: the diagram
// copies of its data controllers (each then re-read at the next copy-in)
// and the spare storage inside every data space not in use by a call. The
// bytes released.
int32 DeallocateVIData(UHandle firstDataSpace);
// The panel's display object asks the compiled code to take note of its
// controller (procedure entry 11 with 1).
void FPDCONotifyCode(ObjHeap panel, int32 displayObject);

// A controller's value copied by its copy procedure (RunCopyProc), the
// fixed-size copies (procedures 1 to 5: 1, 2, 4, 8 and 16 bytes) done in
// place: writers and the drain copy a value per control, most of them a
// number.
inline MgErr CopyControllerValue(UPtr ds, const FPDCO *c, const void *source, void *destination) {
  if (source && destination) {
    switch (c->copyProc) {
      case 1: std::memcpy(destination, source, 1); return kErrNone;
      case 2: std::memcpy(destination, source, 2); return kErrNone;
      case 3: std::memcpy(destination, source, 4); return kErrNone;
      case 4: std::memcpy(destination, source, 8); return kErrNone;
      case 5: std::memcpy(destination, source, 16); return kErrNone;
      default: break;
    }
  }
  return RunCopyProc(ds, c, source, destination);
}
