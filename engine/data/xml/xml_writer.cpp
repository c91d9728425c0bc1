// Writing typed values as XML text, one value element per value. The same
// code sizes the text (a writer without a buffer only counts), so the size
// and the written text cannot disagree.
#include <cstring>

#include "data/layout/layout.h"
#include "data/xml/xml_data.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/fpu.h"
#include "zr/memory.h"
#include "zr/number_text.h"
#include "zr/om_id.h"
#include "zr/path.h"
#include "zr/variant.h"

namespace {

// The largest text a string handle can hold.
constexpr int32 kMaxText = 0x40000000 - 4;

// Display-format codes of real numbers: five digits after the point in the
// fixed form, six significant digits (five after the point) in the
// exponent form.
constexpr int32 kFixedCode = -5;
constexpr int32 kExponentCode = 6;
// Fixed texts of magnitudes from here on would not fit the 254-character
// line buffer of the formatter (sign, 247 digits, point, 5 digits): they
// are written in the exponent form.
constexpr long double kLargestFixed = 1e246L;

const char *TagOf(uInt8 code) {
  switch (code) {
    case TypeCode::I8: return "I8";
    case TypeCode::I16: return "I16";
    case TypeCode::I32: return "I32";
    case TypeCode::U8: return "U8";
    case TypeCode::U16: return "U16";
    case TypeCode::U32: return "U32";
    case TypeCode::SGL: case TypeCode::SGLUnit: return "SGL";
    case TypeCode::DBL: case TypeCode::DBLUnit: return "DBL";
    case TypeCode::EXT: case TypeCode::EXTUnit: return "EXT";
    case TypeCode::CSG: case TypeCode::CSGUnit: return "CSG";
    case TypeCode::CDB: case TypeCode::CDBUnit: return "CDB";
    case TypeCode::CXT: case TypeCode::CXTUnit: return "CXT";
    case TypeCode::EB: return "EB";
    case TypeCode::EW: return "EW";
    case TypeCode::EL: return "EL";
    case TypeCode::Boolean: return "Boolean";
    case TypeCode::String: case TypeCode::String2: return "String";
    case TypeCode::Path: return "Path";
    case TypeCode::DAQChannel: return "DAQChannel";
    case TypeCode::Array: return "Array";
    case TypeCode::Cluster: return "Cluster";
    case TypeCode::ZrVariant: return "ZrVariant";
    case TypeCode::Refnum: return "Refnum";
    default: return "Default";
  }
}

// The value as a long double on the unit, for the choice of form.
long double RealOf(uInt8 code, const void *p) {
  switch (code & 0x0F) {
    case TypeCode::SGL: return LoadField<float>(p);
    case TypeCode::DBL: return LoadField<double>(p);
    default: return ExtLoad(p);
  }
}

// Parts between -0.1 and 0.1 (not 0) take the exponent form; so do
// magnitudes too large for the fixed form. The small test is made on the
// value as a DBL, the large one on the value itself.
bool UsesExponentForm(long double x) {
  const double d = double(x);
  if (d > -0.1 && d < 0.1 && d != 0) return true;
  return (x >= kLargestFixed || x <= -kLargestFixed) && x == x && x - x == 0;
}

// Text of one real number (code 9, 10 or 11) in the given form.
int32 RealText(uInt8 code, const void *value, bool exponentForm, char *buffer) {
  return NumToTextCore(value, code, exponentForm ? kExponentCode : kFixedCode, buffer, 256, '.', nullptr);
}

}  // namespace

XMLDataWriter::XMLDataWriter(uInt8 *buffer, int32 capacity) : capacity_(capacity), buffer_(buffer) {}

XMLDataWriter::~XMLDataWriter() {
  if (error_) DPrintf("XMLDataWriter finished with %d error", int(error_));
}

void XMLDataWriter::Append(const void *bytes, int32 length) {
  if (error_ || length <= 0) return;
  if (!buffer_) {
    if (length > kMaxText - count_) {
      error_ = kErrBadData;
      return;
    }
  } else if (length > capacity_ - count_) {
    error_ = kErrBadData;
    return;
  }
  if (buffer_) std::memcpy(buffer_ + count_, bytes, size_t(length));
  count_ += length;
}

int32 XMLDataWriter::WriteBytes(const void *bytes, int32 length) {
  const int32 before = count_;
  Append(bytes, length);
  return count_ - before;
}

int32 XMLDataWriter::WriteText(const char *text) {
  const int32 before = count_;
  // The engine's printf turns "\n" into CR LF; the literals hold no
  // conversions, so that is all it would do to them.
  for (const char *p = text; *p; ++p) {
    const char *stop = std::strchr(p, '\n');
    const size_t run = stop ? size_t(stop - p) : std::strlen(p);
    Append(p, int32(run));
    if (!stop) break;
    Append("\r\n", 2);
    p = stop;
  }
  return count_ - before;
}

int32 XMLDataWriter::WriteEscaped(const void *bytes, int32 length) {
  const int32 before = count_;
  const uInt8 *p = static_cast<const uInt8 *>(bytes);
  int32 run = 0;
  for (int32 i = 0; i < length; ++i) {
    const char *entity = p[i] == '&' ? "&amp;" : p[i] == '<' ? "&lt;" : p[i] == '>' ? "&gt;" : nullptr;
    if (!entity) {
      ++run;
      continue;
    }
    Append(p + i - run, run);
    run = 0;
    Append(entity, int32(std::strlen(entity)));
  }
  Append(p + length - run, run);
  return count_ - before;
}

int32 XMLDataWriter::WritePStrEscaped(ConstPStr text) { return text ? WriteEscaped(text + 1, text[0]) : 0; }

int32 XMLDataWriter::WriteValueLine(const char *text) {
  const int32 before = count_;
  WriteText("<Val>");
  if (text) WriteBytes(text, int32(std::strlen(text)));
  WriteText("</Val>\n");
  return count_ - before;
}

int32 XMLDataWriter::WriteI8(const void *value) {
  char text[12];
  if (value) IntToDecStr(LoadField<int8>(value), text);
  return WriteValueLine(value ? text : nullptr);
}

int32 XMLDataWriter::WriteU8(const void *value) {
  char text[12];
  if (value) UIntToDecStr(LoadField<uInt8>(value), text);
  return WriteValueLine(value ? text : nullptr);
}

int32 XMLDataWriter::WriteI16(const void *value) {
  char text[12];
  if (value) IntToDecStr(LoadField<int16>(value), text);
  return WriteValueLine(value ? text : nullptr);
}

int32 XMLDataWriter::WriteU16(const void *value) {
  char text[12];
  if (value) UIntToDecStr(LoadField<uInt16>(value), text);
  return WriteValueLine(value ? text : nullptr);
}

int32 XMLDataWriter::WriteI32(const void *value) {
  char text[12];
  if (value) IntToDecStr(LoadField<int32>(value), text);
  return WriteValueLine(value ? text : nullptr);
}

int32 XMLDataWriter::WriteU32(const void *value) {
  char text[12];
  if (value) UIntToDecStr(LoadField<uInt32>(value), text);
  return WriteValueLine(value ? text : nullptr);
}

int32 XMLDataWriter::WriteReal(uInt8 code, const void *value) {
  if (!value) return WriteValueLine(nullptr);
  char text[256];
  RealText(code, value, UsesExponentForm(RealOf(code, value)), text);
  return WriteValueLine(text);
}

int32 XMLDataWriter::WriteSGL(const void *value) { return WriteReal(TypeCode::SGL, value); }
int32 XMLDataWriter::WriteDBL(const void *value) { return WriteReal(TypeCode::DBL, value); }
int32 XMLDataWriter::WriteEXT(const void *value) { return WriteReal(TypeCode::EXT, value); }

// Both parts in one form: "re +im i" ("re -im i" for a negative imaginary
// part). Parts in different forms are joined as "re +im i" whatever the
// sign.
int32 XMLDataWriter::WriteComplex(uInt8 partCode, const void *value) {
  if (!value) return WriteValueLine(nullptr);
  const uInt8 *re = static_cast<const uInt8 *>(value);
  const uInt8 *im = re + (partCode == TypeCode::SGL ? 4 : partCode == TypeCode::DBL ? 8 : kExtSize);
  const bool reExp = UsesExponentForm(RealOf(partCode, re));
  const bool imExp = UsesExponentForm(RealOf(partCode, im));
  char reText[256], imText[256];
  RealText(partCode, re, reExp, reText);
  RealText(partCode, im, imExp, imText);
  const int32 before = count_;
  WriteText("<Val>");
  WriteBytes(reText, int32(std::strlen(reText)));
  WriteText(reExp != imExp || imText[0] != '-' ? " +" : " ");
  WriteBytes(imText, int32(std::strlen(imText)));
  WriteText(" i</Val>\n");
  return count_ - before;
}

int32 XMLDataWriter::WriteCSG(const void *value) { return WriteComplex(TypeCode::SGL, value); }
int32 XMLDataWriter::WriteCDB(const void *value) { return WriteComplex(TypeCode::DBL, value); }
int32 XMLDataWriter::WriteCXT(const void *value) { return WriteComplex(TypeCode::EXT, value); }

int32 XMLDataWriter::WriteBoolean(const void *value) { return WriteU8(value); }

int32 XMLDataWriter::WriteString(const void *value) {
  const int32 before = count_;
  const LStrHandle h = value ? LoadField<LStrHandle>(value) : nullptr;
  WriteText("<Val>");
  if (h && *h) WriteEscaped(LStrBuf(*h), (*h)->cnt);
  WriteText("</Val>\n");
  return count_ - before;
}

int32 XMLDataWriter::WriteStringRaw(const void *value) {
  const int32 before = count_;
  const LStrHandle h = value ? LoadField<LStrHandle>(value) : nullptr;
  WriteText("<Val>");
  if (h && *h) WriteBytes(LStrBuf(*h), (*h)->cnt);
  WriteText("</Val>\n");
  return count_ - before;
}

int32 XMLDataWriter::WritePath(const void *value) {
  const int32 before = count_;
  const Path path = value ? LoadHandle(value) : nullptr;
  WriteText("<Val>");
  if (path) {
    LStrHandle text = nullptr;
    if (MgErr err = FPathToDSString(path, &text)) {
      if (!error_) error_ = err;
    } else {
      WriteEscaped(LStrBuf(*text), (*text)->cnt);
    }
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
  }
  WriteText("</Val>\n");
  return count_ - before;
}

int32 XMLDataWriter::WriteRefnumVal(const void *value) {
  char text[12] = "0x";
  if (value) {
    const uInt32 refnum = LoadField<uInt32>(value);
    static const char kDigits[] = "0123456789abcdef";
    for (int32 i = 0; i < 8; ++i) text[2 + i] = kDigits[(refnum >> (28 - 4 * i)) & 0xF];
    text[10] = 0;
  }
  return WriteValueLine(value ? text : nullptr);
}

int32 XMLDataWriter::WriteDimsize(int32 size) {
  char text[12];
  IntToDecStr(size, text);
  const int32 before = count_;
  WriteText("<Dimsize>");
  WriteBytes(text, int32(std::strlen(text)));
  WriteText("</Dimsize>\n");
  return count_ - before;
}

int32 XMLDataWriter::WriteNumElts(int32 count) {
  char text[12];
  IntToDecStr(count, text);
  const int32 before = count_;
  WriteText("<NumElts>");
  WriteBytes(text, int32(std::strlen(text)));
  WriteText("</NumElts>\n");
  return count_ - before;
}

int32 XMLDataWriter::WriteRefKind(const TypeDesc *td) {
  const int32 before = count_;
  const uInt8 *id = RefnumTDOMId(td);
  const uInt16 kind = OMIdKind(id);
  WriteText("<RefKind>");
  WriteText(XMLRefnumKindName(kind));
  WriteText("</RefKind>\n");
  if (XMLRefnumHasType(kind)) {
    WriteText("<RefType>");
    if (kind == kRefKindObject) {
      WriteText(XMLObjectRefTypeName(TDGetU16(id, 2)));
    } else if (ConstPStr name = OMIdGenClassName(id)) {
      WriteBytes(name + 1, name[0]);
    }
    WriteText("</RefType>\n");
  }
  return count_ - before;
}

int32 XMLDataWriter::WriteEnum(const TypeDesc *td, uInt32 value, bool present) {
  const int32 before = count_;
  td = TDPSkipNames(td);
  const int32 items = TDGetU16(td, 4);
  const uInt8 *item = td + 6;
  for (int32 i = 0; i < items; ++i, item += 1 + item[0]) {
    WriteText("<Choice>");
    WritePStrEscaped(item);
    WriteText("</Choice>\n");
  }
  char text[12];
  if (present) UIntToDecStr(value, text);
  WriteValueLine(present ? text : nullptr);
  return count_ - before;
}

int32 XMLDataWriter::WriteEB(const TypeDesc *td, const void *value) {
  return WriteEnum(td, value ? LoadField<uInt8>(value) : 0, value != nullptr);
}
int32 XMLDataWriter::WriteEW(const TypeDesc *td, const void *value) {
  return WriteEnum(td, value ? LoadField<uInt16>(value) : 0, value != nullptr);
}
int32 XMLDataWriter::WriteEL(const TypeDesc *td, const void *value) {
  return WriteEnum(td, value ? LoadField<uInt32>(value) : 0, value != nullptr);
}

// Dimension lines, then every element in storage order; an absent or empty
// array writes zero sizes and one template element, which carries the
// element type.
int32 XMLDataWriter::WriteArray(const TypeDesc *td, const void *data) {
  const int32 before = count_;
  const int32 dims = TDGetU16(td, 4);
  const TypeDesc *element = TDPArrayElement(td);
  const UHandle h = data ? LoadHandle(data) : nullptr;
  const int32 *sizes = h ? reinterpret_cast<const int32 *>(*h) : nullptr;
  bool empty = !sizes;
  for (int32 i = 0; sizes && i < dims; ++i) empty = empty || sizes[i] == 0;
  if (empty) {
    for (int32 i = 0; i < dims; ++i) WriteDimsize(0);
    WriteData(element, nullptr);
    return count_ - before;
  }
  for (int32 i = 0; i < dims; ++i) WriteDimsize(sizes[i]);
  const int32 count = ArrayNumElts(dims, sizes);
  if (count < 0) {
    if (!error_) error_ = kErrBadData;
    return count_ - before;
  }
  const int32 step = DataSize(element);
  const uInt8 *p = *h + TDAlignOffset(element, 4 * dims);
  for (int32 i = 0; i < count && !error_; ++i, p += step) WriteData(element, p);
  return count_ - before;
}

int32 XMLDataWriter::WriteCluster(const TypeDesc *td, const void *data) {
  const int32 before = count_;
  WriteNumElts(TDGetU16(td, 4));
  const uInt8 *base = static_cast<const uInt8 *>(data);
  ForEachElement(td, [&](const TypeDesc *element, int32 offset) {
    WriteData(element, base ? base + offset : nullptr);
    return error_ != kErrNone;
  });
  return count_ - before;
}

// The contents as one nested element; an empty variant reports the void
// type. The attributes are not written.
int32 XMLDataWriter::WriteVariant(const void *data) {
  const ZrVariant *v = data ? LoadField<const ZrVariant *>(data) : nullptr;
  return v ? WriteData(v->GetTD(), v->data) : 0;
}

void XMLDataWriter::WriteElementBody(const TypeDesc *td, const void *data) {
  const uInt8 code = TDCode(td);
  switch (code) {
    case TypeCode::I8: WriteI8(data); break;
    case TypeCode::I16: WriteI16(data); break;
    case TypeCode::I32: WriteI32(data); break;
    case TypeCode::U8: WriteU8(data); break;
    case TypeCode::U16: WriteU16(data); break;
    case TypeCode::U32: WriteU32(data); break;
    case TypeCode::SGL: case TypeCode::SGLUnit: WriteSGL(data); break;
    case TypeCode::DBL: case TypeCode::DBLUnit: WriteDBL(data); break;
    case TypeCode::EXT: case TypeCode::EXTUnit: WriteEXT(data); break;
    case TypeCode::CSG: case TypeCode::CSGUnit: WriteCSG(data); break;
    case TypeCode::CDB: case TypeCode::CDBUnit: WriteCDB(data); break;
    case TypeCode::CXT: case TypeCode::CXTUnit: WriteCXT(data); break;
    case TypeCode::EB: WriteEB(td, data); break;
    case TypeCode::EW: WriteEW(td, data); break;
    case TypeCode::EL: WriteEL(td, data); break;
    case TypeCode::Boolean: WriteBoolean(data); break;
    case TypeCode::String: case TypeCode::DAQChannel: WriteString(data); break;
    case TypeCode::String2: WriteStringRaw(data); break;
    case TypeCode::Path: WritePath(data); break;
    case TypeCode::Array: WriteArray(td, data); break;
    case TypeCode::Cluster: WriteCluster(td, data); break;
    case TypeCode::ZrVariant: WriteVariant(data); break;
    case TypeCode::Refnum:
      WriteRefKind(td);
      WriteRefnumVal(data);
      break;
    default: break;  // no XML form: the name line alone
  }
}

int32 XMLDataWriter::WriteData(const TypeDesc *outer, const void *data) {
  const int32 before = count_;
  const TypeDesc *td = TDPSkipNames(outer);
  const bool measure = TDCode(td) == TypeCode::MeasureType;
  const char *measureName = measure ? XMLMeasureName(TDMeasureFlavour(td)) : nullptr;
  const char *tag = measure ? (measureName ? measureName : "Default") : TagOf(TDCode(td));
  WriteText("<");
  WriteText(tag);
  WriteText(">\n<Name>");
  WritePStrEscaped(TDName(outer));
  WriteText("</Name>\n");
  if (measure) {
    if (measureName) WriteData(td + 6, data);
  } else {
    WriteElementBody(td, data);
  }
  WriteText("</");
  WriteText(tag);
  WriteText(">\n");
  return count_ - before;
}
