// A VI's data spaces and the global compile state.
//
// A data space is a DS handle whose block starts with the 336-byte header
// of zr/exec_abi.h, followed by the VI's data as the data space's type map
// (a cluster descriptor whose first element is the header) lays it out.
// Every VI with code has a main data space; a reentrant VI's clones chain
// from it through the header's next-clone word.
//
// The compile state is what the panel code uses to grow a VI's data space
// when controls are added or changed: it records the data space being laid
// out and the sizes reached so far. It is nestable, used on the main
// thread only, and takes no lock.
#pragma once

#include "zr/objheap.h"
#include "zr/type_desc.h"
#include "zr/vi.h"

// ---------------------------------------------------------------------
// Data spaces

// Binds a data space to its VI: the header's words and bytes, the clone
// chain for a clone, the execution state, the serial number, the done
// occurrence. A null data space or one without a VI is reported (DWarn)
// and answers 1; 2 when its update queue, entry points or done occurrence
// could not be made (what was made is released with the data space).
[[nodiscard]] MgErr InitDataSpace(UHandle ds);
// The smallest data space, the header alone, for a panel-only VI; its type
// map is the VI's (dsTypeDesc). 0, or 2 with the VI left without a data
// space.
[[nodiscard]] MgErr NewVIDataSpace(VI *vi);
// Releases a data space and what it owns (not its type map, which the VI
// or the loaded VI's resources own). A clone leaves its chain; the main
// data space clears the VI's data-space field. unlink removes the
// data space's link for the VI kinds that have one.
void DisposeDataSpace(UHandle ds, bool unlink);

// ---------------------------------------------------------------------
// The global compile state

struct GCompileState {
  int32 depth;          // 0 when not acquired
  UHandle dataSpace;    // the data space being laid out
  UHandle typeMap;      // its type map
  int32 dsSize;         // bytes of the data space laid out so far
  int32 typeMapSize;    // bytes of the type map so far
  int32 elementCount;   // top-level elements of the type map so far
  int16 error;          // non-zero when something failed while laying out
  // Carried over from one state to the next.
  int16 mode;           // 4: areas align at the value's position (see NormaliseDSAreaCluster)
  int32 options;
  int32 alignment;      // alignment of data-space areas, 0 for none
  uInt32 platform;      // the target's four characters, "i386" by default
  GCompileState *outer; // the state this one is nested in
};

// The current state (never null).
GCompileState *GCompile(void);
// Opens a (nested) state: 0, or 2 without memory.
[[nodiscard]] MgErr AcquireGCompile(void);
// Closes the innermost state; unbalanced releases are reported and leave
// the state reset.
void ReleaseGCompile(void);
// Whether acquiring and releasing are written to the debug log.
void GCompileSetTracing(bool on);

// Opens the state on a VI's main data space: 0, 2 without memory, 1 for a
// VI without a data space or type map.
[[nodiscard]] MgErr SetCompileDataSpace(VI *vi);
// Gives the data space and its type map the sizes the state reached and
// closes the state: 0, or 2 when a handle cannot be resized (the state is
// closed either way). A data space that moved gets its pointers into
// itself and its code's entry points rebuilt. Without an open state: DWarn
// and 1.
[[nodiscard]] MgErr FinishDSGlobals(void);
// Lays out again the data space of the VI that owns heap after object was
// created or changed its type: 0; 2 when laying out failed; 1 for a heap
// without a VI or data space, or a VI that is running (its clumps use the
// block, which must not move under them).
[[nodiscard]] MgErr RelayoutDataSpace(ObjHeap heap, int32 object);

// ---------------------------------------------------------------------
// Type descriptors of data-space areas. Each returns a new DS handle, null
// without memory or when the descriptor would pass 65535 bytes.

// The area of a panel value: the "udf" cluster {flg, oRt, eof}, the value
// and its four named copies "dfd", "txd", "old" and "ext".
[[nodiscard]] UHandle MakeDSAreaClusterTD(const TypeDesc *elementTD);
// Repairs the flags and names of an area cluster in place and answers the
// padding the data space needs before the area so that it meets the
// state's alignment (0 without one, or for a descriptor that is no area).
int32 NormaliseDSAreaCluster(TypeDesc *areaTD);
// 2 * count + 7 four-byte elements: four U32, an I32, two U32, then count
// pairs of U32 and I32.
[[nodiscard]] UHandle MakeIndexClusterTD(int32 count);
// A VI's full type map: the header (336 opaque bytes aligned to 4), the
// index cluster for its type list, and a cluster (flag 0x10) of its types
// by ID, a free ID or a type flagged 0x400 replaced by a 4-byte void.
[[nodiscard]] UHandle MakeDSLayoutTD(VI *vi);
// Three one-dimensional I32 arrays of size elements each, then typeTD.
[[nodiscard]] UHandle MakeFixedArraysTD(const TypeDesc *typeTD, int32 size);
// Three four-byte elements of typeTD's code (a cluster's first element's),
// without the unit bit 0x10 for codes 1 to 30.
[[nodiscard]] UHandle MakeTripleTD(const TypeDesc *typeTD);
