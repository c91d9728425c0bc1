// Reading VI flex data (flex_data_codes.h) into a variant.
//
// A flex value comes from the data-sharing client, so nothing in it is
// trusted: every record lies inside the bytes its parent claims and ends
// exactly where its length says, every record starts at an even offset,
// nesting stops at kVariantMaxDepth, and every count is checked against
// the bytes left before anything is allocated for it.
//
// A value is read in two steps. Its type records (after the leading
// attribute records) become a tree of nodes that remember the flex code of
// each type, since several codes share one engine type but not one data
// layout; the tree gives the descriptor, and the descriptor the data
// block, which the data part then fills.
#include <cstring>
#include <new>
#include <vector>

#include "data/convert/convert_internal.h"
#include "data/flex_data/flex_data_codes.h"
#include "data/layout/layout.h"
#include "data/type_heap/type_heap.h"
#include "zr/bin_data.h"
#include "zr/data_compare.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/typed_data.h"
#include "zr/variant_flat.h"

namespace {

struct Node {
  uInt16 flex = 0;    // the code as read
  uInt8 code = 0;     // the engine type code
  int16 flavour = 0;  // a cluster that is a measurement of this flavour
  int32 dims = 0;
  std::vector<Node> children;
};

// A read value: its descriptor and data block (DS pointers, owned).
struct Value {
  TypeDesc *td = nullptr;
  UPtr data = nullptr;
  void Release() {
    if (data && td) DeflateData(td, data, data + DataSize(td));
    if (data) DSDisposePtr(data);
    if (td) DSDisposePtr(td);
    td = nullptr;
    data = nullptr;
  }
};

// The value becomes the variant's own; a variant type without a variant
// in it leaves the variant without a value.
void InstallValue(ZrVariant *v, Value *value) {
  if (TDCode(value->td) == TypeCode::ZrVariant && !LoadField<ZrVariant *>(value->data)) {
    value->Release();
    return;
  }
  v->type = value->td;
  v->data = value->data;
  *value = Value{};
}

class FlexReader {
 public:
  explicit FlexReader(const uInt8 *base) : base_(base), p_(base) {}
  // One flex value up to end; leading attribute records go to receiver.
  MgErr ReadValue(const uInt8 *end, ZrVariant *receiver, int32 depth, Value *out);
  const uInt8 *Position() const { return p_; }
  void Seek(const uInt8 *p) { p_ = p; }

 private:
  bool Has(int64 n, const uInt8 *end) const { return n >= 0 && n <= end - p_; }
  uInt16 Get16() { return LoadField<uInt16>(Take(2)); }
  int32 Get32() { return LoadField<int32>(Take(4)); }
  const uInt8 *Take(int32 n) {
    const uInt8 *at = p_;
    p_ += n;
    return at;
  }
  // The end of a length field at the cursor {i32 L counting itself}, or
  // null when it does not lie inside end.
  const uInt8 *LengthEnd(const uInt8 *end);

  MgErr LeadingRecords(const uInt8 *end, ZrVariant *receiver, int32 depth, int16 *flavour);
  MgErr Attribute(const uInt8 *end, ZrVariant *receiver, int32 depth, int16 *flavour);
  MgErr Type(const uInt8 *end, int32 depth, Node *node, ZrVariant *receiver);
  MgErr Data(const Node &node, const TypeDesc *td, uInt8 *data, const uInt8 *end, bool padding, int32 depth);
  MgErr Text(uInt8 *data, const uInt8 *end, int32 units);
  MgErr PathBody(uInt8 *data, const uInt8 *end);
  MgErr ArrayData(const Node &node, const TypeDesc *td, uInt8 *data, const uInt8 *end, int32 depth);
  MgErr VariantData(uInt8 *data, const uInt8 *end, int32 depth);

  const uInt8 *base_;
  const uInt8 *p_;
};

// ---- Descriptors from nodes -------------------------------------------

void Put16(std::vector<uInt8> &td, uInt16 v) { td.insert(td.end(), {uInt8(v), uInt8(v >> 8)}); }
void Put32(std::vector<uInt8> &td, int32 v) {
  for (int32 i = 0; i < 4; ++i) td.push_back(uInt8(uInt32(v) >> (8 * i)));
}
void SetSize(std::vector<uInt8> &td, size_t at) {
  const size_t size = td.size() - at;
  td[at] = uInt8(size);
  td[at + 1] = uInt8(size >> 8);
}

void BuildTD(const Node &node, std::vector<uInt8> &td) {
  const size_t at = td.size();
  switch (node.code) {
    case TypeCode::MeasureType:
      if (node.flex == flex::kTimestamp) {
        const TypeDesc *stamp = BuiltinTD(kBuiltinTimestamp);
        td.insert(td.end(), stamp, stamp + TDSize(stamp));
        return;
      }
      Put16(td, 0);
      Put16(td, TypeCode::MeasureType);
      Put16(td, uInt16(node.flavour));
      BuildTD(node.children[0], td);
      break;
    case TypeCode::String: case TypeCode::String2: case TypeCode::Path:
      Put16(td, 8);
      Put16(td, node.code);
      Put32(td, kBoundVariable);
      return;
    case TypeCode::Array:
      Put16(td, 0);
      Put16(td, TypeCode::Array);
      Put16(td, uInt16(node.dims));
      for (int32 i = 0; i < node.dims; ++i) Put32(td, kBoundVariable);
      BuildTD(node.children[0], td);
      break;
    case TypeCode::Cluster:
      Put16(td, 0);
      Put16(td, TypeCode::Cluster);
      Put16(td, uInt16(node.children.size()));
      for (const Node &child : node.children) BuildTD(child, td);
      break;
    default:
      Put16(td, 4);
      Put16(td, node.code);
      return;
  }
  SetSize(td, at);
}

// The least number of data bytes a value of the node takes.
int64 LeastDataBytes(const Node &node, bool padding) {
  switch (node.code) {
    case TypeCode::Array: return 4 * int64(node.dims);
    case TypeCode::Cluster: case TypeCode::MeasureType: {
      if (node.flex == flex::kTimestamp) return 16;
      int64 sum = 0;
      for (const Node &child : (node.code == TypeCode::Cluster ? node.children : node.children[0].children))
        sum += LeastDataBytes(child, true);
      return sum;
    }
    case TypeCode::String: case TypeCode::String2: case TypeCode::Path: case TypeCode::ZrVariant:
      return node.flex == flex::kString16Bytes ? 16 : 4;
    default:
      // Numbers by their group: 0x01xx one byte (and its pad), 0x02xx
      // two, 0x03xx four, 0x04xx eight, 0x05xx sixteen, 0x06xx 32.
      switch (node.flex >> 8) {
        case 1: return padding ? 2 : 1;
        case 2: return 2;
        case 3: return 4;
        case 4: return 8;
        case 5: return 16;
        default: return 32;
      }
  }
}

// ---- Records and types -------------------------------------------------

const uInt8 *FlexReader::LengthEnd(const uInt8 *end) {
  if (!Has(4, end)) return nullptr;
  const uInt8 *start = p_;
  const int32 length = Get32();
  if (length < 4 || length > end - start) return nullptr;
  return start + length;
}

MgErr FlexReader::Attribute(const uInt8 *end, ZrVariant *receiver, int32 depth, int16 *flavour) {
  // {0x4003, i32 N, string value} then the value as a flex value.
  if (!Has(2, end) || Get16() != flex::kNameRecord) return kErrNone;  // not an attribute: skipped
  const uInt8 *nameEnd = LengthEnd(end);
  if (!nameEnd || !Has(6, nameEnd)) return kErrBadData;
  const uInt16 code = Get16();
  if (code != flex::kString && code != flex::kStringAlt) return kErrNone;
  const int32 length = Get32();
  if (length < 0 || !Has(int64(length) + (length & 1), nameEnd)) return kErrBadData;
  const uInt8 *name = Take(length + (length & 1));
  if (p_ != nameEnd) return kErrBadData;
  const bool measure = flavour && length == flex::kMeasureAttrNameLength &&
                       std::memcmp(name, flex::kMeasureAttrName, size_t(length)) == 0;
  if (!measure && !receiver) return kErrNone;
  ZrVariant *value = ZrVariantNew();
  if (!value) return kErrMemFull;
  MgErr err = kErrNone;
  Value v;
  err = ReadValue(end, value, depth + 1, &v);
  if (!err) {
    if (measure && TDCode(v.td) == TypeCode::Cluster && TDGetU16(v.td, 4) == 2 &&
        TDCode(v.td + 6) == TypeCode::String && TDCode(TDPNext(v.td + 6)) == TypeCode::I16)
      *flavour = LoadField<int16>(v.data + 4);
    InstallValue(value, &v);
    if (receiver) err = receiver->SetAttribute(name, length, flex::kVariantTD, &value, nullptr);
  }
  v.Release();
  ZrVariantDestroy(value, 1);
  return err;
}

MgErr FlexReader::LeadingRecords(const uInt8 *end, ZrVariant *receiver, int32 depth, int16 *flavour) {
  for (;;) {
    if (((p_ - base_) & 1) || !Has(2, end)) return kErrBadData;
    const uInt16 code = LoadField<uInt16>(p_);
    const uInt16 cls = code & flex::kClassMask;
    if (cls == flex::kClassType) return kErrNone;
    if (cls >= flex::kClassInvalid) return kErrBadData;
    Take(2);
    if (cls != flex::kClassLength) continue;  // two-byte records of no use here
    const uInt8 *recordEnd = LengthEnd(end);
    if (!recordEnd) return kErrBadData;
    if (code == flex::kAttributeRecord)
      if (MgErr err = Attribute(recordEnd, receiver, depth, flavour)) return err;
    p_ = recordEnd;
  }
}

struct FlexCode {
  uInt16 flex;
  uInt8 code;
};
constexpr FlexCode kScalarCodes[] = {
    {flex::kI8, TypeCode::I8},     {flex::kU8, TypeCode::U8},         {flex::kBool, TypeCode::Boolean},
    {flex::kI16, TypeCode::I16},   {flex::kU16, TypeCode::U16},       {flex::kBool16, TypeCode::boolU16Code},
    {flex::kI32, TypeCode::I32},   {0x0303, TypeCode::I32},           {0x0304, TypeCode::I32},
    {0x0305, TypeCode::I32},       {0x0306, TypeCode::I32},           {flex::kU32, TypeCode::U32},
    {flex::kSGL, TypeCode::SGL},   {flex::kDBL, TypeCode::DBL},       {flex::kCSG, TypeCode::CSG},
    {flex::kEXT, TypeCode::EXT},   {flex::kCDB, TypeCode::CDB},       {flex::kCXT, TypeCode::CXT},
    {flex::kString, TypeCode::String}, {flex::kStringAlt, TypeCode::String}, {flex::kString2, TypeCode::String2},
    {flex::kWideString, TypeCode::String}, {flex::kString16Bytes, TypeCode::String},
    {flex::kPath, TypeCode::Path}, {flex::kVariant, TypeCode::ZrVariant}, {flex::kTimestamp, TypeCode::MeasureType},
};

// Turns a cluster read under a measurement record into the measurement
// when it has the flavour's layout.
void ApplyFlavour(Node *node, int16 flavour) {
  const TypeDesc *measure = nullptr;
  MeasureTypeDefaultTD(&measure, flavour);
  if (!measure) {
    DInternalWarn("Invalid flavor %x", unsigned(flavour));
    return;
  }
  std::vector<uInt8> cluster;
  BuildTD(*node, cluster);
  if (CompareTD(TDPSkipNames(measure) + 6, cluster.data()) != 0) {
    DPrintf("Not able to verify Fluxport Measure Data Type - treating as cluster.");
    return;
  }
  Node wrapped;
  wrapped.flex = flex::kCluster;
  wrapped.code = TypeCode::MeasureType;
  wrapped.flavour = flavour;
  wrapped.children.push_back(std::move(*node));
  *node = std::move(wrapped);
}

MgErr FlexReader::Type(const uInt8 *end, int32 depth, Node *node, ZrVariant *receiver) {
  if (depth > kVariantMaxDepth) {
    DWarn("flex data nested too deep");
    return kErrBadData;
  }
  int16 flavour = 0;
  if (MgErr err = LeadingRecords(end, receiver, depth, &flavour)) return err;
  node->flex = Get16();
  for (const FlexCode &c : kScalarCodes)
    if (c.flex == node->flex) {
      node->code = c.code;
      return kErrNone;
    }
  switch (node->flex) {
    case flex::kArray: {
      if (!Has(2, end)) return kErrBadData;
      node->code = TypeCode::Array;
      node->dims = int16(Get16());
      if (node->dims < 0 || node->dims > flex::kMaxDims) {
        DWarn("ZrVariantUnflattenHelper: nDims too large.");
        return kErrBadData;
      }
      const uInt8 *elementEnd = LengthEnd(end);
      if (!elementEnd) return kErrBadData;
      node->children.resize(1);
      if (MgErr err = Type(elementEnd, depth + 1, &node->children[0], nullptr)) return err;
      return p_ == elementEnd ? kErrNone : kErrBadData;
    }
    case flex::kCluster: {
      if (!Has(2, end)) return kErrBadData;
      node->code = TypeCode::Cluster;
      const int32 count = int16(Get16());
      // Each element record takes at least six bytes.
      if (count < 0 || !Has(6 * int64(count), end)) return kErrBadData;
      node->children.resize(size_t(count));
      for (Node &child : node->children) {
        const uInt8 *elementEnd = LengthEnd(end);
        if (!elementEnd) return kErrBadData;
        if (MgErr err = Type(elementEnd, depth + 1, &child, nullptr)) return err;
        if (p_ != elementEnd) return kErrBadData;
      }
      if (flavour) ApplyFlavour(node, flavour);
      return kErrNone;
    }
    case flex::kUnreadable:
      return kErrBadData;
    default:
      if (node->flex >= 0x0100 && node->flex < 0x0500) {
        // Other numbers of these groups read as a DBL.
        node->code = TypeCode::DBL;
        return kErrNone;
      }
      if ((node->flex & 0xFF00) == 0x0800)
        DWarn("Can't handle other special types.");
      else if ((node->flex & 0xFF00) != 0x0900 && (node->flex & 0xFF00) != 0x0A00)
        DWarn("Can't handle type %x", unsigned(node->flex));
      return kErrBadData;
  }
}

}  // namespace

namespace {
// ---- Data ---------------------------------------------------------------

// Bytes of a number's data by the group of its code.
int32 NumberBytes(uInt16 flexCode) {
  static const int32 kBytes[7] = {0, 1, 2, 4, 8, 16, 32};
  const int32 group = flexCode >> 8;
  return group >= 1 && group <= 6 ? kBytes[group] : 0;
}

// {i32 count, count characters of units bytes, a pad byte after an odd
// count of single bytes}; characters of two bytes keep their low byte.
MgErr FlexReader::Text(uInt8 *data, const uInt8 *end, int32 units) {
  if (!Has(4, end)) return kErrBadData;
  const int32 count = Get32();
  const int64 bytes = int64(count) * units + (units == 1 ? (count & 1) : 0);
  if (count < 0 || !Has(bytes, end)) return kErrBadData;
  const uInt8 *chars = Take(int32(bytes));
  UHandle h = DSNewHandle(size_t(count) + 4);
  if (!h) return kErrMemFull;
  StoreField(*h, count);
  for (int32 i = 0; i < count; ++i) (*h)[4 + i] = chars[int64(i) * units];
  StoreHandle(data, h);
  return kErrNone;
}

// {i16 kind, i16 count, count Pascal-string components}, padded to even.
MgErr FlexReader::PathBody(uInt8 *data, const uInt8 *end) {
  const uInt8 *start = p_;
  if (!Has(4, end)) return kErrBadData;
  const int16 kind = int16(Get16());
  const int16 count = int16(Get16());
  if (kind < kPathAbsolute || kind > kPathUNC || count < 0) return kErrBadData;
  for (int32 i = 0; i < count; ++i) {
    if (!Has(1, end) || !Has(1 + int64(*p_), end)) return kErrBadData;
    Take(1 + *p_);
  }
  const int32 body = int32(p_ - start);
  if (body & 1) {
    if (!Has(1, end)) return kErrBadData;
    Take(1);
  }
  Path path = DSNewHandle(size_t(body));
  if (!path) return kErrMemFull;
  std::memcpy(*path, start, size_t(body));
  StoreHandle(data, path);
  return kErrNone;
}

MgErr FlexReader::ArrayData(const Node &node, const TypeDesc *td, uInt8 *data, const uInt8 *end, int32 depth) {
  const uInt8 *start = p_;
  const int32 dims = node.dims;
  if (!Has(4 * int64(dims), end)) return kErrBadData;
  std::vector<int32> sizes(static_cast<size_t>(dims));
  bool keep = false, negative = false;
  for (int32 &s : sizes) {
    s = Get32();
    keep |= s != 0;
    negative |= s < 0;
  }
  const int32 count = negative ? -1 : ArrayNumElts(dims, sizes.data());
  const Node &elementNode = node.children[0];
  const TypeDesc *element = TDPArrayElement(td);
  const int64 least = LeastDataBytes(elementNode, false);
  if (count < 0 || int64(count) * least > end - p_) return kErrBadData;
  UHandle h = nullptr;
  if (SetArraySizeFromTDPtr(element, dims, &h, count == 0 && keep ? -1 : count) != kErrNone) return kErrMemFull;
  StoreHandle(data, h);
  if (!h) return kErrNone;
  if (dims) std::memcpy(*h, sizes.data(), 4 * size_t(dims));
  const int32 size = DataSize(element);
  const int32 header = AlignDatum(element, 4 * dims);
  // Elements with neither bytes in place nor flex data have nothing to read.
  if (size > 0 || least > 0)
    for (int32 i = 0; i < count; ++i) {
      uInt8 *at = *h + header + int64(size) * i;
      const MgErr err = elementNode.code == TypeCode::ZrVariant ? VariantData(at, end, depth + 1)
                                                                : Data(elementNode, element, at, end, false, depth + 1);
      if (err) return err;
    }
  if ((p_ - start) & 1) {
    if (!Has(1, end)) return kErrBadData;
    Take(1);
  }
  return kErrNone;
}

// A variant's place in the data: {i32 L counting itself, a flex value} or
// the empty marker. A nested value whose own type is a variant gives the
// variant it holds.
MgErr FlexReader::VariantData(uInt8 *data, const uInt8 *end, int32 depth) {
  const uInt8 *start = p_;
  const uInt8 *valueEnd = LengthEnd(end);
  if (!valueEnd) return kErrBadData;
  if (valueEnd - start == flex::kEmptyMarkerLength && LoadField<uInt16>(p_) == flex::kEmptyMarkerCode &&
      LoadField<int32>(p_ + 2) == 0) {
    p_ = valueEnd;
    return kErrNone;
  }
  ZrVariant *r = ZrVariantNew();
  if (!r) return kErrMemFull;
  Value v;
  MgErr err = ReadValue(valueEnd, r, depth + 1, &v);
  if (!err && p_ != valueEnd) {
    DWarn("UnflattenFromVIFlexData: screwed up on a variant!!!");
    err = kErrBadData;
  }
  if (err) {
    v.Release();
    ZrVariantDestroy(r, 1);
    return err;
  }
  if (TDCode(v.td) == TypeCode::ZrVariant) {
    ZrVariant *inner = LoadField<ZrVariant *>(v.data);
    StoreField<ZrVariant *>(v.data, nullptr);
    v.Release();
    if (inner) {
      ZrVariantDestroy(r, 1);
      r = inner;
    }
  } else {
    r->type = v.td;
    r->data = v.data;
  }
  ZrVariantNormalizeSlot(&r);
  StoreField(data, r);
  return kErrNone;
}

MgErr FlexReader::Data(const Node &node, const TypeDesc *td, uInt8 *data, const uInt8 *end, bool padding,
                       int32 depth) {
  switch (node.code) {
    case TypeCode::String: case TypeCode::String2:
      if (node.flex == flex::kString16Bytes) {
        // Sixteen bytes and no count.
        if (!Has(16, end)) return kErrBadData;
        LStrHandle h = nullptr;
        if (LStrFromPtr(&h, 16, Take(16)) != kErrNone) return kErrMemFull;
        StoreField(data, h);
        return kErrNone;
      }
      return Text(data, end, node.flex == flex::kWideString ? 2 : 1);
    case TypeCode::Path:
      return PathBody(data, end);
    case TypeCode::Array:
      return ArrayData(node, td, data, end, depth);
    case TypeCode::Cluster: {
      size_t i = 0;
      MgErr err = kErrNone;
      ForEachElement(td, [&](const TypeDesc *e, int32 offset) {
        err = Data(node.children[i++], e, data + offset, end, true, depth + 1);
        return err != kErrNone;
      });
      return err;
    }
    case TypeCode::MeasureType:
      if (node.flex != flex::kTimestamp) return Data(node.children[0], td + 6, data, end, padding, depth);
      if (!Has(16, end)) return kErrBadData;
      std::memcpy(data, Take(16), 16);
      return kErrNone;
    case TypeCode::ZrVariant:
      return VariantData(data, end, depth);
    default:
      break;
  }
  const int32 bytes = NumberBytes(node.flex);
  const int32 pad = bytes == 1 && padding ? 1 : 0;
  if (!Has(int64(bytes) + pad, end)) return kErrBadData;
  const uInt8 *p = Take(bytes + pad);
  switch (node.flex) {
    case flex::kBool: data[0] = p[0] ? 1 : 0; break;
    case flex::kEXT: kBigEndianizer.InExt(p, data); break;
    case flex::kCXT:
      kBigEndianizer.InExt(p, data);
      kBigEndianizer.InExt(p + 16, data + 10);
      break;
    default:
      if (node.code == TypeCode::DBL && node.flex != flex::kDBL) {
        // Another number of the group: its bytes in the low bytes of a
        // cleared DBL.
        std::memset(data, 0, 8);
        std::memcpy(data, p, size_t(bytes));
      } else {
        std::memcpy(data, p, size_t(bytes));
      }
  }
  return kErrNone;
}

MgErr FlexReader::ReadValue(const uInt8 *end, ZrVariant *receiver, int32 depth, Value *out) {
  Node node;
  if (MgErr err = Type(end, depth, &node, receiver)) return err;
  std::vector<uInt8> bytes;
  BuildTD(node, bytes);
  const int32 size = int32(bytes.size());
  if (size > 0xFFFF || TDValidate(bytes.data(), size, false) != kErrNone) return kErrBadData;
  if (LeastDataBytes(node, true) > end - p_) return kErrBadData;
  out->td = DSNewPtr(size_t(size));
  if (!out->td) return kErrMemFull;
  std::memcpy(out->td, bytes.data(), size_t(size));
  const int32 dataSize = DataSize(out->td);
  uInt8 none[4] = {};
  if (dataSize > 0 && !(out->data = DSNewPClr(size_t(dataSize)))) return kErrMemFull;
  return Data(node, out->td, out->data ? out->data : none, end, true, depth);
}

MgErr ReadFlex(ZrVariant *v, const uInt8 *p, int32 length) {
  if (length < 4) return kErrBadData;
  const int32 total = LoadField<int32>(p);
  if (total < 4 || total > length) return kErrBadData;
  FlexReader reader(p);
  reader.Seek(p + 4);
  Value value;
  MgErr err = reader.ReadValue(p + total, v, 0, &value);
  if (!err && reader.Position() != p + total) err = kErrBadData;
  if (!err) InstallValue(v, &value);
  value.Release();
  return err;
}

}  // namespace

MgErr UnflattenFromVIFlexData(ZrVariant *v, const uInt8 *p, int32 length) {
  if (!v || !p || (reinterpret_cast<uintptr_t>(p) & 1)) return kErrArg;
  if (MgErr err = v->SetEmpty()) return err;
  MgErr err;
  try {
    err = ReadFlex(v, p, length);
  } catch (const std::bad_alloc &) {
    err = kErrMemFull;
  }
  if (err) {
    v->SetEmpty();
    return err == kErrMemFull ? err : kErrGeneric;
  }
  return kErrNone;
}

MgErr SetFlexData(ZrVariant *v, const uInt8 *p, int32 length) {
  if (!v) return kErrArg;
  ZrVariant *u = ZrVariantNew();
  if (!u) return kErrMemFull;
  const MgErr result = UnflattenFromVIFlexData(u, p, length);
  MgErr err = v->SetEmpty();
  if (!err) err = v->SetContents(&u, flex::kVariantTD, 1);
  ZrVariantDestroy(u, 1);
  return result ? result : err;
}
