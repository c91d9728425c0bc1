// Parameter tables built from a function type of connectors: the table a
// proxy data space lays out for itself (entry 5 of the proxy table), and
// the size words of a parameter block that an outside caller fills.
#include <cstring>

#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/subvi.h"
#include "zr/vi_run_procs.h"

namespace {
constexpr uInt16 kConnectorIn = 0x100;
constexpr uInt16 kConnectorInPlace = 0x200;
constexpr uInt16 kConnectorShares = 0x400;
constexpr uInt32 kSizeIn = 0x20000000;
constexpr uInt32 kSizeInPlace = 0x80000000;
constexpr uInt32 kSizeOut = 0x40000000;
constexpr uInt32 kSizeNeedsWideWord = 0x10000000;
constexpr int32 kPTabHeaderWords = ZR_PTAB_ENTRIES / 4;
constexpr int32 kTerminalFlags = 8;  // the u16 flag words of a function type

uInt16 TerminalFlags(const TypeDesc *fn, int32 i) { return TDGetU16(fn, kTerminalFlags + 2 * i); }

bool SharedByAnother(const TypeDesc *fn, int32 count, int32 i) {
  for (int32 j = 0; j < count; ++j) {
    const uInt16 f = TerminalFlags(fn, j);
    if (j != i && (f & kConnectorShares) && (f & 0x1F) == i) return true;
  }
  return false;
}

// Direction bits of connector i; in is told apart only where the caller
// asks for it (a proxy's own inputs carry no bit).
uInt32 DirectionBits(const TypeDesc *fn, int32 count, int32 i, uInt32 inBit) {
  const uInt16 f = TerminalFlags(fn, i);
  if (f & kConnectorIn) return inBit;
  if (f & kConnectorInPlace) return kSizeInPlace;
  return SharedByAnother(fn, count, i) ? kSizeInPlace : kSizeOut;
}

uInt32 SizeBits(int32 size) { return size >= int32(kSizeNeedsWideWord) ? kSizeNeedsWideWord : uInt32(size); }

}  // namespace

MgErr PrepVIParamBlock(uInt32 *entries, const TypeDesc *connectors) {
  if (!entries || !connectors || TDCode(connectors) != uInt8(TypeCode::FunctionType)) return kErrArg;
  const int32 count = TDCount(connectors);
  for (int32 i = 0; i < count; ++i) {
    uInt32 *entry = entries + 2 * i;
    if (!entry[0]) continue;
    entry[1] = DirectionBits(connectors, count, i, kSizeIn) | SizeBits(DataSize(NthTDPtr(connectors, i)));
  }
  return kErrNone;
}

extern "C" MgErr InitProxyDS(UPtr ds) {
  uInt8 &ready = DSField<uInt8>(ds, ZR_DS_BUFFERS_READY);
  if (ready) return kErrNone;
  const UHandle typeMap = DSField<UHandle>(ds, ZR_DS_TYPE_MAP);
  const int32 elements = typeMap && *typeMap ? TDCount(*typeMap) : 0;
  const TypeDesc *fn = elements >= 2 ? NthTDPtr(*typeMap, elements - 1) : nullptr;
  const int32 count = elements - 2;
  if (!fn || TDCode(fn) != uInt8(TypeCode::FunctionType) || TDCount(fn) != count) {
    DWarn("proxy data space without its connectors' function type");
    return kErrArg;
  }
  // The connector values follow the header; the table follows them.
  int32 at = 0;
  int32 offsets[32];
  if (count > int32(sizeof offsets / sizeof offsets[0])) return kErrArg;
  for (int32 i = 0; i <= count; ++i) {
    const TypeDesc *td = NthTDPtr(*typeMap, i);
    at = AlignDatum(td, at);
    if (i > 0) offsets[i - 1] = at;
    at += DataSize(td);
  }
  const int32 tableAt = (at + 3) & ~3;
  const UHandle self = DSField<UHandle>(ds, ZR_DS_SELF_HANDLE);
  const int32 room = self && *self == ds ? DSGetHandleSize(self) : 0;
  if (tableAt + 4 * (kPTabHeaderWords + 2 * count) > room) {
    DWarn("no room for the proxy's parameter table");
    return kErrArg;
  }
  ready = 1;
  uInt32 *table = reinterpret_cast<uInt32 *>(ds + tableAt);
  std::memset(table, 0, 4 * size_t(kPTabHeaderWords + 2 * count));
  table[ZR_PTAB_VI / 4] = uInt32(uintptr_t(DSField<void *>(ds, ZR_DS_VI)));
  table[ZR_PTAB_TAG / 4] = kTagPTAB;
  uInt32 *entries = table + kPTabHeaderWords;
  for (int32 i = 0; i < count; ++i) {
    const uInt16 f = TerminalFlags(fn, i);
    const int32 owner = f & 0x1F;
    if ((f & kConnectorShares) && owner < count) {
      entries[2 * i] = uInt32(uintptr_t(ds + offsets[owner]));
      continue;
    }
    entries[2 * i] = uInt32(uintptr_t(ds + offsets[i]));
    entries[2 * i + 1] = DirectionBits(fn, count, i, 0);
  }
  DSField<uInt32 *>(ds, ZR_DS_PARAM_TABLE) = table;
  DSField<int32>(ds, ZR_DS_CONTROLLER_COUNT) = 0;
  DSField<UPtr>(ds, ZR_DS_CONTROLLERS) = nullptr;
  DSField<int32>(ds, ZR_DS_ELEMENT_COUNT) = 0;
  DSField<UPtr>(ds, ZR_DS_ELEMENTS) = nullptr;
  SetUpDSElements(ds);
  return kErrNone;
}
