// Matching one of a list of names (days, months, markers) at a position of
// a text, for the locale's and the format parsers' readers.
#include "zr/strings.h"
#include "zr/sub_string.h"
#include "zr/ui_services.h"

int32 TMatchNameList(LStrHandle const *names, int32 count, const ZRStrSpan &text, int32 *offset) {
  const int32 available = text.Length() - *offset;
  if (available < 0) return -1;
  const uInt8 *at = text.Data() + *offset;
  for (int32 i = 0; i < count; ++i) {
    if (!names[i]) continue;
    const int32 n = (*names[i])->cnt;
    const int32 compared = n < available ? n : available;
    // With nothing left to compare every name would agree: only an empty
    // one matches there.
    if (compared == 0 && n > 0) continue;
    if (LStrBufCaseCmp(LStrBuf(*names[i]), compared, at, compared) != 0) continue;
    *offset += compared;
    return i;
  }
  return -1;
}
