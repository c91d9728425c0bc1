// Values between the diagram and a front-panel data controller: the
// controller's value copy and, for a multithreaded data space, its
// transfer copy, with the transfer-header bytes that say which side has a
// value waiting for the other.
#include <cstring>

#include "zr/fpdco.h"
#include "zr/update_queue.h"
#include "zr/vi_run_procs.h"

namespace {
constexpr int32 kModeForced = 3;

FPDCO *ControllerAt(UPtr ds, int32 index) {
  return ds && index >= 0 && index < DSControllerCount(ds) ? DSController(ds, index) : nullptr;
}

bool Threaded(UPtr ds) { return DSField<uInt8>(ds, ZR_DS_THREADED) != 0; }
}  // namespace

void FPDCOInit(UPtr ds, FPDCO *controller, bool init) {
  uInt8 *header = FPDCOHeader(ds, controller);
  header[ZR_XFER_PANEL_WAITING] = 0;
  header[ZR_XFER_DIAGRAM_WAITING] = 0;
  if (init) {
    std::memset(header, 0, ZR_XFER_SIZE);
    header[ZR_XFER_INIT_COPY] = controller->initByte ? 1 : 0;
  }
}

MgErr FPDCOWrite(UPtr ds, int32 index, const void *source, int32 mode) {
  FPDCO *c = ControllerAt(ds, index);
  if (!c || !source) return kErrArg;
  // A multithreaded data space's value from the diagram goes to the
  // transfer copy only: the value copy is the panel's, which the main
  // thread moves it into when it shows it (keeping what it showed before as
  // the old value). The panel's own value and a reset to the default set
  // both.
  UPtr value = FPDCOData(ds, c, kCopyValue);
  const bool panelSide = source == value || source == FPDCOData(ds, c, kCopyDefault);
  if (source != value && (!Threaded(ds) || panelSide))
    if (const MgErr err = RunCopyProc(ds, c, source, value)) return err;
  if (Threaded(ds))
    if (const MgErr err = RunCopyProc(ds, c, panelSide ? value : source, FPDCOData(ds, c, kCopyTransfer))) return err;
  FPDCOHeader(ds, c)[ZR_XFER_DIAGRAM_WAITING] = 1;
  if (c->panelUpdate || mode == kModeForced) return UpdateQueueAdd(ds, 0, index, kUpdateValue);
  return kErrNone;
}

MgErr FPDCORead(UPtr ds, int32 index, void *destination, int32 /*mode*/) {
  FPDCO *c = ControllerAt(ds, index);
  if (!c || !destination) return kErrArg;
  UPtr from = FPDCOData(ds, c, Threaded(ds) ? kCopyTransfer : kCopyValue);
  if (destination != from)
    if (const MgErr err = RunCopyProc(ds, c, from, destination)) return err;
  FPDCOHeader(ds, c)[ZR_XFER_PANEL_WAITING] = 0;
  return kErrNone;
}
