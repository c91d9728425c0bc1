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
constexpr int32 kExponentCode = 6;
// Fixed texts of magnitudes from here on would not fit the 254-character
// line buffer of the formatter (sign, 247 digits, point, 5 digits): they
// are written in the exponent form.
constexpr long double kLargestFixed = 1e246L;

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

// One value element: "<tag>", the name line, the body, "</tag>". Every
// kind writes its own tag and body; numbers by their code, since each
// numeric type has a tag and a text of its own. Kinds without an XML form
// are "Default" elements with the name line alone.
struct XMLDataWriter::ElementWalk : DatumWalk<ElementWalk, void> {
  XMLDataWriter &w;

  template <typename Body>
  void Element(const char *tag, const TypeDesc *outer, Body body) {
    w.WriteText("<");
    w.WriteText(tag);
    w.WriteText(">\n<Name>");
    w.WritePStrEscaped(TDName(outer));
    w.WriteText("</Name>\n");
    body();
    w.WriteText("</");
    w.WriteText(tag);
    w.WriteText(">\n");
  }

  void Number(const TypeDesc *td, const TypeDesc *outer, const void *data) {
    switch (TDCode(td)) {
      case TypeCode::I8: return Element("I8", outer, [&] { w.WriteI8(data); });
      case TypeCode::I16: return Element("I16", outer, [&] { w.WriteI16(data); });
      case TypeCode::I32: return Element("I32", outer, [&] { w.WriteI32(data); });
      case TypeCode::U8: return Element("U8", outer, [&] { w.WriteU8(data); });
      case TypeCode::U16: return Element("U16", outer, [&] { w.WriteU16(data); });
      case TypeCode::U32: return Element("U32", outer, [&] { w.WriteU32(data); });
      case TypeCode::SGL: case TypeCode::SGLUnit: return Element("SGL", outer, [&] { w.WriteSGL(data); });
      case TypeCode::DBL: case TypeCode::DBLUnit: return Element("DBL", outer, [&] { w.WriteDBL(data); });
      case TypeCode::EXT: case TypeCode::EXTUnit: return Element("EXT", outer, [&] { w.WriteEXT(data); });
      case TypeCode::CSG: case TypeCode::CSGUnit: return Element("CSG", outer, [&] { w.WriteCSG(data); });
      case TypeCode::CDB: case TypeCode::CDBUnit: return Element("CDB", outer, [&] { w.WriteCDB(data); });
      case TypeCode::CXT: case TypeCode::CXTUnit: return Element("CXT", outer, [&] { w.WriteCXT(data); });
      case TypeCode::EB: return Element("EB", outer, [&] { w.WriteEB(td, data); });
      case TypeCode::EW: return Element("EW", outer, [&] { w.WriteEW(td, data); });
      case TypeCode::EL: return Element("EL", outer, [&] { w.WriteEL(td, data); });
      default: return Flat(td, outer, data);  // 64-bit integers have no XML form
    }
  }
  void Boolean(const TypeDesc *, const TypeDesc *outer, const void *data) {
    Element("Boolean", outer, [&] { w.WriteBoolean(data); });
  }
  // String2 keeps its bytes as they are; a DAQ channel has a tag of its own.
  void String(const TypeDesc *td, const TypeDesc *outer, const void *data) {
    switch (TDCode(td)) {
      case TypeCode::String2: return Element("String", outer, [&] { w.WriteStringRaw(data); });
      case TypeCode::DAQChannel: return Element("DAQChannel", outer, [&] { w.WriteString(data); });
      default: return Element("String", outer, [&] { w.WriteString(data); });
    }
  }
  void Path(const TypeDesc *, const TypeDesc *outer, const void *data) {
    Element("Path", outer, [&] { w.WritePath(data); });
  }
  void Array(const TypeDesc *td, const TypeDesc *outer, const void *data) {
    Element("Array", outer, [&] { w.WriteArray(td, data); });
  }
  void Cluster(const TypeDesc *td, const TypeDesc *outer, const void *data) {
    Element("Cluster", outer, [&] { w.WriteCluster(td, data); });
  }
  void Variant(const TypeDesc *, const TypeDesc *outer, const void *data) {
    Element("ZrVariant", outer, [&] { w.WriteVariant(data); });
  }
  void Refnum(const TypeDesc *td, const TypeDesc *outer, const void *data) {
    Element("Refnum", outer, [&] {
      w.WriteRefKind(td);
      w.WriteRefnumVal(data);
    });
  }
  // Tagged by the flavour's record, holding the inner value's element; a
  // flavour without a record has no XML form.
  void Measure(const TypeDesc *td, const TypeDesc *outer, const void *data) {
    const char *name = XMLMeasureName(TDMeasureFlavour(td));
    if (!name) return Flat(td, outer, data);
    Element(name, outer, [&] { w.WriteData(td + 6, data); });
  }
  void Optional(const TypeDesc *td, const TypeDesc *outer, const void *data) { Flat(td, outer, data); }
  void AZHandle(const TypeDesc *td, const TypeDesc *outer, const void *data) { Flat(td, outer, data); }
  void Union(const TypeDesc *td, const TypeDesc *outer, const void *data) { Flat(td, outer, data); }
  void Flat(const TypeDesc *, const TypeDesc *outer, const void *) { Element("Default", outer, [] {}); }
};

int32 XMLDataWriter::WriteData(const TypeDesc *td, const void *data) {
  const int32 before = count_;
  ElementWalk walk{{}, *this};
  walk.Visit(td, td, data);
  return count_ - before;
}
