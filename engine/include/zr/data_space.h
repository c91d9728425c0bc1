// Data spaces: the block that holds a VI's values, described by one
// cluster descriptor, and its stored defaults.
#pragma once

#include <cstddef>

#include "zr/exec_abi.h"
#include "zr/type_desc.h"

// An aligned buffer ('FAKE'): a zero-filled block from the DS zone whose
// data starts at the alignment asked for. Its first word is the data
// pointer, so the record passes wherever a handle is expected. The fields
// are those of zr/exec_abi.h; the descriptor handle of a data space built
// in one follows them.
struct DSHdr {
  UPtr data;          // the aligned start in raw
  DSHdr *self;        // the record itself
  uInt32 tag;         // FourCharTag("FAKE")
  UPtr raw;           // the zero-filled block
  int32 size;         // logical size in bytes
  int32 alignment;    // a power of two; 0: not set up
  int32 capacity;     // bytes usable from raw's start: size + alignment at allocation
  UHandle tdHandle;   // the descriptor handle; null until recorded
};
static_assert(offsetof(DSHdr, data) == ZR_FAKE_DATA && offsetof(DSHdr, self) == ZR_FAKE_SELF);
static_assert(offsetof(DSHdr, tag) == ZR_FAKE_TAG && offsetof(DSHdr, raw) == ZR_FAKE_RAW);
static_assert(offsetof(DSHdr, size) == ZR_FAKE_SIZE && offsetof(DSHdr, alignment) == ZR_FAKE_ALIGNMENT);
static_assert(offsetof(DSHdr, capacity) == ZR_FAKE_CAPACITY && offsetof(DSHdr, tdHandle) == ZR_FAKE_TYPE_DESC);
static_assert(sizeof(DSHdr) == ZR_FAKE_RECORD_SIZE);
constexpr uInt32 kTagFAKE = FourCharTag("FAKE");

// A set-up buffer of size bytes aligned to the code generator's cache
// alignment (1 when that is 0); null without memory.
[[nodiscard]] DSHdr *NewDSHdrHandle(int32 size);
// Sets up a cleared record: 1 when it is set up already (left as it is) or
// the alignment is 0 or not a power of two, 2 without memory; a record that
// could not be set up is left cleared.
[[nodiscard]] MgErr DSHdrInit(DSHdr *header, int32 alignment, int32 size);
// Resizes a set-up 'FAKE' buffer (1 for anything else). Growing within the
// capacity keeps the data in place (the new bytes cleared); otherwise, and
// always when shrinking, the data moves to a new block (2 without memory,
// the old block kept).
[[nodiscard]] MgErr DSHdrSetSize(DSHdr *header, int32 size);
// The size of a 'FAKE' buffer, 0 for anything else.
int32 DSHdrGetSize(const DSHdr *header);
// Frees a 'FAKE' buffer and its record: 0; 1 for anything else.
MgErr DSHdrDispose(DSHdr *header);

// The defaults stream of a data space: the flattened values of the
// elements whose flag 0x20 says they have a default of their own and whose
// flag 0x08 says it differs from their type's default, depth-first in
// element order. flags are the flatten flags; bit 2 (0x04) stores every
// element flagged 0x20. *out gets the stream (an AZ handle) or null when
// nothing is stored; flag 0x08 of the cluster says the same. 0 or 2.
[[nodiscard]] MgErr BuildDefaultsFromDS(TypeDesc **td, const uInt8 *const *data, int32 flags, UHandle *out);
// A new data space filled with its defaults from the stream (null: every
// element has its type's default); null on failure, leaving nothing.
[[nodiscard]] DSHdr *NewDefaultClusterDataSpace(TypeDesc **td, UHandle defaults, int32 flags);
// The same defaults written into cleared data of DataSize(*td) bytes that
// the caller owns (a data-space handle's block): sets flag 0x10 of the
// cluster as the data says, and returns the offset where the last element
// ends, or -1 after a failure, with every handle placed freed again.
[[nodiscard]] int32 FillDefaultClusterData(TypeDesc **td, UHandle defaults, int32 flags, uInt8 *data);
// Fills the cluster at offset start of the block from the stream at
// position; the bytes consumed or a negative value on failure. A stream
// that ends inside an element is reported and that element keeps its
// type's default; a stored element after the stream ran out fails.
int32 BuildDefClustData(UHandle defaults, int32 position, const TypeDesc *cluster, DSHdr *block, int32 start,
                        int32 left, int32 *end, int32 flags);
// 1 when some element, at any depth, holds handles and has neither flag
// 0x10 nor 0x20.
int32 ClusterNeedsElementDefaults(const TypeDesc *cluster);
// Whether the configuration key "autoPreallocate" and the shell's setting
// (configuration token 251) are both on.
int32 AutoPreallocateEnabled(void);
void AutoPreallocateSetShellSetting(bool on);
