// The entry points of one mutation pass: measuring or applying it to a
// descriptor in a buffer, and measuring its size change alone.
#include "data/mutation/mutation_internal.h"
#include "data/type_heap/type_heap.h"
#include "zr/debug.h"
#include "zr/type_mutation.h"

MgErr TypeMutationRun(TypeDesc *td, UPtr *end, bool reverse, bool apply, bool topLevel, uInt32 version,
                      MutationOutcome *out) {
  const int64 room = *end - td;
  MutationWalk walk(end, reverse, apply, version);
  MgErr err = walk.Descriptor(td, room > 0x7FFFFFFF ? 0x7FFFFFFF : int32(room), 0, topLevel, nullptr, out);
  if (!err && apply && !reverse && version < mutation_versions::kClearPadBytes) {
    // What an older version wrote now has the current layout; it must be a
    // sound descriptor before its pad bytes are walked.
    if (TDValidate(td, int32(*end - td), false) != kErrNone) err = kErrFlatTooShort;
    else SetPadBytesToNULL(td);
  }
  if (err) *out = {};
  return err;
}

MgErr TypeMutationCore(TypeDesc *td, UPtr *end, int32 reverse, int32 apply, int32 topLevel, uInt32 version,
                       int32 *changed, int32 *sizeChange, int32 *largestGrowth) {
  if (changed) *changed = 0;
  if (sizeChange) *sizeChange = 0;
  if (largestGrowth) *largestGrowth = 0;
  if (!td || !end || !*end) return kErrArg;
  if (td >= *end) {
    DInternalWarn("Insane type descriptor in TypeMutationCore");
    return kErrArg;
  }
  if (version == 0) version = GetMutationVersion();
  if (version == kCurrentTDVersion) return kErrNone;
  MutationOutcome out;
  if (MgErr err = TypeMutationRun(td, end, reverse != 0, apply != 0, topLevel != 0, version, &out)) return err;
  if (changed) *changed = out.changed ? 1 : 0;
  if (sizeChange) *sizeChange = out.change;
  if (largestGrowth) *largestGrowth = out.largest;
  return kErrNone;
}

int32 TypeMutationSizeChange(const TypeDesc *td, int32 reverse, uInt32 version, int32 *changed) {
  if (changed) *changed = 0;
  // A saturated size word does not say where the descriptor ends.
  if (!td || TDSize(td) == 0xFFFF) return 0;
  TypeDesc *at = const_cast<TypeDesc *>(td);  // measuring writes nothing
  UPtr end = at + TDSize(td);
  int32 change = 0;
  if (TypeMutationCore(at, &end, reverse, 0, 1, version, changed, &change, nullptr) != kErrNone) return 0;
  return change;
}

int32 IsTDCodeF0(const TypeDesc *td) { return td && TDCode(td) == TypeCode::FunctionType ? 1 : 0; }
