// Rules shared by the size and alignment code.
#pragma once

#include "zr/type_desc.h"

// Byte sizes of the numeric type codes by their low four bits: I8 1, I16 2,
// I32 4, I64 8, U8 1, U16 2, U32 4, U64 8, SGL 4, DBL 8, EXT 10, CSG 8,
// CDB 16, CXT 20; enums and floats with unit share the table.
inline int32 NumericSize(uInt8 code) {
  static const uInt8 kSize[16] = {0, 1, 2, 4, 8, 1, 2, 4, 8, 4, 8, 10, 8, 16, 20, 0};
  return kSize[code & 0x0F];
}

// Cluster mode 2 rounds a cluster to 8 bytes when its first element is a
// DBL, EXT, CDB or CXT.
inline bool LeadsWithWideFloat(const TypeDesc *cluster) {
  if (TDGetU16(cluster, 4) == 0) return false;
  const uInt8 code = TDCode(TDPSkipNames(cluster + 6));
  return code == TypeCode::DBL || code == TypeCode::EXT || code == TypeCode::CDB || code == TypeCode::CXT;
}
