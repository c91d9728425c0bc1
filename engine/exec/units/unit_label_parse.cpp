// Checking a control's unit label against a value type, and re-prefixing
// the label when a value is shown with an SI prefix.
#include <cstring>

#include "exec/units/units_internal.h"
#include "zr/debug.h"

// Reads a control's label part into a Pascal buffer, works on that copy and writes it back. The
// check may rewrite the label even when it returns false, since a parse error is marked in the
// text. After a parse error offset and scale are 0, but when only the units differ from the type
// they keep the parsed values.
Bool32 UnitLabelParse(ObjHeap heap, int32 control, int32 label, double *offset, double *scale,
                      const TypeDesc *valueType) {
  bool graphScale = false;
  if (!label) label = UnitLabelPartOf(heap, control, &graphScale);
  uInt8 text[256];
  if (!label || !UnitReadLabelText(heap, label, text)) return false;
  uInt8 checked[256];
  std::memcpy(checked, text, size_t(text[0]) + 1);
  UnitRecord unit;
  const int32 err = UnitLabelCheckText(checked, &unit);
  if (checked[0] != text[0] || std::memcmp(checked + 1, text + 1, text[0]) != 0) UnitWriteLabelText(heap, label, checked);
  if (err) {
    if (offset) *offset = 0;
    if (scale) *scale = 0;
    return false;
  }
  if (offset) *offset = unit.offset;
  if (scale) *scale = unit.scale;
  // Without a type the label has to be free of factors, as an empty one is.
  if (!valueType) return unit.factors.count == 0;
  UnitFactors typeFactors;
  return UnitFactorsOfType(valueType, &typeFactors) && UnitFactorsEqual(&typeFactors, &unit.factors);
}

int32 UnitLabelSetPrefix(ObjHeap heap, int32 control, int32 exponent) {
  bool graphScale = false;
  if (!control || !ObjHeapIsObject(heap, control) || exponent == kUnitNoPrefix) {
    DWarn("Invalid Arguments.");
    return 1;
  }
  const int32 label = UnitLabelPartOf(heap, control, &graphScale);
  uInt8 text[256];
  if (!label || !UnitReadLabelText(heap, label, text)) return 1;
  const int32 result = UnitLabelRePrefix(text, exponent);
  // A nonzero result leaves the label as it was.
  if (result == 0) UnitWriteLabelText(heap, label, text);
  return result;
}
