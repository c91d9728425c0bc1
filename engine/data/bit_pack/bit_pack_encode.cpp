// Encoding typed values as bit strings.
//
// Numbers take their big-endian bytes most significant bit first (extended
// reals their 16-byte flattened form, complex numbers the real part, then
// the imaginary one); a Boolean one bit; strings nothing; clusters their
// elements in order; arrays their elements in storage order, without
// sizes. Types that have no bit form (paths, variants, measurements,
// refnums, automation objects) are skipped with a warning; any other code
// gives its bit size copied from the value's bytes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "data/bit_pack/bit_pack_codec.h"
#include "data/layout/layout.h"
#include "zr/debug.h"
#include "zr/fpu.h"
#include "zr/memory.h"

namespace {

// Walks a value along its type descriptor and appends its bits to a BitVector at a running
// position. Value dispatches on the type code: most scalars become a big-endian byte image that
// Put writes, while clusters, unions, arrays and sub-arrays come back to Value for their parts.
// The position and the error are shared by the whole walk, so the first failed growth sticks and
// turns later writes into no-ops. BitPackEncode runs one Encoder per call and reports both at the
// end.
class Encoder {
 public:
  Encoder(BitVector *bits, bool grow) : bits_(bits), grow_(grow) {}
  void Value(const TypeDesc *td, const uInt8 *data);
  int64_t Produced() const { return position_; }
  MgErr Error() const { return error_; }

 private:
  void Put(int64_t count, BitVector::Order order, const uInt8 *source);
  void BigEndian(const uInt8 *value, int32 size);
  void Extended(const uInt8 *value);
  void Raw(const TypeDesc *td, const uInt8 *data);
  void Array(const TypeDesc *td, UHandle h);
  void SubArray(const TypeDesc *td, const uInt8 *record);
  void SubArrayLevel(const TypeDesc *element, const uInt8 *at, const int32 *pairs, int32 dims);

  BitVector *bits_;
  // False when the vector lies over words the caller sized beforehand, as in BitwiseFlattenRT.
  bool grow_;
  // Next bit to write, which is also the number of bits produced so far.
  int64_t position_ = 0;
  MgErr error_ = kErrNone;
};

// The position advances by count even when PutBits drops the bits for lack of room, so without
// growth Produced tells how many bits the value called for, not how many were stored.
void Encoder::Put(int64_t count, BitVector::Order order, const uInt8 *source) {
  if (error_ || count <= 0) return;
  if (grow_ && position_ + count > bits_->BitCount()) {
    // At least doubling keeps reallocations rare over many small writes: a full vector of 64 bits
    // that needs 8 more grows to 128, not 72. Its bit count then runs ahead of position_, which is
    // why BitwiseFlatten sets the count back to the produced bits.
    error_ = bits_->Grow(std::max(position_ + count, 2 * bits_->BitCount()));
    if (error_) return;
  }
  bits_->PutBits(position_, count, order, source);
  position_ += count;
}

// Reverses the little-endian bytes in memory, so an I16 of 0x1234 stored as 34 12 is put as 12 34.
// The buffer limits size to 8; complex numbers therefore take two calls.
void Encoder::BigEndian(const uInt8 *value, int32 size) {
  uInt8 bytes[8];
  for (int32 i = 0; i < size; ++i) bytes[i] = value[size - 1 - i];
  Put(8 * size, BitVector::kByteOrder, bytes);
}

void Encoder::Extended(const uInt8 *value) {
  ExtReal x;
  std::memcpy(&x, value, sizeof x);
  uInt8 flat[kFlatExtSize];
  ExtToFlatExt(&x, flat);
  Put(8 * kFlatExtSize, BitVector::kByteOrder, flat);
}

// Bits of a type without an encoding of its own, from the value's bytes
// (never more bytes than the value has).
void Encoder::Raw(const TypeDesc *td, const uInt8 *data) {
  const int64_t bits = TDBitSize(td);
  if (bits <= 0) return;
  // Zero-filled and rounded up to whole bytes: a 12-bit type gets 2 bytes, and bits beyond the
  // value's own data come out as 0.
  std::vector<uInt8> bytes(size_t((bits + 7) / 8), 0);
  // A negative DataSize is raised to 0 before the cast, because as size_t it would be huge and
  // lift the limit on the copy.
  std::memcpy(bytes.data(), data, std::min(bytes.size(), size_t(std::max(DataSize(td), 0))));
  Put(bits, BitVector::kByteOrder, bytes.data());
}

void Encoder::Array(const TypeDesc *td, UHandle h) {
  // A null handle adds no bits at all, rather than zeros in place of its elements.
  if (!h || TDBitSize(td) == 0) return;
  const int32 dims = TDGetU16(td, 4);
  const TypeDesc *element = TDPArrayElement(td);
  std::vector<int32> sizes(static_cast<size_t>(dims));
  // The handle begins with one int32 size per dimension. Working on a copy lets the last size be
  // changed below without touching the caller's array.
  std::memcpy(sizes.data(), *h, 4 * size_t(dims));
  // Old-style Booleans are stored sixteen to a word.
  if (dims && TDCode(TDPSkipNames(element)) == TypeCode::boolU16Code && sizes.back() >= 0)
    sizes.back() = int32((int64_t(sizes.back()) + 15) / 16);
  // Has to follow the change to whole words: 20 old-style Booleans become (20 + 15) / 16 = 2
  // elements, and counting 20 would run past the data.
  const int32 count = ArrayNumElts(dims, sizes.data());
  const int32 step = DataSize(element);
  const int32 header = AlignDatum(element, 4 * dims);
  // Sizes that don't fit the handle are caught before any element is read. The sum is done in 64
  // bits so that a large count times step can't wrap and pass the test. The array then adds no
  // bits, and error_ stays clear.
  if (count < 0 || int64_t(header) + int64_t(count) * step > DSGetHandleSize(h)) {
    DWarn("Error in BitwiseFlattenArray");
    return;
  }
  for (int32 i = 0; i < count && !error_; ++i) Value(element, *h + header + int64_t(i) * step);
}

// Each call handles one dimension: pairs[0] is its count, pairs[1] its stride in bytes, and pairs
// + 2 leads to the next. With pairs {2, 40, 3, 8} the elements are read at offsets 0, 8, 16, 40,
// 48 and 56.
void Encoder::SubArrayLevel(const TypeDesc *element, const uInt8 *at, const int32 *pairs, int32 dims) {
  if (dims == 0) {
    Value(element, at);
    return;
  }
  for (int32 i = 0; i < pairs[0] && !error_; ++i) SubArrayLevel(element, at + int64_t(i) * pairs[1], pairs + 2, dims - 1);
}

void Encoder::SubArray(const TypeDesc *td, const uInt8 *record) {
  if (TDBitSize(td) == 0) return;
  const int32 dims = TDGetU16(td, 4);
  std::vector<int32> pairs(size_t(2 * dims));
  // The record is a 4-byte element pointer followed by a count and a stride per dimension, so two
  // dimensions take 4 + 16 = 20 bytes.
  std::memcpy(pairs.data(), record + 4, 8 * size_t(dims));
  if (SubArrayNumElts(dims, pairs.data()) < 0) {
    DWarn("Error in BitwiseFlattenArray with subArray");
    return;
  }
  const uInt8 *base = LoadField<const uInt8 *>(record);
  if (base) SubArrayLevel(TDPArrayElement(td), base, pairs.data(), dims);
}

void Encoder::Value(const TypeDesc *td, const uInt8 *data) {
  td = TDPSkipNames(td);
  const uInt8 code = TDCode(td);
  switch (code) {
    case TypeCode::I8: case TypeCode::U8: case TypeCode::EB:
      return Put(8, BitVector::kByteOrder, data);
    case TypeCode::I16: case TypeCode::U16: case TypeCode::EW:
      return BigEndian(data, 2);
    case TypeCode::I32: case TypeCode::U32: case TypeCode::SGL: case TypeCode::EL: case TypeCode::SGLUnit:
      return BigEndian(data, 4);
    case TypeCode::I64: case TypeCode::U64: case TypeCode::DBL: case TypeCode::DBLUnit:
      return BigEndian(data, 8);
    case TypeCode::EXT: case TypeCode::EXTUnit:
      return Extended(data);
    case TypeCode::CSG: case TypeCode::CSGUnit:
      BigEndian(data, 4);
      return BigEndian(data + 4, 4);
    case TypeCode::CDB: case TypeCode::CDBUnit:
      BigEndian(data, 8);
      return BigEndian(data + 8, 8);
    case TypeCode::CXT: case TypeCode::CXTUnit:
      Extended(data);
      return Extended(data + kExtSize);
    case TypeCode::Boolean: {
      // Only the lowest bit counts, so a stored 2 encodes as 0. kValueOrder picks up that lowest
      // bit; kByteOrder would read the top bit of the byte, which the mask has cleared.
      const uInt8 bit = data[0] & 1;
      return Put(1, BitVector::kValueOrder, &bit);
    }
    case TypeCode::String: case TypeCode::String2: case TypeCode::DAQChannel: case TypeCode::SubString:
      return;
    case TypeCode::handleCode: case TypeCode::Path: case TypeCode::ZrVariant: case TypeCode::MeasureType:
    case TypeCode::Refnum: case TypeCode::ExtObject: case TypeCode::FunctionType: case TypeCode::ReservedF2:
      // error_ stays clear, so the remaining elements of a cluster are still encoded, directly
      // after the bits before this one.
      DWarn("Unsupported type in flatten to bit compacted vector.");
      return;
    case TypeCode::Array:
      return Array(td, LoadHandle(data));
    case TypeCode::SubArray:
      return SubArray(td, data);
    case TypeCode::Cluster:
      ForEachElement(td, [&](const TypeDesc *e, int32 offset) {
        Value(e, data + offset);
        // Returning true ends the walk, so nothing more is visited once a write has failed.
        return error_ != kErrNone;
      });
      return;
    case TypeCode::UnionType: {
      // A selector outside the alternatives has no encoding.
      const int16 selector = LoadField<int16>(data);
      if (selector >= 0 && selector < TDGetU16(td, 4)) Value(NthTDPtr(td, selector), data);
      return;
    }
    default:
      if (code == TypeCode::boolU16Code) DInternalWarn("can't flatten old-style boolean");
      return Raw(td, data);
  }
}

}  // namespace

// With grow false the vector must already have room for the type's bits. *produced is set on
// failure too, and then counts the bits put before the error.
MgErr BitPackEncode(const TypeDesc *td, const void *data, BitVector *bits, bool grow, int64_t *produced) {
  Encoder encoder(bits, grow);
  encoder.Value(td, static_cast<const uInt8 *>(data));
  *produced = encoder.Produced();
  return encoder.Error();
}
