// InitDSLayout (routine 452, entry 5): completes a data space from the
// layout record the compiler put after its header. Each table of the
// record names its type-map element by index; the element's data-space
// offset replaces the compiled offset and the data space records where
// its controllers, elements and parameter table are. Runs once.
#include <cstring>

#include "zr/data_copy.h"
#include "zr/data_size.h"
#include "zr/debug.h"
#include "zr/ds_buffers.h"
#include "zr/fpdco.h"
#include "zr/vi.h"
#include "zr/vi_run_procs.h"

namespace {
// Turns the type indexes and counts of the layout record into data-space offsets, header addresses
// and a parameter table. InitDSLayout drives the steps in a fixed order: the tables come first
// because they supply the controller array, then the lists, then each controller, and then the
// parameter table, which reads the controllers' offsets and sizes. OffsetOfTypeIndex underlies the
// placements, and a table or list that it cannot place gets offset 0, which stands for absent.
constexpr uInt16 kSharesValue = 0x400;
constexpr uInt32 kSizeNeedsWideWord = 0x10000000;
constexpr int32 kPTabHeaderWords = 7;

uInt8 &Byte(UPtr ds, int32 offset) { return DSField<uInt8>(ds, offset); }

// The data-space offset of element index of the type map; -1 for none.
int32 OffsetOfTypeIndex(UPtr ds, int32 index) {
  const UHandle typeMap = DSField<UHandle>(ds, ZR_DS_TYPE_MAP);
  if (!typeMap || !*typeMap || index < 0 || index >= TDCount(*typeMap)) return -1;
  int32 offset = 0;
  // The loop needs no end test because the index was checked against the map's count above.
  // Without padding, elements of 4, 2 and 8 bytes put index 2 at offset 6.
  for (int32 i = 0;; ++i) {
    const TypeDesc *td = NthTDPtr(*typeMap, i);
    offset = AlignDatum(td, offset);
    if (i == index) return offset;
    offset += DataSize(td);
  }
}

// {count word, offset word, type word} of the tables placed by type index.
struct TableWords {
  int32 count, offset, type;
};
// The numbers are word positions in the layout record: for {3, 4, 5}, word 5 holds the type index
// and word 4 receives the offset. A count of -1 means that the table has no count word.
constexpr TableWords kTables[] = {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {9, 10, 11}, {-1, 16, 17},
                                  {-1, 35, 36}, {37, 38, 39}, {-1, 43, 44}};

void PlaceTables(UPtr ds, int32 *layout) {
  for (const TableWords &t : kTables) {
    const int32 offset = OffsetOfTypeIndex(ds, layout[t.type]);
    layout[t.offset] = offset < 0 ? 0 : offset;
  }
  // The offset test keeps the fill off the start of the data space when the table was not placed.
  // Reset entries are 4 bytes each, while the flags below are single bytes set to 1.
  if (layout[kLayoutResetCount] > 0 && layout[1])
    std::memset(ds + layout[1], 0, 4 * size_t(layout[kLayoutResetCount]));
  if (layout[kLayoutFlagCount] > 0 && layout[38]) std::memset(ds + layout[38], 1, size_t(layout[kLayoutFlagCount]));
  const int32 controllers = layout[kLayoutControllerCount];
  DSField<int32>(ds, ZR_DS_CONTROLLER_COUNT) = controllers > 0 ? controllers : 0;
  DSField<UPtr>(ds, ZR_DS_CONTROLLERS) = controllers > 0 ? ds + layout[7] : nullptr;
  const int32 elements = layout[kLayoutElementCount];
  DSField<int32>(ds, ZR_DS_ELEMENT_COUNT) = elements > 0 ? elements : 0;
  DSField<UPtr>(ds, ZR_DS_ELEMENTS) = elements > 0 ? ds + layout[10] : nullptr;
}

// The six lists share one block, in this order.
void PlaceLists(UPtr ds, int32 *layout) {
  // An empty list gets offset 0 and takes no room. If the block starts at 100 and the first three
  // counts are 2, 0 and 3, the offsets are 100, 0 and 108, and the next list starts at 120.
  constexpr int32 kLists[][2] = {{kLayoutFirstInputs, 19}, {kLayoutSecondInputs, 22}, {kLayoutChanged, 24},
                                 {kLayoutIndicators, kLayoutIndicatorOffset}, {kLayoutTopLevelStart, 29},
                                 {kLayoutRequired, 33}};
  int32 at = OffsetOfTypeIndex(ds, layout[kLayoutListsType]);
  for (const auto &list : kLists) {
    const int32 count = layout[list[0]];
    layout[list[1]] = count > 0 && at >= 0 ? at : 0;
    if (count > 0 && at >= 0) at += 4 * count;
  }
  layout[30] = layout[31] = 0;
  Byte(ds, ZR_DS_FIRST_INPUT_LIST) = layout[kLayoutFirstInputs] != 0;
  Byte(ds, ZR_DS_CHANGED_LIST) = layout[kLayoutChanged] != 0;
}

void InitController(UPtr ds, FPDCO *c, bool threaded, bool remoteOrDialog) {
  const int32 area = OffsetOfTypeIndex(ds, c->typeIndex);
  const TypeDesc *td = ControllerValueType(ds, c);
  // The controller is left as it was, and InitDSLayout goes on with the next one.
  if (area < 0 || !td) {
    DWarn("controller without an area in the type map");
    return;
  }
  c->headerOffset = area;
  // The area begins with the transfer header, and the value follows it at the next offset that
  // suits its type.
  c->dataOffset = AlignDatum(td, area + ZR_XFER_SIZE);
  c->dataSize = DataSize(td);
  c->firstElement = 0;
  if (TDCode(td) == TypeCode::Array) {
    const TypeDesc *element = TDPArrayElement(td);
    c->dims = uInt8(TDCount(td));
    c->elementSize = DataSize(element);
    // An array's data begins with one 4-byte size per dimension, so two dimensions put the first
    // element at 8, or later if its type needs alignment.
    c->firstElement = uInt8(AlignDatum(element, 4 * c->dims));
  }
  // In a threaded data space the transfer area lies two value sizes past the value: data at 200
  // with size 8 gives 216.
  c->transferOffset = threaded ? c->dataOffset + 2 * c->dataSize : c->dataOffset;
  FPDCOInit(ds, c, true);
  // These settings follow FPDCOInit so that they have the last word. The zero slotOffset also
  // makes PointTopLevelSlots pass the controller over.
  if (remoteOrDialog) {
    if (c->copyProc == 15) c->copyProc = 0;
    c->slotOffset = 0;
    FPDCOHeader(ds, c)[ZR_XFER_REMOTE_OR_DIALOG] = 1;
  }
}

// A controller that shares a value is skipped, and an indicator whose slot is already filled keeps
// it. ZR_DS_SUBROUTINE must be set before this runs, as it decides whether the default is copied
// in.
void PointTopLevelSlots(UPtr ds, FPDCO *c) {
  if ((c->flags & kSharesValue) || !c->slotOffset) return;
  UPtr &slot = DSField<UPtr>(ds, size_t(c->slotOffset));
  if (!(c->indicator && slot)) slot = FPDCOData(ds, c, kCopyExt);
  if (Byte(ds, ZR_DS_SUBROUTINE))
    if (const TypeDesc *td = ControllerValueType(ds, c))
      (void)CopyData(td, FPDCOData(ds, c, kCopyDefault), FPDCOData(ds, c, kCopyExt));
}

// The controller wired to connector i, following a shared value to its
// owner; null when none.
FPDCO *ConnectedController(UPtr ds, int32 connector) {
  for (int32 i = 0; i < DSControllerCount(ds); ++i) {
    FPDCO *c = DSController(ds, i);
    if (c->connector != connector) continue;
    if (c->flags & kSharesValue) {
      // The low five bits name the owner, so flags of 0x403 lead to controller 3. Only one step is
      // followed.
      const int32 owner = c->flags & 0x1F;
      return owner < DSControllerCount(ds) ? DSController(ds, owner) : nullptr;
    }
    return c;
  }
  return nullptr;
}

// The header's pointer is cleared first and set only at the end, so every early return leaves the
// data space without a parameter table.
void BuildParamTable(UPtr ds, const int32 *layout, VI *vi) {
  DSField<uInt32 *>(ds, ZR_DS_PARAM_TABLE) = nullptr;
  const int32 count = layout[kLayoutConnectorCount];
  const UHandle typeMap = DSField<UHandle>(ds, ZR_DS_TYPE_MAP);
  const int32 typeIndex = layout[kLayoutConnectorType];
  if (count < 0 || layout[kLayoutParamOffset] <= 0 || !typeMap || typeIndex < 0 || typeIndex >= TDCount(*typeMap)) return;
  if (TDCount(NthTDPtr(*typeMap, typeIndex)) != count) return;  // the connectors disagree: no table
  uInt32 *table = reinterpret_cast<uInt32 *>(ds + layout[kLayoutParamOffset]);
  // Three connectors take 7 + 2 * 3 = 13 words, or 52 bytes. Clearing them first leaves a zero
  // entry for a connector that has no controller.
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
    // A size of 0x10000000 or more is replaced by that constant, so such an entry does not give
    // the real size.
    entry[1] = c->dataSize >= int32(kSizeNeedsWideWord) ? kSizeNeedsWideWord : uInt32(c->dataSize);
  }
  DSField<uInt32 *>(ds, ZR_DS_PARAM_TABLE) = table;
}

}  // namespace

// Indexes are unique within the data space: the root is 1, the entry record 2, and the table's
// elements start at 3. PlaceTables must already have set the table's address and count.
void SetUpDSElements(UPtr ds) {
  QE *root = DSRootElement(ds);
  root->dataSpace = ds;
  root->index = 1;
  QE *entry = &DSEntryRecord(ds)->entry;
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
  if (Byte(ds, ZR_DS_BUFFERS_READY)) return kErrNone;
  // The flag is set before the work, so a second call returns at once and cannot move the offsets
  // again. The result is kErrNone in either case; a controller that could not be placed shows only
  // as a warning.
  Byte(ds, ZR_DS_BUFFERS_READY) = 1;
  VI *vi = DSField<VI *>(ds, ZR_DS_VI);
  int32 *layout = DSLayout(ds);
  PlaceTables(ds, layout);
  PlaceLists(ds, layout);
  Byte(ds, ZR_DS_SUBROUTINE) = vi && (vi->viFlags & kVISubroutine) ? 1 : 0;
  DSField<uintptr_t>(ds, ZR_DS_ENTRY_CODE) = DSCodeBase(ds) + uInt32(layout[kLayoutEntryCode]);
  const bool threaded = Byte(ds, ZR_DS_THREADED) != 0;
  const bool remoteOrDialog = vi && ((vi->viFlags2 & kVI2RemoteCopy) || vi->kind == kVIKindPanelOnly);
  const bool topLevel = vi && (vi->kind == kVIKindTopLevel || vi->kind == kVIKindTopLevelAlt);
  for (int32 i = 0; i < DSControllerCount(ds); ++i) {
    FPDCO *c = DSController(ds, i);
    InitController(ds, c, threaded, remoteOrDialog);
    if (topLevel) PointTopLevelSlots(ds, c);
  }
  BuildParamTable(ds, layout, vi);
  DSRecalcUpdateFlags(ds);
  SetUpDSElements(ds);
  return kErrNone;
}
