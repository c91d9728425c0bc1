// Proxy callers of VIs: the kind-8 VI and data space through which a VI
// reference's calls run the VI, and what the VI records ask about them.
//
// The proxy's type map is a cluster of the data-space header, one value
// per connector of the VI and, last, the function type of the connectors,
// which the proxy's layout procedure reads to build its parameter table.
// The proxy VI shares the code of the VI it calls and is bound to it (its
// only subVI, and one of the VI's proxy callers), so that the VI stays in
// memory and knows it is called; it is not on the VI list, since it
// belongs to the reference that made it.
#include <cstring>

#include "zr/call_by_ref.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/server.h"
#include "zr/terminal_flags.h"
#include "zr/typed_data.h"
#include "zr/vi.h"
#include "zr/vi_data_space.h"
#include "zr/vi_ref_param_table.h"
#include "zr/vi_run.h"

namespace {
constexpr uInt8 kProxySuffix[] = "\x0c.ProxyCaller";
constexpr uInt32 kFlagsTakenFromCallee = 0x0C;
constexpr int32 kClusterHeader = 6;
constexpr int32 kHeaderElementSize = 10;
constexpr int32 kEmptyFunctionSize = 8;
constexpr int32 kLargestTypeMap = 0xFFFE;

// The bytes of the proxy's type map; more than a descriptor's size word
// holds for connectors too large to describe.
int32 ProxyTypeMapSize(const TypeDesc *fn) {
  const int32 count = fn ? TDCount(fn) : 0;
  int32 size = kClusterHeader + kHeaderElementSize + (fn ? TDSize(fn) : kEmptyFunctionSize);
  for (int32 i = 0; i < count; ++i) size += TDSize(NthTDPtr(fn, i));
  return size;
}

// {header, connector values..., connectors}: null without memory.
UHandle ProxyTypeMap(const TypeDesc *fn) {
  const int32 count = fn ? TDCount(fn) : 0;
  const int32 size = ProxyTypeMapSize(fn);
  UHandle map = DSNewHClr(size_t(size));
  if (!map) return nullptr;
  TypeDesc *td = *map;
  TDPutU16(td, 0, uInt16(size));
  TDPutU16(td, 2, TypeCode::Cluster);
  TDPutU16(td, 4, uInt16(count + 2));
  TypeDesc *at = td + kClusterHeader;
  TDPutU16(at, 0, kHeaderElementSize);
  TDPutU16(at, 2, TypeCode::OpaqueBlock);
  TDPutI32(at, 4, ZR_DS_HEADER_SIZE);
  TDPutU16(at, 8, 4);
  at += kHeaderElementSize;
  for (int32 i = 0; i < count; ++i) {
    const TypeDesc *terminal = NthTDPtr(fn, i);
    std::memcpy(at, terminal, size_t(TDSize(terminal)));
    at += TDSize(terminal);
  }
  if (fn) {
    std::memcpy(at, fn, size_t(TDSize(fn)));
  } else {
    TDPutU16(at, 0, kEmptyFunctionSize);
    TDPutU16(at, 2, TypeCode::FunctionType);
  }
  return map;
}

// The connector values that are the proxy's own (a paired connector
// shares its partner's), each with its type.
template <typename Visit>
void ForEachOwnValue(UPtr ds, Visit visit) {
  const UHandle map = DSField<UHandle>(ds, ZR_DS_TYPE_MAP);
  const uInt32 *table = DSField<uInt32 *>(ds, ZR_DS_PARAM_TABLE);
  if (!map || !*map || !table) return;
  const int32 count = TDCount(*map) - 2;
  const TypeDesc *fn = NthTDPtr(*map, count + 1);
  for (int32 i = 0; i < count; ++i) {
    const uInt16 f = TerminalFlags(fn, i);
    if ((f & kTerminalPaired) && (f & kTerminalPartnerMask) < count) continue;
    visit(NthTDPtr(*map, i + 1), reinterpret_cast<void *>(uintptr_t(table[ZR_PTAB_ENTRIES / 4 + 2 * i])));
  }
}

// The proxy VI's data space: bound to it, standing for the callee's, with
// its procedure table and parameter table, its values at their defaults.
MgErr MakeProxyDataSpace(VI *proxy, VI *callee, ProxyCallerRec *record) {
  const int32 room = ProxyDSSize(*proxy->dsTypeDesc);
  if (room < 0) return kErrArg;
  UHandle h = DSNewHClr(size_t(room));
  if (!h) return kErrMemFull;
  DSField<UHandle>(*h, ZR_DS_TYPE_MAP) = proxy->dsTypeDesc;
  DSField<VI *>(*h, ZR_DS_VI) = proxy;
  proxy->dataSpace = h;
  record->dataSpace = h;
  if (const MgErr err = InitDataSpace(h)) return err;
  DSField<UPtr>(*h, ZR_DS_PROXIED) = *callee->dataSpace;
  DSField<SynchCallRec *>(*h, ZR_DS_SYNC_WAITER) = &record->synch;
  if (const MgErr err = CodeInitCodePtrsMsg(h)) return err;
  if (const MgErr err = CodeInitDSMsg(h)) return err;
  MgErr err = kErrNone;
  ForEachOwnValue(*h, [&err](const TypeDesc *td, void *value) {
    if (err == kErrNone) err = InflateDefData(td, value);
  });
  return err;
}

MgErr MakeProxy(VI *callee, ProxyCallerRec *record) {
  uInt8 name[256];
  PStrCpy(name, VIName(callee));
  (void)PStrCat(name, kProxySuffix);
  VI *proxy = NewVICore(kVIKindProxyCaller, name, -1, 0);
  if (!proxy) return kErrMemFull;
  record->proxy = proxy;
  (void)RemoveFromTestSet(proxy);
  proxy->viFlags |= callee->viFlags & kFlagsTakenFromCallee;
  proxy->priority = callee->priority;
  proxy->execSystem = callee->execSystem;
  // The proxy runs the callee's code: its record shares the callee's (and
  // never disposes it).
  proxy->code = callee->code;
  if (proxy->subVIs.Insert(callee, -1) != kErrNone || callee->proxyCallers.Insert(proxy, -1) != kErrNone)
    return kErrMemFull;
  proxy->dsTypeDesc = ProxyTypeMap(VIConnectorType(callee));
  if (!proxy->dsTypeDesc) return kErrMemFull;
  return MakeProxyDataSpace(proxy, callee, record);
}
}  // namespace

MgErr PxCallerNew(VI *callee, ProxyCallerRec **out) {
  if (!out) return kErrArg;
  *out = nullptr;
  if (!callee) return kErrArg;
  if (!callee->code || !callee->dataSpace || !*callee->dataSpace || (callee->viFlags & kVICompileBad)) {
    DPrintf("PxCallerNew: subVI (\"%p\") needs to be recompiled!!", VIName(callee));
    return kErrArg;
  }
  const TypeDesc *fn = VIConnectorType(callee);
  if ((fn && TDCount(fn) > kTerminalPartnerMask + 1) || ProxyTypeMapSize(fn) > kLargestTypeMap) return kErrArg;
  auto *record = reinterpret_cast<ProxyCallerRec *>(DSNewPClr(sizeof(ProxyCallerRec)));
  if (!record) return kErrMemFull;
  if (const MgErr err = MakeProxy(callee, record)) {
    DisposePxCallerClient(record);
    return err == kErrMemFull ? kErrMemFull : kErrArg;
  }
  *out = record;
  return kErrNone;
}

void DisposePxCallerClient(ProxyCallerRec *record) {
  if (!record) return;
  if (UHandle h = record->dataSpace; h && *h) {
    const UPtr end = *h + DSGetHandleSize(h);
    ForEachOwnValue(*h, [end](const TypeDesc *td, void *value) { (void)DeflateData(td, value, end); });
    // The values are released: the data space goes with its header alone,
    // so that nothing walks the function type that ends the map (it has no
    // value).
    if (UHandle map = DSField<UHandle>(*h, ZR_DS_TYPE_MAP); map && *map) TDPutU16(*map, 4, 1);
  }
  if (record->proxy) DisposeInstrument(record->proxy, 1);
  (void)DSDisposePtr(reinterpret_cast<UPtr>(record));
}

Bool32 VIHasOtherProxyCallers(const VI *vi, int32 *count) {
  const int32 n = vi ? vi->proxyCallers.Count() : 0;
  if (count) *count = n;
  return n > (vi && vi->currentProxyCaller ? 1 : 0);
}
