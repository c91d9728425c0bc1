// Per-thread initialisation answered from the apartment record, the
// recorded process security, external locks, and freeing a medium.
#include <cstring>
#include <mutex>

#include "platform/com_objects.h"
#include "platform/threads/com_apartment.h"

namespace platform {
namespace {
// Start-up is counted per thread in two places: the apartment record, which CoInitialize enters
// and CoUninitialize leaves, and this count, which OleInitialize raises on top of an apartment
// entry. Each OleUninitialize that finds the count above zero undoes one of both. The security
// levels are shared by the whole process instead, so a mutex guards them, and the first call's
// values stay.
thread_local int32_t tOleCount = 0;

std::mutex gSecurityLock;
ComSecurity gSecurity{false, 0, 0};
}  // namespace

const GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const GUID IID_IDropTarget = {0x00000122, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const GUID IID_IDataObject = {0x0000010E, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

bool SameGuid(const GUID &a, const GUID &b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

HRESULT CoInitialize(void *reserved) {
  if (reserved) return E_INVALIDARG;
  switch (ComEnterApartment(ComApartment::kSingleThreaded)) {
    case kComOk: return S_OK;
    case kComAlready: return S_FALSE;
    default: return RPC_E_CHANGED_MODE;
  }
}

void CoUninitialize(void) { ComLeaveApartment(); }

HRESULT OleInitialize(void *reserved) {
  const HRESULT hr = CoInitialize(reserved);
  // S_FALSE counts as success, so a nested call raises the count too; a changed mode leaves it
  // alone.
  if (!Succeeded(hr)) return hr;
  ++tOleCount;
  return hr;
}

void OleUninitialize(void) {
  // An unmatched call stops here, or it would take away an apartment entry that a plain
  // CoInitialize made.
  if (tOleCount == 0) return;
  --tOleCount;
  CoUninitialize();
}

bool ComOleInitializedOnThread(void) { return tOleCount > 0; }

HRESULT CoInitializeSecurity(void *, int32_t, void *, void *, uint32_t authnLevel, uint32_t impLevel, void *, uint32_t,
                             void *) {
  std::lock_guard<std::mutex> hold(gSecurityLock);
  if (gSecurity.set) return RPC_E_TOO_LATE;
  gSecurity = {true, authnLevel, impLevel};
  return S_OK;
}

ComSecurity ComRecordedSecurity(void) {
  std::lock_guard<std::mutex> hold(gSecurityLock);
  return gSecurity;
}

HRESULT CoLockObjectExternal(IUnknown *object, int32_t lock, int32_t) {
  if (!object) return E_INVALIDARG;
  if (lock)
    object->vtbl->AddRef(object);
  else
    object->vtbl->Release(object);
  return S_OK;
}

void ReleaseStgMedium(STGMEDIUM *medium) {
  if (!medium) return;
  // An owner takes precedence: it is released and the block is not freed here. Clearing the medium
  // afterwards makes a second call harmless.
  if (medium->pUnkForRelease)
    medium->pUnkForRelease->vtbl->Release(medium->pUnkForRelease);
  else if (medium->tymed == TYMED_HGLOBAL && medium->hGlobal)
    (void)GlobalFree(medium->hGlobal);
  *medium = STGMEDIUM{TYMED_NULL, 0, nullptr};
}
}  // namespace platform
