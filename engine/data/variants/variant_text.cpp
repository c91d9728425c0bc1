// The text that variant displays show: a variant's value, recursively
// through arrays, clusters and nested variants, then its attributes, one
// per line. Text is appended to an AZ long string with the engine's
// formatter, whose backslash-n gives CR LF.
//
// Depth counts the levels still allowed: each value takes one, and
// nothing is printed at 0. Nested variants print at the depth of the value
// that holds them. Arrays list at most their first 1000 elements and then
// their last.
#include <cstring>
#include <string>

#include "data/layout/layout.h"
#include "data/variants/variant_internal.h"
#include "zr/app.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/number_text.h"
#include "zr/path.h"
#include "zr/printf.h"
#include "zr/resources.h"
#include "zr/units.h"
#include "zr/value_text.h"

namespace {

// Turns a typed value into display text by recursive descent. ZrVariantText makes the string and
// calls ZrVariantTextCore, which writes the variant's value and then its attributes. Both go
// through ZrValueText, which switches on the type code and hands arrays, subarrays, clusters and
// nested variants to helpers that call it again for their parts. Below ZrVariantTextCore the
// string handle is only appended to, so the order of calls is the order of the text. Append errors
// travel back up as return values.
constexpr int32 kListedElements = 1000;
constexpr int32 kFloatKCode = 134;
constexpr int32 kUnitFloatKCode = 4;

// The heading of the attributes (their number) and the labels of unnamed
// cluster elements (their number from 1): items 1 to 3 of the string list
// of the engine's resource chain, or these texts when it has none.
constexpr int32 kTextList = 19020;
enum : int32 { kAttributesHeading = 1, kLaterElementLabel = 2, kFirstElementLabel = 3 };
const char *const kBuiltinTexts[] = {"", "Attributes (%ld):", "\\nElement %ld -> ", "Element %ld -> "};

// A format from the resource file is used only when its one conversion
// takes the one integer argument, so that no text can make the formatter
// read an argument that is not there.
bool TakesOneInteger(const char *format) {
  int32 conversions = 0;
  for (const char *c = format; *c; ++c) {
    if (*c != '%') continue;
    // A doubled percent sign takes no argument, so both characters are skipped: "100%% of %ld"
    // counts one conversion and passes.
    if (c[1] == '%') {
      ++c;
      continue;
    }
    ++conversions;
    // Only the exact forms match, so a width such as %5ld or a lone percent sign at the end
    // refuses the format too.
    if (std::strncmp(c, "%ld", 3) != 0 && std::strncmp(c, "%d", 2) != 0) return false;
  }
  return conversions == 1;
}

// The struct lets the array be returned by value. Its 256 bytes hold the longest Pascal string,
// 255 characters, and a terminator.
struct ListText {
  char text[256];
};

ListText TextOfItem(int32 item) {
  ListText out;
  uInt8 pascal[256];
  const ResRefnum chain = EngineResChain();
  if (chain && RGetIndString(chain, pascal, kTextList, item) == kErrNone) {
    std::memcpy(out.text, pascal + 1, pascal[0]);
    out.text[pascal[0]] = 0;
    if (TakesOneInteger(out.text)) return out;
  }
  // Reached without a resource chain, without the item, or when its format was refused; the copy
  // then replaces what the resource left in the buffer. item must be 1 to 3, the indexes that have
  // a built-in text.
  std::strcpy(out.text, kBuiltinTexts[item]);
  return out;
}

MgErr NumberText(LStrHandle h, const TypeDesc *td, const void *data, int32 kcode) {
  uInt8 text[256];
  // The digits go in from text + 1 with room for 255 characters, and the length in front makes the
  // buffer the Pascal string that %p prints.
  text[0] = uInt8(NumToTextCore(data, TDCode(td) & 0x0F, kcode, reinterpret_cast<char *>(text + 1), 255, '.',
                                nullptr));
  MgErr err = AZLStrCatPrintf(h, "%p", text);
  uInt8 label[256];
  // The space belongs to the label, so a number whose type has no unit label ends without one.
  if (!err && UnitLabelOfType(td, label)) err = AZLStrCatPrintf(h, " %p", label);
  return err;
}

// The temporary text is disposed of on failure too, since the formatting call may have made it
// before it failed. A null handle after success counts as an empty text.
MgErr FormattedText(LStrHandle h, const TypeDesc *td, const void *data) {
  LStrHandle text = nullptr;
  MgErr err = FormatValueText(td, data, "%s", &text);
  if (!err) err = text ? AZLStrCatPrintf(h, "%P", *text) : kErrNone;
  if (text) DSDisposeHandle(reinterpret_cast<UHandle>(text));
  return err;
}

MgErr QuotedChars(LStrHandle h, const uInt8 *chars, int32 length) {
  // The characters come with a length, not a terminator, so they are copied into a string that
  // supplies the one %s needs. A negative length counts as 0.
  const std::string text(reinterpret_cast<const char *>(chars), size_t(length > 0 ? length : 0));
  return AZLStrCatPrintf(h, "\"%s\"", text.c_str());
}

// A null path shows as an empty pair of quotes, while a null result of the conversion is reported
// as lack of memory. The converted text is freed whether or not the append worked.
MgErr PathText(LStrHandle h, Path path) {
  if (!path) return AZLStrCatPrintf(h, "\"\"");
  UHandle text = PathToCString(path);
  if (!text) return kErrMemFull;
  const MgErr err = AZLStrCatPrintf(h, "\"%s\"", reinterpret_cast<const char *>(*text));
  AZDisposeHandle(text);
  return err;
}

// Elements of a one-dimensional array, the element at i found by at(i).
template <typename At>
MgErr ListElements(LStrHandle h, const TypeDesc *element, int32 count, bool limit, int32 depth, int32 mode,
                   At at) {
  const bool clusters = TDCode(TDPSkipNames(element)) == TypeCode::Cluster;
  // At the last level each cluster would come out as {...}, so an array of clusters lists nothing
  // there.
  if (depth == 1 && clusters) return kErrNone;
  MgErr err = depth == 1 ? AZLStrCatPrintf(h, "(") : kErrNone;
  // With levels to spare each element has its own line, as in "[ 0] -> 5"; at depth 1 they share
  // one line, as in "(5, 6, 7)".
  const char *separator = depth > 1 ? "\\n" : ", ";
  // Does nothing once err is set, so a failed separator also suppresses the element after it.
  auto one = [&](int32 i) {
    if (!err && depth > 1) err = AZLStrCatPrintf(h, "[%2ld] -> ", long(i));
    if (!err) err = ZrValueText(h, element, at(i), depth, mode);
  };
  // With the limit on, an array of 1500 lists elements 0 to 999 here and element 1499 below.
  const int32 listed = limit && count > kListedElements ? kListedElements : count;
  for (int32 i = 0; i < listed && !err; ++i) {
    if (i > 0) err = AZLStrCatPrintf(h, separator);
    one(i);
  }
  if (listed < count && !err) {
    // The dots appear only when something is left out. With 1001 elements the last has index 1000,
    // right after 999, so a plain separator is enough; with 1002 the dots stand for element 1000.
    err = count - 1 > kListedElements ? AZLStrCatPrintf(h, " ... \\n") : AZLStrCatPrintf(h, separator);
    one(count - 1);
  }
  if (!err && depth == 1) err = AZLStrCatPrintf(h, ")");
  return err;
}

// The sizes come first, as in "[3x4]", and a null array shows 0 for each. Elements follow only for
// one dimension with a level left; other arrays show their sizes alone.
MgErr ArrayText(LStrHandle h, const TypeDesc *td, const uInt8 *data, int32 depth, int32 mode) {
  const int32 dims = TDGetU16(td, 4);
  const TypeDesc *element = TDPArrayElement(td);
  UHandle array = data ? LoadHandle(data) : nullptr;
  MgErr err = AZLStrCatPrintf(h, "[");
  for (int32 i = 0; i < dims && !err; ++i)
    err = AZLStrCatPrintf(h, i + 1 < dims ? "%ldx" : "%ld", long(array ? LoadField<int32>(*array + 4 * i) : 0));
  if (!err) err = AZLStrCatPrintf(h, "]\\n");
  if (err || depth == 0 || dims != 1 || !array) return err;
  const int32 count = LoadField<int32>(*array);
  const int32 size = DataSize(element);
  // The elements follow the 4-byte length at the offset AlignDatum gives for their type, so there
  // may be padding between the two.
  const int32 header = AlignDatum(element, 4);
  // The product is taken in 64 bits so that a large array cannot overflow it.
  return ListElements(h, element, count, true, depth, mode,
                      [&](int32 i) -> const uInt8 * { return *array + header + int64(size) * i; });
}

MgErr SubArrayText(LStrHandle h, const TypeDesc *td, const uInt8 *data, int32 depth, int32 mode) {
  if (!data) {
    DWarn("Can't have empty data for subarray");
    return kErrNone;
  }
  const int32 dims = TDGetU16(td, 4);
  const TypeDesc *element = TDPArrayElement(td);
  const bool clusters = TDCode(TDPSkipNames(element)) == TypeCode::Cluster;
  // Unlike a whole array, a subarray shows its sizes in place of its elements, not before them.
  // The last condition mirrors the early return in ListElements, which would leave no text at all
  // for clusters at depth 1.
  if (depth == 0 || dims != 1 || (depth == 1 && clusters)) {
    MgErr err = AZLStrCatPrintf(h, "[");
    for (int32 i = 0; i < dims && !err; ++i)
      err = AZLStrCatPrintf(h, i + 1 < dims ? "%ldx" : "%ld", long(LoadField<int32>(data + 4 + 8 * i)));
    return err ? err : AZLStrCatPrintf(h, "]");
  }
  // The view is a pointer to the first element, then a length and a stride for each dimension, 8
  // bytes a pair: dimension 0 has its length at 4 and its stride at 8. A null pointer makes the
  // count 0.
  const uInt8 *first = LoadField<const uInt8 *>(data);
  const int32 count = first ? LoadField<int32>(data + 4) : 0;
  const int32 stride = LoadField<int32>(data + 8);
  // The limit is off, so a subarray lists all its elements. The step is the stride in bytes, not
  // the element size, because the elements need not be adjacent.
  return ListElements(h, element, count, false, depth, mode,
                      [&](int32 i) -> const uInt8 * { return first + int64(stride) * i; });
}

MgErr ClusterText(LStrHandle h, const TypeDesc *td, const uInt8 *data, int32 depth, int32 mode) {
  if (depth == 0) return AZLStrCatPrintf(h, "{...}");
  MgErr err = AZLStrCatPrintf(h, "{");
  bool first = true;
  ForEachElement(td, [&](const TypeDesc *e, int32 offset) {
    if (!first) err = AZLStrCatPrintf(h, ", ");
    first = false;
    if (!err) err = ZrValueText(h, e, data + offset, depth, mode);
    // Returning true on an error ends the walk; otherwise the next separator would overwrite err.
    return err != kErrNone;
  });
  return err ? err : AZLStrCatPrintf(h, "}");
}

// ZrValueText gives back the level it has just taken, so the brackets cost none and the inner
// value prints as deep as it would on its own. At the last level nothing is printed, not even the
// brackets.
MgErr VariantText(LStrHandle h, const uInt8 *data, int32 depth, int32 mode) {
  if (depth == 1) return kErrNone;
  const ZrVariant *inner = data ? LoadField<const ZrVariant *>(data) : nullptr;
  MgErr err = AZLStrCatPrintf(h, "<");
  if (!err) {
    if (inner && inner->type) err = ZrValueText(h, inner->type, inner->data, depth, mode);
    else err = AZLStrCatPrintf(h, "Empty");
  }
  return err ? err : AZLStrCatPrintf(h, ">");
}

}  // namespace

MgErr ZrValueText(LStrHandle h, const TypeDesc *td, const void *value, int32 depth, int32 mode) {
  // One level is taken before the switch, so helpers receive what is left for their parts: called
  // with 2, an array gets 1 and passes 1 to its elements, which reach 0. Simple values ignore the
  // remainder.
  if (depth <= 0) return kErrNone;
  --depth;
  const uInt8 *data = static_cast<const uInt8 *>(value);
  const uInt8 code = TDCode(td);
  switch (code) {
    case TypeCode::I8: case TypeCode::I16: case TypeCode::I32:
    case TypeCode::U8: case TypeCode::U16: case TypeCode::U32:
      return NumberText(h, td, data, kCodeSignedDecimal);
    case TypeCode::SGL: case TypeCode::DBL: case TypeCode::EXT:
    case TypeCode::CSG: case TypeCode::CDB: case TypeCode::CXT:
      return NumberText(h, td, data, kFloatKCode);
    case TypeCode::SGLUnit: case TypeCode::DBLUnit: case TypeCode::EXTUnit:
    case TypeCode::CSGUnit: case TypeCode::CDBUnit: case TypeCode::CXTUnit:
      return NumberText(h, td, data, kUnitFloatKCode);
    case TypeCode::EB: case TypeCode::EW: case TypeCode::EL: case TypeCode::Boolean:
      return FormattedText(h, td, data);
    case TypeCode::String: case TypeCode::DAQChannel: {
      const LStrHandle text = LoadField<LStrHandle>(data);
      return text ? AZLStrCatPrintf(h, "\"%P\"", *text) : AZLStrCatPrintf(h, "\"\"");
    }
    case TypeCode::Path:
      return PathText(h, LoadHandle(data));
    case TypeCode::SubString: {
      if (!data) {
        DWarn("Can't have empty data for substring");
        return kErrNone;
      }
      const uInt8 *chars = LoadField<const uInt8 *>(data);
      // A null character pointer shows as NULL without quotes, which sets it apart from an empty
      // substring.
      return chars ? QuotedChars(h, chars, LoadField<int32>(data + 4)) : AZLStrCatPrintf(h, "NULL");
    }
    case TypeCode::Array: return ArrayText(h, td, data, depth, mode);
    case TypeCode::SubArray: return SubArrayText(h, td, data, depth, mode);
    case TypeCode::Cluster: return ClusterText(h, td, data, depth, mode);
    case TypeCode::ZrVariant: return VariantText(h, data, depth + 1, mode);
    case TypeCode::Refnum: return AZLStrCatPrintf(h, "0x%08lx", static_cast<unsigned long>(LoadField<uInt32>(data)));
    case TypeCode::ExtObject:
      // Automation objects describe themselves; they are not built, so
      // there is nothing to show.
      return kErrNone;
    default:
      return AZLStrCatPrintf(h, "<%s>", "???");
  }
}

MgErr ZrVariantTextCore(const ZrVariant *v, LStrHandle *h, int32 mode) {
  if (!h) return kErrArg;
  if (!*h && !(*h = reinterpret_cast<LStrHandle>(AZNewHClr(4)))) return kErrMemFull;
  // The old text goes before mode and v are looked at, so those early returns leave an empty text,
  // not a stale one.
  StoreField<int32>(**h, 0);
  if (mode != 1 && mode != 3) return kErrNone;
  if (!v) return kErrNone;
  if (!v->IsSane()) {
    DWarn("Insane ZrVariant");
    return kErrArg;
  }
  // Records whether anything stands before the attributes, which then need a blank line, and
  // whether the text needs a final line break.
  bool printed = false;
  if (v->type && TDCode(TDPSkipNames(v->type)) != TypeCode::Void) {
    printed = true;
    const TypeDesc *td = v->type;
    MgErr err = kErrNone;
    // The outermost cluster is spelled out here, one labelled element a line, instead of in
    // braces. Its elements get depth 2, the same as if ZrValueText had been called with 3 and the
    // cluster had taken one level.
    if (TDCode(td) == TypeCode::Cluster) {
      int32 i = 0;
      ForEachElement(td, [&](const TypeDesc *e, int32 offset) {
        ConstPStr name = TDName(e);
        if (name) err = AZLStrCatPrintf(*h, i == 0 ? "'%p' -> " : "\\n'%p' -> ", name);
        else err = AZLStrCatPrintf(*h, TextOfItem(i == 0 ? kFirstElementLabel : kLaterElementLabel).text, long(i + 1));
        if (!err) err = ZrValueText(*h, e, v->data + offset, 2, mode);
        ++i;
        return err != kErrNone;
      });
    } else {
      err = ZrValueText(*h, td, v->data, 3, mode);
    }
    if (err) return err;
  }
  const int32 count = v->AttributeCount();
  if (count > 0) {
    MgErr first = printed ? AZLStrCatPrintf(*h, "\\n\\n") : kErrNone;
    if (!first) first = AZLStrCatPrintf(*h, TextOfItem(kAttributesHeading).text, long(count));
    printed = true;
    for (int32 i = 0; i < count; ++i) {
      // The attributes block is a 4-byte count followed by entries of 8 bytes, so entry 2 starts
      // at 4 + 16 = 20.
      const ZrVariantAttr a = LoadField<ZrVariantAttr>(*v->attributes + 4 + 8 * i);
      MgErr err = a.name ? AZLStrCatPrintf(*h, "\\n   '%P' -> ", *a.name) : AZLStrCatPrintf(*h, "\\n   '' -> ");
      if (!err && a.value) err = ZrValueText(*h, a.value->GetTD(), a.value->data, 2, mode);
      // Only the first error is kept and the loop goes on, so one failing attribute does not stop
      // the attempt to print the later ones.
      if (!first) first = err;
    }
    if (first) return first;
  }
  return printed ? AZLStrCatPrintf(*h, "\\n") : kErrNone;
}

// A null variant or a mode that describes nothing gives an empty string, not null. An insane
// variant gives null, as a failed append does.
LStrHandle ZrVariantText(const ZrVariant *v, int32 mode) {
  LStrHandle h = nullptr;
  if (ZrVariantTextCore(v, &h, mode) != kErrNone) {
    // Part of the text is no text: without memory the answer is null.
    AZDisposeHandle(reinterpret_cast<UHandle>(h));
    return nullptr;
  }
  return h;
}
