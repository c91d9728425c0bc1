// Ordering variants: by type, then value, then attribute list.
#include <algorithm>

#include "zr/data_compare.h"
#include "zr/strings.h"
#include "zr/variant.h"

int32 ZrVariantCompare(const ZrVariant *a, const ZrVariant *b) {
  ZrVariant empty;
  ZrVariantInit(&empty);
  if (!a) a = &empty;
  if (!b) b = &empty;
  if (a->type && b->type) {
    if (CompareTD(a->type, b->type)) {
      // Different types order by their bytes; a shorter descriptor that
      // is a prefix of the other sorts first.
      const int32 sa = TDSize(a->type), sb = TDSize(b->type);
      const int32 r = BlockCmp(a->type, b->type, std::min(sa, sb));
      return r ? r : sa - sb;
    }
    if (const int32 r = CompareData(a->type, a->data, b->data)) return r;
  } else if (a->type || b->type) {
    return a->type ? -1 : 1;
  }
  return CompareData(ZrVariantAttributeListTD(), &a->attributes, &b->attributes);
}
