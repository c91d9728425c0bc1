// The proxy caller of a VI reference: made the first time the reference's
// parameter table is asked for, disposed when the reference closes.
//
// A proxy caller is made on the main thread only (it is a VI with a data
// space: the object heaps and the VI list are the main thread's), and
// without the reference lock held: the lock guards the reference's fields
// alone, and closes and native calls on other threads must not wait behind
// a making. A request from another thread posts the making to the main thread
// and waits for it; every request then reads the reference's proxy caller
// under the lock. The making looks under the lock whether the reference
// still wants one before it keeps what it made, so two requests at once
// end with one proxy caller, and a reference closed meanwhile gets none.
#include "zr/vi_ref_param_table.h"

#include "zr/errors.h"
#include "zr/exec_abi.h"
#include "zr/thread.h"
#include "zr/vi_ref_main_thread.h"
#include "zr/vi_refs.h"

namespace {

// Holds the reference lock and finds an open reference that names a VI;
// null for any other id, and without the reference layer.
class LockedRef {
 public:
  explicit LockedRef(uInt32 viRef) : lock_(VIRefMutex()), hold_(lock_) {
    ZRVIRef *ref = lock_ ? ResolveVIRef(viRef) : nullptr;
    ref_ = ref && ref->vi && !(ref->flags & kVIRefClosing) ? ref : nullptr;
  }
  ZRVIRef *get() const { return ref_; }

 private:
  ThMutex *lock_;
  ThMutexLock hold_;
  ZRVIRef *ref_;
};

// The reference's proxy caller, read under the lock: 0 with *record (null
// while it has none), or 1026.
MgErr ReadProxyCaller(uInt32 viRef, void **record) {
  const LockedRef ref(viRef);
  if (!ref.get()) return kErrBadVIRef;
  *record = ref.get()->proxyCaller;
  return kErrNone;
}

// On the main thread: gives the reference a proxy caller unless it has
// one.
MgErr MakeProxyCaller(uInt32 viRef) {
  VI *vi = nullptr;
  {
    const LockedRef ref(viRef);
    if (!ref.get()) return kErrBadVIRef;
    if (ref.get()->proxyCaller) return kErrNone;
    vi = ref.get()->vi;
  }
  ProxyCallerRec *made = nullptr;
  if (const MgErr err = PxCallerNew(vi, &made)) return err;
  MgErr err = kErrNone;
  {
    const LockedRef locked(viRef);
    ZRVIRef *ref = locked.get();
    if (!ref || ref->vi != vi) {
      err = kErrBadVIRef;
    } else if (!ref->proxyCaller) {
      ref->proxyCaller = made;
      made = nullptr;
    }
  }
  DisposePxCallerClient(made);
  return err;
}

}  // namespace

MgErr VIRefGetVIParamTable(uInt32 viRef, void **record) {
  if (!record) return kErrArg;
  *record = nullptr;
  if (const MgErr err = ReadProxyCaller(viRef, record); err != kErrNone || *record) return err;
  if (const MgErr err = VIRefOnMainThread(MakeProxyCaller, viRef)) return err;
  if (const MgErr err = ReadProxyCaller(viRef, record)) return err;
  // Made and disposed again before this thread read it: the reference
  // closed meanwhile.
  return *record ? kErrNone : kErrBadVIRef;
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
