// The class table: 307 entries indexed by class id, 78 of them naming a
// class, all constant data built by the compiler (no initialiser runs when
// the library loads, so the table is complete before any code can ask).
//
// Each class is one row: name, parent, instance size, family, number of
// method slots and the byte-order converter of its own fields. A class's
// method table is its parent's with the slots the class replaces: the
// byte-order converter (slot 132), the Load and Unload methods of the
// panel classes (slots 13 and 112, zr/panel_load.h) and their methods of
// further slots (zr/panel_object.h); the panel subsystems
// replace further slots as they arrive. The compiler
// checks the rows: every parent names a row, every chain of parents ends,
// and the slot counts follow from the ancestry. Whether a class descends
// from another is one bit of a table of ancestors, also built by the
// compiler.
#include <array>
#include <utility>

#include "objheap/heap/objheap_internal.h"
#include "zr/panel_load.h"
#include "zr/panel_display.h"
#include "zr/panel_object.h"

namespace {
using namespace objheap;
using Conv = ObjConverter;

struct ClassRow {
  int32 id;
  const char *name;  // the stored characters
  int32 parent;
  int32 size;
  const char *family;
  int32 slots;
  Conv converter = Conv::kNone;
  int32 nameLength = -1;  // the length byte when it counts fewer characters than are stored
};

constexpr ClassRow kRows[] = {
    {5, "PrVIPartList", -1, 64, "OBDP", 146},
    {6, "GenericObject", -1, 2, "GNRC", 146},
    {7, "List", -1, 8, "LIST", 146, Conv::kList},
    {8, "DataObject", -1, 2, "GNRC", 146, Conv::kTypeDescriptor},
    {9, "Cosmetic", 201, 36, "COSM", 146, Conv::kCosmetic},
    {10, "Label", 9, 40, "COSM", 146},
    {11, "MultiCosmetic", 9, 44, "COSM", 146, Conv::kMultiCosmetic},
    {12, "BigMultiCosmetic", 9, 60, "COSM", 146, Conv::kBigMultiCosmetic},
    {13, "MultiLabel", 10, 48, "COSM", 146, Conv::kMultiLabel},
    {14, "BigMultiLabel", 13, 68, "COSM", 146, Conv::kBigMultiLabel},
    {17, "DataController", -1, 20, "DCO ", 146, Conv::kDataController},
    {18, "FrontPanelDataController", 17, 36, "DCO ", 146, Conv::kFrontPanelDataController},
    {76, "Front Panel", 83, 76, "FPSC", 149, Conv::kFrontPanel},
    {77, "DataDisplayObject", 172, 40, "DDO ", 148, Conv::kDataDisplayObject},
    {79, "Boolean", 77, 48, "DDO ", 148},
    {80, "Numeric", 77, 52, "DDO ", 148, Conv::kNumeric},
    {81, "String", 77, 40, "DDO ", 148},
    {82, "Array", 77, 60, "DDO ", 148, Conv::kArray},
    {83, "Cluster", 77, 48, "DDO ", 149, Conv::kCluster},
    {85, "RefNum", 77, 44, "DDO ", 148, Conv::kRefNum},
    {86, "Color Box", 80, 56, "DDO ", 148, Conv::kColorBox},
    {87, "Ring", 80, 68, "DDO ", 148, Conv::kRing},
    {88, "Slide", 80, 60, "DDO ", 148, Conv::kSlide},
    {89, "Knob", 88, 68, "DDO ", 148, Conv::kKnob},
    {91, "Path", 77, 48, "DDO ", 148, Conv::kPath},
    {92, "Table", 77, 88, "DDO ", 148, Conv::kTable},
    {94, "Graph/Chart", 77, 100, "DDO ", 148, Conv::kGraphChart},
    {95, "Picture", 77, 64, "DDO ", 148, Conv::kPicture},
    {96, "Pixmap", 77, 72, "DDO ", 148, Conv::kPixmap},
    {97, "UserItem", 77, 40, "DDO ", 148},
    {100, "Type Definition", 77, 52, "DDO ", 148, Conv::kTypeDefinition},
    {101, "Color Ramp", 80, 68, "DDO ", 148},
    {104, "Annex", 201, 44, "COSM", 146, Conv::kAnnex},
    {105, "Listbox", 77, 64, "DDO ", 148, Conv::kListbox},
    {124, "CrossList", 7, 8, "LIST", 146},
    {126, "ObjHeapHdrExtension", -1, 148, "GNRC", 146, Conv::kObjHeapHdrExtension},
    {127, "Connector Pane", -1, 32, "GNRC", 146, Conv::kConnectorPane},
    {130, "InstrumentTypeRecord", -1, 12, "GNRC", 146},
    {131, "TypeDescriptor", 8, 2, "GNRC", 146},
    {132, "EditSelRec", -1, 4, "BKUP", 146},
    {133, "Backup Heap Extension", -1, 4, "BKUP", 146},
    {134, "Transaction Table", -1, 4, "BKUP", 146},
    {135, "TextSelRec", -1, 4, "BKUP", 146},
    {136, "Object Info Table", -1, 4, "BKUP", 146},
    {137, "Recipe Backup", -1, 4, "BKUP", 146},
    {138, "Recipe", -1, 4, "BKUP", 146},
    {139, "Data Backup", -1, 4, "BKUP", 146},
    {143, "Scale", 172, 56, "DDO ", 146, Conv::kScale},
    {148, "Tag", 81, 76, "DDO ", 148, Conv::kTag},
    {149, "SelLabel", 10, 48, "COSM", 146, Conv::kSelLabel},
    {166, "WizardData", 201, 44, "COSM", 146, Conv::kWizardData},
    {171, "OleVariant", 77, 40, "DDO ", 148},
    {172, "GrouperObject", 201, 28, "DDO ", 146, Conv::kGrouperObject},
    {175, "ActiveX Container", 77, 56, "DDO ", 148},
    {177, "SubVIFromSel Backup", -1, 4, "BKUP", 146},
    {178, "SelList Backup", -1, 4, "BKUP", 146},
    {181, "Combo Box", 81, 64, "DDO ", 148, Conv::kComboBox},
    {184, "MeasurementData", 77, 40, "DDO ", 148},
    {193, "CLStrObject", -1, 5, "GNRC", 146, Conv::kCLStrObject},
    {194, "ZrVariant", 77, 40, "DDO ", 148},
    {195, "Tab Control", 77, 52, "DDO ", 148, Conv::kTabControl},
    {199, "Page", -1, 24, "GNRC", 146, Conv::kPage},
    {200, "Tab Array", 77, 64, "DDO ", 148, Conv::kTabArray},
    {201, "Part", -1, 24, "GNRC", 146},
    {207, "SubPanelControl", 77, 80, "DDO ", 148, Conv::kSubPanelControl},
    {210, "Grid Part", 172, 48, "DDO ", 146, Conv::kGridPart},
    {223, "Time Stamp", 77, 48, "DDO ", 148, Conv::kTimeStamp},
    {224, "Numeric Label", 10, 44, "COSM", 146, Conv::kNumericLabel},
    {225, "Table Control", 233, 72, "DDO ", 148},
    {226, "Digital Table", 77, 72, "DDO ", 148, Conv::kTableControls},
    {230, "Listbox Control", 234, 96, "DDO ", 148, Conv::kListboxControl},
    {231, "Tree Control", 234, 100, "DDO ", 148, Conv::kTreeControl},
    {233, "Base Table Control", 77, 72, "DDO ", 148, Conv::kTableControls},
    // Stored with 20 characters, of which the length byte counts 19.
    {234, "Base Listbox Control", 233, 92, "DDO ", 148, Conv::kBaseListboxControl, 19},
    {238, "Plug-in Control", 77, 60, "DDO ", 148, Conv::kPlugInControl},
    {239, "Radio Buttons", 83, 56, "DDO ", 149, Conv::kRadioButtons},
    {247, "SubVIFromCodeGen Backup", -1, 4, "BKUP", 146},
    {306, "HTML Control", 77, 48, "DDO ", 148},
};
constexpr int32 kClassCount = int32(std::size(kRows));
static_assert(kClassCount == 78);

constexpr int32 Length(const char *text) {
  int32 n = 0;
  while (text[n]) ++n;
  return n;
}

constexpr int32 RowIndex(int32 id) {
  for (int32 i = 0; i < kClassCount; ++i)
    if (kRows[i].id == id) return i;
  return -1;
}

constexpr bool IsKindOfRow(int32 id, int32 ancestor) {
  for (int32 steps = 0; id != -1 && steps <= kClassCount; ++steps) {
    if (id == ancestor) return true;
    id = kRows[RowIndex(id)].parent;
  }
  return false;
}

constexpr bool RowsAreSound() {
  for (int32 i = 0; i < kClassCount; ++i) {
    const ClassRow &row = kRows[i];
    if (row.id <= 4 || row.id >= kClassTableSize || RowIndex(row.id) != i) return false;
    if (Length(row.name) > 31 || Length(row.family) != 4) return false;
    // Every parent chain reaches a root within as many steps as there are classes.
    int32 id = row.id, steps = 0;
    for (; id != -1 && steps <= kClassCount; ++steps) {
      if (RowIndex(id) < 0) return false;
      id = kRows[RowIndex(id)].parent;
    }
    if (id != -1) return false;
    const int32 slots = kBaseSlots + (IsKindOfRow(row.id, kClassDataDisplayObject) ? 2 : 0) +
                        (IsKindOfRow(row.id, kClassCluster) ? 1 : 0);
    if (row.slots != slots) return false;
  }
  return true;
}
static_assert(RowsAreSound(), "every class's parent is a class, chains end, slot counts follow the ancestry");

// Slot 132 of a class with a converter of its own: converts with it (and
// the converters it names next).
template <Conv converter>
int32 StandardizeMethod(ObjHeap heap, int32 object, ObjArg direction, ObjArg, ObjArg, ObjArg, ObjArg) {
  return StandardizeObjectWith(converter, heap, object, int32(direction));
}

template <size_t... i>
constexpr std::array<ObjMethod, sizeof...(i)> StandardizeMethods(std::index_sequence<i...>) {
  return {&StandardizeMethod<Conv(i)>...};
}
constexpr auto kStandardizeMethods = StandardizeMethods(std::make_index_sequence<size_t(Conv::kCount)>());

// Slots 13 and 112 of a class with Load or Unload methods of its own.
constexpr int32 kSlotLoad = 13;
constexpr int32 kSlotUnload = 112;

template <const PanelClassMethod *table, size_t row>
int32 PanelMethod(ObjHeap heap, int32 object, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg) {
  return table[row].method(heap, object);
}
template <const PanelClassMethod *table, size_t... i>
constexpr std::array<ObjMethod, sizeof...(i)> PanelMethods(std::index_sequence<i...>) {
  return {&PanelMethod<table, i>...};
}
constexpr auto kLoadMethods =
    PanelMethods<kPanelClassLoads>(std::make_index_sequence<std::size(kPanelClassLoads)>());
constexpr auto kUnloadMethods =
    PanelMethods<kPanelClassUnloads>(std::make_index_sequence<std::size(kPanelClassUnloads)>());

// The row of the class in a method table, -1 when it has none.
template <size_t n>
constexpr int32 MethodRow(const PanelClassMethod (&table)[n], int32 id) {
  for (size_t i = 0; i < n; ++i)
    if (table[i].classId == id) return int32(i);
  return -1;
}

// The methods of a root class: the shared defaults.
constexpr ObjClass RootClass() {
  ObjClass c{};
  c.info.parent = -1;
  c.slotCount = kBaseSlots;
  for (ObjMethod &m : c.methods) m = &MethodReturnsZero;
  c.methods[kSlotClassInfo] = nullptr;  // slot 0 is `info`
  c.methods[kSlotReturnsOne] = &MethodReturnsOne;
  c.methods[kSlotControllerStub] = &MethodNeverCalled;
  c.methods[kSlotReturns53] = &MethodReturns53;
  c.methods[kSlotReturnsMinusOne] = &MethodReturnsMinusOne;
  c.methods[kSlotEditSelection] = &MethodForwardsToEditSelectionCore;
  c.methods[kSlotClearsThird] = &MethodClearsThirdArgument;
  c.methods[kSlotSetHidden] = &MethodClearsSixthArgument;
  for (int32 slot = kBaseSlots; slot < kMethodSlots; ++slot) c.methods[slot] = &MethodAbsentSlot;
  return c;
}
constexpr ObjClass kNoClass = RootClass();

// A class's methods: its parent's with its own replacements. Descendants
// of "DataDisplayObject" gain slots 146 and 147 (defaults 0), clusters
// slot 148.
constexpr ObjClass MakeClass(int32 index) {
  const ClassRow &row = kRows[index];
  ObjClass c = row.parent == -1 ? RootClass() : MakeClass(RowIndex(row.parent));
  c.info = {};
  const int32 stored = Length(row.name);
  c.info.name[0] = uInt8(row.nameLength >= 0 ? row.nameLength : stored);
  for (int32 i = 0; i < stored; ++i) c.info.name[1 + i] = uInt8(row.name[i]);
  c.info.parent = row.parent;
  c.info.size = row.size;
  c.info.family = uInt32(uInt8(row.family[0])) | uInt32(uInt8(row.family[1])) << 8 |
                  uInt32(uInt8(row.family[2])) << 16 | uInt32(uInt8(row.family[3])) << 24;
  for (int32 slot = c.slotCount; slot < row.slots; ++slot) c.methods[slot] = &MethodReturnsZero;
  c.slotCount = row.slots;
  if (row.converter != Conv::kNone) c.methods[kSlotStandardize] = kStandardizeMethods[size_t(row.converter)];
  if (const int32 own = MethodRow(kPanelClassLoads, row.id); own >= 0) c.methods[kSlotLoad] = kLoadMethods[size_t(own)];
  if (const int32 own = MethodRow(kPanelClassUnloads, row.id); own >= 0)
    c.methods[kSlotUnload] = kUnloadMethods[size_t(own)];
  for (const PanelClassSlotMethod &own : kPanelClassSlotMethods)
    if (own.classId == row.id) c.methods[own.slot] = own.method;
  return c;
}

constexpr auto kClasses = [] {
  std::array<ObjClass, kClassCount> classes{};
  for (int32 i = 0; i < kClassCount; ++i) classes[size_t(i)] = MakeClass(i);
  return classes;
}();

constexpr auto kClassTable = [] {
  std::array<const ObjClass *, kClassTableSize> table{};
  for (const ObjClass *&entry : table) entry = nullptr;
  for (int32 i = 0; i < kClassCount; ++i) table[size_t(kRows[i].id)] = &kClasses[size_t(i)];
  return table;
}();
// Whether one class descends from another, answered with one bit: the
// row of each class id, and each row's ancestors (itself among them) as a
// bit set over the rows.
constexpr int32 kAncestryWords = (kClassCount + 31) / 32;
struct Ancestry {
  std::array<int8, kClassTableSize> rowOf{};  // -1: the id names no class
  std::array<std::array<uInt32, kAncestryWords>, kClassCount> ancestors{};
};
static_assert(kClassCount <= 127, "a row index fits a signed byte");

constexpr Ancestry kAncestry = [] {
  Ancestry a{};
  for (int8 &row : a.rowOf) row = -1;
  for (int32 i = 0; i < kClassCount; ++i) a.rowOf[size_t(kRows[i].id)] = int8(i);
  for (int32 i = 0; i < kClassCount; ++i)
    for (int32 id = kRows[i].id; id != -1; id = kRows[RowIndex(id)].parent) {
      const int32 row = RowIndex(id);
      a.ancestors[size_t(i)][size_t(row / 32)] |= uInt32(1) << (row % 32);
    }
  return a;
}();

constexpr bool AncestryMatchesRows() {
  for (int32 i = 0; i < kClassCount; ++i)
    for (int32 j = 0; j < kClassCount; ++j) {
      const bool bit = (kAncestry.ancestors[size_t(i)][size_t(j / 32)] >> (j % 32)) & 1;
      if (bit != IsKindOfRow(kRows[i].id, kRows[j].id)) return false;
    }
  return true;
}
static_assert(AncestryMatchesRows(), "the ancestry bits follow the parent chains");

bool Descends(int32 classId, int32 ancestorId) {
  if (classId < 0 || classId >= kClassTableSize || ancestorId < 0 || ancestorId >= kClassTableSize) return false;
  const int32 row = kAncestry.rowOf[size_t(classId)], ancestor = kAncestry.rowOf[size_t(ancestorId)];
  if (row < 0 || ancestor < 0) return false;
  return (kAncestry.ancestors[size_t(row)][size_t(ancestor / 32)] >> (ancestor % 32)) & 1;
}
}  // namespace

Bool32 ClassIsKindOf(int32 classId, int32 ancestorId) { return Descends(classId, ancestorId); }

// Asked several times for each object a panel draws: the ancestry is read
// here, beside the table, without a call to ClassIsKindOf.
Bool32 ObjIsKindOf(ObjHeap heap, int32 object, int32 ancestorId) {
  if (!heap || object == 0) return false;
  return Descends(int32(Word(heap, object - kBlockHeader + kBlockClass)), ancestorId);
}

namespace objheap {

const ObjClass *ClassRecord(int32 classId) {
  if (classId < 0 || classId >= kClassTableSize) return nullptr;
  return kClassTable[size_t(classId)];
}

const ObjClass &DispatchClass(int32 classId) {
  const ObjClass *c = kClassTable[size_t(classId)];
  return c ? *c : kNoClass;
}

}  // namespace objheap
