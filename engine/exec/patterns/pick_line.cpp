// One line of a text appended to a prefix. Lines end at CR, LF or CR LF.
#include <cstring>

#include "zr/memory.h"
#include "zr/patterns.h"
#include "zr/strings.h"

MgErr PickLine(int32 prefixLength, const uInt8 *prefix, int32 line, int32 textLength, const uInt8 *text,
               LStrHandle *out) {
  if (!prefix || prefixLength < 0) prefixLength = 0;
  if (!text || textLength < 0) textLength = 0;
  int32 start = 0, end = -1;
  for (int32 at = 0, index = 0; line >= 0 && at <= textLength; ++index) {
    int32 stop = at;
    while (stop < textLength && text[stop] != '\r' && text[stop] != '\n') ++stop;
    if (index == line) {
      start = at;
      end = stop;
      break;
    }
    if (stop == textLength) break;
    at = stop + (text[stop] == '\r' && stop + 1 < textLength && text[stop + 1] == '\n' ? 2 : 1);
    if (at == textLength) break;  // a final line end starts no further line
  }
  const int32 lineLength = end < 0 ? 0 : end - start;
  if (int64(prefixLength) + lineLength > 0x7FFFFFFF - 4) return kErrMemFull;
  const int32 total = prefixLength + lineLength;
  // The prefix or the text may lie in the output's own handle: the result
  // is built in a new handle before the old one goes.
  LStrHandle result = reinterpret_cast<LStrHandle>(DSNewHandle(size_t(total) + 4));
  if (!result) return kErrMemFull;
  uInt8 *bytes = LStrBuf(*result);
  if (prefixLength) std::memcpy(bytes, prefix, size_t(prefixLength));
  if (lineLength) std::memcpy(bytes + prefixLength, text + start, size_t(lineLength));
  (*result)->cnt = total;
  if (*out) DSDisposeHandle(reinterpret_cast<UHandle>(*out));
  *out = result;
  return kErrNone;
}
