// The escaped display form of a string in a text record, for string
// controls that show escape codes: every character that does not print
// becomes a backslash code. The selection and the style runs are read as
// positions in the string and moved to the same characters in the
// escaped text, so that an owner can keep them across the change of form.
#include <cstring>

#include "ui/text/chars/text_char_kind.h"
#include "ui/text/layout/text_layout_parts.h"
#include "zr/memory.h"
#include "zr/text_style_runs.h"

namespace textops {

// The letter of a character written as a backslash and a letter; 0 for
// any other.
uInt8 EscapeLetter(uInt32 code) {
  switch (code) {
    case '\b': return 'b';
    case '\t': return 't';
    case '\n': return 'n';
    case '\f': return 'f';
    case '\r': return 'r';
    case ' ': return 's';
    case '\\': return '\\';
    default: return 0;
  }
}

// Writes the escaped form of the string into out (room for three bytes
// per source byte) and, for each source offset and the end, the offset of
// its character in out into at; answers the escaped length.
int32 EscapeInto(TextRecHandle record, const uInt8 *source, int32 length, uInt8 *out, int32 *at) {
  static const char kHex[] = "0123456789ABCDEF";
  int32 o = 0;
  for (int32 i = 0; i < length;) {
    at[i] = o;
    const bool unit = i + 1 < length && TextCharKindOf(textlayout::FontAt(record, i)) == TextCharKind::kUnicode;
    if (unit) {
      at[i + 1] = o;
      const uInt16 code = TextUnitAt(source + i);
      const uInt8 letter = EscapeLetter(code);
      const uInt16 units[2] = {uInt16('\\'), letter};
      if (letter) {
        std::memcpy(out + o, units, 4);
        o += 4;
      } else {
        std::memcpy(out + o, source + i, 2);
        o += 2;
      }
      i += 2;
      continue;
    }
    const uInt8 byte = source[i++];
    if (const uInt8 letter = EscapeLetter(byte)) {
      out[o++] = '\\';
      out[o++] = letter;
    } else if (byte >= 0x21 && byte <= 0x7E) {
      out[o++] = byte;
    } else {
      out[o++] = '\\';
      out[o++] = uInt8(kHex[byte >> 4]);
      out[o++] = uInt8(kHex[byte & 0xF]);
    }
  }
  at[length] = o;
  return o;
}

// A position in the string as a position in the escaped text.
int32 EscapedPosition(const int32 *at, int32 length, int32 position) {
  return position < 0 ? 0 : position > length ? at[length] : at[position];
}

}  // namespace textops

MgErr TSetEscapedText(LStrHandle string, TextRecHandle record) {
  if (!textrec::BeginOperation(record)) return kErrArg;
  const int32 length = string ? (**string).cnt : 0;
  constexpr int32 kLongestSource = (0x7FFFFFFF - int32(offsetof(LStr, str))) / 3;
  if (length < 0 || length > kLongestSource) return kErrArg;
  auto *out = reinterpret_cast<uInt8 *>(DSNewPtr(size_t(length) * 3 + 1));
  auto *at = reinterpret_cast<int32 *>(DSNewPtr((size_t(length) + 1) * sizeof(int32)));
  if (!out || !at) {
    if (out) DSDisposePtr(reinterpret_cast<UPtr>(out));
    if (at) DSDisposePtr(reinterpret_cast<UPtr>(at));
    return kErrMemFull;
  }
  const int32 escaped = textops::EscapeInto(record, length ? (**string).str : nullptr, length, out, at);

  MgErr err = kErrNone;
  LStrHandle text = textrec::Text(record);
  const int32 size = int32(offsetof(LStr, str)) + escaped;
  if (!text) {
    text = reinterpret_cast<LStrHandle>(AZNewHandle(size_t(size)));
    if (!text) err = kErrMemFull;
    textrec::Text(record) = text;
  } else {
    err = AZSetHandleSize(reinterpret_cast<UHandle>(text), size);
  }
  if (err == kErrNone) {
    (**text).cnt = escaped;
    if (escaped) std::memcpy((**text).str, out, size_t(escaped));
    TextRun *runs = textrec::Runs(record);
    for (int32 i = 0, n = textrec::RunCount(record); i < n; ++i)
      runs[i].start = textops::EscapedPosition(at, length, runs[i].start);
    TXNormalizeRuns(record);
    const int32 start = textops::EscapedPosition(at, length, textrec::SelStart(record));
    const int32 end = textops::EscapedPosition(at, length, textrec::SelEnd(record));
    TSelectText(record, start, end);
    TRecalc(record);
  }
  DSDisposePtr(reinterpret_cast<UPtr>(out));
  DSDisposePtr(reinterpret_cast<UPtr>(at));
  return err;
}
