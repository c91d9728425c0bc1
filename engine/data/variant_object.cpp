// Creating, measuring and destroying variant objects.
#include <new>

#include "zr/data_size.h"
#include "zr/memory.h"
#include "zr/typed_data.h"
#include "zr/variant.h"

namespace {
// 1-D variable array of cluster {String, variant}, in machine order.
const uInt8 kAttributeListTD[28] = {0x1C, 0x00, 0x40, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,
                                    0x12, 0x00, 0x50, 0x00, 0x02, 0x00, 0x08, 0x00, 0x30, 0x00,
                                    0xFF, 0xFF, 0xFF, 0xFF, 0x04, 0x00, 0x53, 0x00};
constexpr int32 kObjectBytes = 24;
}  // namespace

const TypeDesc *ZrVariantAttributeListTD() { return kAttributeListTD; }

void ZrVariantInit(ZrVariant *v) { *v = ZrVariant{nullptr, nullptr, nullptr, nullptr, 1, 0}; }

ZrVariant *ZrVariantNew() {
  ZrVariant *v = new (std::nothrow) ZrVariant;
  if (v) ZrVariantInit(v);
  return v;
}

void ZrVariantDestroy(ZrVariant *v, int32 flags) {
  if (!v) return;
  if (v->attributes) DeflateData(kAttributeListTD, &v->attributes, &v->attributes + 1);
  if (v->data) {
    if (v->type) DeflateData(v->type, v->data, v->data + DataSize(v->type));
    DSDisposePtr(v->data);
  }
  if (v->type) DSDisposePtr(v->type);
  v->operations = nullptr;
  v->type = v->data = nullptr;
  if (flags & 1) delete v;
}

int32 ZrVariantIsDefault(const ZrVariant *v) { return !v || (!v->type && !v->attributes) ? 1 : 0; }

// The object, its type copy and its in-place data; the bytes inside the
// value's handles are not counted.
int32 ZrVariantMemSize(const ZrVariant *v) {
  if (!v) return 0;
  int32 size = kObjectBytes;
  if (v->type) size += TDSize(v->type) + DataSize(v->type);
  return size;
}
