// Creating, checking, measuring and destroying variant objects.
#include <algorithm>
#include <new>

#include "data/type_heap/type_heap.h"
#include "data/variants/variant_internal.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/flatten.h"
#include "zr/memory.h"
#include "zr/typed_data.h"
#include "zr/variant.h"

namespace {
// 1-D variable array of cluster {String, variant}, in machine order.
const uInt8 kAttributeListTD[28] = {0x1C, 0x00, 0x40, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,
                                    0x12, 0x00, 0x50, 0x00, 0x02, 0x00, 0x08, 0x00, 0x30, 0x00,
                                    0xFF, 0xFF, 0xFF, 0xFF, 0x04, 0x00, 0x53, 0x00};
// A fixed figure for the object, not sizeof, so MemSize starts from 24 even where pointers are
// wider than four bytes.
constexpr int32 kObjectBytes = 24;

// Releases the value's handles and frees the data and type blocks.
void DropValue(ZrVariant *v) {
  if (v->data) {
    // The type tells DeflateData where the handles in the data lie and DataSize where the data
    // ends, so this must run before either block is freed.
    if (v->type) DeflateData(v->type, v->data, v->data + DataSize(v->type));
    DSDisposePtr(v->data);
  }
  if (v->type) DSDisposePtr(v->type);
  v->type = v->data = nullptr;
}
}  // namespace

const TypeDesc *ZrVariantAttributeListTD() { return kAttributeListTD; }

// Overwrites the fields without releasing anything, so it is for raw or already emptied objects.
// The reference count starts at 1.
void ZrVariantInit(ZrVariant *v) { *v = ZrVariant{ZrVariantOperations(), nullptr, nullptr, nullptr, 1, 0}; }

ZrVariant *ZrVariantNew() {
  ZrVariant *v = new (std::nothrow) ZrVariant;
  if (v) ZrVariantInit(v);
  return v;
}

// Bit 0 of flags also frees the object, which must then have come from new. Without it the object
// stays behind as an empty variant. The reference count is not looked at.
void ZrVariantDestroy(ZrVariant *v, int32 flags) {
  if (!v) return;
  if (v->attributes) {
    // The attributes field itself is treated as a value of the list type: one handle wide, hence
    // the end at the next pointer.
    DeflateData(kAttributeListTD, &v->attributes, &v->attributes + 1);
    v->attributes = nullptr;
  }
  DropValue(v);
  v->operations = ZrVariantOperations();
  if (flags & 1) delete v;
}

// A type without data passes, but data without a type does not, since nothing could then measure
// or release it.
bool ZrVariant::IsSane() const {
  if (data && !type) return false;
  return !attributes || *attributes;
}

const TypeDesc *ZrVariant::GetTD() const { return type ? type : BuiltinTD(kBuiltinVoid); }

// A variant with attributes but no value is not empty, so normalising keeps it.
bool ZrVariant::IsEmpty() const { return !type && !attributes; }

int32 ZrVariant::AttributeCount() const {
  return attributes && *attributes ? *reinterpret_cast<const int32 *>(*attributes) : 0;
}

// The object, its type copy and the flat sizes of the value and of the
// attribute list.
int32 ZrVariant::MemSize() const {
  // Summed in 64 bits and capped at 0x7FFFFFFF on return; a negative flat size counts as 0.
  int64 size = kObjectBytes;
  if (type) {
    size += TDSize(type);
    if (data) size += std::max(FlatSize(type, data), 0);
  }
  if (attributes) size += std::max(FlatSize(kAttributeListTD, &attributes), 0);
  return int32(std::min<int64>(size, 0x7FFFFFFF));
}

void ZrVariantNormalizeSlot(ZrVariant **slot) {
  if (slot && *slot && (*slot)->IsEmpty()) {
    ZrVariantDestroy(*slot, 1);
    *slot = nullptr;
  }
}

int32 ZrVariantIsDefault(const ZrVariant *v) { return !v || v->IsEmpty() ? 1 : 0; }

int32 ZrVariantMemSize(const ZrVariant *v) { return v ? v->MemSize() : 0; }

MgErr ZrVariantDispose(ZrVariant **slot) {
  if (slot) {
    ZrVariantDestroy(*slot, 1);
    *slot = nullptr;
  }
  return kErrNone;
}

// Only clears the slot and frees nothing; Dispose is the one to use on a slot that holds a
// variant.
MgErr ZrVariantInitSlot(ZrVariant **slot) {
  if (slot) *slot = nullptr;
  return kErrNone;
}

// Destroys at once whatever the reference count, unlike the table's Release.
MgErr ZrVariantRelease(ZrVariant *v) {
  ZrVariantDestroy(v, 1);
  return kErrNone;
}

MgErr ReportInsaneVariant() {
  DWarn("Insane ZrVariant");
  return kErrArg;
}

MgErr CheckVariantOnExit(const ZrVariant *v) {
  if (v->IsSane()) return kErrNone;
  DWarn("Insane ZrVariant_ must abort");
  return kErrArg;
}
