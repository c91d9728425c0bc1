#include "data/descriptors/td_internal.h"

#include <cstring>

namespace tdc {
namespace {

void PutU16(Bytes &b, uInt16 v) {
  b.push_back(uInt8(v));
  b.push_back(uInt8(v >> 8));
}
void PutI32(Bytes &b, int32 v) {
  for (int i = 0; i < 4; ++i) b.push_back(uInt8(uInt32(v) >> (8 * i)));
}
void PutPStr(Bytes &b, const char *text, bool padToEven) {
  const size_t n = std::strlen(text);
  b.push_back(uInt8(n));
  b.insert(b.end(), text, text + n);
  if (padToEven && (n + 1) % 2) b.push_back(0);
}
Bytes Header(uInt8 code, uInt8 flags = 0) { return Bytes{0, 0, code, flags}; }
void Append(Bytes &b, const Bytes &more) { b.insert(b.end(), more.begin(), more.end()); }
// Sets the size word; sizes past 0xFFFF saturate.
Bytes Done(Bytes b) {
  const uInt16 size = b.size() > 0xFFFF ? 0xFFFF : uInt16(b.size());
  b[0] = uInt8(size);
  b[1] = uInt8(size >> 8);
  return b;
}
Bytes WithElements(uInt8 code, const std::vector<Bytes> &elements) {
  Bytes b = Header(code);
  PutU16(b, uInt16(elements.size()));
  for (const Bytes &e : elements) Append(b, e);
  return Done(b);
}

}  // namespace

Bytes Scalar(uInt8 code) { return Done(Header(code)); }

Bytes Named(Bytes td, const char *name) {
  td[3] |= kTDFlagName;
  PutPStr(td, name, true);
  return Done(td);
}

Bytes EnumItems(uInt8 code, const std::vector<const char *> &items) {
  Bytes b = Header(code);
  PutU16(b, uInt16(items.size()));
  for (const char *item : items) PutPStr(b, item, false);
  if (b.size() % 2) b.push_back(0);
  return Done(b);
}
Bytes Enum(uInt8 code, std::initializer_list<const char *> items) { return EnumItems(code, items); }

Bytes Unit(uInt8 code, std::initializer_list<std::pair<int16, int16>> terms) {
  Bytes b = Header(code);
  PutU16(b, uInt16(terms.size()));
  for (const auto &[base, exponent] : terms) {
    PutU16(b, uInt16(base));
    PutU16(b, uInt16(exponent));
  }
  return Done(b);
}

Bytes Str(uInt8 code, int32 bound) {
  Bytes b = Header(code);
  PutI32(b, bound);
  return Done(b);
}

Bytes Handle(uInt16 kind) {
  Bytes b = Header(TypeCode::handleCode);
  PutU16(b, kind);
  return Done(b);
}

Bytes DAQ(uInt16 kind, int32 bound) {
  Bytes b = Header(TypeCode::DAQChannel);
  PutI32(b, bound);
  PutU16(b, kind);
  return Done(b);
}

Bytes Array(const Bytes &element, int32 dims, int32 bound) {
  Bytes b = Header(TypeCode::Array);
  PutU16(b, uInt16(dims));
  for (int32 i = 0; i < dims; ++i) PutI32(b, bound);
  Append(b, element);
  return Done(b);
}

Bytes Cluster(std::initializer_list<Bytes> elements) { return WithElements(TypeCode::Cluster, elements); }
Bytes ClusterOf(const std::vector<Bytes> &elements) { return WithElements(TypeCode::Cluster, elements); }
Bytes Union(std::initializer_list<Bytes> elements) { return WithElements(TypeCode::UnionType, elements); }

Bytes Measure(int16 flavour, const Bytes &inner) {
  Bytes b = Header(TypeCode::MeasureType);
  PutU16(b, uInt16(flavour));
  Append(b, inner);
  return Done(b);
}

Bytes NamedType(const char *file, const Bytes &inner) {
  Bytes b = Header(TypeCode::NamedType);
  PutI32(b, 0);
  PutPStr(b, file, true);
  Append(b, inner);
  return Done(b);
}

Bytes Function(std::initializer_list<Bytes> terminals) {
  Bytes b = Header(TypeCode::FunctionType);
  PutU16(b, uInt16(terminals.size()));
  PutU16(b, 0);
  for (size_t i = 0; i < terminals.size(); ++i) PutU16(b, 0);
  for (const Bytes &t : terminals) Append(b, t);
  return Done(b);
}

Bytes ExtObject(uInt16 kind) {
  Bytes b = Header(TypeCode::ExtObject);
  PutU16(b, kind);
  return Done(b);
}

Bytes RefnumPayload(uInt16 kind, const Bytes &payload, uInt8 flags) {
  Bytes b = Header(TypeCode::Refnum, flags);
  PutU16(b, kind);
  Append(b, payload);
  if (b.size() % 2) b.push_back(0);
  return Done(b);
}
Bytes Refnum(uInt16 kind) { return RefnumPayload(kind, {}); }
Bytes RefnumCarrying(uInt16 kind, const Bytes &element) { return RefnumPayload(kind, element); }

Bytes RefnumString(uInt16 kind, const char *text) {
  Bytes payload;
  PutPStr(payload, text, true);
  return RefnumPayload(kind, payload);
}

Bytes RefnumGeneric(uInt16 kind, const char *className, const char *second) {
  Bytes payload;
  PutPStr(payload, className, true);
  if (second) PutPStr(payload, second, true);
  return RefnumPayload(kind, payload, second ? 0 : kTDFlagClassOnly);
}

Bytes ObjectRefnum(uInt16 objectType, const Bytes &carried) {
  Bytes payload;
  PutU16(payload, objectType);
  Append(payload, carried);
  return RefnumPayload(8, payload);
}

}  // namespace tdc
