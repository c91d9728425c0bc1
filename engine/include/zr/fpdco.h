// Front-panel data controllers (FPDCOs): the entries of a data space's
// controller table that carry a control's value between the running code
// and the panel. The table lives in the data space; its entries are those
// of zr/exec_abi.h. What the panel code shares with the run procedures.
#pragma once

#include <cstddef>

#include "zr/exec_abi.h"
#include "zr/objheap.h"
#include "zr/types.h"

// FPDCO flags: the controller shares the value of the controller whose
// index is in the low 5 bits.
constexpr uInt16 kFPDCOSharesValue = 0x400;

struct FPDCO {
  int16 index;             // in the panel's list of data controllers
  uInt16 flags;            // kFPDCOSharesValue, with the sharing controller's index
  uInt8 initByte;          // copied to transfer-header byte 11 at set-up
  uInt8 fifthCopy;
  uInt8 unused6;
  int8 connector;          // -1: not wired to the connector pane
  int32 headerOffset;      // of the 12-byte transfer header
  int32 typeIndex;
  int32 dataSize;
  uInt8 bound;             // 1 while bound to the data space's panel
  uInt8 panelUpdate;
  uInt8 indicator;
  uInt8 unused23;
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
static_assert(offsetof(FPDCO, dataSize) == ZR_FPDCO_DATA_SIZE && offsetof(FPDCO, bound) == ZR_FPDCO_BOUND);
static_assert(offsetof(FPDCO, panelUpdate) == ZR_FPDCO_PANEL_UPDATE);
static_assert(offsetof(FPDCO, indicator) == ZR_FPDCO_INDICATOR && offsetof(FPDCO, dataOffset) == ZR_FPDCO_DATA);
static_assert(offsetof(FPDCO, transferOffset) == ZR_FPDCO_TRANSFER && offsetof(FPDCO, slotOffset) == ZR_FPDCO_SLOT);
static_assert(offsetof(FPDCO, elementSize) == ZR_FPDCO_ELEMENT_SIZE && offsetof(FPDCO, keepSlot) == ZR_FPDCO_KEEP_SLOT);
static_assert(offsetof(FPDCO, forcedWrite) == ZR_FPDCO_FORCED_WRITE && offsetof(FPDCO, firstElement) == ZR_FPDCO_FIRST_ELEMENT);
static_assert(offsetof(FPDCO, dims) == ZR_FPDCO_DIMS && offsetof(FPDCO, copyProc) == ZR_FPDCO_COPY_PROC);
static_assert(offsetof(FPDCO, flagsByte) == ZR_FPDCO_FLAGS_BYTE && offsetof(FPDCO, ownCopy) == ZR_FPDCO_OWN_COPY);
static_assert(offsetof(FPDCO, copyIn) == ZR_FPDCO_COPY_IN && offsetof(FPDCO, copyOut) == ZR_FPDCO_COPY_OUT);
static_assert(sizeof(FPDCO) == ZR_FPDCO_SIZE);

// The controllers of a data space (count and table from its header).
inline int32 DSControllerCount(UPtr ds) { return DSField<int32>(ds, ZR_DS_CONTROLLER_COUNT); }
inline FPDCO *DSController(UPtr ds, int32 i) { return DSField<FPDCO *>(ds, ZR_DS_CONTROLLERS) + i; }
// A controller's transfer header and its five data copies.
enum FPDCOCopy : int32 { kCopyValue = 0, kCopyDefault = 1, kCopyTransfer = 2, kCopyOld = 3, kCopyExt = 4 };
inline uInt8 *FPDCOHeader(UPtr ds, const FPDCO *c) { return ds + c->headerOffset; }
inline UPtr FPDCOData(UPtr ds, const FPDCO *c, FPDCOCopy copy) { return ds + c->dataOffset + copy * c->dataSize; }

// Binds controller index of the data space to the panel (null: unbinds);
// the data space's bound panel heap says which panel.
void FPDCOBind(UPtr ds, ObjHeap panel, int32 index);
// Sets up (init) or releases one controller's transfer state.
void FPDCOInit(UPtr ds, FPDCO *controller, bool init);
// Writes a value from the diagram: source into the value copy and, for a
// multithreaded data space, the transfer copy; marks a diagram value
// waiting for the panel and queues the update when the controller asks
// for panel updates or the mode forces one (3). Mode 0 or 3: source is the
// diagram's data; 2: any value. The copy procedure's error.
[[nodiscard]] MgErr FPDCOWrite(UPtr ds, int32 index, const void *source, int32 mode);
// Reads the panel's value into destination (from the transfer copy of a
// multithreaded data space, else the value copy) and clears the
// panel-value-waiting byte. The copy procedure's error.
[[nodiscard]] MgErr FPDCORead(UPtr ds, int32 index, void *destination, int32 mode);
// Marks every controller bound to the panel as having a diagram value for
// it and queues their updates.
void FPRefreshAllFromDS(ObjHeap panel, UPtr ds);
