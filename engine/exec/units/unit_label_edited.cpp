// The reaction of a numeric control to an edited unit label: the label is
// checked and marked, and either the control's type has to change to the
// label's units or the conversion its scale shows values with follows the
// new unit.
#include <cstring>

#include "exec/units/units_internal.h"
#include "zr/debug.h"
#include "zr/exec_abi.h"
#include "zr/memory.h"
#include "zr/obj_class.h"
#include "zr/panel_core.h"
#include "zr/panel_object.h"
#include "zr/vi.h"
#include "zr/window_ops.h"

namespace {

constexpr int32 kBackupScale = -1004;
constexpr int16 kPartScale = 17;
// The display conversion in the scale's private data (its multiplier and
// offset: the number shown for a value v is v x multiplier + offset).
constexpr int32 kScaleMultiplier = 40;
constexpr int32 kScaleOffset = 48;
constexpr int32 kScaleConversionEnd = 56;

bool VIIsRunning(ObjHeap heap) {
  const VI *vi = ObjHeapOwnerVI(heap);
  return vi && ExecStateIsRunning(vi->execState);
}

// The scale whose private data holds the control's display conversion:
// the control itself for a graph's scale, else its part 17.
int32 ConversionScaleOf(ObjHeap heap, int32 control, bool graphScale) {
  const int32 scale = graphScale ? control : FindPart(heap, control, kPartScale, 0);
  if (!scale || !ObjIsKindOf(heap, scale, kClassScale) ||
      GetObjSize(heap, scale) < int32(offsetof(PanelScale, priv) + sizeof(PanelDSPlace)))
    return 0;
  return scale;
}

// The address of the display conversion in the data space, or NULL when
// the scale has no private data that holds it.
uInt8 *ConversionOf(ObjHeap heap, int32 scale) {
  const UHandle ds = GetFPHeapDataSpace(heap);
  if (!ds) return nullptr;
  const int32 dso = PanelRecord<PanelScale>(heap, scale)->priv.dsOffset;
  if (dso < ZR_DS_HEADER_SIZE || dso > DSGetHandleSize(ds) - kScaleConversionEnd) return nullptr;
  return *ds + dso;
}

// Moves the display conversion from the unit of the label's saved text
// (base units without one) to the label's new unit.
void UpdateDisplayConversion(ObjHeap heap, int32 control, int32 label, bool graphScale, const UnitRecord &unit) {
  const int32 scale = ConversionScaleOf(heap, control, graphScale);
  if (!scale || !ConversionOf(heap, scale)) {
    DInternalWarn("Unable to find private data.");
    return;
  }
  (void)oPrivateDataBackup(heap, scale, kBackupScale, 0);
  uInt8 *conversion = ConversionOf(heap, scale);  // the backup may move the data space
  if (!conversion) return;
  double multiplier, offset;
  std::memcpy(&multiplier, conversion + kScaleMultiplier, 8);
  std::memcpy(&offset, conversion + kScaleOffset, 8);
  multiplier /= unit.scale;
  offset -= unit.offset;
  uInt8 savedText[256];
  UnitRecord saved;
  if (UnitSavedLabelIsOf(heap, label) && UnitSavedLabel(nullptr, nullptr, savedText) &&
      UnitParseLabelText(savedText, &saved, nullptr) == 0) {
    multiplier *= saved.scale;
    offset += saved.offset;
  }
  std::memcpy(conversion + kScaleMultiplier, &multiplier, 8);
  std::memcpy(conversion + kScaleOffset, &offset, 8);
}

// The text the label gets back when a type change is refused: the saved
// label when it is this label's, else the units of the control's type.
void RestoreLabelText(ObjHeap heap, int32 label, const UnitFactors &typeFactors, PStr text) {
  if (UnitSavedLabelIsOf(heap, label) && UnitSavedLabel(nullptr, nullptr, text)) return;
  UnitBaseLabel(&typeFactors, text);
}

}  // namespace

int32 UnitLabelEdited(ObjHeap heap, int32 control) {
  bool graphScale = false;
  const int32 label = UnitLabelPartOf(heap, control, &graphScale);
  uInt8 text[256];
  if (!label || !UnitReadLabelText(heap, label, text)) return 0;
  uInt8 checked[256];
  std::memcpy(checked, text, size_t(text[0]) + 1);
  UnitRecord unit;
  const int32 err = UnitLabelCheckText(checked, &unit);
  int32 flags = 0;
  if (checked[0] != text[0] || std::memcmp(checked + 1, text + 1, text[0]) != 0)
    flags |= UnitWriteLabelText(heap, label, checked);
  if (err) {
    // The label keeps its '?' mark until the user mends it; the type and
    // the display conversion stay as they were.
    WBeep();
    oInval(heap, control, 1);
    return flags;
  }
  UnitFactors typeFactors = {0, {}};
  if (!graphScale) {
    const TypeDesc *valueType = UnitControlValueType(heap, control);
    const bool unitType = valueType && UnitFactorsOfType(valueType, &typeFactors);
    const bool typeChange = unitType ? !UnitFactorsEqual(&typeFactors, &unit.factors) : unit.factors.count != 0;
    if (typeChange) {
      if (VIIsRunning(heap)) {
        // A running VI's types cannot change: the edit is refused.
        WBeep();
        RestoreLabelText(heap, label, typeFactors, text);
        flags |= UnitWriteLabelText(heap, label, text);
        oInval(heap, control, 1);
        return flags;
      }
      if (UnitBaseLabel(&unit.factors, text) > 255) DAbort("Base unit string is too long.");
      return flags | UnitWriteLabelText(heap, label, text) | kUnitEditTypeChange;
    }
  }
  UpdateDisplayConversion(heap, control, label, graphScale, unit);
  oInval(heap, control, 1);
  return flags | kUnitEditApplied;
}
