// Data spaces: the block that holds a VI's values, described by one
// cluster descriptor, and its stored defaults.
#pragma once

#include "zr/type_desc.h"

// A data-space header object: the value buffer, aligned to the target's
// cache alignment, and the descriptor handle the space was built from.
struct DSHdr {
  uInt32 tag;        // FourCharTag("FAKE") for a buffer this engine made
  int32 size;        // bytes of the buffer in use
  UHandle tdHandle;  // the descriptor handle; null until recorded
  UPtr data;         // the buffer, aligned
  UPtr block;        // the allocation holding it
};
constexpr int32 kDSCacheAlign = 64;

// A cleared buffer of size bytes; null without memory.
[[nodiscard]] DSHdr *NewDSHdrHandle(int32 size);
// Resizes the buffer of a header this engine made (kept bytes stay, new
// ones are cleared); 1 and nothing done for another header, 2 without
// memory.
[[nodiscard]] MgErr DSHdrSetSize(DSHdr *header, int32 size);
void DisposeDSHdr(DSHdr *header);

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
// Fills the cluster at offset start of the block from the stream at
// position; the bytes consumed or a negative value on failure.
int32 BuildDefClustData(UHandle defaults, int32 position, const TypeDesc *cluster, DSHdr *block, int32 start,
                        int32 left, int32 *end, int32 flags);
// 1 when some element, at any depth, holds handles and has neither flag
// 0x10 nor 0x20.
int32 ClusterNeedsElementDefaults(const TypeDesc *cluster);
// Whether the configuration key "autoPreallocate" and the shell's setting
// (configuration token 251) are both on.
int32 AutoPreallocateEnabled(void);
void AutoPreallocateSetShellSetting(bool on);
