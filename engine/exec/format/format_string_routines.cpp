// Format Into String and Format Value: one pass sizes the text (the
// preflight), the output handle is sized once, a second pass writes the
// text behind the initial bytes, and the handle is cut to what was written.
#include <vector>

#include "exec/format/format_internal.h"
#include "zr/debug.h"
#include "zr/memory.h"

using namespace fmtstr;

namespace fmtstr {
FormatText FormatOrDefault(LStrHandle format, int32 count, const FormatArgBlock *block, PStr fallback) {
  if (format && *format && (*format)->cnt > 0) return {LStrBuf(*format), (*format)->cnt};
  DefaultFormatForTypes(count, block, fallback);
  return {fallback + 1, fallback[0]};
}
}  // namespace fmtstr

namespace {

// *output becomes the kept bytes (already in front, or copied from
// prefix) followed by the formatted text.
MgErr FormatBehind(const FormatValues &values, const uInt8 *format, int32 formatLength, const uInt8 *prefix,
                   int32 prefixLength, bool prefixInPlace, LStrHandle *output) {
  const int32 bound = FormatPreflight(values, format, formatLength, false);
  if (bound < 0 || prefixLength > 0x3FFFFFFF - 4 - bound) return kErrMemFull;
  const int32 size = 4 + prefixLength + bound;
  UHandle h = reinterpret_cast<UHandle>(*output);
  if (!h) {
    h = DSNewHandle(size_t(size));
    if (!h) return kErrMemFull;
    *output = reinterpret_cast<LStrHandle>(h);
  } else if (MgErr err = DSSetHandleSize(h, size)) {
    return err;
  }
  if (!prefixInPlace && prefixLength > 0) MoveBlock(prefix, LStrBuf(**output), prefixLength);
  const int32 written =
      FormatToBuffer(values, format, formatLength, LStrBuf(**output) + prefixLength, bound);
  (**output)->cnt = prefixLength + written;
  return DSSetHandleSize(h, 4 + prefixLength + written);
}

}  // namespace

int32 FormatIntoString(int32 /*unused*/, LStrHandle format, LStrHandle initial, LStrHandle *output, int32 count,
                       FormatArgBlock *block) {
  if (!output) {
    DWarn("NULL output string pointer passed to printf node");
    return kErrArg;
  }
  uInt8 fallback[256];
  const FormatText text = FormatOrDefault(format, count, block, fallback);
  // The format may live in the output handle, which is resized below.
  std::vector<uInt8> formatCopy;
  const uInt8 *formatBytes = text.bytes;
  if (format && format == *output) {
    formatCopy.assign(text.bytes, text.bytes + text.length);
    formatBytes = formatCopy.data();
  }
  if (MgErr err = FormatCheck(formatBytes, text.length, count, block, false)) {
    if (*output && **output) (**output)->cnt = 0;
    return -err;
  }
  const int32 initialLength = initial && *initial ? (*initial)->cnt : 0;
  std::vector<uInt8> initialCopy;
  const uInt8 *prefix = initialLength ? LStrBuf(*initial) : nullptr;
  if (initialLength && initial != *output) {
    initialCopy.assign(prefix, prefix + initialLength);
    prefix = initialCopy.data();
  }
  return FormatBehind(FormatValues::Block(count, block), formatBytes, text.length, prefix, initialLength,
                      initialLength && initial == *output, output);
}

MgErr FormatValue(int32 inputLength, const uInt8 *input, const TypeDesc *td, const void *data, int32 formatLength,
                  const uInt8 *format, LStrHandle *output) {
  if (!output) return kErrArg;
  if (!format || formatLength <= 0) {
    static const uInt8 kString[] = "%s", kNumber[] = "%g";
    format = fmtstr::KindOf(td) == ArgKind::kString ? kString : kNumber;
    formatLength = 2;
  }
  if (inputLength < 0 || (inputLength > 0 && !input)) inputLength = 0;
  // Input and format may lie inside the output handle, which moves.
  const std::vector<uInt8> inputCopy(input, input + inputLength);
  const std::vector<uInt8> formatCopy(format, format + formatLength);
  return FormatBehind(FormatValues::Single(td, data), formatCopy.data(), formatLength, inputCopy.data(), inputLength,
                      false, output);
}
