// Default values of controllers: the outputs of a skipped subroutine call.
#include "zr/fpdco.h"
#include "zr/vi_run_procs.h"

namespace {
constexpr int32 kMaxConnectors = 32;  // connector indices fit in 5 bits
}  // namespace

MgErr SubroutineDefaults(UPtr ds, uInt32 *params) {
  if (!ds || !params) return kErrArg;
  for (int32 i = 0; i < DSControllerCount(ds); ++i) {
    const FPDCO *c = DSController(ds, i);
    if (!c->indicator || c->connector < 0 || c->connector >= kMaxConnectors) continue;
    void *out = reinterpret_cast<void *>(uintptr_t(params[ZR_PTAB_ENTRIES / 4 + 2 * c->connector]));
    if (!out) continue;
    if (const MgErr err = RunCopyProc(ds, c, FPDCOData(ds, c, kCopyDefault), out)) return err;
  }
  return kErrNone;
}
