// Writing VI flex data: the value a variant holds as a tree of 16-bit type
// codes and machine-order data (flex_data_codes.h).
//
// One walk writes a value's type records, its data, or both. Arrays and
// clusters write all their type records first (type only) and their data
// afterwards, so the walk is called once per part. A 1-byte value is
// followed by a pad byte while padding is on (at the top, in cluster
// elements, attributes and nested variants); array elements are packed and
// the array's data is padded to an even length as a whole. Strings and
// paths always end on an even length.
//
// A variant outside any container writes its attribute records and its
// value's type in the type part and its data in the data part; inside a
// container, or when its value is itself a variant, the type part is the
// variant code alone and the data part a length-prefixed flex value. An
// empty variant writes the variant code and the empty marker.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "data/flex_data/flex_data_codes.h"
#include "data/layout/layout.h"
#include "zr/bin_data.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/variant_flat.h"

namespace {
enum : int32 {
  kWriteType = 0x8000,
  kWriteData = 0x4000,
  kPadding = 0x2000,
  kInContainer = 0x0100,
};
constexpr int32 kNoMarker = -1;

class FlexWriter {
 public:
  bool Write(const TypeDesc *td, const uInt8 *data, int32 flags, int32 depth, int32 marker);
  bool WriteAttributes(const ZrVariant *v);
  std::vector<uInt8> out;

 private:
  void Put16(uInt16 v) { PutBytes(&v, 2); }
  void Put32(int32 v) { PutBytes(&v, 4); }
  void PutBytes(const void *p, size_t n) {
    const uInt8 *b = static_cast<const uInt8 *>(p);
    out.insert(out.end(), b, b + n);
  }
  // Room for an i32 length, filled in by EndLength with the bytes from it.
  size_t BeginLength() {
    Put32(0);
    return out.size() - 4;
  }
  void EndLength(size_t at) { StoreField(out.data() + at, int32(out.size() - at)); }
  void PadToEven(size_t from) {
    if ((out.size() - from) & 1) out.push_back(0);
  }

  bool Scalar(uInt16 code, const uInt8 *data, int32 size, int32 flags);
  bool Text(uInt16 code, const uInt8 *bytes, int32 count, int32 flags);
  bool PathValue(const uInt8 *data, int32 flags);
  bool ArrayValue(const TypeDesc *td, const uInt8 *data, int32 flags, int32 depth);
  bool ClusterValue(const TypeDesc *td, const uInt8 *data, int32 flags, int32 depth, int32 marker);
  bool VariantValue(const uInt8 *data, int32 flags, int32 depth);
  bool MeasureRecord(int16 flavour);
  bool Elements(const TypeDesc *element, int32 dims, const int32 *sizes, const int32 *strides, const uInt8 *first,
                int32 depth);
};

bool FlexWriter::Scalar(uInt16 code, const uInt8 *data, int32 size, int32 flags) {
  if (flags & kWriteType) Put16(code);
  if (flags & kWriteData) {
    PutBytes(data, size_t(size));
    if (size == 1 && (flags & kPadding)) out.push_back(0);
  }
  return true;
}

// {i32 count, bytes, a zero byte when the count is odd}.
bool FlexWriter::Text(uInt16 code, const uInt8 *bytes, int32 count, int32 flags) {
  if (flags & kWriteType) Put16(code);
  if (flags & kWriteData) {
    Put32(count);
    if (count > 0) PutBytes(bytes, size_t(count));
    if (count & 1) out.push_back(0);
  }
  return true;
}

// The path's body {i16 kind, i16 count, Pascal components}. A null path
// (or one without a body) is written as the not-a-path body {2, 0}.
bool FlexWriter::PathValue(const uInt8 *data, int32 flags) {
  if (flags & kWriteType) Put16(flex::kPath);
  if (!(flags & kWriteData)) return true;
  const size_t from = out.size();
  const Path path = LoadHandle(data);
  const int32 body = path ? FPathBodySize(path) : 0;
  if (body >= 4) {
    PutBytes(*path, size_t(body));
  } else {
    Put16(uInt16(kPathNotAPath));
    Put16(0);
  }
  PadToEven(from);
  return true;
}

// The 52-byte attribute record "_QJ_MDT" = {String "MDT", I16 flavour}.
bool FlexWriter::MeasureRecord(int16 flavour) {
  Put16(flex::kAttributeRecord);
  Put32(flex::kMeasureRecordSize - 2);
  Put16(flex::kNameRecord);
  Put32(18);
  Put16(flex::kString);
  Put32(flex::kMeasureAttrNameLength);
  PutBytes(flex::kMeasureAttrName, flex::kMeasureAttrNameLength);
  out.push_back(0);
  Put16(flex::kCluster);
  Put16(2);
  Put32(6);
  Put16(flex::kString);
  Put32(6);
  Put16(flex::kI16);
  Put32(3);
  PutBytes("MDT", 3);
  out.push_back(0);
  Put16(uInt16(uInt8(flavour)));
  return true;
}

// Row-major elements, packed, each at its place by the strides.
bool FlexWriter::Elements(const TypeDesc *element, int32 dims, const int32 *sizes, const int32 *strides,
                          const uInt8 *first, int32 depth) {
  const int32 count = ArrayNumElts(dims, sizes);
  if (count <= 0) return true;
  const bool variants = TDCode(TDPSkipNames(element)) == TypeCode::ZrVariant;
  std::vector<int32> index(static_cast<size_t>(dims), 0);
  for (int32 n = 0; n < count; ++n) {
    const uInt8 *p = first;
    for (int32 i = 0; i < dims; ++i) p += int64(index[size_t(i)]) * strides[i];
    if (variants) {
      // The element's complete flex value, attributes included.
      const size_t at = BeginLength();
      if (!Write(flex::kVariantTD, p, kWriteType | kWriteData | kPadding, depth + 1, kNoMarker)) return false;
      EndLength(at);
    } else if (!Write(element, p, kWriteData | kInContainer, depth + 1, kNoMarker)) {
      return false;
    }
    for (int32 i = dims - 1; i >= 0 && ++index[size_t(i)] == sizes[i]; --i) index[size_t(i)] = 0;
  }
  return true;
}

bool FlexWriter::ArrayValue(const TypeDesc *td, const uInt8 *data, int32 flags, int32 depth) {
  const int32 dims = TDGetU16(td, 4);
  const TypeDesc *element = TDPArrayElement(td);
  if (dims > flex::kMaxDims) {
    DWarn("ZrVariantFlattenHelper: nDims too large.");
    return false;
  }
  if (flags & kWriteType) {
    Put16(flex::kArray);
    Put16(uInt16(dims));
    const size_t at = BeginLength();
    if (!Write(element, nullptr, kWriteType | kInContainer, depth + 1, kNoMarker)) return false;
    EndLength(at);
  }
  if (!(flags & kWriteData)) return true;
  const size_t from = out.size();
  std::vector<int32> sizes(static_cast<size_t>(dims), 0), strides(static_cast<size_t>(dims), 0);
  const uInt8 *first = nullptr;
  if (TDCode(td) == TypeCode::SubArray) {
    for (int32 i = 0; i < dims; ++i) {
      sizes[size_t(i)] = LoadField<int32>(data + 4 + 8 * i);
      strides[size_t(i)] = LoadField<int32>(data + 8 + 8 * i);
    }
    first = LoadField<const uInt8 *>(data);
  } else if (UHandle h = LoadHandle(data)) {
    if (dims) std::memcpy(sizes.data(), *h, 4 * size_t(dims));
    // Row-major strides; an array with a size of 0 has no elements, so
    // its strides are never used and may be cut.
    int64 stride = DataSize(element);
    for (int32 i = dims - 1; i >= 0; --i) {
      strides[size_t(i)] = int32(stride);
      stride = std::min<int64>(stride * std::max(sizes[size_t(i)], 0), 0x7FFFFFFF);
    }
    first = *h + AlignDatum(element, 4 * dims);
  }
  if (ArrayNumElts(dims, sizes.data()) < 0) std::fill(sizes.begin(), sizes.end(), 0);
  for (int32 s : sizes) Put32(s);
  if (first && !Elements(element, dims, sizes.data(), strides.data(), first, depth)) return false;
  PadToEven(from);
  return true;
}

bool FlexWriter::ClusterValue(const TypeDesc *td, const uInt8 *data, int32 flags, int32 depth, int32 marker) {
  if (flags & kWriteType) {
    Put16(flex::kCluster);
    Put16(uInt16(TDGetU16(td, 4)));
    const bool failed = ForEachElement(td, [&](const TypeDesc *e, int32) {
      const size_t at = BeginLength();
      if (!Write(e, nullptr, kWriteType | kPadding | kInContainer, depth + 1, marker)) return true;
      EndLength(at);
      return false;
    });
    if (failed) return false;
  }
  if (!(flags & kWriteData)) return true;
  return !ForEachElement(td, [&](const TypeDesc *e, int32 offset) {
    return !Write(e, data + offset, kWriteData | kPadding | kInContainer, depth + 1, marker);
  });
}

bool FlexWriter::WriteAttributes(const ZrVariant *v) {
  if (!v->attributes) return true;
  const int32 count = LoadField<int32>(*v->attributes);
  for (int32 i = count - 1; i >= 0; --i) {
    const ZrVariantAttr a = LoadField<ZrVariantAttr>(*v->attributes + 4 + 8 * i);
    Put16(flex::kAttributeRecord);
    const size_t record = BeginLength();
    Put16(flex::kNameRecord);
    const size_t name = BeginLength();
    const int32 length = a.name ? LStrLen(*a.name) : 0;
    Text(flex::kString, a.name ? LStrBuf(*a.name) : nullptr, length, kWriteType | kWriteData);
    EndLength(name);
    const uInt8 *value = reinterpret_cast<const uInt8 *>(&a.value);
    if (!Write(flex::kVariantTD, value, kWriteType | kWriteData | kPadding, 1, kNoMarker)) return false;
    EndLength(record);
  }
  return true;
}

bool FlexWriter::VariantValue(const uInt8 *data, int32 flags, int32 depth) {
  const ZrVariant *v = data ? LoadField<const ZrVariant *>(data) : nullptr;
  const bool inContainer = (flags & kInContainer) != 0;
  const bool holdsVariant = v && v->type && TDCode(TDPSkipNames(v->type)) == TypeCode::ZrVariant;
  const uInt8 *value = v ? v->data : nullptr;
  // A value whose type has no data bytes is still a value.
  static const uInt8 kNoBytes[4] = {};
  if (v && v->type && !value) value = kNoBytes;
  if (flags & kWriteType) {
    if (!inContainer && v) {
      if (!WriteAttributes(v)) return false;
      if (!v->type || holdsVariant) Put16(flex::kVariant);
      else if (!Write(v->type, value, kWriteType | (flags & kPadding), depth + 1, kNoMarker)) return false;
    } else {
      Put16(flex::kVariant);
    }
  }
  if (!(flags & kWriteData)) return true;
  if (!v || !v->type) {
    Put32(flex::kEmptyMarkerLength);
    Put16(flex::kEmptyMarkerCode);
    Put32(0);
    return true;
  }
  if (holdsVariant || inContainer) {
    const size_t at = BeginLength();
    if (!Write(v->type, value, kWriteType | kWriteData | kPadding, depth + 1, kNoMarker)) return false;
    EndLength(at);
    return true;
  }
  return Write(v->type, value, kWriteData | (flags & kPadding), depth + 1, kNoMarker);
}

bool FlexWriter::Write(const TypeDesc *td, const uInt8 *data, int32 flags, int32 depth, int32 marker) {
  if ((flags & kWriteData) && !data) {
    DWarn("Bad params. How can we add data if no data is given?");
    return false;
  }
  if (TDCode(td) == TypeCode::NamedType) return Write(TDNamedInner(td), data, flags, depth, kNoMarker);
  td = TDPSkipNames(td);
  const uInt8 code = TDCode(td);
  switch (code) {
    case TypeCode::I8: return Scalar(flex::kI8, data, 1, flags);
    case TypeCode::U8: case TypeCode::EB: return Scalar(flex::kU8, data, 1, flags);
    case TypeCode::Boolean: {
      const uInt8 b = data && data[0] ? 0xFF : 0;
      return Scalar(flex::kBool, &b, 1, flags);
    }
    case TypeCode::I16: case TypeCode::boolU16Code: return Scalar(flex::kI16, data, 2, flags);
    case TypeCode::U16: case TypeCode::EW: return Scalar(flex::kU16, data, 2, flags);
    case TypeCode::I32: return Scalar(flex::kI32, data, 4, flags);
    case TypeCode::U32: case TypeCode::EL: return Scalar(flex::kU32, data, 4, flags);
    case TypeCode::SGL: case TypeCode::SGLUnit: return Scalar(flex::kSGL, data, 4, flags);
    case TypeCode::DBL: case TypeCode::DBLUnit: return Scalar(flex::kDBL, data, 8, flags);
    case TypeCode::CSG: case TypeCode::CSGUnit: return Scalar(flex::kCSG, data, 8, flags);
    case TypeCode::CDB: case TypeCode::CDBUnit: return Scalar(flex::kCDB, data, 16, flags);
    case TypeCode::EXT: case TypeCode::EXTUnit:
    case TypeCode::CXT: case TypeCode::CXTUnit: {
      // Extended reals in their 16-byte flattened form, big-endian inside.
      const int32 parts = (code & 0x0F) == 0x0E ? 2 : 1;
      uInt8 flat[32] = {};
      for (int32 i = 0; data && i < parts; ++i) kBigEndianizer.OutExt(data + 10 * i, flat + 16 * i);
      return Scalar(parts == 2 ? flex::kCXT : flex::kEXT, flat, 16 * parts, flags);
    }
    case TypeCode::String: case TypeCode::DAQChannel: case TypeCode::String2: {
      const uInt16 flexCode = code == TypeCode::String2 ? flex::kString2 : flex::kString;
      const LStrHandle h = data ? LoadField<LStrHandle>(data) : nullptr;
      return Text(flexCode, h ? LStrBuf(*h) : nullptr, h ? LStrLen(*h) : 0, flags);
    }
    case TypeCode::SubString: {
      const uInt8 *chars = data ? LoadField<const uInt8 *>(data) : nullptr;
      const int32 length = data ? LoadField<int32>(data + 4) : 0;
      return Text(flex::kString, chars, chars ? length : 0, flags);
    }
    case TypeCode::Path: return PathValue(data, flags);
    case TypeCode::Array: case TypeCode::SubArray: return ArrayValue(td, data, flags, depth);
    case TypeCode::Cluster: return ClusterValue(td, data, flags, depth, marker);
    case TypeCode::ZrVariant: return VariantValue(data, flags, depth);
    case TypeCode::MeasureType: {
      if (TDMeasureFlavour(td) == kFlavourTimestamp) return Scalar(flex::kTimestamp, data, 16, flags);
      int32 inner = kNoMarker;
      if (marker == kNoMarker) {
        if (flags & kWriteType) MeasureRecord(TDMeasureFlavour(td));
        inner = depth;
      }
      return Write(td + 6, data, flags, depth, inner);
    }
    case TypeCode::UnionType: {
      // The element the tag at the start of the value selects.
      if (!data) return false;
      const int16 tag = LoadField<int16>(data);
      if (tag < 0 || tag >= TDGetU16(td, 4)) return true;
      return Write(NthTDPtr(td, tag), data, flags, depth, marker);
    }
    case TypeCode::handleCode: DWarn("Really? There's a handleCode type in here?"); return false;
    case TypeCode::FunctionType: DWarn("Really? There's a functionCode in here?"); return false;
    case TypeCode::ReservedF2: DWarn("Really? There's a polyVICode in here?"); return false;
    default: return false;
  }
}

}  // namespace

MgErr GetFlexData(const ZrVariant *v, LStrHandle *buffer) {
  if (!buffer) return kErrArg;
  if (v && !v->IsSane()) {
    DWarn("Insane ZrVariant");
    return kErrArg;
  }
  FlexWriter w;
  static const uInt8 kVoidTD[4] = {0x04, 0x00, 0x00, 0x00};
  const TypeDesc *td = v && v->type ? v->type : kVoidTD;
  static const uInt8 kNoBytes[4] = {};
  const uInt8 *data = v && v->data ? v->data : kNoBytes;
  try {
    w.out.resize(4);
    if (!w.Write(td, data, kWriteType | kWriteData | kPadding, 0, kNoMarker)) return kErrGeneric;
  } catch (const std::bad_alloc &) {
    return kErrMemFull;
  }
  const int32 total = int32(w.out.size());
  StoreField(w.out.data(), total);
  return LStrFromPtr(buffer, total, w.out.data());
}

// The caller's handle is resized in place, so no handle it may still hold
// is freed or left behind.
void FlattenToVIFlexDataDLL(ZrVariant **pv, LStrHandle *ph) {
  if (!pv || !ph || !*pv) return;
  // The routine has no result: a failure leaves the string as far as it
  // was written.
  (void)GetFlexData(*pv, ph);
}
