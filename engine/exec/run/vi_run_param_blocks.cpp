// Parameter tables built from a function type of connectors: the table a
// proxy data space lays out for itself (entry 5 of the proxy table), and
// the size words of a parameter block that an outside caller fills.
#include <cstring>

#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/subvi.h"
#include "zr/terminal_flags.h"
#include "zr/vi_run_procs.h"

namespace {
constexpr uInt32 kSizeIn = 0x20000000;
constexpr uInt32 kSizeInPlace = 0x80000000;
constexpr uInt32 kSizeOut = 0x40000000;
constexpr uInt32 kSizeNeedsWideWord = 0x10000000;
constexpr int32 kPTabHeaderWords = ZR_PTAB_ENTRIES / 4;
// Direction bits of connector i; in is told apart only where the caller
// asks for it (a proxy's own inputs carry no bit).
uInt32 DirectionBits(const TypeDesc *fn, int32 count, int32 i, uInt32 inBit) {
  const uInt16 f = TerminalFlags(fn, i);
  if (f & kTerminalInput) return inBit;
  if (f & kTerminalInPlace) return kSizeInPlace;
  return TerminalPairedByAnother(fn, count, i) ? kSizeInPlace : kSizeOut;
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

namespace {
// Where the values of a proxy's type map lie and where its parameter table
// goes: false for a map that does not end with the function type of its
// values, or with more connectors than a table entry can name.
struct ProxyLayout {
  const TypeDesc *fn;
  int32 count;
  int32 offsets[32];
  int32 tableAt;
  int32 room;
};
bool LayOutProxy(const TypeDesc *typeMap, ProxyLayout *layout) {
  const int32 elements = typeMap ? TDCount(typeMap) : 0;
  const TypeDesc *fn = elements >= 2 ? NthTDPtr(typeMap, elements - 1) : nullptr;
  const int32 count = elements - 2;
  if (!fn || TDCode(fn) != uInt8(TypeCode::FunctionType) || TDCount(fn) != count) {
    DWarn("proxy data space without its connectors' function type");
    return false;
  }
  if (count > int32(sizeof layout->offsets / sizeof layout->offsets[0])) return false;
  // The connector values follow the header; the table follows them.
  int32 at = 0;
  for (int32 i = 0; i <= count; ++i) {
    const TypeDesc *td = NthTDPtr(typeMap, i);
    at = AlignDatum(td, at);
    if (i > 0) layout->offsets[i - 1] = at;
    at += DataSize(td);
  }
  layout->fn = fn;
  layout->count = count;
  layout->tableAt = (at + 3) & ~3;
  layout->room = layout->tableAt + 4 * (kPTabHeaderWords + 2 * count);
  return true;
}
}  // namespace

int32 ProxyDSSize(const TypeDesc *typeMap) {
  ProxyLayout layout;
  return LayOutProxy(typeMap, &layout) ? layout.room : -1;
}

extern "C" MgErr InitProxyDS(UPtr ds) {
  uInt8 &ready = DSField<uInt8>(ds, ZR_DS_BUFFERS_READY);
  if (ready) return kErrNone;
  const UHandle typeMap = DSField<UHandle>(ds, ZR_DS_TYPE_MAP);
  ProxyLayout layout;
  if (!LayOutProxy(typeMap ? *typeMap : nullptr, &layout)) return kErrArg;
  const TypeDesc *fn = layout.fn;
  const int32 count = layout.count;
  const int32 *offsets = layout.offsets;
  const int32 tableAt = layout.tableAt;
  const UHandle self = DSField<UHandle>(ds, ZR_DS_SELF_HANDLE);
  const int32 room = self && *self == ds ? DSGetHandleSize(self) : 0;
  if (layout.room > room) {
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
    const int32 owner = f & kTerminalPartnerMask;
    if ((f & kTerminalPaired) && owner < count) {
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
