// The exported entry points of the bit-packed flatten.
//
// The caller's type handle is read into a checked copy in machine order,
// so a malformed handle is refused before anything reads it and the
// caller's words never change. Unflattening decodes from a copy of the
// packed words for the same reason.
#include <algorithm>
#include <cstring>
#include <vector>

#include "data/bit_pack/bit_pack_codec.h"
#include "data/layout/layout.h"
#include "platform/big_endian.h"
#include "zr/bit_pack.h"
#include "zr/data_compare.h"
#include "zr/debug.h"
#include "zr/flatten.h"
#include "zr/memory.h"
#include "zr/type_mutation.h"
#include "zr/typed_data.h"
#include "zr/variant.h"

namespace {

int32 WordsForBits(int64_t bits) { return int32((bits + 31) / 32); }

// Stores n = words of the vector and the words (a single word right-aligned)
// into the packed handle, which is made or resized to 4 + 4n bytes.
MgErr StorePacked(const BitVector &bits, int64_t produced, UHandle *packed) {
  const int32 n = WordsForBits(produced);
  if (MgErr err = DSSetHandleSizeOrNew(packed, 4 + 4 * n)) return err;
  StoreField<int32>(**packed, n);
  if (n) std::memcpy(**packed + 4, bits.Words(), 4 * size_t(n));
  if (n == 1) StoreField<uInt32>(**packed + 4, LoadField<uInt32>(**packed + 4) >> ((32 - produced) % 32));
  return kErrNone;
}

// The words of a packed handle, checked against the handle's size, into a
// copy with the type's bits (the first word back from right alignment
// when the type has fewer than 32 bits). 1 for a malformed handle.
MgErr LoadPacked(UHandle packed, int64_t typeBits, std::vector<uInt32> *words) {
  const int32 size = DSGetHandleSize(packed);
  if (size < 4) return kErrArg;
  const int32 n = LoadField<int32>(*packed);
  if (n < 0 || n > (size - 4) / 4) return kErrArg;
  words->assign(size_t(std::min<int64_t>(n, WordsForBits(typeBits))), 0);
  if (!words->empty()) std::memcpy(words->data(), *packed + 4, 4 * words->size());
  if (typeBits > 0 && typeBits < 32 && !words->empty()) (*words)[0] <<= (32 - typeBits) % 32;
  return kErrNone;
}

}  // namespace

MgErr BitPackLoadType(UHandle typeHandle, std::vector<uInt8> *td) {
  if (!typeHandle || !*typeHandle) return kErrArg;
  const int32 size = DSGetHandleSize(typeHandle);
  if (size < 4) return kErrArg;
  const int32 count = LoadField<int32>(*typeHandle);
  if (count < 2 || count > (size - 4) / 2) return kErrArg;
  td->assign(*typeHandle + 4, *typeHandle + 4 + 2 * size_t(count));
  // Each 16-bit word in machine order: swapping the bytes of every word
  // gives the stored big-endian form.
  for (size_t i = 0; i + 1 < td->size(); i += 2) std::swap((*td)[i], (*td)[i + 1]);
  // A type whose size word is saturated (a top-level cluster past 64 KiB)
  // has no machine form whose size word can be trusted: refused.
  int32 real = 0;
  if (TDValidate(td->data(), int32(td->size()), true, &real) || real != platform::LoadBig16(td->data())) return kErrArg;
  return TDStandardizeFlat(td->data(), 0, kCurrentTDVersion) ? kErrArg : kErrNone;
}

MgErr BitwiseFlatten(int32 flag, UHandle typeHandle, ZrVariant *const *variant, UHandle *packed) {
  if (flag || !typeHandle || !variant || !packed || !*variant) return kErrArg;
  std::vector<uInt8> type;
  if (BitPackLoadType(typeHandle, &type)) return kErrArg;
  const TypeDesc *td = type.data();
  // The value is read with the given type from the variant's data: the
  // type may not reach past that data or read handles the data lays out
  // differently.
  const ZrVariant *v = *variant;
  const int32 size = DataSize(td);
  if (size > 0) {
    if (!v->type || !v->data || size > DataSize(v->type)) return kErrArg;
    if (TDHasHandles(td, 0) && CompareTDCore(td, v->type, kTDCmpIgnoreSizes)) return kErrArg;
  }
  const int32 flat = size > 0 ? FlatSize(td, v->data) : 0;
  BitVector bits;
  if (flat > 0 && bits.Grow(8 * int64_t(flat))) return kErrMemFull;
  int64_t produced = 0;
  if (size > 0 && BitPackEncode(td, v->data, &bits, true, &produced)) return kErrMemFull;
  bits.SetBitCount(produced);
  return StorePacked(bits, produced, packed) ? kErrMemFull : kErrNone;
}

MgErr BitwiseFlattenRT(int32 flag, UHandle typeHandle, const void *data, UHandle *packed) {
  if (flag || !typeHandle || !data || !packed) return kErrArg;
  std::vector<uInt8> type;
  if (BitPackLoadType(typeHandle, &type)) return kErrArg;
  const TypeDesc *td = type.data();
  const int64_t typeBits = TDBitSize(td);
  const int32 n = WordsForBits(typeBits);
  const int32 bytes = 4 + 4 * n;
  if (!*packed) {
    DInternalWarn("Destination in BitwiseFlattenRT should be allocated!");
    *packed = DSNewHClr(size_t(bytes));
  } else if (DSGetHandleSize(*packed) < bytes) {
    DInternalWarn("Destination in BitwiseFlattenRT should be allocated properly!");
    (void)DSSetHandleSize(*packed, bytes);  // the size check below catches a refusal
  }
  if (!*packed || DSGetHandleSize(*packed) < bytes) return kErrMemFull;
  std::memset(**packed, 0, size_t(bytes));
  std::vector<uInt32> words(size_t(n), 0);
  BitVector bits(words.data(), typeBits);
  int64_t produced = 0;
  if (MgErr err = BitPackEncode(td, data, &bits, false, &produced)) return err;
  StoreField<int32>(**packed, n);
  if (n) std::memcpy(**packed + 4, words.data(), 4 * size_t(n));
  if (n == 1) StoreField<uInt32>(**packed + 4, words[0] >> ((32 - typeBits) % 32));
  return kErrNone;
}

MgErr BitwiseUnflatten(int32 flag, UHandle *packed, UHandle typeHandle, ZrVariant **variant) {
  if (flag || !packed || !typeHandle || !variant) return kErrArg;
  std::vector<uInt8> type;
  if (BitPackLoadType(typeHandle, &type)) return kErrArg;
  const TypeDesc *td = type.data();
  const int64_t typeBits = TDBitSize(td);
  std::vector<uInt32> words;
  if (*packed && LoadPacked(*packed, typeBits, &words)) return kErrArg;
  std::vector<uInt8> value(size_t(DataSize(td)) + 1, 0);
  if (const MgErr err = InflateDefData(td, value.data())) {
    DeflateData(td, value.data(), value.data() + value.size());
    return err;
  }
  MgErr err = kErrNone;
  if (!words.empty()) {
    BitVector bits(words.data(), std::min<int64_t>(typeBits, 32 * int64_t(words.size())));
    int64_t consumed = 0;
    err = BitPackDecode(td, value.data(), bits, BitPackTarget::kDefaultValue, &consumed);
  }
  if (!err) err = ZrVariantSetValue(variant, td, value.data());
  DeflateData(td, value.data(), value.data() + value.size());
  return err;
}

MgErr BitwiseUnflattenRT(int32 flag, UHandle *packed, UHandle typeHandle, void *data) {
  if (flag || !packed || !typeHandle || !data) return kErrArg;
  if (!*packed) return kErrNone;
  std::vector<uInt8> type;
  if (BitPackLoadType(typeHandle, &type)) return kErrArg;
  const TypeDesc *td = type.data();
  const int64_t typeBits = TDBitSize(td);
  std::vector<uInt32> words;
  if (LoadPacked(*packed, typeBits, &words)) return kErrArg;
  BitVector bits(words.data(), std::min<int64_t>(typeBits, 32 * int64_t(words.size())));
  int64_t consumed = 0;
  const MgErr err = BitPackDecode(td, data, bits, BitPackTarget::kCallerStorage, &consumed);
  if (consumed != typeBits) DInternalWarn("Number of Bits to unflatten was inconsistent");
  return err;
}

MgErr TypeRequiresBitwiseFlatten(int32 flag, UHandle typeHandle, int32 *required, int32 *words) {
  if (flag || !typeHandle || !required || !words) return kErrArg;
  std::vector<uInt8> type;
  if (BitPackLoadType(typeHandle, &type)) return kErrArg;
  const TypeDesc *td = TDPSkipNames(type.data());
  switch (TDCode(td)) {
    case TypeCode::I16: case TypeCode::I32: case TypeCode::U16: case TypeCode::U32:
    case TypeCode::EW: case TypeCode::EL: case TypeCode::Boolean:
      *required = 0;
      break;
    default:
      *required = 1;
      break;
  }
  *words = WordsForBits(TDBitSize(td));
  return kErrNone;
}
