// Ordering variants: by type, then value, then attribute list.
#include <algorithm>

#include "zr/data_compare.h"
#include "zr/strings.h"
#include "zr/variant.h"

int32 ZrVariant::Compare(const ZrVariant *other) const {
  ZrVariant empty;
  ZrVariantInit(&empty);
  const ZrVariant *b = other ? other : &empty;
  if (type && b->type) {
    int32 r;
    if (CompareTD(type, b->type)) {
      // Different types order by their bytes; both blocks hold at least
      // the shorter descriptor's size, and the size words differ when the
      // sizes do.
      r = BlockCmp(type, b->type, std::min(TDSize(type), TDSize(b->type)));
      if (!r) r = TDSize(type) - TDSize(b->type);
    } else {
      r = CompareData(type, data, b->data);
    }
    if (r) return r;
  } else if (type || b->type) {
    return type ? -1 : 1;
  }
  return CompareData(ZrVariantAttributeListTD(), &attributes, &b->attributes);
}

int32 ZrVariantCompare(const ZrVariant *a, const ZrVariant *b) {
  ZrVariant empty;
  ZrVariantInit(&empty);
  return (a ? a : &empty)->Compare(b);
}
