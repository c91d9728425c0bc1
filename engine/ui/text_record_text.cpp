// The text of a text record: reading the record's own handle and
// replacing the whole text.
#include <cstring>

#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/text_record.h"

namespace {
// Reads and replaces the text handle in a record's header, without touching styles or selection.
// HeaderOf dereferences the record handle afresh at each use, so no header pointer is held across
// an allocation.
TextRecHeader *HeaderOf(TextRecHandle record) { return reinterpret_cast<TextRecHeader *>(*record); }
}  // namespace

LStrHandle TGetText(TextRecHandle record) {
  if (!record) {
    DAbort("TGetText:  passed null Text");
    return nullptr;
  }
  return HeaderOf(record)->text;
}

MgErr TReplaceText(TextRecHandle record, const uInt8 *bytes, int32 length) {
  if (!record || length < 0 || (length > 0 && !bytes)) return kErrArg;
  LStrHandle text = HeaderOf(record)->text;
  if (text && (**text).cnt == length && (length == 0 || std::memcmp((**text).str, bytes, size_t(length)) == 0))
    return kErrNone;
  // A failed allocation or resize returns before the count or bytes are written.
  const int32 size = int32(offsetof(LStr, str)) + length;
  if (!text) {
    text = reinterpret_cast<LStrHandle>(AZNewHandle(size_t(size)));
    if (!text) return kErrMemFull;
    // The new handle is stored in the header, which TGetText then reads.
    HeaderOf(record)->text = text;
  } else if (const MgErr err = AZSetHandleSize(reinterpret_cast<UHandle>(text), size)) {
    return err;
  }
  (**text).cnt = length;
  if (length) std::memcpy((**text).str, bytes, size_t(length));
  return kErrNone;
}
