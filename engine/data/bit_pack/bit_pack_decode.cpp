// Decoding bit strings into typed values: the mirror of the encoder.
//
// Both parts of complex numbers and the extended forms are read back, so
// that every value the encoder writes round-trips. Arrays are decoded only
// when their type fixes the sizes (no variable dimension): into caller
// storage the handle must exist with room for them, into a default value
// it is sized from the type. Types outside the encoding (unions, paths,
// variants, refnums, sub-arrays and the rest) are refused with 1.
#include <algorithm>
#include <cstring>
#include <vector>

#include "data/bit_pack/bit_pack_codec.h"
#include "data/layout/layout.h"
#include "zr/debug.h"
#include "zr/fpu.h"
#include "zr/memory.h"
#include "zr/typed_data.h"

namespace {

class Decoder {
 public:
  Decoder(const BitVector &bits, BitPackTarget target) : bits_(bits), target_(target) {}
  MgErr Value(const TypeDesc *td, uInt8 *data);
  int64_t Consumed() const { return position_; }
  // An error that did not stop the decoding.
  MgErr Soft() const { return soft_; }

 private:
  void Get(int64_t count, uInt8 *out);
  void BigEndian(uInt8 *value, int32 size);
  void Extended(uInt8 *value);
  void Raw(const TypeDesc *td, uInt8 *data);
  MgErr Array(const TypeDesc *td, uInt8 *data);
  MgErr PrepareArray(const TypeDesc *td, uInt8 *data, const std::vector<int32> &sizes, int32 count);

  const BitVector &bits_;
  BitPackTarget target_;
  int64_t position_ = 0;
  MgErr soft_ = kErrNone;
};

void Decoder::Get(int64_t count, uInt8 *out) {
  bits_.GetBits(position_, count, BitVector::kByteOrder, out);
  position_ += count;
}

void Decoder::BigEndian(uInt8 *value, int32 size) {
  uInt8 bytes[8];
  Get(8 * size, bytes);
  for (int32 i = 0; i < size; ++i) value[i] = bytes[size - 1 - i];
}

void Decoder::Extended(uInt8 *value) {
  uInt8 flat[kFlatExtSize];
  Get(8 * kFlatExtSize, flat);
  ExtReal x;
  FlatExtToExt(flat, &x);
  std::memcpy(value, &x, sizeof x);
}

void Decoder::Raw(const TypeDesc *td, uInt8 *data) {
  const int64_t bits = TDBitSize(td);
  if (bits <= 0) return;
  std::vector<uInt8> bytes(size_t((bits + 7) / 8));
  Get(bits, bytes.data());
  std::memcpy(data, bytes.data(), std::min(bytes.size(), size_t(std::max(DataSize(td), 0))));
}

// Caller storage must already hold the elements; a default value gets its
// handle sized and its dimension sizes set from the type.
MgErr Decoder::PrepareArray(const TypeDesc *td, uInt8 *data, const std::vector<int32> &sizes, int32 count) {
  const int32 dims = TDGetU16(td, 4);
  const TypeDesc *element = TDPArrayElement(td);
  const int64_t needed = int64_t(AlignDatum(element, 4 * dims)) + int64_t(count) * DataSize(element);
  UHandle h = LoadHandle(data);
  if (target_ == BitPackTarget::kCallerStorage) {
    if (!h) {
      if (count == 0) return kErrNone;
      DInternalWarn("BitwiseUnflatteningArray that does not seem to be prealloced correctly");
      return kErrArg;
    }
    if (DSGetHandleSize(h) < needed) {
      DInternalWarn("BitwiseUnflatteningArray that does not seem to be prealloced correctly");
      return kErrArg;
    }
    for (int32 i = 0; i < dims; ++i) {
      if (LoadField<int32>(*h + 4 * i) != sizes[size_t(i)]) {
        DInternalWarn("Data Size does match type descriptor");
        if (!soft_) soft_ = kErrArg;
        break;
      }
    }
    return kErrNone;
  }
  if (const MgErr err = SetArraySizeFromTDPtr(element, dims, &h, count)) return err;
  StoreHandle(data, h);
  if (h)
    for (int32 i = 0; i < dims; ++i) StoreField<int32>(*h + 4 * i, sizes[size_t(i)]);
  return kErrNone;
}

MgErr Decoder::Array(const TypeDesc *td, uInt8 *data) {
  const int32 dims = TDGetU16(td, 4);
  std::vector<int32> sizes(static_cast<size_t>(dims));
  for (int32 i = 0; i < dims; ++i) {
    const int32 word = TDGetI32(td, 6 + 4 * i);
    if (BoundIsVariable(word)) return kErrNone;  // decoded as empty
    sizes[size_t(i)] = BoundCount(word);
  }
  const TypeDesc *element = TDPArrayElement(td);
  std::vector<int32> counted = sizes;
  if (dims && TDCode(TDPSkipNames(element)) == TypeCode::boolU16Code)
    counted.back() = int32((int64_t(counted.back()) + 15) / 16);
  const int32 count = ArrayNumElts(dims, counted.data());
  if (count < 0) {
    DWarn("Error in BitwiseUnflattenArray");
    return kErrArg;
  }
  if (const MgErr err = PrepareArray(td, data, sizes, count)) return err;
  UHandle h = LoadHandle(data);
  const int32 step = DataSize(element);
  const int32 header = AlignDatum(element, 4 * dims);
  for (int32 i = 0; i < count; ++i)
    if (const MgErr err = Value(element, *h + header + int64_t(i) * step)) return err;
  return kErrNone;
}

MgErr Decoder::Value(const TypeDesc *td, uInt8 *data) {
  td = TDPSkipNames(td);
  const uInt8 code = TDCode(td);
  switch (code) {
    case TypeCode::I8: case TypeCode::U8: case TypeCode::EB:
      Get(8, data);
      return kErrNone;
    case TypeCode::I16: case TypeCode::U16: case TypeCode::EW:
      BigEndian(data, 2);
      return kErrNone;
    case TypeCode::I32: case TypeCode::U32: case TypeCode::SGL: case TypeCode::EL: case TypeCode::SGLUnit:
      BigEndian(data, 4);
      return kErrNone;
    case TypeCode::I64: case TypeCode::U64: case TypeCode::DBL: case TypeCode::DBLUnit:
      BigEndian(data, 8);
      return kErrNone;
    case TypeCode::EXT: case TypeCode::EXTUnit:
      Extended(data);
      return kErrNone;
    case TypeCode::CSG: case TypeCode::CSGUnit:
      BigEndian(data, 4);
      BigEndian(data + 4, 4);
      return kErrNone;
    case TypeCode::CDB: case TypeCode::CDBUnit:
      BigEndian(data, 8);
      BigEndian(data + 8, 8);
      return kErrNone;
    case TypeCode::CXT: case TypeCode::CXTUnit:
      Extended(data);
      Extended(data + kExtSize);
      return kErrNone;
    case TypeCode::Boolean: {
      uInt8 bit = 0;
      bits_.GetBits(position_++, 1, BitVector::kValueOrder, &bit);
      data[0] = bit;
      return kErrNone;
    }
    case TypeCode::String: case TypeCode::String2: case TypeCode::DAQChannel: case TypeCode::SubString:
      // No bits: caller storage is emptied (its handle freed, not dropped);
      // a default value is empty already.
      if (target_ == BitPackTarget::kCallerStorage) {
        DeflateData(td, data, data + DataSize(td));
        std::memset(data, 0, size_t(DataSize(td)));
      }
      return kErrNone;
    case TypeCode::Cluster: {
      MgErr err = kErrNone;
      ForEachElement(td, [&](const TypeDesc *e, int32 offset) {
        err = Value(e, data + offset);
        return err != kErrNone;
      });
      return err;
    }
    case TypeCode::Array:
      return Array(td, data);
    case TypeCode::SubArray:
      DInternalWarn("Why are we flattening a subarray");
      return kErrArg;
    case TypeCode::Void: case TypeCode::boolU16Code: case TypeCode::FixedBytes: case TypeCode::EmptyWrap:
      Raw(td, data);
      return kErrNone;
    default:
      DInternalWarn("Invalid Type for BitwiseUnflatten");
      return kErrArg;
  }
}

}  // namespace

MgErr BitPackDecode(const TypeDesc *td, void *data, const BitVector &bits, BitPackTarget target, int64_t *consumed) {
  Decoder decoder(bits, target);
  const MgErr err = decoder.Value(td, static_cast<uInt8 *>(data));
  *consumed = decoder.Consumed();
  return err ? err : decoder.Soft();
}
