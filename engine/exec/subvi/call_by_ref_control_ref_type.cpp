// The type of a strictly typed control reference: the object id a refnum
// descriptor carries for a reference to one panel control, made of the
// control's VI-server object type and its data type. Controls whose value
// a reference cannot type (latched Booleans, strings, pictures, refnums
// of an unnamed class, ...) carry the void type.
#include <cstring>

#include "data/type_heap/type_heap.h"
#include "zr/call_by_ref.h"
#include "zr/memory.h"
#include "zr/obj_class.h"
#include "zr/om_id.h"
#include "zr/panel_object.h"
#include "zr/server.h"

namespace {
constexpr uInt32 kBooleanLatched = 0x20000;
constexpr uInt8 kTypeFlagNoStrictRef = 0x01;
constexpr int32 kMaxNesting = 64;
constexpr uInt8 kVoidType[4] = {4, 0, TypeCode::Void, 0};

const TypeDesc *DataType(ObjHeap heap, int32 object) {
  const TypeID id = PanelRecord<PanelDDO>(heap, object)->typeId;
  return id ? FindTypeIDTD(heap, id, 0) : nullptr;
}

bool HoldsLatchedBoolean(ObjHeap heap, int32 object, int32 depth) {
  if (!object || depth > kMaxNesting) return false;
  if (ObjIsKindOf(heap, object, kClassBoolean)) return (PanelPartOf(heap, object)->flags & kBooleanLatched) != 0;
  switch (PanelObjClass(heap, object)) {
    case kClassCluster: {
      const int32 list = PanelRecord<PanelCluster>(heap, object)->elements;
      const int32 count = list ? *PanelRecord<int32>(heap, list) : 0;
      if (count <= 0) return true;
      for (int32 i = 0; i < count; ++i)
        if (HoldsLatchedBoolean(heap, PanelRecord<int32>(heap, list)[1 + i], depth + 1)) return true;
      return false;
    }
    case kClassArray: {
      const int32 element = PanelRecord<PanelArray>(heap, object)->element;
      return !element || HoldsLatchedBoolean(heap, element, depth + 1);
    }
    case kClassTypeDefinition:
      return HoldsLatchedBoolean(heap, FindPart(heap, object, kPartTypeDefControl, 0), depth + 1);
    default:
      return false;
  }
}

bool UntypedClass(int32 heapClass) {
  switch (heapClass) {
    case kClassString:
    case kClassColorBox:
    case kClassPath:
    case kClassPicture:
    case kClassTag:
    case kClassOleVariant:
    case kClassActiveXContainer:
    case kClassComboBox:
    case kClassZrVariant:
    case kClassSubPanelControl:
    case kClassDigitalTable:
      return true;
    default:
      return false;
  }
}

// A refnum of a class kind whose object id names no class.
bool UnnamedClassRefnum(const TypeDesc *td) {
  td = td ? TDPSkipNames(td) : nullptr;
  if (!td || TDCode(td) != TypeCode::Refnum) return false;
  const uInt8 *id = RefnumTDOMId(td);
  switch (OMIdKind(id)) {
    case kRefKindNamed14:
    case kRefKindCom:
      return OMIdClassLen(id) == 0;
    case kRefKindGeneric21:
    case kRefKindGeneric29:
      return OMIdGenClassName(id)[0] == 0;
    default:
      return false;
  }
}

// Tables are read as without the style bit that would type them: the
// table record is not laid out yet (the object type agrees: 13).
bool Generic(ObjHeap heap, int32 object) {
  const int32 heapClass = PanelObjClass(heap, object);
  return HoldsLatchedBoolean(heap, object, 0) || UntypedClass(heapClass) || heapClass == kClassStdTable ||
         (heapClass == kClassRefNum && UnnamedClassRefnum(DataType(heap, object)));
}

UPtr PlugInClassId(ObjHeap heap, int32 object) {
  const TypeDesc *td = DataType(heap, object);
  td = td ? TDPSkipNames(td) : nullptr;
  if (!td || TDCode(td) != TypeCode::Refnum) return nullptr;
  const uInt8 *id = RefnumTDOMId(td);
  const int32 size = OMIdSize(id, (TDFlags(td) & 0x01) != 0);
  UPtr copy = size > 0 ? AZNewPtr(size_t(size)) : nullptr;
  if (copy) std::memcpy(copy, id, size_t(size));
  return copy;
}
}  // namespace

UPtr ControlRefType(ObjHeap heap, int32 object) {
  if (!heap || !*heap || !object) return nullptr;
  const int32 objectType = GetZRObjType(heap, object, 0, 0);
  if (objectType == 0 || !ObjIsKindOf(heap, object, kClassDataDisplayObject)) return nullptr;
  if (PanelObjClass(heap, object) == kClassPlugInControl) return PlugInClassId(heap, object);

  const TypeDesc *td = Generic(heap, object) ? kVoidType : DataType(heap, object);
  if (!td || (TDFlags(td) & kTypeFlagNoStrictRef)) return nullptr;
  const int32 bodyEnd = TDBodyEnd(td);
  if (bodyEnd < 4) return nullptr;
  UPtr id = AZNewPClr(size_t(4 + bodyEnd));
  if (!id) return nullptr;
  TDPutU16(id, 0, kRefKindObject);
  TDPutU16(id, 2, uInt16(objectType));
  std::memcpy(id + 4, td, size_t(bodyEnd));
  TDPutU16(id + 4, 0, uInt16(bodyEnd));
  id[4 + 3] &= uInt8(~kTDFlagName);
  return id;
}
