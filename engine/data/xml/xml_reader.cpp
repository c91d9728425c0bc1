// Reading a value element of the XML form back into typed storage. The
// reader scans its own copy of the text for the elements the descriptor
// asks for, one after another; it knows no attributes, comments or
// declarations and decodes only the three entities the writer produces.
// Nesting follows the descriptor, never the text; counts are checked
// against the text left before anything is allocated for them.
#include <cstring>

#include "data/layout/layout.h"
#include "data/xml/xml_data.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/number_text.h"
#include "zr/om_id.h"
#include "zr/path.h"
#include "zr/typed_data.h"

namespace {
// Refnum-type texts longer than this are not compared.
constexpr size_t kLongestCheckedRefType = 255;

constexpr const char *kTypeTags[] = {
    "I8",          "I16",         "I32",         "U8",          "U16",         "U32",         "SGL",
    "DBL",         "EXT",         "Boolean",     "String",      "Path",        "Cluster",     "Array",
    "EB",          "EW",          "EL",          "ZrVariant",   "Refnum",      "CSG",         "CDB",
    "CXT",         "DAQChannel",  "WDT",         "DynamicData", "Timestamp",   "DigitalData", "DigitalWaveform",
    "DBLWaveform", "I16Waveform", "SGLWaveform", "EXTWaveform", "I8Waveform",  "I32Waveform", "U8Waveform",
    "U16Waveform", "U32Waveform", "CSGWaveform", "CDBWaveform", "CXTWaveform",
};

bool IsTypeTag(const std::string &tag) {
  for (const char *t : kTypeTags)
    if (tag == t) return true;
  return false;
}

bool OneOf(const std::string &tag, const char *a, const char *b = nullptr, const char *c = nullptr) {
  return tag == a || (b && tag == b) || (c && tag == c);
}

// The unit-less twin of a number type, and the unsigned integer type of an
// enumeration's width.
uInt8 PlainNumberCode(uInt8 code) { return code >= TypeCode::SGLUnit && code <= TypeCode::CXTUnit ? code - 0x10 : code; }
uInt8 EnumStorageCode(uInt8 code) {
  return code == TypeCode::EB ? TypeCode::U8 : code == TypeCode::EW ? TypeCode::U16 : TypeCode::U32;
}

// How the XML form reads each numeric code: the type tags its element may
// carry (integers and enumerations of one width take one another's) and
// how its value is read. 64-bit integers and the unused codes have no form.
enum class NumberRead : uInt8 { None, Integer, Enum, Real };
struct NumberForm {
  const char *tags[3];
  NumberRead read;
};
NumberForm NumberFormOf(uInt8 code) {
  switch (code) {
    case TypeCode::I8: case TypeCode::U8: return {{"I8", "U8", "EB"}, NumberRead::Integer};
    case TypeCode::I16: case TypeCode::U16: return {{"I16", "U16", "EW"}, NumberRead::Integer};
    case TypeCode::I32: case TypeCode::U32: return {{"I32", "U32", "EL"}, NumberRead::Integer};
    case TypeCode::EB: return {{"I8", "U8", "EB"}, NumberRead::Enum};
    case TypeCode::EW: return {{"I16", "U16", "EW"}, NumberRead::Enum};
    case TypeCode::EL: return {{"I32", "U32", "EL"}, NumberRead::Enum};
    case TypeCode::SGL: case TypeCode::SGLUnit: return {{"SGL"}, NumberRead::Real};
    case TypeCode::DBL: case TypeCode::DBLUnit: return {{"DBL"}, NumberRead::Real};
    case TypeCode::EXT: case TypeCode::EXTUnit: return {{"EXT"}, NumberRead::Real};
    case TypeCode::CSG: case TypeCode::CSGUnit: return {{"CSG"}, NumberRead::Real};
    case TypeCode::CDB: case TypeCode::CDBUnit: return {{"CDB"}, NumberRead::Real};
    case TypeCode::CXT: case TypeCode::CXTUnit: return {{"CXT"}, NumberRead::Real};
    default: return {{}, NumberRead::None};
  }
}

// A number at the start of the text as atoi reads it (blanks, a sign,
// digits); it stops growing past 2^40, beyond any item count, so that no
// digit string can overflow it.
int64 LeadingInteger(const std::string &text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64 value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    if (value < (int64(1) << 40)) value = value * 10 + (text[i] - '0');
  return negative ? -value : value;
}

}  // namespace

std::string XMLDecodeEntities(const uInt8 *text, size_t length) {
  std::string out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    if (text[i] == '&') {
      const char *rest = reinterpret_cast<const char *>(text + i + 1);
      const size_t left = length - i - 1;
      if (left >= 3 && std::memcmp(rest, "lt;", 3) == 0) {
        out += '<';
        i += 3;
        continue;
      }
      if (left >= 3 && std::memcmp(rest, "gt;", 3) == 0) {
        out += '>';
        i += 3;
        continue;
      }
      if (left >= 4 && std::memcmp(rest, "amp;", 4) == 0) {
        out += '&';
        i += 4;
        continue;
      }
    }
    out += char(text[i]);
  }
  return out;
}

// The version word is taken for the callers' sake; this form has one
// layout only.
XMLDataReader::XMLDataReader(const uInt8 *text, int32 length, uInt32, int32 flags) : flags_(flags) {
  if (text && length > 0) input_.assign(reinterpret_cast<const char *>(text), size_t(length));
}

XMLDataReader::~XMLDataReader() {
  if (error_) DPrintf("XMLDataReader finished with %d error", int(error_));
}

void XMLDataReader::Fail(MgErr err) {
  if (!error_) error_ = err;
}

size_t XMLDataReader::Find(const char *text, size_t from) const {
  return from > input_.size() ? std::string::npos : input_.find(text, from);
}

void XMLDataReader::MoveTo(size_t position) { position_ = position < input_.size() ? position : input_.size(); }

bool XMLDataReader::NextTag(size_t *open, size_t *close, std::string *tag) const {
  const size_t a = input_.find('<', position_);
  if (a == std::string::npos) return false;
  const size_t b = input_.find('>', a);
  if (b == std::string::npos) return false;
  // The name ends at a blank or at the '>', whichever comes first.
  const void *blank = std::memchr(input_.data() + a, ' ', b - a);
  const size_t end = blank ? size_t(static_cast<const char *>(blank) - input_.data()) : b;
  *open = a;
  *close = b;
  tag->assign(input_, a + 1, end - a - 1);
  return true;
}

bool XMLDataReader::NextIs(const char *text) const {
  const size_t a = input_.find('<', position_);
  return a != std::string::npos && input_.compare(a, std::strlen(text), text) == 0;
}

// "<tag>" content "</tag>": the content is remembered and the position
// moves past the closing tag. The empty form "<tag/>" is taken when
// allowed.
bool XMLDataReader::ReadSimple(const char *tag, bool emptyForm) {
  if (error_) return false;
  const std::string empty = std::string("<") + tag + "/>";
  if (emptyForm && NextIs(empty.c_str())) {
    const size_t a = input_.find('<', position_);
    contentStart_ = a;
    contentLength_ = 0;
    MoveTo(a + empty.size());
    return true;
  }
  size_t a, b;
  std::string found;
  if (!NextTag(&a, &b, &found) || found != tag) {
    Fail(kErrXMLWrongElement);
    return false;
  }
  const size_t c = Find("</", b + 1);
  const std::string closing = std::string(tag) + ">";
  if (c == std::string::npos || input_.compare(c + 2, closing.size(), closing) != 0) {
    Fail(kErrXMLBadClose);
    return false;
  }
  contentStart_ = b + 1;
  contentLength_ = c - contentStart_;
  MoveTo(c + 2 + closing.size());
  return true;
}

std::string XMLDataReader::Content() const { return input_.substr(contentStart_, contentLength_); }

// The content as a count: decimal digits only (none counts as 0).
bool XMLDataReader::ContentDigits(int64 *value) const {
  int64 v = 0;
  for (size_t i = 0; i < contentLength_; ++i) {
    const char ch = input_[contentStart_ + i];
    if (ch < '0' || ch > '9') return false;
    if (v <= 0x7FFFFFFF) v = v * 10 + (ch - '0');
  }
  *value = v;
  return true;
}

// The closing tag of the current value element: the next "</" must be
// followed by the type tag; the position moves past it and one more byte.
bool XMLDataReader::CloseTypeElement() {
  if (error_) return false;
  const size_t c = Find("</", position_);
  if (c == std::string::npos || input_.compare(c + 2, typeTag_.size(), typeTag_) != 0) {
    Fail(kErrXMLBadClose);
    return false;
  }
  MoveTo(c + 2 + typeTag_.size() + 1);
  return true;
}

// The next "</" must begin "</tag>"; the position moves past it.
bool XMLDataReader::CloseNamed(const char *closing) {
  if (error_) return false;
  const size_t c = Find("</", position_);
  if (c == std::string::npos || input_.compare(c, std::strlen(closing), closing) != 0) {
    Fail(kErrXMLBadClose);
    return false;
  }
  MoveTo(c + std::strlen(closing));
  return true;
}

// The value element and the close of the element around it.
bool XMLDataReader::ReadValueElement() { return ReadSimple("Val", true) && CloseTypeElement(); }

bool XMLDataReader::ClosingTagAhead() {
  // Remembered per tag: a closing tag found at or after the position is
  // still ahead, so the text is searched again only once it is passed.
  auto known = closingSeen_.find(typeTag_);
  if (known != closingSeen_.end() && known->second != std::string::npos && known->second >= position_) return true;
  const size_t at = Find(("</" + typeTag_ + ">").c_str(), position_);
  closingSeen_[typeTag_] = at;
  return at != std::string::npos;
}

void XMLDataReader::ReadTypeTag() {
  size_t a, b;
  if (!NextTag(&a, &b, &typeTag_) || !IsTypeTag(typeTag_)) {
    Fail(kErrXMLNoTypeTag);
    return;
  }
  MoveTo(b + 1);
  if (!ClosingTagAhead()) Fail(kErrXMLBadClose);
}

void XMLDataReader::ReadName() {
  if (error_) return;
  if (NextIs("<Name/>")) {
    MoveTo(input_.find('<', position_) + 7);
    return;
  }
  ReadSimple("Name", false);
}

// Each kind checks the element's type tag against the type and reads its
// value; numbers by their code, since each numeric type has tags and a
// text of its own. Kinds without an XML form fail with 1107 (a warning
// first, but for opaque blocks) even where the value is not wanted.
struct XMLDataReader::ValueWalk : DatumWalk<ValueWalk, void> {
  XMLDataReader &r;

  // Whether the value is read: not without storage or after an error; a
  // type tag the type does not accept is a mismatch.
  bool Begin(bool accepted, uInt8 *data) {
    if (!data || r.error_) return false;
    if (!accepted) {
      r.Fail(kErrXMLTagMismatch);
      return false;
    }
    return true;
  }
  bool TagIs(const char *tag) const { return r.typeTag_ == tag; }

  void Number(const TypeDesc *td, uInt8 *data) {
    const uInt8 code = TDCode(td);
    const NumberForm form = NumberFormOf(code);
    if (form.read == NumberRead::None) return Flat(td, data);
    if (!Begin(OneOf(r.typeTag_, form.tags[0], form.tags[1], form.tags[2]), data)) return;
    switch (form.read) {
      case NumberRead::Integer: return r.ReadInteger(code, data);
      case NumberRead::Enum: return r.ReadEnum(td, code, data);
      default: return r.ReadReal(PlainNumberCode(code), data);
    }
  }
  void Boolean(const TypeDesc *, uInt8 *data) {
    if (Begin(TagIs("Boolean"), data) && r.ReadValueElement()) r.StoreNumber(TypeCode::U8, kCodeUnsignedDecimal, data);
  }
  void String(const TypeDesc *td, uInt8 *data) {
    if (Begin(OneOf(r.typeTag_, "String", "DAQChannel"), data)) r.ReadString(TDCode(td), data);
  }
  void Path(const TypeDesc *, uInt8 *data) {
    if (Begin(TagIs("Path"), data)) r.ReadPath(data);
  }
  void Array(const TypeDesc *td, uInt8 *data) {
    if (Begin(TagIs("Array"), data)) r.ReadArray(td, data);
  }
  void Cluster(const TypeDesc *td, uInt8 *data) {
    if (Begin(TagIs("Cluster"), data)) r.ReadCluster(td, data);
  }
  void Variant(const TypeDesc *, uInt8 *data) {
    if (Begin(TagIs("ZrVariant"), data)) r.SkipVariant();
  }
  // Tagged by the flavour's record, or "WDT" for the older waveform form.
  void Measure(const TypeDesc *td, uInt8 *data) {
    const char *name = XMLMeasureName(TDMeasureFlavour(td));
    if (Begin(TagIs("WDT") || (name && TagIs(name)), data)) r.ReadMeasure(td, data);
  }
  void Refnum(const TypeDesc *td, uInt8 *data) {
    if (Begin(TagIs("Refnum"), data)) r.ReadRefnum(td, data);
  }
  void Optional(const TypeDesc *td, uInt8 *data) { Flat(td, data); }
  void AZHandle(const TypeDesc *td, uInt8 *data) { Flat(td, data); }
  void Union(const TypeDesc *td, uInt8 *data) { Flat(td, data); }
  void Flat(const TypeDesc *td, uInt8 *) {
    const uInt8 code = TDCode(td);
    if (code != TypeCode::OpaqueBlock) DInternalWarn("reading unexpected type (0x%x)", unsigned(code));
    r.Fail(kErrXMLNoForm);
  }
};

MgErr XMLDataReader::ReadData(const TypeDesc *td, void *storage) {
  if (error_) return error_;
  ReadTypeTag();
  ReadName();
  ValueWalk walk{{}, *this};
  walk.Visit(td, static_cast<uInt8 *>(storage));
  return error_;
}

// The content parsed as a number of the type under the display-format
// code, stored only when it parsed.
void XMLDataReader::StoreNumber(uInt8 code, int32 format, uInt8 *data) {
  uInt8 value[32] = {};
  const uInt8 *text = reinterpret_cast<const uInt8 *>(input_.data()) + contentStart_;
  const int32 ok = format == kFixedCode ? TextToNumCore(text, int32(contentLength_), code, value, format, '.')
                                        : TextToNum(text, int32(contentLength_), code, value, format);
  if (!ok) {
    Fail(kErrXMLBadValue);
    return;
  }
  std::memcpy(data, value, size_t(NumericSize(code)));
}

void XMLDataReader::ReadInteger(uInt8 code, uInt8 *data) {
  if (!ReadValueElement()) return;
  const bool isSigned = code == TypeCode::I8 || code == TypeCode::I16 || code == TypeCode::I32;
  StoreNumber(code, isSigned ? kCodeSignedDecimal : kCodeUnsignedDecimal, data);
}

void XMLDataReader::ReadReal(uInt8 code, uInt8 *data) {
  if (ReadValueElement()) StoreNumber(code, kFixedCode, data);
}

// Every item's choice element must match the type's item; the value must
// name one of the items (a negative number names the first).
void XMLDataReader::ReadEnum(const TypeDesc *td, uInt8 code, uInt8 *data) {
  const int32 items = TDGetU16(td, 4);
  const uInt8 *item = td + 6;
  for (int32 i = 0; i < items; ++i, item += 1 + item[0]) {
    if (!ReadSimple("Choice", false)) return;
    const std::string choice =
        XMLDecodeEntities(reinterpret_cast<const uInt8 *>(input_.data()) + contentStart_, contentLength_);
    if (choice.size() != item[0] || std::memcmp(choice.data(), item + 1, item[0]) != 0) {
      Fail(kErrXMLBadChoice);
      return;
    }
  }
  if (!ReadValueElement()) return;
  int64 value = LeadingInteger(Content());
  if (value < 0) value = 0;
  if (value > 0 && value >= items) {
    Fail(kErrXMLBadValue);
    return;
  }
  const uInt32 index = uInt32(value);
  switch (EnumStorageCode(code)) {
    case TypeCode::U8: StoreField(data, uInt8(index)); break;
    case TypeCode::U16: StoreField(data, uInt16(index)); break;
    default: StoreField(data, index); break;
  }
}

void XMLDataReader::ReadString(uInt8 code, uInt8 *data) {
  if (!ReadValueElement()) return;
  const uInt8 *raw = reinterpret_cast<const uInt8 *>(input_.data()) + contentStart_;
  const std::string text = code == TypeCode::String2 ? Content() : XMLDecodeEntities(raw, contentLength_);
  UHandle h = DSNewHandle(text.size() + 4);
  if (!h) {
    Fail(kErrMemFull);
    return;
  }
  const int32 length = int32(text.size());
  std::memcpy(*h, &length, 4);
  std::memcpy(*h + 4, text.data(), text.size());
  DSDisposeHandle(LoadHandle(data));
  StoreHandle(data, h);
}

void XMLDataReader::ReadPath(uInt8 *data) {
  if (!ReadValueElement()) return;
  const std::string text =
      XMLDecodeEntities(reinterpret_cast<const uInt8 *>(input_.data()) + contentStart_, contentLength_);
  Path path = LoadHandle(data);
  if (text == "<Not A Path>") {
    if (Path p = FNotAPath(path)) {
      StoreHandle(data, p);
    } else {
      Fail(kErrMemFull);
    }
    return;
  }
  // Text that names no path is a bad value; memory running out stays what
  // it is.
  const MgErr err = FTextToPath(reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()), &path);
  if (err != kErrNone) Fail(err == kErrMemFull ? MgErr(kErrMemFull) : MgErr(kErrXMLBadValue));
  StoreHandle(data, path);
}

void XMLDataReader::ReadCluster(const TypeDesc *td, uInt8 *data) {
  if (!ReadSimple("NumElts", false)) return;
  int64 count;
  if (!ContentDigits(&count) || count != TDGetU16(td, 4)) {
    Fail(kErrXMLBadValue);
    return;
  }
  ForEachElement(td, [&](const TypeDesc *element, int32 offset) { return ReadData(element, data + offset) != 0; });
  CloseNamed("</Cluster>");
}

// Dimension sizes, the elements, then the close; an empty array's template
// element is skipped whole.
void XMLDataReader::ReadArray(const TypeDesc *td, uInt8 *data) {
  const int32 dims = TDGetU16(td, 4);
  int32 sizes[kTDMaxDims];
  if (dims > kTDMaxDims) {
    Fail(kErrBadData);
    return;
  }
  bool anySize = false;
  for (int32 i = 0; i < dims; ++i) {
    int64 size;
    if (!ReadSimple("Dimsize", false)) return;
    if (!ContentDigits(&size)) {
      Fail(kErrXMLBadValue);
      return;
    }
    if (size > 0x7FFFFFFF) {
      Fail(kErrBadData);
      return;
    }
    sizes[i] = int32(size);
    anySize = anySize || size != 0;
  }
  int32 count = ArrayNumElts(dims, sizes);
  if (count < 0) {
    Fail(kErrBadData);
    return;
  }
  if (count == 0 && dims > 1 && anySize) count = -1;
  if (flags_ < 0x80 && !ShapeOf(td).anyVariable) {
    Fail(kErrArg);
    return;
  }
  // Every element takes more than one byte of text, so a count beyond the
  // text left cannot be honest; refusing it keeps the allocation in
  // proportion to the input.
  if (count > 0 && size_t(count) > input_.size() - position_) {
    Fail(kErrBadData);
    return;
  }
  const TypeDesc *element = TDPArrayElement(td);
  if (int64(count) * DataSize(element) >= kMaxArrayBytes) {
    Fail(kErrBadData);
    return;
  }
  // The count is sound by now: a refused resize is memory running out.
  UHandle h = LoadHandle(data);
  const MgErr resized = SetArraySizeFromTDPtr(element, dims, &h, count);
  StoreHandle(data, h);
  if (resized) {
    Fail(resized);
    return;
  }
  if (h) {
    std::memcpy(*h, sizes, size_t(4 * dims));
  } else if (count > 0) {
    DWarn("XMLReader: NULL array pointer, ne!=0");
    return;
  }
  const int32 step = DataSize(element);
  const int32 first = TDAlignOffset(element, 4 * dims);
  for (int32 i = 0; i < count; ++i)
    if (ReadData(element, *h + first + i * step)) return;
  if (dims > 0 && sizes[0] == 0)
    SkipArrayTemplate();
  else
    CloseNamed("</Array>");
}

// Past the "</Array>" that closes the array, counting the arrays opened
// inside the template on the way.
void XMLDataReader::SkipArrayTemplate() {
  int32 opened = 1, closed = 0;
  size_t nextOpen = Find("<Array>", position_);
  while (!error_ && closed < opened) {
    const size_t c = Find("</Array>", position_);
    if (nextOpen != std::string::npos && nextOpen < position_) nextOpen = Find("<Array>", position_);
    if (c == std::string::npos && nextOpen == std::string::npos) {
      Fail(kErrXMLBadClose);
      return;
    }
    if (nextOpen < c) {
      ++opened;
      MoveTo(nextOpen + 7);
    } else {
      ++closed;
      MoveTo(c + 8);
    }
  }
}

// A variant's contents are not read: the reader moves past the
// "</ZrVariant>" that closes it, counting variants nested inside.
void XMLDataReader::SkipVariant() {
  const char *kClose = "</ZrVariant>";
  size_t c = Find(kClose, position_);
  if (c == std::string::npos) {
    Fail(kErrXMLBadClose);
    return;
  }
  const size_t o = Find("ZrVariant", position_);
  if (o == std::string::npos || o > c) {
    MoveTo(c + 12);
    return;
  }
  int32 needed = 1, closed = 0;
  while (closed < needed) {
    c = Find(kClose, position_);
    if (c == std::string::npos) {
      Fail(kErrXMLBadClose);
      return;
    }
    ++closed;
    for (size_t at = Find("ZrVariant", position_); at != std::string::npos && at < c; at = Find("ZrVariant", at + 1))
      ++needed;
    MoveTo(c + 12);
  }
}

void XMLDataReader::ReadMeasure(const TypeDesc *td, uInt8 *data) {
  const std::string opened = typeTag_;
  if (opened == "WDT") RewriteLegacyWaveform();
  if (ReadData(td + 6, data)) return;
  const size_t c = Find("</", position_);
  const size_t end = c == std::string::npos ? c : input_.find('>', c);
  if (end == std::string::npos || input_.compare(c + 2, end - c - 2, opened) != 0) {
    Fail(kErrXMLBadClose);
    return;
  }
  MoveTo(end + 1);
}

void XMLDataReader::ReadRefnum(const TypeDesc *td, uInt8 *data) {
  size_t a, b;
  std::string tag;
  if (!NextTag(&a, &b, &tag)) {
    Fail(kErrXMLWrongElement);
    return;
  }
  const bool kindPresent = tag == "RefKind";
  if (kindPresent) {
    if (!ReadSimple("RefKind", false)) return;
    refKind_ = Content();
  } else if (tag != "Val") {
    Fail(kErrXMLWrongElement);
    return;
  }
  const uInt8 *id = RefnumTDOMId(td);
  const uInt16 kind = OMIdKind(id);
  if (kindPresent && kind <= 32) {
    if (refKind_ != XMLRefnumKindName(kind)) {
      Fail(kErrXMLTagMismatch);
      return;
    }
    if (XMLRefnumHasType(kind)) {
      // Without a refnum-type element, the last text read stands in.
      std::string last = Content();
      if (NextTag(&a, &b, &tag) && tag == "RefType") {
        if (!ReadSimple("RefType", false)) return;
        refType_ = last = Content();
      }
      bool fits;
      if (kind == kRefKindObject) {
        fits = refType_ == XMLObjectRefTypeName(TDGetU16(id, 2));
      } else {
        ConstPStr name = OMIdGenClassName(id);
        fits = last.size() > kLongestCheckedRefType ||
               (name && last.size() == name[0] && std::memcmp(last.data(), name + 1, name[0]) == 0);
      }
      if (!fits) {
        Fail(kErrXMLTagMismatch);
        return;
      }
    }
  }
  if (!ReadValueElement()) return;
  const std::string text = Content();
  uInt32 refnum = 0;
  if (text.size() < 2 || text[0] != '0' || text[1] != 'x' ||
      !TextToNum(reinterpret_cast<const uInt8 *>(text.data()) + 2, int32(text.size() - 2), TypeCode::U32, &refnum,
                 kCodeHexadecimal)) {
    Fail(kErrXMLBadValue);
    return;
  }
  StoreField(data, refnum);
}
