// A data object that offers one format in global memory: the dropped
// files (CF_HDROP) or a text (CF_TEXT). Each GetData hands out a fresh
// copy of the bytes, which the receiver frees with ReleaseStgMedium.
#include <atomic>
#include <cstring>
#include <new>

#include "platform/com_objects.h"

namespace platform {
namespace {
// Both factories turn their input into a byte vector with a format number, and NewOfferedData
// wraps the two in a heap record whose first member is the IDataObject that callers see. Calls
// come in through kOfferedDataVtbl, and Offered turns the interface pointer back into the record.
// A GetData request must pass Offers before the bytes are copied into a new global block. Format
// and bytes stay as constructed, so the reference count is the only state that changes; the
// release that brings it to zero deletes the record.
struct OfferedData {
  IDataObject object;
  std::atomic<uint32_t> references;
  uint16_t format;
  std::vector<uint8_t> bytes;
};

// The cast holds only while object is the first member of OfferedData, so that both share one
// address.
OfferedData *Offered(IDataObject *self) { return reinterpret_cast<OfferedData *>(self); }

bool Offers(IDataObject *self, const FORMATETC *format) {
  // tymed is a bit mask: a request that names several media passes if TYMED_HGLOBAL is among them.
  return format && format->cfFormat == Offered(self)->format && (format->tymed & TYMED_HGLOBAL) &&
         format->dwAspect == DVASPECT_CONTENT && format->lindex == -1;
}

HRESULT PLATFORM_STDCALL OfferedQueryInterface(IDataObject *self, const GUID *iid, void **out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!iid || (!SameGuid(*iid, IID_IUnknown) && !SameGuid(*iid, IID_IDataObject))) return E_NOINTERFACE;
  // The pointer handed out carries its own reference, which the caller has to release.
  self->vtbl->AddRef(self);
  *out = self;
  return S_OK;
}

uint32_t PLATFORM_STDCALL OfferedAddRef(IDataObject *self) { return ++Offered(self)->references; }

uint32_t PLATFORM_STDCALL OfferedRelease(IDataObject *self) {
  // The count is kept in a local because the record may be deleted before the return.
  const uint32_t left = --Offered(self)->references;
  if (left == 0) delete Offered(self);
  return left;
}

HRESULT PLATFORM_STDCALL OfferedGetData(IDataObject *self, const FORMATETC *format, STGMEDIUM *medium) {
  if (!medium) return E_INVALIDARG;
  *medium = STGMEDIUM{TYMED_NULL, 0, nullptr};
  // The medium is already cleared, so after a refusal ReleaseStgMedium finds nothing to free.
  if (!Offers(self, format)) return DV_E_FORMATETC;
  const std::vector<uint8_t> &bytes = Offered(self)->bytes;
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!block) return E_OUTOFMEMORY;
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  (void)GlobalUnlock(block);
  *medium = STGMEDIUM{TYMED_HGLOBAL, block, nullptr};
  return S_OK;
}

HRESULT PLATFORM_STDCALL OfferedGetDataHere(IDataObject *, const FORMATETC *, STGMEDIUM *) { return E_NOTIMPL; }

HRESULT PLATFORM_STDCALL OfferedQueryGetData(IDataObject *self, const FORMATETC *format) {
  return Offers(self, format) ? S_OK : DV_E_FORMATETC;
}

HRESULT PLATFORM_STDCALL OfferedCanonical(IDataObject *, const FORMATETC *, FORMATETC *out) {
  if (out) out->ptd = nullptr;
  return E_NOTIMPL;
}

HRESULT PLATFORM_STDCALL OfferedSetData(IDataObject *, const FORMATETC *, STGMEDIUM *, int32_t) { return E_NOTIMPL; }
HRESULT PLATFORM_STDCALL OfferedEnumFormats(IDataObject *, uint32_t, void **out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}
HRESULT PLATFORM_STDCALL OfferedDAdvise(IDataObject *, const FORMATETC *, uint32_t, void *, uint32_t *) {
  return E_NOTIMPL;
}
HRESULT PLATFORM_STDCALL OfferedDUnadvise(IDataObject *, uint32_t) { return E_NOTIMPL; }
HRESULT PLATFORM_STDCALL OfferedEnumDAdvise(IDataObject *, void **out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

// The order must match the slots of IDataObjectVtbl, since callers pick functions by position.
const IDataObjectVtbl kOfferedDataVtbl = {
    OfferedQueryInterface, OfferedAddRef,  OfferedRelease,     OfferedGetData, OfferedGetDataHere, OfferedQueryGetData,
    OfferedCanonical,      OfferedSetData, OfferedEnumFormats, OfferedDAdvise, OfferedDUnadvise,   OfferedEnumDAdvise,
};

IDataObject *NewOfferedData(uint16_t format, std::vector<uint8_t> bytes) {
  // The count starts at 1, and that reference belongs to the caller.
  auto *made = new (std::nothrow) OfferedData{{&kOfferedDataVtbl}, {1}, format, std::move(bytes)};
  return made ? &made->object : nullptr;
}
}  // namespace

IDataObject *NewFileDataObject(const std::vector<std::string> &names) {
  const HDROP block = NewFileDropBlock(names, POINT{0, 0});
  // Also null when a name is empty or holds a NUL.
  if (!block) return nullptr;
  const auto *bytes = static_cast<const uint8_t *>(GlobalLock(block));
  // The header is copied along with the names, so its pFiles offset stays right in each later
  // copy.
  std::vector<uint8_t> copy(bytes, bytes + GlobalSize(block));
  (void)GlobalUnlock(block);
  DragFinish(block);
  return NewOfferedData(CF_HDROP, std::move(copy));
}

IDataObject *NewTextDataObject(const std::string &text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  // "abc" becomes four bytes and an empty text one, so the block asked of GlobalAlloc never has
  // size 0.
  bytes.push_back(0);
  return NewOfferedData(CF_TEXT, std::move(bytes));
}
}  // namespace platform
