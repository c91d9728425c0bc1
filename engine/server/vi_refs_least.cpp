// The least form of the VI server's application and VI references, which the
// VI server replaces.
// The reference layer as far as the engine needs it now: the two jars
// that turn application- and VI-reference ids into records, the lock
// "gVIRefMutex" that CloseVIRef takes, and the local application
// "ThisApp". Its VI references name VIs in memory and hold them from
// purging while they are open; remote applications and the VI server's
// own reference classes register their records in the same jars.
#include <cstring>

#include "zr/app.h"
#include "zr/cookie_jar.h"
#include "zr/memory.h"
#include "zr/thread.h"
#include "zr/vi.h"
#include "zr/vi_ref_param_table.h"
#include "zr/vi_ref_reservation.h"
#include "zr/vi_refs.h"

namespace {

// The layer's global record: the two jars (pointers to the records), and
// the lock around closing.
struct VIRefLayer {
  CookieJar appRefs;
  CookieJar viRefs;
  ThMutex *lock;
};
VIRefLayer gVIRefs = {nullptr, nullptr, nullptr};

MgErr CloseLocalVIRef(ZRVIRef *ref) {
  ZRVIRefUnregister(ref);
  (void)VIRefSetReservation(ref, kVIRefIdle);
  VIRefDisposeProxyCaller(ref);
  if (ref->vi) (void)SetPurgeability(ref->vi, 1);
  DSDisposePtr(reinterpret_cast<UPtr>(ref));
  return kErrNone;
}

constexpr ZRVIRefOps kLocalVIRefOps = {CloseLocalVIRef};

// Closes every open VI reference (vi NULL), or those naming vi. The
// references of a VI that is going forget it first, so that closing them
// does not release holds on a record being torn down.
void CloseVIRefsOf(VI *vi) {
  UHandle list = nullptr;
  if (!gVIRefs.viRefs || MCGetCookieList(gVIRefs.viRefs, &list) != kErrNone || !list) return;
  int32 count = 0;
  std::memcpy(&count, *list, 4);
  for (int32 i = 0; i < count; ++i) {
    Cookie id = 0;
    std::memcpy(&id, *list + 4 + 4 * i, 4);
    ZRVIRef *ref = ResolveVIRef(id);
    if (!ref || (vi && ref->vi != vi)) continue;
    if (vi) ref->vi = nullptr;
    (void)ref->ops->close(ref);
  }
  AZDisposeHandle(list);
}

// A registered reference on vi, holding it from purging; its name goes
// into nameBuffer.
MgErr NewLocalVIRef(VI *vi, ZRVIRef **out, PStr nameBuffer) {
  auto *ref = reinterpret_cast<ZRVIRef *>(DSNewPClr(sizeof(ZRVIRef)));
  if (!ref) return kErrMemFull;
  ref->ops = &kLocalVIRefOps;
  ref->vi = vi;
  if (const MgErr err = ZRVIRefRegister(ref)) {
    DSDisposePtr(reinterpret_cast<UPtr>(ref));
    return err;
  }
  (void)SetPurgeability(vi, 0);
  PStrCpy(nameBuffer, VIName(vi));
  *out = ref;
  return kErrNone;
}

MgErr LocalOpenByName(uInt32, ConstPStr viName, uInt32, int32, int32, ZRVIRef **ref, PStr nameBuffer, int32) {
  VI *vi = FindVIByName(viName);
  return vi ? NewLocalVIRef(vi, ref, nameBuffer) : kErrViNotLoaded;
}

MgErr LocalOpenByPath(uInt32, Path path, uInt32, int32, int32, ZRVIRef **ref, PStr nameBuffer, int32) {
  Path copy = FEmptyPath(nullptr);
  if (!copy) return kErrMemFull;
  if (FPathCpy(copy, path) != kErrNone) {
    FDisposePath(copy);
    return kErrMemFull;
  }
  VI *vi = nullptr;
  if (OpenInstrument(&copy, &vi, kOpenQuiet) != kErrNone || !vi) return kErrViNotLoaded;
  return NewLocalVIRef(vi, ref, nameBuffer);
}

// The local application is never freed.
MgErr LocalCloseApp(ZRAppRef *) { return kErrNone; }

constexpr ZRAppRefOps kLocalAppOps = {LocalOpenByName, LocalOpenByPath, LocalCloseApp};
const uInt8 kThisAppName[] = "\x07ThisApp";
ZRAppRef gThisApp = {&kLocalAppOps, kThisAppName, 0, {0, 0, 0, 0}};

void *Resolve(CookieJar jar, uInt32 id) {
  void *record = nullptr;
  if (!jar || !id || MCGetCookieInfo(jar, id, &record) != kErrNone) return nullptr;
  return record;
}

MgErr Register(CookieJar jar, void *record, uInt32 *id) {
  const Cookie cookie = jar ? MCNewCookie(jar, &record) : 0;
  if (!cookie) return kErrMemFull;
  *id = cookie;
  return kErrNone;
}

}  // namespace

MgErr InitVIRefs(void) {
  gVIRefs.appRefs = MCNewJar();
  gVIRefs.viRefs = MCNewJar();
  MgErr err = gVIRefs.appRefs && gVIRefs.viRefs ? ThMutexCreate(&gVIRefs.lock, "gVIRefMutex") : kErrMemFull;
  if (err == kErrNone) err = ZRAppRefRegister(&gThisApp);
  if (err != kErrNone) FinishVIRefs();
  return err;
}

void FinishVIRefs(void) {
  CloseVIRefsOf(nullptr);
  gThisApp.id = 0;
  if (gVIRefs.appRefs) (void)MCDisposeJar(gVIRefs.appRefs);
  if (gVIRefs.viRefs) (void)MCDisposeJar(gVIRefs.viRefs);
  if (gVIRefs.lock) (void)ThMutexDestroy(gVIRefs.lock);
  gVIRefs = {nullptr, nullptr, nullptr};
}

void DisposeVIRefList(VI *vi) {
  if (vi) CloseVIRefsOf(vi);
}

ThMutex *VIRefMutex(void) { return gVIRefs.lock; }

ZRAppRef *ThisApp(void) { return &gThisApp; }
uInt32 ThisAppRefId(void) { return AppRefId(&gThisApp); }

ZRAppRef *ResolveZRAppRef(uInt32 id) { return static_cast<ZRAppRef *>(Resolve(gVIRefs.appRefs, id)); }
ZRVIRef *ResolveVIRef(uInt32 id) { return static_cast<ZRVIRef *>(Resolve(gVIRefs.viRefs, id)); }

MgErr ZRAppRefRegister(ZRAppRef *ref) {
  uInt32 id = 0;
  const MgErr err = Register(gVIRefs.appRefs, ref, &id);
  if (err == kErrNone) AppRefSetId(ref, id);
  return err;
}

void ZRAppRefUnregister(ZRAppRef *ref) {
  if (gVIRefs.appRefs && ref->id) (void)MCDisposeCookie(gVIRefs.appRefs, ref->id, nullptr);
  AppRefSetId(ref, 0);
}

MgErr ZRVIRefRegister(ZRVIRef *ref) { return Register(gVIRefs.viRefs, ref, &ref->id); }

void ZRVIRefUnregister(ZRVIRef *ref) {
  if (gVIRefs.viRefs && ref->id) (void)MCDisposeCookie(gVIRefs.viRefs, ref->id, nullptr);
  ref->id = 0;
}

void AppRefSetId(ZRAppRef *ref, uInt32 id) { ref->id = id; }
uInt32 AppRefId(const ZRAppRef *ref) { return ref->id; }
