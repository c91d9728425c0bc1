// Comparing the object ids of refnum descriptors. Ids of different kinds
// are incompatible; ids of one kind that name a class compare by class
// name, ignoring case. The class registry that knows derivation and the
// generic flag holds no classes yet, so no class derives from another and
// none is flagged generic.
#include "zr/om_id.h"
#include "zr/strings.h"

int32 OMIdCmp(const uInt8 *a, const uInt8 *b, int32 mode) {
  (void)mode;  // the modes differ only in how the registry relates classes
  const uInt16 kind = OMIdKind(a);
  if (kind != OMIdKind(b)) return 0x4000;
  switch (OMIdFormOfKind(kind)) {
    case OMIdForm::kOneString:
    case OMIdForm::kGeneric:
      return PStrCaseEqual(a + 2, b + 2) ? 0 : 0x40;
    case OMIdForm::kObject:
      return TDGetU16(a, 2) == TDGetU16(b, 2) ? 0 : 0x4000;
    case OMIdForm::kNone:
    case OMIdForm::kCarried:
    case OMIdForm::kElementList:
      return 0;
  }
  return 0x4000;
}

bool OMIdIsGenericClass(const uInt8 *) { return false; }

bool OMIdDerivesFrom(const uInt8 *, const uInt8 *) { return false; }
