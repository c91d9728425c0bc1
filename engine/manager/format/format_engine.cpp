// The formatting engine behind every formatted text of the engine. It
// reads the format byte by byte (whole characters of double-byte text),
// decodes backslash codes (a backslash-n gives CR LF), switches the decimal
// separator on request and writes each conversion from its argument, read
// in order or by parameter number (positional conversions take two
// passes: one to learn each parameter's type, one to write).
#include <cstring>

#include "manager/format/format_internal.h"
#include "zr/debug.h"
#include "zr/printf.h"
#include "zr/strings.h"
#include "zr/support.h"
#include "zr/fonts.h"

namespace fmt {
namespace {
constexpr int32 kMaxParams = 10;

// Type tags of positional parameters.
enum : int32 {
  kTagNone = 0,
  kTagPlain = -1,
  kTagPointer = -2,
  kTagPoint = -3,
  kTagShort = 2,
  kTagLong = 3,
  kTagDouble = 10,
};

enum class Pass { kPlain, kLearn, kWrite };

struct Call {
  const uInt8 *format;
  const uInt8 *end;
  va_list *args;
  Output *out;
  uInt8 separator;
  Pass pass = Pass::kPlain;
  bool plainSeen = false;
  bool positional = false;
  int32 tags[kMaxParams] = {};
  ArgValue values[kMaxParams] = {};
};

bool Digit(uInt8 c) { return c >= '0' && c <= '9'; }

int32 ReadDigits(const uInt8 **p, const uInt8 *end) {
  int32 n = 0;
  while (*p < end && Digit(**p)) {
    if (n < 100000000) n = n * 10 + (**p - '0');
    ++*p;
  }
  return n;
}

void ConversionError() { DAbort("Unknown Conversion"); }

// The separator directive after '%': ';' alone restores the default; a
// punctuation character (or backslash code) followed by ';' sets it.
bool ParseDecimalSepSpec(Call *call, const uInt8 **p) {
  const uInt8 *at = *p;
  if (at >= call->end) return false;
  if (*at == ';') {
    call->separator = DefaultDecimalSeparator();
    *p = at + 1;
    return true;
  }
  const uInt8 *next = at;
  const uInt8 c = ParseBackslashCode(&next, call->end);
  if (next < call->end && *next == ';' && IsPunct(c)) {
    call->separator = c;
    *p = next + 1;
    return true;
  }
  return false;
}

int32 TagOf(const Spec &spec) {
  switch (spec.conversion) {
    case 'd':
    case 'u':
    case 'x':
    case 'o':
    case 'b': return spec.numType ? kTagPointer : spec.isLong ? kTagLong : kTagPlain;
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'f':
    case 'F': return spec.numType ? kTagPointer : kTagDouble;
    case 'c': return spec.isLong || spec.width == 4 ? kTagLong : kTagPlain;
    case 'q':
    case 'Q': return kTagPoint;
    default: return kTagPointer;
  }
}

ArgValue NextArgument(Call *call, int32 tag) {
  ArgValue value{};
  if (tag == kTagDouble)
    value.d = va_arg(*call->args, double);
  else if (tag == kTagPointer)
    value.p = va_arg(*call->args, const void *);
  else
    value.i = va_arg(*call->args, int32);
  return value;
}

// Gives each recorded parameter its value, in parameter order; false when
// the parameters are not 1 to n without a gap.
bool ResolveParameters(Call *call) {
  int32 used = 0;
  while (used < kMaxParams && call->tags[used] != kTagNone) ++used;
  for (int32 i = used; i < kMaxParams; ++i)
    if (call->tags[i] != kTagNone) {
      DPrintf("Not all parameters between 1 and %ld specified", long(i + 1));
      return false;
    }
  for (int32 i = 0; i < used; ++i) {
    switch (call->tags[i]) {
      case kTagDouble:
      case kTagPointer:
      case kTagPlain:
      case kTagPoint:
      case kTagLong:
      case kTagShort: call->values[i] = NextArgument(call, call->tags[i]); break;
      default: DAbort("Bogus typeInfo"); return false;
    }
  }
  return true;
}

// Reads flags and width: '-', then '0' for zero fill, then digits.
void ReadFlagsAndWidth(const uInt8 **p, const uInt8 *end, Spec *spec) {
  if (*p < end && **p == '-') {
    spec->left = true;
    ++*p;
  }
  if (*p < end && **p == '0') {
    spec->fill = '0';
    ++*p;
  }
  spec->width = ReadDigits(p, end);
}

// Parses and writes one conversion; p is just past the '%'. False on a
// conversion error (the call then ends).
bool Conversion(Call *call, const uInt8 **p) {
  const uInt8 *end = call->end;
  Spec spec;
  int32 param = 0;
  if (*p < end && **p == '-' && !call->positional) call->plainSeen = true;
  ReadFlagsAndWidth(p, end, &spec);
  if (*p < end && **p == '$' && !call->plainSeen) {
    param = spec.width;
    if (param < 1 || param > kMaxParams) {
      if (call->pass != Pass::kWrite) DPrintf("Positional parameter %ld out of range", long(param));
      return false;
    }
    ++*p;
    if (!call->positional) {
      call->positional = true;
      call->pass = Pass::kLearn;
      memset(call->tags, 0, sizeof call->tags);
    }
    spec = Spec();
    ReadFlagsAndWidth(p, end, &spec);
  } else if (call->positional) {
    DPrintf("Can't mix ANSI and %%n$ specifiers");
    return false;
  }
  if (*p < end && **p == '.') {
    ++*p;
    if (*p >= end) return false;
    spec.precision = ReadDigits(p, end);
  }
  if (*p < end && **p == '{') {
    ++*p;
    if (*p < end && **p == '*') {
      if (call->positional) return false;
      ++*p;
      spec.numType = va_arg(*call->args, int32) & 0xFFFF;
    } else if (*p + 1 < end) {
      static const struct {
        char a, b;
        int32 type;
      } kTypes[] = {{'i', 'B', 1}, {'i', 'W', 2}, {'i', 'L', 3}, {'i', 'Q', 4}, {'u', 'B', 5},
                    {'u', 'W', 6}, {'u', 'L', 7}, {'u', 'Q', 8}, {'f', 'S', 9}, {'f', 'D', 10},
                    {'f', 'X', 11}, {'c', 'S', 12}, {'c', 'D', 13}, {'c', 'X', 14}};
      for (const auto &t : kTypes)
        if ((*p)[0] == t.a && (*p)[1] == t.b) {
          spec.numType = t.type;
          *p += 2;
          break;
        }
    }
    if (*p < end && **p == '}') ++*p;
  } else if (*p < end && **p == 'l') {
    spec.isLong = true;
    ++*p;
  }
  if (*p >= end) return false;
  spec.conversion = **p;
  ++*p;
  if (!strchr("duxobeEgGfFspPHcqQrRz", spec.conversion)) return false;
  if (!param) call->plainSeen = true;

  if (call->pass == Pass::kLearn) {
    const int32 tag = TagOf(spec);
    int32 &recorded = call->tags[param - 1];
    if (recorded != kTagNone && recorded != tag) {
      DPrintf("Parameter %ld type info [%ld] redefined (was [%ld])", long(param), long(tag), long(recorded));
      return false;
    }
    recorded = tag;
    return true;
  }
  const ArgValue value = param ? call->values[param - 1] : NextArgument(call, TagOf(spec));
  WriteConversion(call->out, spec, value, call->separator);
  return true;
}

// One pass over the format; false after a conversion error.
bool Scan(Call *call) {
  const uInt8 *p = call->format;
  call->separator = DefaultDecimalSeparator();
  while (p < call->end && !call->out->Full()) {
    const uInt8 c = *p;
    if (c == '\\') {
      const uInt8 decoded = ParseBackslashCode(&p, call->end);
      if (decoded == '\n') call->out->Put('\r');
      call->out->Put(decoded);
      continue;
    }
    if (c != '%') {
      // A character of several bytes is copied whole.
      const int32 next = TNextCharPos(call->format, int32(p - call->format), gSystemFont);
      const uInt8 *stop = call->format + next;
      if (stop > call->end || stop <= p) stop = p + 1;
      while (p < stop) call->out->Put(*p++);
      continue;
    }
    ++p;
    if (p >= call->end || *p == '%') {
      call->out->Put('%');
      if (p < call->end) ++p;
      continue;
    }
    if (*p != '[' && ParseDecimalSepSpec(call, &p)) continue;
    if (!Conversion(call, &p)) {
      ConversionError();
      return false;
    }
  }
  return true;
}
}  // namespace
}  // namespace fmt

int32 SPrintfv(char *out, int32 size, const char *format, int32 formatLength, va_list args) {
  if (!format || formatLength <= 0) return 0;
  fmt::Output output(out, size);
  fmt::Call call;
  call.format = reinterpret_cast<const uInt8 *>(format);
  call.end = call.format + formatLength;
  va_list own;
  va_copy(own, args);
  call.args = &own;
  call.out = &output;
  bool ok = fmt::Scan(&call);
  if (ok && call.positional) {
    if (!fmt::ResolveParameters(&call)) {
      va_end(own);
      return 0;
    }
    output.Restart();
    call.pass = fmt::Pass::kWrite;
    ok = fmt::Scan(&call);
  }
  va_end(own);
  return output.Position();
}
