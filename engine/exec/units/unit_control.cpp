// The unit of a control and the conversion of its values between the unit
// of its label and base units. Every call parses into a record of its own:
// conversions asked for by outside threads share no parse state.
#include "exec/units/units_internal.h"
#include "zr/obj_class.h"
#include "zr/panel_object.h"

namespace {

// Relies on the unit type codes forming one unbroken range.
bool IsUnitCode(int32 code) { return code >= TypeCode::SGLUnit && code <= TypeCode::CXTUnit; }

}  // namespace

// Returns the label object, or 0 if any step fails. The outputs are optional and are written only
// at the end, so on failure they keep what the caller put there.
int32 UnitGetControlUnit(ObjHeap heap, int32 control, double *offset, double *scale, int32 *typeCode,
                         int32 *labelWord, int32 *prefixExponent) {
  bool graphScale = false;
  const TypeDesc *valueType = nullptr;
  // Graph and scale objects skip the value type lookup, so their numbers are treated as DBL.
  int32 code = TypeCode::DBL;
  if (!ObjHeapIsObject(heap, control)) return 0;
  if (!ObjIsKindOf(heap, control, kClassGraphChart) && !ObjIsKindOf(heap, control, kClassScale)) {
    valueType = UnitControlValueType(heap, control);
    if (!valueType || !IsUnitCode(TDCode(valueType))) return 0;
    code = TDCode(valueType);
  }
  const int32 label = UnitLabelPartOf(heap, control, &graphScale);
  if (!label || (!graphScale && !valueType)) return 0;
  uInt8 text[256];
  if (!UnitReadLabelText(heap, label, text)) return 0;
  UnitRecord unit;
  int32 prefix = kUnitNoPrefix;
  if (UnitParseLabelText(text, &unit, &prefix) != 0) return 0;
  if (!graphScale) {
    UnitFactors typeFactors;
    // A label that parses but has other base factors than the control's type is refused, since
    // converting by it would give wrong numbers. Graph scales have no value type to compare with.
    if (!UnitFactorsOfType(valueType, &typeFactors) || !UnitFactorsEqual(&typeFactors, &unit.factors)) return 0;
  }
  if (offset) *offset = unit.offset;
  if (scale) *scale = unit.scale;
  if (typeCode) *typeCode = code;
  if (labelWord) *labelWord = int32(PanelPartOf(heap, label)->flags);
  if (prefixExponent) *prefixExponent = prefix;
  return label;
}

// Not free of side effects: reading the label can write a fitted text back to it.
Bool32 UnitsCompatible(ObjHeap heap, int32 control) {
  return UnitGetControlUnit(heap, control, nullptr, nullptr, nullptr, nullptr, nullptr) != 0;
}

// On failure dest and prefixExponent are left untouched. The direction is passed on unchanged, and
// the type code tells the conversion how to read source and write dest.
Bool32 UnitConvertWithPrefix(ObjHeap heap, int32 control, const void *source, Bool32 direction, void *dest,
                             int32 *prefixExponent) {
  double offset = 0, scale = 1;
  int32 typeCode = 0;
  if (!UnitGetControlUnit(heap, control, &offset, &scale, &typeCode, nullptr, prefixExponent)) return false;
  UnitApplyScaleOffset(source, direction, dest, typeCode, offset, scale);
  return true;
}

Bool32 UnitConvertNumbers(ObjHeap heap, int32 control, const void *source, Bool32 direction, void *dest) {
  return UnitConvertWithPrefix(heap, control, source, direction, dest, nullptr);
}
