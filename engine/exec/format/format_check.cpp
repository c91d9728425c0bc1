// The checker, which matches a format string against the argument types
// before anything is written or read, and the default format of an empty
// format string.
#include "exec/format/format_internal.h"
#include "zr/debug.h"

using namespace fmtstr;

namespace {
// Walks a format string with FormatReader and pairs its conversions in order with the argument
// types, stopping at the first that does not fit; it also builds a format from the types alone.
// Enum and Boolean count as both numeric and text, so they suit either group of letters.
bool IsNumericKind(ArgKind kind) {
  return kind == ArgKind::kInteger || kind == ArgKind::kFloat || kind == ArgKind::kComplex ||
         kind == ArgKind::kEnum || kind == ArgKind::kBoolean;
}
bool IsTextKind(ArgKind kind) {
  return kind == ArgKind::kString || kind == ArgKind::kSubString || kind == ArgKind::kPath ||
         kind == ArgKind::kEnum || kind == ArgKind::kBoolean;
}

// 0 or the check code of one conversion on its argument.
MgErr CheckConversion(const Conversion &c, const TypeDesc *td, bool lenient) {
  const ArgKind kind = KindOf(td);
  // Tested before the letter, so a unit text on a type without a unit fails even in lenient mode.
  if (c.hasUnit && !HasUnit(td)) return kErrFormatTypeMismatch;
  if (IsNumericLetter(c.letter)) return IsNumericKind(kind) ? kErrNone : kErrFormatTypeMismatch;
  if (c.letter == 's' || c.letter == '[') {
    if (IsTextKind(kind)) return kErrNone;
    return lenient && IsNumericKind(kind) ? kErrNone : kErrFormatTypeMismatch;
  }
  return kErrFormatUnknownLetter;
}
}  // namespace

MgErr FormatCheck(const uInt8 *format, int32 formatLength, int32 count, FormatArgBlock *block, bool lenient,
                  bool scanning) {
  if (count > 0 && !block) return kErrArg;
  FormatReader reader(format, formatLength, scanning);
  int32 conversions = 0;
  MgErr err = kErrNone;
  for (Item item = reader.Next(); item != Item::kEnd; item = reader.Next()) {
    if (item != Item::kConversion) continue;
    ++conversions;
    if (conversions > count) {
      err = kErrFormatTooManyCodes;
      break;
    }
    err = CheckConversion(reader.conversion(), block ? block->args[conversions - 1].td : nullptr, lenient);
    if (err == kErrFormatUnknownLetter && lenient) err = kErrNone;
    if (err) break;
  }
  if (!err && conversions < count) {
    err = kErrFormatTooFewCodes;
    // The result is a 1-based position: "%d" with two arguments reports 2, the first argument left
    // without a conversion.
    conversions = count > 0 ? conversions + 1 : 0;
  }
  if (block) block->result = err ? conversions : 0;
  return err;
}

// The buffer needs 256 bytes: a length byte and up to 255 characters, which is exactly 85 pieces
// of three.
void DefaultFormatForTypes(int32 count, const FormatArgBlock *block, PStr format) {
  format[0] = 0;
  for (int32 i = 0; i < count; ++i) {
    const TypeDesc *td = block->args[i].td;
    const char *piece = nullptr;
    const ArgKind kind = KindOf(td);
    if (kind == ArgKind::kInteger) piece = "%d ";
    else if (kind == ArgKind::kFloat || kind == ArgKind::kComplex) piece = "%f ";
    else if (kind != ArgKind::kOther) piece = "%s ";
    // A skipped argument leaves fewer conversions than arguments, so FormatCheck refuses the
    // resulting format.
    if (!piece) {
      DWarn("unhandled type");
      continue;
    }
    for (int32 j = 0; j < 3 && format[0] < 255; ++j) format[1 + format[0]++] = uInt8(piece[j]);
  }
  // Drops the last separator: an integer and a string give "%d %s", length 5.
  if (format[0] > 0 && format[format[0]] == ' ') --format[0];
}
