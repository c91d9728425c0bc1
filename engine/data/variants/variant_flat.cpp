// The binary flattened form of a variant: {i32 length of the whole form,
// type descriptor, value, attribute list}. The length comes first, so the
// writer measures the form before it writes it. A sizing pass inside a
// sizing pass needs no second pass, so nested variants cost one measure per
// level, not one per level and ancestor.
//
// The reader takes the form from outside: the length must hold what is
// read under it, nesting stops at kVariantMaxDepth, the value needs at
// least its value-independent flat size in the bytes left before its block
// is allocated, and the attribute list must keep the variant's invariants
// (names unique and ascending, no null name or value).
#include <new>

#include "data/layout/layout.h"
#include "data/variants/variant_internal.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/strings.h"
#include "zr/typed_data.h"
#include "zr/variant_flat.h"

namespace {

const uInt8 kVoidTD[4] = {0x04, 0x00, 0x00, 0x00};

thread_local int32 tUnflattenDepth = 0;

int32 WriteParts(const ZrVariant *v, ZRDataWriter *w, int32 length) {
  const TypeDesc *td = v && v->type ? v->type : kVoidTD;
  int32 n = w->WriteInt32(length);
  n += w->WriteTD(td);
  if (v && v->type && DataSize(td) > 0) n += w->WriteData(td, v->data, 1);
  UHandle none = nullptr;
  n += w->WriteData(ZrVariantAttributeListTD(), v ? &v->attributes : &none, 1);
  return n;
}

ZrVariantAttr EntryAt(UHandle list, int32 i) { return LoadField<ZrVariantAttr>(*list + 4 + 8 * i); }

// Brings a list read from outside to the variant's invariants, or says
// why it cannot: 74 for names out of order or repeated.
MgErr NormaliseAttributes(UHandle *list) {
  if (!*list) return kErrNone;
  const int32 count = LoadField<int32>(**list);
  if (count == 0) {
    DSDisposeHandle(*list);
    *list = nullptr;
    return kErrNone;
  }
  for (int32 i = 0; i < count; ++i) {
    ZrVariantAttr e = EntryAt(*list, i);
    // An empty name reads as no handle and an empty value as no variant;
    // the list holds both as objects.
    if (!e.name) {
      e.name = reinterpret_cast<LStrHandle>(DSNewHClr(4));
      if (!e.name) return kErrMemFull;
    }
    if (!e.value) {
      e.value = ZrVariantNew();
      if (!e.value) {
        if (!EntryAt(*list, i).name) DSDisposeHandle(reinterpret_cast<UHandle>(e.name));
        return kErrMemFull;
      }
    }
    StoreField(**list + 4 + 8 * i, e);
    if (i > 0 && LStrCmp(*EntryAt(*list, i - 1).name, *e.name) >= 0) return kErrBadData;
  }
  return kErrNone;
}

}  // namespace

int32 ZrVariantFlatten(const ZrVariant *v, ZRDataWriter *w) {
  if (w->Error()) return 0;
  if (v && !v->IsSane()) {
    DWarn("Insane ZrVariant");
    return 0;
  }
  OutputBuf *sink = w->SetSink(nullptr);
  const int32 length = WriteParts(v, w, 0);
  w->SetSink(sink);
  if (!sink || w->Error()) return w->Error() ? 0 : length;
  if (CountingOutputBuf *counter = dynamic_cast<CountingOutputBuf *>(sink)) {
    MgErr err = kErrNone;
    counter->Reserve(uInt32(length), &err);
    return length;
  }
  WriteParts(v, w, length);
  return w->Error() ? 0 : length;
}

MgErr ZrVariantUnflatten(ZrVariant **slot, ZRDataReader *r) {
  if (tUnflattenDepth >= kVariantMaxDepth) {
    DWarn("ZrVariantUnflatten: variants nested too deep");
    return kErrBadData;
  }
  struct DepthGuard {
    DepthGuard() { ++tUnflattenDepth; }
    ~DepthGuard() { --tUnflattenDepth; }
  } guard;

  const int32 start = r->SourcePosition();
  const int32 length = r->ReadInt32();
  if (MgErr err = r->Error()) return err;
  if (length <= 3) return kErrArg;
  if (int64(length) - 4 > r->BytesLeft()) return kErrBadData;

  TypeDesc *td = r->ReadTD();
  if (!td) return r->Error() ? r->Error() : kErrBadData;
  const int32 size = DataSize(td);
  UPtr data = nullptr;
  MgErr err = kErrNone;
  if (size > 0) {
    // Every value takes at least its value-independent flat size, so a
    // block larger than the input justifies is never made.
    const int32 least = ZRDataWriter(nullptr, r->Version(), &kBigEndianizer).FlatSize(td, nullptr);
    if (least < 0 || least > r->BytesLeft()) err = kErrBadData;
    else if (!(data = DSNewPClr(size_t(size)))) err = kErrMemFull;
    else {
      r->BeginDescribedValue();
      r->ReadData(td, data, 1);
      r->EndDescribedValue();
    }
    if (!err) err = r->Error();
  }
  UHandle attributes = nullptr;
  if (!err) {
    r->ReadData(ZrVariantAttributeListTD(), &attributes, 1);
    err = r->Error();
  }
  if (!err) err = NormaliseAttributes(&attributes);
  if (!err && r->SourcePosition() - start != length) {
    DWarn("ZrVariantUnflatten: length %ld does not match the form", long(length));
    err = kErrBadData;
  }
  const bool keep = !err && slot;
  ZrVariant *v = nullptr;
  if (keep && !*slot && !(*slot = ZrVariantNew())) err = kErrMemFull;
  if (keep && !err) {
    v = *slot;
    if (!v->IsSane()) {
      DWarn("Insane ZrVariant");
      err = kErrArg;
    }
  }
  if (err || !v) {
    if (data) DeflateData(td, data, data + size);
    if (data) DSDisposePtr(data);
    DSDisposePtr(td);
    if (attributes) DeflateData(ZrVariantAttributeListTD(), &attributes, &attributes + 1);
    return err;
  }
  v->SetEmpty();
  if (TDCode(TDPSkipNames(td)) == TypeCode::Void) {
    DSDisposePtr(td);
    td = nullptr;
  }
  v->type = td;
  v->data = data;
  v->attributes = attributes;
  err = CheckVariantOnExit(v);
  ZrVariantNormalizeSlot(slot);
  return err;
}
