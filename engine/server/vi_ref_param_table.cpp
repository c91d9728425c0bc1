// The proxy caller of a VI reference: made the first time the reference's
// parameter table is asked for, disposed when the reference closes.
#include "zr/vi_ref_param_table.h"

#include "zr/errors.h"
#include "zr/exec_abi.h"
#include "zr/vi_refs.h"

MgErr VIRefGetVIParamTable(uInt32 viRef, void **record) {
  if (!record) return kErrArg;
  *record = nullptr;
  ZRVIRef *ref = ResolveVIRef(viRef);
  if (!ref || !ref->vi || (ref->flags & kVIRefClosing)) return kErrBadVIRef;
  if (!ref->proxyCaller) {
    ProxyCallerRec *made = nullptr;
    if (const MgErr err = PxCallerNew(ref->vi, &made)) return err;
    ref->proxyCaller = made;
  }
  *record = ref->proxyCaller;
  return kErrNone;
}

uInt32 *ProxyCallerParamTable(const void *record) {
  const auto *proxy = static_cast<const ProxyCallerRec *>(record);
  if (!proxy || !proxy->dataSpace || !*proxy->dataSpace) return nullptr;
  return DSField<uInt32 *>(*proxy->dataSpace, ZR_DS_PARAM_TABLE);
}

void VIRefDisposeProxyCaller(ZRVIRef *ref) {
  if (!ref || !ref->proxyCaller) return;
  DisposePxCallerClient(static_cast<ProxyCallerRec *>(ref->proxyCaller));
  ref->proxyCaller = nullptr;
}
