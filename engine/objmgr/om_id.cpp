// Sizes and fields of the object ids inside refnum descriptors.
#include "zr/om_id.h"

// Sorts id kinds into a few layouts; the size and class-name readers below branch on the layout,
// not the kind. An unlisted kind becomes kNone and is sized as a bare kind word.
OMIdForm OMIdFormOfKind(uInt16 kind) {
  switch (kind) {
    case 1: case 17: case 18: case 25: return OMIdForm::kCarried;
    case 23: return OMIdForm::kElementList;
    case 8: return OMIdForm::kObject;
    case 6: case 7: case 10: case 11: case 14: case 15: case 24: case 27: return OMIdForm::kOneString;
    case 20: case 21: case 26: case 28: case 29: return OMIdForm::kGeneric;
    default: return OMIdForm::kNone;
  }
}

bool OMIdIsGenericKind(uInt16 kind) { return OMIdFormOfKind(kind) == OMIdForm::kGeneric; }

const uInt8 *RefnumTDOMId(const TypeDesc *td) { return TDPSkipNames(td) + 4; }

int32 OMIdSize(const uInt8 *id, bool classOnly) {
  switch (OMIdFormOfKind(OMIdKind(id))) {
    case OMIdForm::kCarried: return 2 + TDSize(id + 2);
    case OMIdForm::kElementList: return 2 + TDGetU16(id, 2);
    case OMIdForm::kObject: return 4 + TDSize(id + 4);
    case OMIdForm::kOneString: return 2 + PStrPaddedSize(id + 2);
    case OMIdForm::kGeneric: {
      int32 size = 2 + PStrPaddedSize(id + 2);
      // The running size is also the second string's offset: if the first string pads to 6 bytes,
      // the second starts at id + 8.
      if (!classOnly) size += PStrPaddedSize(id + size);
      return size;
    }
    case OMIdForm::kNone: break;
  }
  return 2;
}

int32 OMIdClassLen(const uInt8 *id) {
  const OMIdForm form = OMIdFormOfKind(OMIdKind(id));
  return form == OMIdForm::kOneString || form == OMIdForm::kGeneric ? id[2] : 0;
}

// The result points into the id itself. One-string kinds give null here, although OMIdClassLen
// reports a length for them.
ConstPStr OMIdGenClassName(const uInt8 *id) { return OMIdIsGenericKind(OMIdKind(id)) ? id + 2 : nullptr; }
