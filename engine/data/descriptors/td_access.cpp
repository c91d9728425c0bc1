// Walking type descriptors: skipping named and measurement wrappers,
// finding elements and the small field accessors.
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/type_desc.h"

const TypeDesc *TDPSkipNames(const TypeDesc *td) {
  // A NamedType is {header, i32 instance word, padded file name, inner}.
  while (TDCode(td) == TypeCode::NamedType) td += 8 + PStrPaddedSize(td + 8);
  return td;
}

const TypeDesc *TDPSkipMeasure(const TypeDesc *td) {
  td = TDPSkipNames(td);
  return TDCode(td) == TypeCode::MeasureType ? td + 6 : td;
}

const TypeDesc *TDPFirstElement(const TypeDesc *td) { return TDPSkipNames(td) + 6; }

const TypeDesc *TDPArrayElement(const TypeDesc *td) {
  td = TDPSkipNames(td);
  return td + 6 + 4 * TDGetU16(td, 4);
}

const TypeDesc *NthTDPtr(const TypeDesc *td, int32 n) {
  td = TDPSkipNames(td);
  int32 count;
  const TypeDesc *element;
  switch (TDCode(td)) {
    case TypeCode::Cluster:
    case TypeCode::UnionType:
      count = TDGetU16(td, 4);
      element = td + 6;
      break;
    case TypeCode::OptionalType:
      count = 1;
      element = td + 6;
      break;
    case TypeCode::FunctionType:
      count = TDGetU16(td, 4);
      element = td + 8 + 2 * count;
      break;
    default:
      DInternalWarn("bad type code");
      return nullptr;
  }
  if (n < 0 || n > count) {
    DInternalWarn("index out of range");
    return nullptr;
  }
  while (n-- > 0) element = TDPNext(element);
  return element;
}

int32 TDCount(const TypeDesc *td) { return TDGetU16(TDPSkipNames(td), 4); }
const uInt16 *TDTypeWordPtr(const TypeDesc *td) { return reinterpret_cast<const uInt16 *>(TDPSkipNames(td) + 2); }
const uInt8 *TDBody(const TypeDesc *td) { return TDPSkipNames(td) + 4; }
const uInt8 *TDOffset6(const TypeDesc *td) { return TDPSkipNames(td) + 6; }
const uInt8 *TDVIRefPayload(const TypeDesc *td) { return TDPSkipNames(td) + 8; }

const TypeDesc *TDFirstTerminal(const TypeDesc *td) {
  td = TDPSkipNames(td);
  return td + 8 + 2 * TDGetU16(td, 4);
}

const TypeDesc *TDNamedInner(const TypeDesc *td) { return td + 8 + PStrPaddedSize(td + 8); }

int16 TDMeasureFlavour(const TypeDesc *td) {
  td = TDPSkipNames(td);
  return TDCode(td) == TypeCode::MeasureType ? TDGetI16(td, 4) : 0;
}

void TDSetMeasureFlavour(TypeDesc *td, int16 flavour) {
  td = TDPSkipNames(td);
  if (TDCode(td) != TypeCode::MeasureType) {
    DInternalWarn("Can't SetMDTFlavor of non-MDT");
    return;
  }
  TDPutU16(td, 4, uInt16(flavour));
}

void TDSetCode(TypeDesc *td, uInt8 code) { td[2] = code; }

int32 TDElementOffset(UHandle tdHandle, int32 clusterOffset, int32 n) {
  if (n < 0) {
    DInternalWarn("TDElementOffset: negative element number %d", int(n));
    return clusterOffset;
  }
  const TypeDesc *element = NthTDPtr(*tdHandle + clusterOffset, n);
  return element ? int32(element - *tdHandle) : clusterOffset;
}

MgErr TDClusterArrayEltOffset(const void *object, UHandle tdHandle, int32 clusterOffset, int32 *offset) {
  if (!offset) {
    DInternalWarn("TDClusterArrayEltOffset: no place for the offset");
    return kErrArg;
  }
  // Panel objects carry their descriptor handle themselves; until they
  // exist only the handle-and-offset form is served.
  if (object || !tdHandle) return kErrArg;
  const TypeDesc *array = NthTDPtr(*tdHandle + clusterOffset, 3);
  if (!array) return kErrArg;
  *offset = int32(TDPArrayElement(array) - *tdHandle);
  return kErrNone;
}
