// What a time code shows when its time cannot be written (a stamp before
// the engine's epoch or past the time manager's limit).
#include "manager/strings/sub_string_text.h"
#include "manager/time_format/time_format_internal.h"
#include "zr/debug.h"
#include "zr/time_format.h"

namespace {
// Gives each token a text to show when its time cannot be written. AppendPlaceholder copies
// literals, writes a zero fraction, takes plain codes from the table here and expands locale codes
// through the locale's own format. TextIter builds the same texts to recognise and skip them in
// input, so a change here also changes what can be read back.
const char *FixedPlaceholder(uInt8 code) {
  switch (code) {
    case 'A': return "LWkNm";
    case 'B': return "LMnNm";
    case 'Y': return "YYYY";
    case 'Z': return "###";
    case 'a': return "SWkNm";
    case 'b': return "SMnNm";
    case 'd': return "DD";
    case 'm': return "MM";
    case 'p': return "PM";
    case 'w': return "0";
    case 'y': return "YY";
    case 'H': case 'I': case 'M': case 'S': case 'U': case 'W': case 'j': return "00";
    default: return "";
  }
}

const char *LocaleFallback(uInt8 code) {
  return code == 'X' ? "Local Time" : code == 'x' ? "Local Date" : "Local Time & Date";
}
}  // namespace

MgErr TimeFormatParser::AppendPlaceholder(ZRSubString *out, bool append) {
  if (!out) {
    DWarn("Bad arg");
    return kErrArg;
  }
  if (!append) {
    if (const MgErr err = out->SetLength(0)) return err;
  }
  if (!IsCode()) return PutText(out, TokenText(), true);
  switch (const uInt8 code = Code()) {
    case 'u':
      return AppendTimeFraction(out, Value(), 0.0, true, 0);
    case 'X': case 'x': case 'c': {
      ZRInlineSubString format;
      // With no usable locale format one fixed phrase covers the whole code.
      if (GetOSTimeFormat(&format) != 0) return out->AppendC(LocaleFallback(code));
      TimeFormatParser inner(format);
      for (int32 r = inner.Rewind(); r >= 0 && inner.More(); r = inner.Next()) {
        // The inner format holds no locale codes, because GetOSTimeFormat rejects those, so this
        // call does not nest further.
        const MgErr err = inner.AppendPlaceholder(out, true);
        if (err != kErrNone) return err;
      }
      return kErrNone;
    }
    default:
      return out->AppendC(FixedPlaceholder(code));
  }
}
