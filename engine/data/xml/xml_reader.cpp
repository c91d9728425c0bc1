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

constexpr int32 kFixedCode = -5;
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

bool XMLDataReader::TagAccepted(uInt8 code, const TypeDesc *td) const {
  switch (code) {
    case TypeCode::I8: case TypeCode::U8: case TypeCode::EB: return OneOf(typeTag_, "I8", "U8", "EB");
    case TypeCode::I16: case TypeCode::U16: case TypeCode::EW: return OneOf(typeTag_, "I16", "U16", "EW");
    case TypeCode::I32: case TypeCode::U32: case TypeCode::EL: return OneOf(typeTag_, "I32", "U32", "EL");
    case TypeCode::SGL: case TypeCode::SGLUnit: return typeTag_ == "SGL";
    case TypeCode::DBL: case TypeCode::DBLUnit: return typeTag_ == "DBL";
    case TypeCode::EXT: case TypeCode::EXTUnit: return typeTag_ == "EXT";
    case TypeCode::CSG: case TypeCode::CSGUnit: return typeTag_ == "CSG";
    case TypeCode::CDB: case TypeCode::CDBUnit: return typeTag_ == "CDB";
    case TypeCode::CXT: case TypeCode::CXTUnit: return typeTag_ == "CXT";
    case TypeCode::Boolean: return typeTag_ == "Boolean";
    case TypeCode::String: case TypeCode::String2: case TypeCode::DAQChannel:
      return OneOf(typeTag_, "String", "DAQChannel");
    case TypeCode::Path: return typeTag_ == "Path";
    case TypeCode::Array: return typeTag_ == "Array";
    case TypeCode::Cluster: return typeTag_ == "Cluster";
    case TypeCode::ZrVariant: return typeTag_ == "ZrVariant";
    case TypeCode::Refnum: return typeTag_ == "Refnum";
    case TypeCode::MeasureType: {
      const char *name = XMLMeasureName(TDMeasureFlavour(td));
      return typeTag_ == "WDT" || (name && typeTag_ == name);
    }
    default: return false;
  }
}

bool XMLDataReader::HasForm(uInt8 code) {
  switch (code) {
    case TypeCode::I8: case TypeCode::I16: case TypeCode::I32: case TypeCode::U8: case TypeCode::U16:
    case TypeCode::U32: case TypeCode::SGL: case TypeCode::DBL: case TypeCode::EXT: case TypeCode::CSG:
    case TypeCode::CDB: case TypeCode::CXT: case TypeCode::EB: case TypeCode::EW: case TypeCode::EL:
    case TypeCode::SGLUnit: case TypeCode::DBLUnit: case TypeCode::EXTUnit: case TypeCode::CSGUnit:
    case TypeCode::CDBUnit: case TypeCode::CXTUnit: case TypeCode::Boolean: case TypeCode::String:
    case TypeCode::String2: case TypeCode::DAQChannel: case TypeCode::Path: case TypeCode::Array:
    case TypeCode::Cluster: case TypeCode::ZrVariant: case TypeCode::MeasureType: case TypeCode::Refnum:
      return true;
    default:
      return false;
  }
}

MgErr XMLDataReader::ReadData(const TypeDesc *outer, void *storage) {
  if (error_) return error_;
  ReadTypeTag();
  ReadName();
  const TypeDesc *td = TDPSkipNames(outer);
  const uInt8 code = TDCode(td);
  if (!HasForm(code)) {
    if (code != TypeCode::OpaqueBlock) DInternalWarn("reading unexpected type (0x%x)", unsigned(code));
    Fail(kErrXMLNoForm);
    return error_;
  }
  if (!storage || error_) return error_;
  if (!TagAccepted(code, td)) {
    Fail(kErrXMLTagMismatch);
    return error_;
  }
  uInt8 *data = static_cast<uInt8 *>(storage);
  switch (code) {
    case TypeCode::I8: case TypeCode::I16: case TypeCode::I32:
    case TypeCode::U8: case TypeCode::U16: case TypeCode::U32:
      ReadInteger(code, data);
      break;
    case TypeCode::EB: case TypeCode::EW: case TypeCode::EL: ReadEnum(td, code, data); break;
    case TypeCode::Boolean:
      if (ReadValueElement()) StoreNumber(TypeCode::U8, kCodeUnsignedDecimal, data);
      break;
    case TypeCode::String: case TypeCode::String2: case TypeCode::DAQChannel: ReadString(code, data); break;
    case TypeCode::Path: ReadPath(data); break;
    case TypeCode::Array: ReadArray(td, data); break;
    case TypeCode::Cluster: ReadCluster(td, data); break;
    case TypeCode::ZrVariant: SkipVariant(); break;
    case TypeCode::MeasureType: ReadMeasure(td, data); break;
    case TypeCode::Refnum: ReadRefnum(td, data); break;
    default: ReadReal(PlainNumberCode(code), data); break;
  }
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
