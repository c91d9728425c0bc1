// The scan engine: reads typed values out of a byte stream, walking the
// format string. Literal bytes must match, white space in the format skips
// white space in the input, and each conversion reads its output's type.
// On a failure every output not yet set receives its default.
#include <cstring>
#include <string>
#include <vector>

#include "exec/format/format_internal.h"
#include "zr/data_copy.h"
#include "zr/debug.h"
#include "zr/number_text.h"
#include "zr/numeric.h"
#include "zr/path.h"

using namespace fmtstr;

namespace {

// The white space that Token, SkipWhite and the conversions go by: blank, tab, line feed, form
// feed and carriage return. The literal loop of ScanWithSource has a shorter list of its own, in
// which line feed and carriage return are ordinary bytes to match.
bool IsWhite(uInt8 c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
uInt8 Upper(uInt8 c) { return c >= 'a' && c <= 'z' ? uInt8(c - 32) : c; }

// The input with the helpers every conversion needs.
class Input {
 public:
  explicit Input(ByteStream *source) : s_(source) {}
  int32 Left() const { return s_->Remaining(); }
  // Both tests are needed for a byte to count as there: the stream must deliver it and at least
  // one byte must remain. Peeking does not advance, so a caller that accepts the byte follows with
  // Take.
  bool Peek(uInt8 *c) { return s_->PeekByte(c) == kErrNone && Left() > 0; }
  void Take() { (void)s_->Skip(1); }
  void Back(int32 n) { (void)s_->Skip(-n); }
  int32 Position() { return s_->Position(); }
  void SkipWhite() {
    uInt8 c;
    while (Peek(&c) && IsWhite(c)) Take();
  }
  // The width limit: 0, or more than is left, means what is left.
  int32 Limit(int32 width) const { return width <= 0 || width > Left() ? Left() : width; }
  // Bytes up to the first white space (or, with a set, while in it).
  std::string Token(int32 width, const Conversion *set) {
    // Bytes are consumed as they are added, so the caller can undo the token with
    // Back(token.size()). With width 3 the input "12345" gives "123" and leaves "45"; if the first
    // byte already stops the scan, the token is empty and nothing is consumed.
    std::string token;
    uInt8 c;
    for (int32 n = Limit(width); n > 0 && Peek(&c); --n) {
      if (set ? !set->InSet(c) : IsWhite(c)) break;
      token.push_back(char(c));
      Take();
    }
    return token;
  }
  std::string Rest() {
    std::string rest;
    uInt8 c;
    while (Peek(&c)) {
      rest.push_back(char(c));
      Take();
    }
    return rest;
  }
  ByteStream *stream() { return s_; }

 private:
  ByteStream *s_;
};

// Stores a value scanned as the integer or extended value into a numeric,
// enum or Boolean output (clamping through ConvertNum).
void StoreNumber(const TypeDesc *td, void *out, int32 fromType, const void *from) {
  const ArgKind kind = KindOf(td);
  // A Boolean has no range to clamp to: it becomes 1 when the real or the imaginary part is
  // nonzero, otherwise 0.
  if (kind == ArgKind::kBoolean) {
    long double im = 0;
    const long double v = LoadNumAsExtended(fromType, from, &im);
    *static_cast<uInt8 *>(out) = v != 0 || im != 0 ? 1 : 0;
    return;
  }
  const int32 numType = NumTypeOf(td);
  ConvertNum(fromType, from, numType, out);
  // The converted number is read back from the output, limited to the last item and written again.
  // For an enum of 3 items a scanned 7 becomes 2; an enum without items gets 0, since last is then
  // set to 0 rather than wrapping around.
  if (kind == ArgKind::kEnum) {
    const uInt32 count = uInt32(EnumItemCount(td));
    const uInt32 last = count ? count - 1 : 0;
    uInt32 index = NumAsU32(numType, out);
    if (index > last) index = last;
    ConvertNum(kNumUInt32, &index, numType, out);
  }
}

// The integer letters read 32 bits, or all 64 for a 64-bit output.
bool ScanInteger(Input &in, const Conversion &c, const TypeDesc *td, void *out) {
  in.SkipWhite();
  const int32 numType = NumTypeOf(td);
  const bool wide = KindOf(td) == ArgKind::kInteger && (numType == kNumInt64 || numType == kNumUInt64);
  // d reads a signed number, but into an unsigned output an unsigned one
  // unless a '-' comes, as d writes unsigned values unsigned.
  uInt8 first = 0;
  const bool minus = in.Peek(&first) && first == '-';
  // Reading "4000000000" with d into an unsigned 32-bit output takes the unsigned reader, so the
  // value is not cut at the signed maximum. "-5" into the same output takes the signed reader, and
  // ConvertNum then fits the result to the output.
  const bool signedRead = c.letter == 'd' && (NumTypeClass(numType) != kNumClassUnsigned || minus);
  const int32 type = wide ? (signedRead ? kNumInt64 : kNumUInt64) : (signedRead ? kNumInt32 : kNumUInt32);
  const int32 width = in.Limit(c.width);
  // The position is noted after the white space has gone, so an unchanged position below means
  // that the reader found no digits. The return value cannot tell this, because 0 is also a valid
  // number.
  const int32 before = in.Position();
  int64 value;
  switch (c.letter) {
    case 'd':
    case 'u':
      value = signedRead ? StreamScanDec(in.stream(), width, type) : StreamScanUnsigned(in.stream(), width, type);
      break;
    case 'x': value = StreamScanHex(in.stream(), width, type); break;
    case 'o': value = StreamScanOct(in.stream(), width, type); break;
    default: value = StreamScanBin(in.stream(), width, type); break;
  }
  if (in.Position() == before) return false;
  // StoreNumber reads through the pointer with the size that type names, so a 32-bit type needs a
  // real 32-bit variable, not the first bytes of the 64-bit one.
  int32 narrow = int32(value);
  StoreNumber(td, out, type, wide ? static_cast<const void *>(&value) : &narrow);
  return true;
}

// A real number, or for a complex output "re + im i".
bool ScanReal(Input &in, const Conversion &c, const TypeDesc *td, void *out, uInt8 separator) {
  in.SkipWhite();
  const int32 typeWord = kNumExtended | (c.letter == 'p' ? kScanFloatSIFlag : 0);
  long double re = 0, im = 0;
  if (!StreamScanFloat(in.stream(), in.Limit(c.width), typeWord, &re, separator)) return false;
  if (KindOf(td) == ArgKind::kComplex) {
    // The mark lies before the white space, so that input without an imaginary part gets that
    // space back. "3 4" yields 3 + 0i and leaves " 4" for the next item, while "3 + 4i" is
    // consumed whole. The width limits the real part alone; the imaginary part may use all that is
    // left.
    const int32 mark = in.Position();
    in.SkipWhite();
    uInt8 sign;
    if (in.Peek(&sign) && (sign == '+' || sign == '-')) {
      in.Take();
      in.SkipWhite();
      if (StreamScanFloat(in.stream(), in.Limit(0), kNumExtended, &im, separator)) {
        if (sign == '-') im = -im;
        uInt8 i;
        if (in.Peek(&i) && (i == 'i' || i == 'I')) in.Take();
      } else {
        // A sign without a number after it belongs to the following text, so the sign and the
        // white space around it are given back. The imaginary part is cleared again in case the
        // failed read changed it.
        in.Back(in.Position() - mark);
        im = 0;
      }
    } else {
      in.Back(in.Position() - mark);
    }
    if (KindOf(td) == ArgKind::kComplex) {
      StoreExtendedAs(NumTypeOf(td), out, re, im);
      return true;
    }
  }
  StoreNumber(td, out, kNumExtended, &re);
  return true;
}

// 1 read, 0 failed (85), -1 consumed without a value (the default goes
// in, with no error).
int32 ScanBoolean(Input &in, const Conversion &c, void *out) {
  in.SkipWhite();
  const std::string token = in.Token(c.width, nullptr);
  uInt8 *flag = static_cast<uInt8 *>(out);
  // A single character is consumed whether or not it means something. T, Y and F in either case
  // set the flag; another one, such as "1", returns -1, and ScanWithSource later stores the
  // default without reporting an error.
  if (token.size() == 1) {
    const uInt8 ch = Upper(uInt8(token[0]));
    if (ch == 'T' || ch == 'Y' || ch == 'F') {
      *flag = ch != 'F';
      return 1;
    }
    return -1;
  }
  std::string upper;
  for (char ch : token) upper.push_back(char(Upper(uInt8(ch))));
  if (upper == "TRUE" || upper == "ON" || upper == "YES") return *flag = 1, 1;
  if (upper == "FALSE" || upper == "OFF" || upper == "NO") return *flag = 0, 1;
  // An unknown word, such as "maybe", is put back so that it shows up in the remaining input. The
  // white space skipped before it stays consumed.
  in.Back(int32(token.size()));
  return 0;
}

// The longest item name at the position.
bool ScanEnum(Input &in, const TypeDesc *td, void *out) {
  uInt8 ahead[256];
  int32 actual = 0;
  // An item name carries its length in one byte, so 255 bytes of look-ahead are enough for the
  // longest. The bytes are read, given back at once, and later skipped by the length of the chosen
  // name. Leading white space is not skipped here.
  const int32 want = in.Left() < 255 ? in.Left() : 255;
  (void)in.stream()->Read(want, &actual, ahead);
  in.Back(actual);
  int32 best = -1, bestLength = -1;
  for (int32 i = 0, n = EnumItemCount(td); i < n; ++i) {
    ConstPStr item = EnumItem(td, i);
    // With the items "Re" and "Red", the input "Redder" selects "Red" and leaves "der". The length
    // comparison is strict, so of two equal names the one with the lower index wins. It also comes
    // before memcmp, which keeps the comparison within the bytes actually read.
    if (item && item[0] <= actual && item[0] > bestLength && std::memcmp(item + 1, ahead, item[0]) == 0) {
      best = i;
      bestLength = item[0];
    }
  }
  if (best < 0) return false;
  (void)in.stream()->Skip(bestLength);
  const uInt32 index = uInt32(best);
  ConvertNum(kNumUInt32, &index, NumTypeOf(td), out);
  return true;
}

// Turns CR LF into LF and keeps a carriage return that stands alone: "a\r\nb\r" becomes "a\nb\r".
std::string WithLF(const std::string &text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out.push_back(text[i]);
  return out;
}

// Stores the default of an output: a copy of *defaultValue, or zero.
void StoreDefault(const TypeDesc *td, void *out, const void *defaultValue) {
  if (!out) return;
  switch (KindOf(td)) {
    case ArgKind::kString: {
      LStrHandle source = defaultValue ? *static_cast<const LStrHandle *>(defaultValue) : nullptr;
      const int32 n = source && *source ? (*source)->cnt : 0;
      (void)LStrFromPtr(static_cast<LStrHandle *>(out), n, n ? LStrBuf(*source) : nullptr);
      break;
    }
    case ArgKind::kPath: {
      Path *path = static_cast<Path *>(out);
      const Path source = defaultValue ? *static_cast<const Path *>(defaultValue) : nullptr;
      // Four cases: an existing path is overwritten from the default or turned into not-a-path,
      // and an output that has no path yet receives a fresh copy of the default or a new
      // not-a-path.
      if (source && *path) (void)FPathCpy(*path, source);
      else if (*path) *path = FNotAPath(*path);
      else if (source) (void)CopyPathHandle(source, path);
      else *path = FNotAPath(nullptr);
      break;
    }
    case ArgKind::kBoolean:
      *static_cast<uInt8 *>(out) = defaultValue ? *static_cast<const uInt8 *>(defaultValue) : 0;
      break;
    case ArgKind::kInteger:
    case ArgKind::kFloat:
    case ArgKind::kComplex:
    case ArgKind::kEnum: {
      const int32 size = NumTypeSize(NumTypeOf(td));
      // The default is taken to have the output's own numeric type, so its bytes are copied
      // without conversion. memmove allows the default to overlap the output.
      if (defaultValue) std::memmove(out, defaultValue, size_t(size));
      else std::memset(out, 0, size_t(size));
      break;
    }
    default: break;
  }
}

// Scans one conversion into its output: 0, 85, a memory error, or -1 for
// a Boolean or path that takes its default without an error.
int32 ScanConversion(Input &in, const Conversion &c, const ArgRef &arg, uInt8 separator, bool single,
                     bool endOfLine) {
  const ArgKind kind = KindOf(arg.td);
  const bool textLetter = c.letter == 's' || c.letter == '[';
  if (!arg.data) return kErrScanFailed;
  switch (kind) {
    case ArgKind::kBoolean:
      // Words such as "TRUE" are recognised for %s and %[ alone. With other letters a Boolean is
      // scanned as a number, and StoreNumber reduces it to 0 or 1.
      if (textLetter) {
        const int32 r = ScanBoolean(in, c, arg.data);
        return r > 0 ? 0 : r < 0 ? -1 : kErrScanFailed;
      }
      [[fallthrough]];
    case ArgKind::kInteger:
    case ArgKind::kFloat:
    case ArgKind::kComplex:
      // Letters that are not integer letters, s included, read a real number here; that is how %s
      // works on a numeric output.
      if (IsIntegerLetter(c.letter)) return ScanInteger(in, c, arg.td, arg.data) ? 0 : kErrScanFailed;
      return ScanReal(in, c, arg.td, arg.data, separator) ? 0 : kErrScanFailed;
    case ArgKind::kEnum:
      if (textLetter) return ScanEnum(in, arg.td, arg.data) ? 0 : kErrScanFailed;
      if (IsIntegerLetter(c.letter)) return ScanInteger(in, c, arg.td, arg.data) ? 0 : kErrScanFailed;
      return ScanReal(in, c, arg.td, arg.data, separator) ? 0 : kErrScanFailed;
    // Three ways to take text: a set takes the bytes in it without skipping white space, a single
    // value takes the whole rest with its white space, and otherwise one word is taken after
    // leading white space. Empty text counts as a failure, so the default goes in.
    case ArgKind::kString: {
      std::string text;
      if (c.letter == '[') {
        text = in.Token(c.width, &c);
      } else if (single) {
        text = in.Rest();
      } else {
        in.SkipWhite();
        text = in.Token(c.width, nullptr);
      }
      if (endOfLine) text = WithLF(text);
      if (text.empty()) return kErrScanFailed;
      return LStrFromPtr(static_cast<LStrHandle *>(arg.data), int32(text.size()), text.data());
    }
    case ArgKind::kPath: {
      in.SkipWhite();
      const std::string text = in.Token(c.width, c.letter == '[' ? &c : nullptr);
      if (text.empty()) return -1;
      Path *path = static_cast<Path *>(arg.data);
      // The text is parsed into a separate path, and the output's old path is destroyed once that
      // has succeeded. After a parse failure the output still holds its old path, which
      // StoreDefault then works on.
      Path read = nullptr;
      if (FTextToPath(reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()), &read) != kErrNone) {
        FDestroyPath(&read);
        return kErrScanFailed;
      }
      FDestroyPath(path);
      *path = read;
      return 0;
    }
    default: return kErrScanFailed;
  }
}

}  // namespace

// Returns the number of bytes left, from which the callers work out where the rest of the input
// starts. The error goes through *error, and for a block the number of the failing conversion goes
// into its result field.
int32 ScanWithSource(const uInt8 *format, int32 formatLength, ByteStream *source, const ScanOutputs &outputs,
                     MgErr *error, bool endOfLine) {
  if (!error) DWarn("Scan String error ignored");
  Input in(source);
  FormatReader reader(format, formatLength, true);
  const bool single = outputs.block == nullptr;
  // One flag per output, set when a value was stored. The passes at the end use it to give
  // defaults to the others without touching scanned values.
  std::vector<bool> done(size_t(outputs.count > 0 ? outputs.count : 0), false);
  int32 conversions = 0;
  MgErr err = kErrNone;
  bool inputEnded = false;
  auto fail = [&](bool ended) {
    err = kErrScanFailed;
    inputEnded = ended;
  };
  for (Item item = reader.Next(); !err && item != Item::kEnd; item = reader.Next()) {
    if (item == Item::kSeparator) continue;
    if (item == Item::kLiteral) {
      for (int32 i = 0; i < reader.literalLength() && !err; ++i) {
        const uInt8 b = reader.literal()[i];
        if (b == ' ' || b == '\t' || b == '\f') {
          in.SkipWhite();
          continue;
        }
        uInt8 c;
        if (!in.Peek(&c)) {
          fail(true);
        } else if (endOfLine && b == '\n') {
          // With endOfLine a "\n" in the format stands for CR LF in the input. A carriage return
          // without a line feed behind it is given back before the failure is recorded, so it
          // stays in the remaining input.
          if (c == '\r' && in.Left() >= 2) {
            in.Take();
            if (in.Peek(&c) && c == '\n') in.Take();
            else in.Back(1), fail(false);
          } else {
            fail(false);
          }
        } else if (c == b) {
          in.Take();
        } else {
          fail(false);
        }
      }
      continue;
    }
    ++conversions;
    ArgRef arg;
    int32 taken = conversions - 1;
    const FormatValues values = single ? FormatValues::Single(outputs.singleTD, outputs.singleData)
                                       : FormatValues::Block(outputs.count, outputs.block);
    // More conversions than outputs end the scan without an error. conversions then exceeds the
    // outputs by one, which is why the loop over defaults below is also bounded by outputs.count.
    if (!NextArg(values, &taken, &arg)) break;
    if (in.Left() == 0) {
      fail(true);
      // This conversion did not start, so it is taken off the count; inputEnded adds it back in
      // the result. If the third conversion finds no input, conversions drops to 2 and the result
      // is 2 + 1 = 3.
      --conversions;
      break;
    }
    const int32 r = ScanConversion(in, reader.conversion(), arg, reader.separator(), single, endOfLine);
    // A negative result is neither an error nor done: scanning goes on, and the output gets its
    // default after the loop.
    if (r > 0) {
      err = r;
    } else if (r == 0) {
      done[size_t(conversions - 1)] = true;
    }
  }
  // After an error the defaults also go to outputs whose conversions were not reached. Without
  // one, just the conversions that were reached are looked at, so surplus outputs keep their
  // contents.
  if (err) {
    for (int32 i = 0; i < outputs.count; ++i) {
      if (done[size_t(i)]) continue;
      if (single) {
        StoreDefault(outputs.singleTD, outputs.singleData, outputs.singleDefault);
      } else {
        const FormatArg &a = outputs.block->args[i];
        StoreDefault(a.td, a.data, outputs.defaults ? outputs.defaults[i] : nullptr);
      }
    }
    if (outputs.block) outputs.block->result = conversions + (inputEnded ? 1 : 0);
  } else {
    // A Boolean that took its default without an error.
    for (int32 i = 0; i < conversions && i < outputs.count; ++i) {
      if (done[size_t(i)]) continue;
      if (single) StoreDefault(outputs.singleTD, outputs.singleData, outputs.singleDefault);
      else StoreDefault(outputs.block->args[i].td, outputs.block->args[i].data,
                        outputs.defaults ? outputs.defaults[i] : nullptr);
    }
    if (outputs.block) outputs.block->result = 0;
  }
  if (error) *error = err;
  return in.Left();
}
