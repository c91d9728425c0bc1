// Scan From String and Scan Value: the scan engine over the bytes of a
// string, read in place.
#include "exec/format/format_internal.h"
#include "zr/patterns.h"

using namespace fmtstr;

namespace {

// Stores the rest of the input by the rule of every string output of
// compiled code (the rest may lie in the output's own string).
MgErr StoreRest(LStrHandle *remaining, const uInt8 *rest, int32 length) {
  return PutPiece(PieceOutputFromArg(reinterpret_cast<uintptr_t>(remaining)), rest, length);
}

}  // namespace

int32 ScanFromString(int32 /*unused*/, LStrHandle format, LStrHandle input, LStrHandle *remaining, int32 offset,
                     int32 *offsetOut, int32 count, const void *const *defaults, FormatArgBlock *block) {
  if (count < 1 || offset < 0) return -1;
  uInt8 fallback[256];
  const FormatText text = FormatOrDefault(format, count, block, fallback);
  if (MgErr err = FormatCheck(text.bytes, text.length, count, block, false, true)) return -err;
  const int32 length = input && *input ? (*input)->cnt : 0;
  if (offset > length) offset = length;
  uInt8 *bytes = length ? LStrBuf(*input) : nullptr;
  MemByteStream source(bytes ? bytes + offset : nullptr, length - offset);
  MgErr err = kErrNone;
  const int32 left = ScanWithSource(text.bytes, text.length, &source, ScanOutputs::Block(count, block, defaults),
                                    &err, false);
  if (offsetOut) *offsetOut = length - left;
  if (MgErr storeErr = StoreRest(remaining, bytes ? bytes + length - left : nullptr, left)) return storeErr;
  return err == kErrMemFull ? err : -err;
}

namespace {
// One value from the input; *rest and *left receive what follows it.
MgErr ScanOneValue(int32 inputLength, const uInt8 *input, const TypeDesc *td, const void *defaultValue, void *output,
                   int32 formatLength, const uInt8 *format, const uInt8 **rest, int32 *left) {
  if (!format || formatLength <= 0) {
    static const uInt8 kString[] = "%s", kNumber[] = "%g";
    format = KindOf(td) == ArgKind::kString ? kString : kNumber;
    formatLength = 2;
  }
  if (inputLength < 0 || !input) inputLength = 0;
  MemByteStream source(const_cast<uInt8 *>(input), inputLength);
  MgErr err = kErrNone;
  *left = ScanWithSource(format, formatLength, &source, ScanOutputs::Single(td, output, defaultValue), &err, false);
  *rest = input ? input + inputLength - *left : nullptr;
  return err;
}
}  // namespace

MgErr ScanValue(int32 inputLength, const uInt8 *input, const TypeDesc *td, const void *defaultValue, void *output,
                int32 formatLength, const uInt8 *format, LStrHandle *remaining) {
  const uInt8 *rest;
  int32 left;
  const MgErr err = ScanOneValue(inputLength, input, td, defaultValue, output, formatLength, format, &rest, &left);
  if (MgErr storeErr = StoreRest(remaining, rest, left)) return storeErr;
  return err;
}

