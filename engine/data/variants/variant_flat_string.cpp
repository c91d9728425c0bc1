// The flat-string pair of compiled code: a value's flattened data in one
// long string and its type, without names, as an array of 16-bit words in
// the half-swapped form {i32 count, words}, whose first word (the
// descriptor's size) must be twice the count.
#include <cstring>
#include <vector>

#include "data/descriptors/td_internal.h"
#include "data/layout/layout.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/typed_data.h"
#include "zr/variant_flat.h"

MgErr ZrVariantFromFlatString(LStrHandle data, UHandle typeWords, ZrVariant **slot) {
  DPrintf("ZrVar 0x%06lx, pData 0x%06lx, tdp 0x%06lx", reinterpret_cast<unsigned long>(slot),
          reinterpret_cast<unsigned long>(data), reinterpret_cast<unsigned long>(typeWords));
  if (!slot || !typeWords || DSGetHandleSize(typeWords) < 6) return kErrArg;
  const int32 count = LoadField<int32>(*typeWords);
  // The words must be there and describe exactly themselves.
  if (count < 2 || int64(count) * 2 + 4 > DSGetHandleSize(typeWords) ||
      LoadField<uInt16>(*typeWords + 4) != uInt32(count) * 2)
    return kErrArg;
  UPtr td = DSNewPtr(size_t(count) * 2);
  if (!td) return kErrMemFull;
  std::memcpy(td, *typeWords + 4, size_t(count) * 2);
  MgErr err = BastardizeMutate(td, 0, 0);
  if (err) {
    DSDisposePtr(td);
    return kErrArg;
  }
  UPtr block = nullptr;
  const int32 size = DataSize(td);
  if (TDCode(TDPSkipNames(td)) != TypeCode::Void) {
    block = DSNewPClr(size_t(size > 0 ? size : 1));
    if (!block) err = kErrMemFull;
    if (!err) err = UnflattenFromLStr(data, td, block, 0);
    if (!err && !*slot && !(*slot = ZrVariantNew())) err = kErrMemFull;
    if (!err) err = (*slot)->SetContents(block, td, 0);
  } else if (*slot) {
    err = (*slot)->SetEmpty();
  }
  if (block) {
    DeflateData(td, block, block + size);
    DSDisposePtr(block);
  }
  DSDisposePtr(td);
  if (err && *slot) (*slot)->SetEmpty();
  ZrVariantNormalizeSlot(slot);
  return err;
}

MgErr ZrVariantToFlatGData(const ZrVariant *v, LStrHandle *dataOut, UHandle *typeOut) {
  DPrintf("ZrVariantToFlatGData: fdt 0x%06lx, pData 0x%06lx, pTd 0x%06lx", reinterpret_cast<unsigned long>(v),
          reinterpret_cast<unsigned long>(dataOut), reinterpret_cast<unsigned long>(typeOut));
  ZrVariant empty;
  ZrVariantInit(&empty);
  if (!v) v = &empty;
  const TypeDesc *td = v->GetTD();
  if (dataOut)
    if (MgErr err = FlattenToLStr(dataOut, td, v->data, 0)) return err;
  if (!typeOut) return kErrNone;
  std::vector<uInt8> words(size_t(TDSize(td)) + 2);
  const int32 n = TDStripForCompare(td, words.data(), true);
  if (MgErr err = LStrFromPtr(reinterpret_cast<LStrHandle *>(typeOut), n, words.data())) return err;
  StoreField<int32>(**typeOut, n / 2);
  return BastardizeMutate(**typeOut + 4, 1, 0);
}
