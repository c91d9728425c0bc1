// A VI's compiled code: the code block as loaded into code memory, the
// patching of its routine references and relocated words, and its
// activation for a data space. The block's layout is in zr/exec_abi.h.
//
// The code never lies in memory that is writable and executable at once:
// it is written through one view of its memory and runs from another,
// which becomes executable only once activation has written everything.
#pragma once

#include <cstddef>

#include "zr/types.h"

// The code of a VI. The first word is the address the code runs at (the
// data space's code word holds it); the record never moves.
struct VICode {
  uintptr_t address;  // the executable view: where the code runs
  UPtr writable;      // the writable view of the same bytes
  uInt32 length;      // bytes of the code block
  uInt32 mapped;      // bytes of each view (whole pages)
};

// The largest code block accepted.
constexpr size_t kMaxCodeBlockBytes = 0x7FFFFFFF;

// Copies a code block into new code memory, not yet executable: 0, 2 out of
// memory, 74 for an empty block or one past kMaxCodeBlockBytes.
[[nodiscard]] MgErr NewVICode(const uInt8 *bytes, size_t length, VICode **out);
void DisposeVICode(VICode *code);
// Makes the executable view readable and executable; on failure *osError
// receives the system's error number.
[[nodiscard]] bool VICodeMakeExecutable(VICode *code, int32 *osError);

// Applies the patch list at patchList to the code block at code of
// codeLength bytes, the block running where it lies. 0, or 1 when an entry
// was bad (reported and skipped; nothing is written outside the block).
int32 PatchCode(UPtr patchList, UPtr code, int32 codeLength);
// The same for a block written through writable and run at address; the
// patch list lies at patchListOffset in the block.
int32 PatchCodeViews(UPtr writable, uintptr_t address, uInt32 length, uInt32 patchListOffset);

// Activates a VI's code for a data space (its block, as EBP holds it): fills
// header and trailer, patches the code and makes it executable. A block
// with a bad entry marks the data space's VI with kVIBadCodeFlags and stays
// not executable.
void CodeActivate(VICode *code, UPtr dataSpace);

// The routine of routine-table slots 631 to 633: answers 53.
extern "C" int32 NotSupportedRoutine(void);
