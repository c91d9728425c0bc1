// The defaults stream of a data space. Only elements flagged 0x20 (a
// default of their own) whose default differs from their type's (0x08
// clear) are stored, flattened one after another depth-first with no
// header or separator: the descriptor alone says where each entry starts.
// Clusters without a default of their own contribute their elements'
// entries in place.
#include "data/layout/layout.h"
#include "zr/config.h"
#include "zr/data_space.h"
#include "zr/debug.h"
#include "zr/flatten.h"
#include "zr/memory.h"
#include "zr/typed_data.h"

namespace {

constexpr int32 kStoreAll = 0x04;

bool IsCluster(const TypeDesc *td) { return TDCode(TDPSkipNames(td)) == TypeCode::Cluster; }
bool HasOwnDefault(const TypeDesc *td) { return (TDFlags(td) & kTDFlagOwnDefault) != 0; }
bool IsStored(const TypeDesc *td) { return HasOwnDefault(td) && !(TDFlags(td) & kTDFlagIsDefault); }

void SetFlag(TypeDesc *td, uInt8 flag, bool on) { td[3] = on ? uInt8(td[3] | flag) : uInt8(td[3] & ~flag); }

// Pass one: decides flag 0x08 of each flagged element and sums the flat
// sizes of those stored.
int64 SizeStored(TypeDesc *cluster, const uInt8 *data, int32 flags) {
  int64 total = 0;
  ForEachElement(TDPSkipNames(cluster), [&](const TypeDesc *element, int32 offset) {
    TypeDesc *e = const_cast<TypeDesc *>(element);
    if (HasOwnDefault(e)) {
      const bool isDefault = !(flags & kStoreAll) && IsDefaultDefaultValue(e, data + offset);
      SetFlag(e, kTDFlagIsDefault, isDefault);
    }
    if (IsStored(e))
      total += FlatSizeFlags(e, data + offset, flags);
    else if (IsCluster(e))
      total += SizeStored(TDPSkipNames(e), data + offset, flags);
    return false;
  });
  return total;
}

// Pass two: flattens what pass one chose.
UPtr WriteStored(const TypeDesc *cluster, const uInt8 *data, int32 flags, UPtr out) {
  ForEachElement(TDPSkipNames(cluster), [&](const TypeDesc *e, int32 offset) {
    if (IsStored(e))
      out = FlattenDataFlags(out, e, data + offset, flags);
    else if (IsCluster(e))
      out = WriteStored(e, data + offset, flags, out);
    return false;
  });
  return out;
}

// An element flagged 0x10 or 0x20 is filled as a whole; a cluster without
// either flag is filled element by element, so its elements decide.
bool NeedsDefaults(const TypeDesc *td) {
  return ForEachElement(TDPSkipNames(td), [](const TypeDesc *e, int32) {
    if (TDFlags(e) & (kTDFlagDefaultBuilt | kTDFlagOwnDefault)) return false;
    return IsCluster(e) ? NeedsDefaults(e) : TDHasHandles(e, 0) != 0;
  });
}

bool gShellSetting = false;

// The walk over a cluster's elements at data + start: elements without a
// stored default get their type's default where they hold handles (the
// data is cleared), nested clusters are walked in place, and each stored
// element is read from the stream. A stream that ends early is reported
// and the build goes on; the element whose read failed keeps its type's
// default. A stored element met with the stream already overrun, or a
// default that cannot be filled, fails the walk (-1).
int32 FillCluster(const uInt8 *stream, int32 position, const TypeDesc *cluster, uInt8 *data, int32 start,
                  int32 left, int32 *end, int32 flags) {
  int32 consumed = 0, c = start;
  const TypeDesc *e = TDPSkipNames(cluster) + 6;
  for (int32 i = 0, n = TDGetU16(TDPSkipNames(cluster), 4); i < n; ++i, e = TDPNext(e)) {
    c = AlignDatum(e, c);
    uInt8 *at = data + c;
    if (!IsStored(e)) {
      if (IsCluster(e)) {
        const int32 r = FillCluster(stream, position + consumed, e, data, c, left, nullptr, flags);
        if (r < 0) return r;
        consumed += r;
        left -= r;
        if (left < 0) DWarn("BuildDefClustData: sz=%d?", int(left));
      } else if (TDHasHandles(e, 0) && InflateDefData(e, at) != kErrNone) {
        return -1;
      }
    } else {
      if (left < 0 || InflateDefData(e, at) != kErrNone) return -1;
      const int32 used = UnflattenDataOrFree(stream, position + consumed, e, at, left, flags);
      // A failed read leaves part of a value behind: back to the default.
      if (used > left && ResetToDefaultData(e, at) != kErrNone) return -1;
      consumed += used;
      left -= used;
      if (left < 0) DWarn("BuildDefClustData: sz=%d?", int(left));
    }
    c += DataSize(e);
  }
  if (end) *end = c;
  return consumed;
}

}  // namespace

MgErr BuildDefaultsFromDS(TypeDesc **td, const uInt8 *const *data, int32 flags, UHandle *out) {
  if (!td || !*td || !data || !*data || !out) return kErrArg;
  *out = nullptr;
  TypeDesc *d = TDPSkipNames(*td);
  const int64 total = SizeStored(d, *data, flags);
  if (total == 0 && !(flags & kStoreAll)) {
    SetFlag(*td, kTDFlagIsDefault, true);
    return kErrNone;
  }
  if (total >= kMaxArrayBytes) return kErrMemFull;
  UHandle h = AZNewHClr(size_t(total));
  if (!h) return kErrMemFull;
  const UPtr end = WriteStored(d, *data, flags, *h);
  if (end < *h || end > *h + total) DWarn("BuildDefaultsFromDS: overwrote bounds");
  SetFlag(*td, kTDFlagIsDefault, false);
  *out = h;
  return kErrNone;
}

int32 BuildDefClustData(UHandle defaults, int32 position, const TypeDesc *cluster, DSHdr *block, int32 start,
                        int32 left, int32 *end, int32 flags) {
  if (!cluster || !block) return -1;
  return FillCluster(defaults ? *defaults : nullptr, position, cluster, block->data, start, left, end, flags);
}

int32 ClusterNeedsElementDefaults(const TypeDesc *cluster) { return NeedsDefaults(cluster) ? 1 : 0; }

int32 FillDefaultClusterData(TypeDesc **td, UHandle defaults, int32 flags, uInt8 *data) {
  if (!td || !*td || !data) return -1;
  SetFlag(*td, kTDFlagDefaultBuilt, ClusterNeedsElementDefaults(*td) == 0);
  int32 end = 0;
  const int32 left = defaults ? AZGetHandleSize(defaults) : 0;
  if (FillCluster(defaults ? *defaults : nullptr, 0, *td, data, 0, left, &end, flags) < 0) {
    DeflateData(*td, data, data + DataSize(*td));
    return -1;
  }
  return end;
}

DSHdr *NewDefaultClusterDataSpace(TypeDesc **td, UHandle defaults, int32 flags) {
  if (!td || !*td) return nullptr;
  const int32 size = DataSize(*td);
  DSHdr *block = NewDSHdrHandle(size);
  if (!block) return nullptr;
  const int32 end = FillDefaultClusterData(td, defaults, flags, block->data);
  if (end < 0) {
    (void)DSHdrDispose(block);
    return nullptr;
  }
  block->tdHandle = reinterpret_cast<UHandle>(td);
  if (end < size) (void)DSHdrSetSize(block, end);  // a refused shrink only keeps the bytes
  return block;
}

int32 AutoPreallocateEnabled(void) {
  Bool32 key = 0;
  return CfgGetDefaultC(kCfgBool, "autoPreallocate", &key) == kErrNone && key && gShellSetting ? 1 : 0;
}

void AutoPreallocateSetShellSetting(bool on) { gShellSetting = on; }
