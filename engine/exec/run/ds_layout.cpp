// InitDSLayout (routine 452, entry 5): completes a data space from the
// layout record the compiler put after its header. Each table of the
// record names its type-map element by index; the element's data-space
// offset replaces the compiled offset (the parameter table's too) and the
// data space records where its controllers, elements and parameter table
// are. The record comes from the VI's file: a table whose element is
// missing, is the header, or cannot hold the table's count is left out;
// a data space too small for the record is refused. Runs once.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "zr/call_by_ref.h"
#include "data/layout/layout.h"
#include "zr/data_compare.h"
#include "zr/data_copy.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/ds_buffers.h"
#include "zr/fpdco.h"
#include "zr/vi.h"
#include "zr/vi_run_procs.h"

namespace {
constexpr uInt32 kSizeNeedsWideWord = 0x10000000;
constexpr int32 kPTabHeaderWords = 7;

// Element index of the type map and its data-space offset; null for none.
const TypeDesc *ElementOfTypeIndex(UPtr ds, int32 index, int32 *offset) {
  const UHandle typeMap = DSField<UHandle>(ds, ZR_DS_TYPE_MAP);
  if (!typeMap || !*typeMap || index < 0 || index >= TDCount(*typeMap)) return nullptr;
  int32 at = 0;
  for (int32 i = 0;; ++i) {
    const TypeDesc *td = NthTDPtr(*typeMap, i);
    at = AlignDatum(td, at);
    if (i == index) {
      *offset = at;
      return td;
    }
    at += DataSize(td);
  }
}

// The offset of a table of count entries of entrySize bytes (after
// headerBytes) placed at type-map element index; -1 when the element is
// missing, is the data-space header (element 0, the engine's own), is too
// small to hold the table, or holds handles, so that no count or index
// read from a VI makes the engine write over its header, past its data
// space, or over handles that disposing the data space would then free.
int32 TableOffset(UPtr ds, int32 index, int32 count, int32 entrySize, int32 headerBytes = 0) {
  int32 offset = -1;
  const TypeDesc *td = index > 0 ? ElementOfTypeIndex(ds, index, &offset) : nullptr;
  if (!td || count < 0 || headerBytes + int64(count) * entrySize > DataSize(td)) return -1;
  if (TDHasHandles(td, 0)) return -1;
  return offset;
}

// What is wrong with a transfer record's type for the handles set-up and
// the copy routines write into it, or null. The header is written as
// bytes and a lock pointer, so it must hold no handles. The five buffers
// are written as values of the entry's type: where that type holds
// handles, each buffer must be an element of the record of that very
// type, so that disposing the data space frees what the copies made;
// where it holds none, nothing in the record may be a handle.
const char *RecordTypeFault(const TypeDesc *record, const TypeDesc *value, int32 firstBuffer, int32 size) {
  if (TDHasHandles(record + 6, 0)) return "has a transfer header that holds handles";
  if (!TDHasHandles(value, 0)) return TDHasHandles(record, 0) ? "has handles among its buffers" : nullptr;
  for (int32 buffer = 0; buffer < 5; ++buffer) {
    const int32 at = firstBuffer + buffer * size;
    const bool typed = ForEachElement(record, [&](const TypeDesc *element, int32 offset) {
      return offset == at && CompareTDCore(element, value, 0) == 0;
    });
    if (!typed) return "has a buffer its type map does not type as its value";
  }
  return nullptr;
}

// {count word, offset word, type word, bytes an entry} of the tables
// placed by type index; tables without a count have no entries to fit.
struct TableWords {
  int32 count, offset, type, entrySize;
};
constexpr TableWords kTables[] = {{kLayoutResetCount, 1, 2, 4},
                                  {-1, 4, 5, 0},
                                  {kLayoutControllerCount, 7, 8, ZR_FPDCO_SIZE},
                                  {kLayoutElementCount, 10, 11, ZR_QE_SIZE},
                                  {-1, 16, 17, 0},
                                  {-1, 35, 36, 0},
                                  {kLayoutFlagCount, 38, 39, 1},
                                  {-1, 43, 44, 0}};

// A table that does not fit its element is left out: offset and count 0.
void PlaceTables(UPtr ds, int32 *layout) {
  for (const TableWords &t : kTables) {
    const int32 count = t.count < 0 ? 0 : layout[t.count];
    const int32 offset = TableOffset(ds, layout[t.type], count, t.entrySize);
    layout[t.offset] = offset < 0 ? 0 : offset;
    if (offset < 0 && t.count >= 0) layout[t.count] = 0;
  }
  if (layout[kLayoutResetCount] > 0) std::memset(ds + layout[1], 0, 4 * size_t(layout[kLayoutResetCount]));
  if (layout[kLayoutFlagCount] > 0) std::memset(ds + layout[38], 1, size_t(layout[kLayoutFlagCount]));
  const int32 controllers = layout[kLayoutControllerCount];
  DSField<int32>(ds, ZR_DS_CONTROLLER_COUNT) = controllers > 0 ? controllers : 0;
  DSField<UPtr>(ds, ZR_DS_CONTROLLERS) = controllers > 0 ? ds + layout[7] : nullptr;
  const int32 elements = layout[kLayoutElementCount];
  DSField<int32>(ds, ZR_DS_ELEMENT_COUNT) = elements > 0 ? elements : 0;
  DSField<UPtr>(ds, ZR_DS_ELEMENTS) = elements > 0 ? ds + layout[10] : nullptr;
}

// The six lists share one block, in this order. Lists that their block
// cannot hold are all left empty.
void PlaceLists(UPtr ds, int32 *layout) {
  constexpr int32 kLists[][2] = {{kLayoutFirstInputs, 19}, {kLayoutSecondInputs, 22}, {kLayoutChanged, 24},
                                 {kLayoutIndicators, kLayoutIndicatorOffset}, {kLayoutTopLevelStart, 29},
                                 {kLayoutRequired, 33}};
  int64 words = 0;
  for (const auto &list : kLists) words += layout[list[0]] > 0 ? layout[list[0]] : 0;
  int32 at = words > INT32_MAX ? -1 : TableOffset(ds, layout[kLayoutListsType], int32(words), 4);
  for (const auto &list : kLists) {
    if (at < 0) layout[list[0]] = 0;
    const int32 count = layout[list[0]];
    layout[list[1]] = count > 0 ? at : 0;
    if (count > 0) at += 4 * count;
  }
  if (layout[kLayoutConditionals] > layout[kLayoutIndicators]) layout[kLayoutConditionals] = layout[kLayoutIndicators];
  layout[30] = layout[31] = 0;
  DSByte(ds, ZR_DS_FIRST_INPUT_LIST) = layout[kLayoutFirstInputs] != 0;
  DSByte(ds, ZR_DS_CHANGED_LIST) = layout[kLayoutChanged] != 0;
}

// Fills a controller's offsets from its type-map element (a cluster of the
// transfer header and the value's five buffers) and makes its entry lock.
// The entry comes from the VI's file: one whose element is missing, is the
// header, or cannot hold what the entry describes fails the set-up before
// anything is written through it.
MgErr InitController(UPtr ds, int32 index, bool threaded, bool remoteOrDialog, int32 dataSpaceSize) {
  FPDCO *c = DSController(ds, index);
  int32 area = -1;
  const TypeDesc *areaType = c->typeIndex > 0 ? ElementOfTypeIndex(ds, c->typeIndex, &area) : nullptr;
  const bool cluster = areaType && TDCode(areaType) == TypeCode::Cluster;
  const TypeDesc *td = cluster ? ControllerValueType(ds, c) : nullptr;
  if (!td) {
    DWarn("data controller %ld of the data space has no transfer record in the type map", long(index));
    return kErrBadData;
  }
  c->headerOffset = area;
  c->dataOffset = AlignDatum(td, area + int32(sizeof(FPDCOTransferHeader)));
  c->dataSize = DataSize(td);
  c->firstElement = 0;
  if (TDCode(td) == TypeCode::Array) {
    const TypeDesc *element = TDPArrayElement(td);
    const int32 dims = TDCount(td);
    const int32 first = element ? AlignDatum(element, 4 * dims) : -1;
    if (!element || dims < 0 || dims > 0xFF || first < 0 || first > 0xFF) {
      DWarn("data controller %ld of the data space has an array of no usable shape", long(index));
      return kErrBadData;
    }
    c->dims = uInt8(dims);
    c->elementSize = DataSize(element);
    c->firstElement = uInt8(first);
  }
  if (const MgErr err = FPDCOCheckEntry(ds, index, DataSize(areaType), dataSpaceSize)) return err;
  const char *fault = RecordTypeFault(areaType, td, c->dataOffset - area, c->dataSize);
  if (!fault) fault = CopyProcFault(c, td);
  if (fault) {
    DWarn("data controller %ld of the data space %s", long(index), fault);
    return kErrBadData;
  }
  c->transferOffset = threaded ? c->dataOffset + 2 * c->dataSize : c->dataOffset;
  FPDCOInit(ds, c, true);
  if (remoteOrDialog) {
    if (c->copyProc == 15) c->copyProc = 0;
    c->slotOffset = 0;
    FPDCOTransfer(ds, c)->alwaysCopy = 1;
  }
  return kErrNone;
}

void PointTopLevelSlots(UPtr ds, FPDCO *c) {
  if ((c->flags & kFPDCOSharesValue) || !c->slotOffset) return;
  UPtr &slot = DSField<UPtr>(ds, size_t(c->slotOffset));
  if (!(c->indicator && slot)) slot = FPDCOData(ds, c, kCopyExt);
  if (DSByte(ds, ZR_DS_SUBROUTINE))
    if (const TypeDesc *td = ControllerValueType(ds, c))
      (void)CopyData(td, FPDCOData(ds, c, kCopyDefault), FPDCOData(ds, c, kCopyExt));
}

// The controller wired to connector i, following a shared value to its
// owner; null when none.
FPDCO *ConnectedController(UPtr ds, int32 connector) {
  for (int32 i = 0; i < DSControllerCount(ds); ++i) {
    FPDCO *c = DSController(ds, i);
    if (c->connector != connector) continue;
    if (c->flags & kFPDCOSharesValue) {
      const int32 owner = c->flags & 0x1F;
      return owner < DSControllerCount(ds) ? DSController(ds, owner) : nullptr;
    }
    return c;
  }
  return nullptr;
}

// The connectors of the VI's connector pane ('CPTM'): the terminals of the
// function type that is its first element, else the pane's own elements.
// -1 without a pane.
int32 PaneConnectorCount(const VI *vi) {
  const UHandle pane = vi ? vi->connPane : nullptr;
  const TypeDesc *cluster = pane && *pane ? TDPSkipNames(*pane) : nullptr;
  if (!cluster || TDCode(cluster) != uInt8(TypeCode::Cluster)) return -1;
  const TypeDesc *fn = VIConnectorType(vi);
  return TDCount(fn ? fn : cluster);
}

// Whether a parameter table of count connectors suits the VI. Top-level
// VIs and proxy callers are called through their connector pane, so the
// table must have one entry for each of its connectors. Other VIs are held
// to the same rule: a table that disagrees with the pane would hand
// callers entries for connectors the VI does not have, or none for those
// it has. Only a VI record without a pane (built in memory, never loaded)
// that is neither keeps its table.
bool ConnectorCountFits(const VI *vi, int32 count) {
  if (!vi) return false;
  const bool topLevel =
      (vi->kind == kVIKindTopLevel || vi->kind == kVIKindTopLevelAlt) && !(vi->viFlags2 & kVI2Polymorphic);
  const int32 connectors = PaneConnectorCount(vi);
  if (connectors < 0) return !topLevel && vi->kind != kVIKindProxyCaller;
  return connectors == count;
}

// The parameter table: placed at the element its type index names (word
// 13 from word 14), one entry per connector (word 12). A count that does
// not suit the VI, or a table its element cannot hold, leaves the data
// space without one.
void BuildParamTable(UPtr ds, int32 *layout, VI *vi) {
  DSField<uInt32 *>(ds, ZR_DS_PARAM_TABLE) = nullptr;
  const int32 count = layout[kLayoutConnectorCount];
  const int32 offset = TableOffset(ds, layout[kLayoutConnectorType], count, 8, 4 * kPTabHeaderWords);
  layout[kLayoutParamOffset] = offset < 0 ? 0 : offset;
  if (offset < 0 || !ConnectorCountFits(vi, count)) return;
  uInt32 *table = reinterpret_cast<uInt32 *>(ds + offset);
  std::memset(table, 0, 4 * size_t(kPTabHeaderWords + 2 * count));
  table[ZR_PTAB_VI / 4] = uInt32(uintptr_t(vi));
  table[ZR_PTAB_TAG / 4] = kTagPTAB;
  for (int32 i = 0; i < count; ++i) {
    uInt32 *entry = table + kPTabHeaderWords + 2 * i;
    const FPDCO *c = ConnectedController(ds, i);
    if (!c) {
      DWarn("connector %ld without a controller", long(i));
      continue;
    }
    entry[0] = uInt32(uintptr_t(FPDCOData(ds, c, kCopyValue)));
    entry[1] = c->dataSize >= int32(kSizeNeedsWideWord) ? kSizeNeedsWideWord : uInt32(c->dataSize);
  }
  DSField<uInt32 *>(ds, ZR_DS_PARAM_TABLE) = table;
}

// The bytes of the data space its type map describes (no more than its
// handle holds, when it has one).
int32 DataSpaceBytes(UPtr ds) {
  const UHandle typeMap = DSField<UHandle>(ds, ZR_DS_TYPE_MAP);
  int32 bytes = typeMap && *typeMap ? DataSize(*typeMap) : 0;
  if (const UHandle self = DSField<UHandle>(ds, ZR_DS_SELF_HANDLE); self && *self == ds)
    bytes = std::min(bytes, DSGetHandleSize(self));
  return bytes;
}

// The third table of the layout record is the chart-history table: its
// number of groups in word 3 and its type-map element in word 5. Its
// groups come from the VI's file and are checked before anything walks
// them; a bad one fails the set-up.
MgErr PlaceChartHistories(UPtr ds, const int32 *layout) {
  const int32 count = layout[kLayoutThirdCount];
  int32 offset = -1;
  const TypeDesc *td = count && layout[5] > 0 ? ElementOfTypeIndex(ds, layout[5], &offset) : nullptr;
  if (count && !td) {
    DWarn("chart-history table without its element in the type map");
    return kErrBadData;
  }
  return ChartHistorySetUpTable(ds, count, count ? offset : 0, td ? DataSize(td) : 0, DataSpaceBytes(ds));
}

}  // namespace

void SetUpDSElements(UPtr ds) {
  QE *root = DSRootElement(ds);
  root->dataSpace = ds;
  root->index = 1;
  QE *entry = DSEntryElement(ds);
  entry->dataSpace = ds;
  entry->index = 2;
  entry->fireCount = 1;
  QE *table = DSField<QE *>(ds, ZR_DS_ELEMENTS);
  for (int32 i = 0; table && i < DSField<int32>(ds, ZR_DS_ELEMENT_COUNT); ++i) {
    table[i].dataSpace = ds;
    table[i].index = i + 3;
    table[i].fireCount = 1;
  }
}

extern "C" MgErr InitDSLayout(UPtr ds) {
  if (DSByte(ds, ZR_DS_BUFFERS_READY)) return kErrNone;
  DSByte(ds, ZR_DS_BUFFERS_READY) = 1;
  // The record comes with the VI's data space: one too small to hold it
  // (its type map says how large it is) is refused before a word is read.
  if (DSField<UHandle>(ds, ZR_DS_TYPE_MAP) && DataSpaceBytes(ds) < ZR_DS_HEADER_SIZE + 4 * kLayoutWords) {
    DWarn("data space of %ld bytes without room for its layout record", long(DataSpaceBytes(ds)));
    DSField<int32>(ds, ZR_DS_CONTROLLER_COUNT) = 0;
    DSField<UPtr>(ds, ZR_DS_CONTROLLERS) = nullptr;
    DSField<int32>(ds, ZR_DS_ELEMENT_COUNT) = 0;
    DSField<UPtr>(ds, ZR_DS_ELEMENTS) = nullptr;
    return kErrBadData;
  }
  VI *vi = DSOwnerVI(ds);
  int32 *layout = DSLayout(ds);
  PlaceTables(ds, layout);
  PlaceLists(ds, layout);
  DSByte(ds, ZR_DS_SUBROUTINE) = vi && (vi->viFlags & kVISubroutine) ? 1 : 0;
  DSField<uintptr_t>(ds, ZR_DS_ENTRY_CODE) = DSCodeBase(ds) + uInt32(layout[kLayoutEntryCode]);
  const bool threaded = DSByte(ds, ZR_DS_THREADED) != 0;
  const bool remoteOrDialog = vi && ((vi->viFlags2 & kVI2RemoteCopy) || vi->kind == kVIKindPanelOnly);
  const bool topLevel = vi && (vi->kind == kVIKindTopLevel || vi->kind == kVIKindTopLevelAlt);
  const UHandle typeMap = DSField<UHandle>(ds, ZR_DS_TYPE_MAP);
  const int32 dataSpaceSize = typeMap && *typeMap ? DataSize(*typeMap) : 0;
  for (int32 i = 0; i < DSControllerCount(ds); ++i) {
    if (const MgErr err = InitController(ds, i, threaded, remoteOrDialog, dataSpaceSize)) {
      // The table is dropped whole: no later step (tear-down included)
      // reads an entry that was not checked.
      for (int32 done = 0; done < i; ++done) (void)FPDCOSetTransferLock(FPDCOTransfer(ds, DSController(ds, done)), 0);
      DSField<int32>(ds, ZR_DS_CONTROLLER_COUNT) = 0;
      DSField<UPtr>(ds, ZR_DS_CONTROLLERS) = nullptr;
      return err;
    }
    if (topLevel) PointTopLevelSlots(ds, DSController(ds, i));
  }
  BuildParamTable(ds, layout, vi);
  DSRecalcUpdateFlags(ds);
  SetUpDSElements(ds);
  return PlaceChartHistories(ds, layout);
}
