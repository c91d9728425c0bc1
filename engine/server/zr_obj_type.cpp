// The VI-server object type of a panel object: what its class is called
// through a reference. Most classes map to one type by the object-type
// table; a few are told apart by their data type or fields.
//
// Tables, tags and the data-source word of refnum controls are read from
// records the engine does not lay out yet: a Table answers as a table
// without multiple columns (13), a Tag as a plain tag (28), and a refnum
// control whose data type does not decide as one without a data source
// (9).
#include "data/type_heap/type_heap.h"
#include "zr/debug.h"
#include "zr/obj_class.h"
#include "zr/om_id.h"
#include "zr/panel_object.h"
#include "zr/server.h"
#include "zr/strings.h"
#include "zr/type_desc.h"

namespace {
// Rows of the object-type table that name a heap class, in table order:
// {object type, heap class}.
struct TypeRow {
  int16 type;
  int16 heapClass;
};
constexpr TypeRow kTypeRows[] = {
    {4, 9},    {5, 10},   {5, 149},  {5, 13},   {6, 77},   {6, 97},   {6, 100},  {7, 86},   {8, 79},
    {9, 85},   {10, 194}, {11, 91},  {12, 105}, {13, 92},  {14, 82},  {15, 95},  {16, 175}, {17, 80},
    {18, 80},  {19, 87},  {20, 101}, {21, 88},  {22, 94},  {23, 94},  {24, 94},  {25, 94},  {26, 94},
    {27, 81},  {28, 148}, {29, 181}, {30, 83},  {31, 76},  {32, 89},  {33, 88},  {34, 87},  {35, 87},
    {44, 85},  {46, 92},  {47, 184}, {48, 148}, {49, 148}, {50, 85},  {51, 85},  {53, 195}, {54, 199},
    {55, 195}, {56, 127}, {57, 85},  {58, 85},  {59, 85},  {60, 223}, {61, 226}, {62, 225}, {63, 230},
    {64, 230}, {65, 207}, {66, 231}, {67, 85},  {68, 85},  {70, 238}, {71, 238}, {72, 239}, {73, 306},
};

constexpr int32 kNoScriptingClass = 3;
constexpr uInt32 kScaleRotaryColour = 0x10000;
constexpr uInt32 kScaleColour = 0x40000;
constexpr uInt8 kDAQClassName[] = "\x05QJDAQ";

int32 TableType(int32 heapClass) {
  for (const TypeRow &row : kTypeRows)
    if (row.heapClass == heapClass) return row.type;
  return 0;
}

// The data type of a control (names skipped), null when it has none.
const TypeDesc *ControlType(ObjHeap heap, int32 object) {
  const TypeID id = PanelRecord<PanelDDO>(heap, object)->typeId;
  const TypeDesc *td = id ? FindTypeIDTD(heap, id, 0) : nullptr;
  return td ? TDPSkipNames(td) : nullptr;
}

int32 RefnumControlType(ObjHeap heap, int32 object) {
  const TypeDesc *td = ControlType(heap, object);
  if (!td || TDCode(td) != TypeCode::Refnum) return 9;
  const uInt8 *id = RefnumTDOMId(td);
  const uInt16 kind = OMIdKind(id);
  switch (kind) {
    case kRefKindNamed14:
      return 50;
    case kRefKindCom:
      return 51;
    case kRefKindObject:
      return TDGetU16(id, 2) == kObjTypeVI ? 58 : 59;
    default:
      break;
  }
  if (!OMIdIsGenericKind(kind)) return 9;
  if (PStrCmp(OMIdGenClassName(id), kDAQClassName) == 0) return 57;
  switch (kind) {
    case kRefKindGeneric21: return 67;
    case kRefKindGeneric28: return 16471;
    case kRefKindGeneric29: return 16469;
    case kRefKindGeneric26: return 16468;
    default: return 68;  // kind 20
  }
}

int32 RingType(ObjHeap heap, int32 object) {
  const TypeDesc *td = ControlType(heap, object);
  const uInt8 code = td ? TDCode(td) : 0;
  return code >= TypeCode::EB && code <= TypeCode::EL ? 35 : 34;
}

int32 GraphType(ObjHeap heap, int32 object) {
  const int16 style = PanelRecord<PanelGraph>(heap, object)->kind;
  if (style == 3 || style == 4) return 26;
  if (style >= 104 && style <= 106) return 25;
  if (style >= 101 && style <= 199) return 23;
  return 24;
}

int32 ScaleType(ObjHeap heap, int32 object) {
  const uInt32 flags = PanelPartOf(heap, object)->flags;
  if (flags & kScaleRotaryColour) return 69;
  const int32 owner = PanelOwner(heap, object);
  const int32 ownerClass = owner ? PanelObjClass(heap, owner) : 0;
  if (ownerClass == kClassGraphChart) return flags & kScaleColour ? 43 : 42;
  if (ownerClass == kClassSlide) return 52;
  return flags & kScaleColour ? 41 : 40;
}

int32 ClassType(ObjHeap heap, int32 object, int32 depth);

int32 TypeDefinitionType(ObjHeap heap, int32 object, int32 depth) {
  const int32 part = FindPart(heap, object, kPartTypeDefControl, 0);
  return part && depth < 64 ? ClassType(heap, part, depth + 1) : 0;
}

int32 ClassType(ObjHeap heap, int32 object, int32 depth) {
  const int32 heapClass = PanelObjClass(heap, object);
  switch (heapClass) {
    case kClassLabel:
    case kClassNumericLabel:
      return PanelPartOf(heap, object)->partId == kPartNumericText ? 39 : 5;
    case kClassNumeric:
      return 18;
    case kClassRefNum:
      return RefnumControlType(heap, object);
    case kClassRing:
      return RingType(heap, object);
    case kClassStdTable:
      return 13;
    case kClassGraphChart:
      return GraphType(heap, object);
    case kClassPixmap:
      return 3;
    case kClassTypeDefinition:
      return TypeDefinitionType(heap, object, depth);
    case kClassScale:
      return ScaleType(heap, object);
    case kClassTag:
      return 28;
    case kClassTabControl:
      return 55;
    case kClassHTMLControl:
      return 73;
    default:
      return TableType(heapClass);
  }
}
}  // namespace

int32 GetZRObjType(ObjHeap heap, int32 object, int32 subKind, Bool32 complain) {
  switch (subKind) {
    case 1: return 37;
    case 2: return 38;
    case 3: return 16440;
    case 4: return 56;
    default: break;
  }
  if (subKind > 0) {
    DWarn("Invalid ZR object sub type!");
    return 0;
  }
  int32 type = 0;
  if (heap && *heap && object && (*heap)->kind == kObjHeapFrontPanel) type = ClassType(heap, object, 0);
  if (type != 0) return type;
  if (!complain) return 0;
  DInternalWarn("You have added something new to Zorrel & have not added a scripting class for it!");
  return kNoScriptingClass;
}
