// Mutating the descriptor a handle holds: the handle grows for the walk
// when it must and ends at the descriptor's final size.
#include <algorithm>

#include "data/mutation/mutation_internal.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/type_mutation.h"

// Walks a descriptor in a resizable handle twice: a measuring pass finds its real size and peak
// growth, then an applying pass edits it in place. Version 0 stands for the current mutation
// version. If applying fails, the handle keeps its old size but not its old bytes.
MgErr MutateTDHandle(UHandle td, int32 reverse, int32 topLevel, uInt32 version, int32 *changed) {
  if (changed) *changed = 0;
  if (!td || !*td) return kErrArg;
  if (version == 0) version = GetMutationVersion();
  if (version == kCurrentTDVersion) return kErrNone;
  const int32 held = AZGetHandleSize(td);
  if (held < 4) return kErrFlatTooShort;
  // Must precede the walk, which drops the alignment word of 0x63 elements.
  if (reverse && topLevel && version < mutation_versions::kOpaqueAlignment) {
    if (MgErr err = TDStoreOpaqueOffsets(td, held)) return err;
  }

  MutationOutcome measured;
  UPtr end = *td + held;
  if (MgErr err = TypeMutationRun(*td, &end, reverse != 0, false, topLevel != 0, version, &measured)) return err;
  const int32 size = measured.originalSize;
  if (size != held && version < kCurrentTDVersion) {
    DPrintf("WARNING:  Type Map Size on Disk is inconsistent with the Type Map Information. Fixed");
    if (MgErr err = AZSetHandleSize(td, size)) return err;
  }
  if (!measured.changed) return kErrNone;

  // The peak can exceed the final change: +4 then -6 needs 4 spare bytes though the result shrinks
  // by 2.
  if (size + measured.largest > AZGetHandleSize(td)) {
    if (MgErr err = AZSetHandleSize(td, size + measured.largest)) return err;
  }
  MutationOutcome applied;
  // Resizing may have moved the block, so the end is taken afresh.
  end = *td + size;
  if (MgErr err = TypeMutationRun(*td, &end, reverse != 0, true, topLevel != 0, version, &applied)) {
    (void)AZSetHandleSize(td, size);  // a shrink; the bytes are of no use now
    return err;
  }
  const int32 final = size + applied.change;
  if (MgErr err = AZSetHandleSize(td, final)) return err;
  // The size word saturates: 70000 is stored as 0xFFFF.
  TDPutU16(*td, 0, uInt16(std::min(final, 0xFFFF)));
  if (changed) *changed = 1;
  return kErrNone;
}

MgErr MutateTDHandleSimple(UHandle td, int32 reverse, int32 topLevel) {
  return MutateTDHandle(td, reverse, topLevel, 0, nullptr);
}
