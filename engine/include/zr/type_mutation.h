// Type mutation: rewriting a type descriptor between the layout of an
// older engine version and the current one, in place.
//
// Descriptors here are in machine order. Forward (reverse 0) turns a
// descriptor stored by an older version into the current layout; reverse
// (reverse 1) turns a current descriptor into the layout of the older
// version. Versions are engine version words (0x07158001 is this engine),
// compared as unsigned numbers; a version of 0 stands for the mutation
// version, the version of the data being loaded.
//
// Results: 0; 1 for a bad argument, a descriptor that starts at or after
// its end, a refnum kind above 31, a corrupt IVI COM refnum, or a
// descriptor that would grow to 65535 bytes or more (only a top-level
// cluster without a name may saturate its size word at 0xFFFF); 116 for a
// malformed descriptor (a nested size below 4, odd or past its parent, a
// count or a field past the descriptor, nesting deeper than kTDMaxDepth,
// an external-object kind outside 1 to 3). After an error every output is
// cleared.
#pragma once

#include "zr/flatten.h"
#include "zr/type_desc.h"

// This engine's version: the one its descriptors and flattened data have.
constexpr uInt32 kCurrentTDVersion = kFlattenVersion;

// The mutation version: read it, set it (the previous value is returned),
// reset it to the current version (which is returned).
ZR_EXPORT uInt32 GetMutationVersion(void);
ZR_EXPORT uInt32 SetMutationVersion(uInt32 version);
ZR_EXPORT uInt32 ResetMutationVersion(void);

// 1 when data stored at the version must be converted after its
// descriptors are mutated: below 0x05106016, and 0x06002001 to 0x06002021.
ZR_EXPORT int32 VersionNeedsDataMutation(uInt32 version);

// 1 when the descriptor's code is 0xF0 (a function type).
ZR_EXPORT int32 IsTDCodeF0(const TypeDesc *td);

// One pass over the descriptor at td, whose valid bytes end at *end. With
// apply 0 it only measures: *changed, the net change of the size in bytes
// (*sizeChange) and the largest temporary growth while walking
// (*largestGrowth, never negative). With apply 1 it rewrites the
// descriptor in place, moves the bytes after it up to *end along and moves
// *end by the size change; the buffer must hold *end + largest growth.
ZR_EXPORT [[nodiscard]] MgErr TypeMutationCore(TypeDesc *td, UPtr *end, int32 reverse, int32 apply, int32 topLevel,
                                               uInt32 version, int32 *changed, int32 *sizeChange,
                                               int32 *largestGrowth);

// Mutates the descriptor an AZ handle holds: measures, enlarges the handle
// when the walk needs room, applies, and sets the handle and the size word
// to the final size. *changed (when given) says whether anything changed.
// A failure to resize returns the memory error with the handle unchanged.
ZR_EXPORT [[nodiscard]] MgErr MutateTDHandle(UHandle td, int32 reverse, int32 topLevel, uInt32 version,
                                             int32 *changed);
// The same at the mutation version, without the changed output.
ZR_EXPORT [[nodiscard]] MgErr MutateTDHandleSimple(UHandle td, int32 reverse, int32 topLevel);

// The size change mutation would make (measure only; the descriptor is
// taken as top level and ends where its size word says). 0 with *changed
// 0 after an error and for a saturated size word, which gives no end.
ZR_EXPORT int32 TypeMutationSizeChange(const TypeDesc *td, int32 reverse, uInt32 version, int32 *changed);

// Moves the class name of an IVI COM refnum descriptor (kinds 10 and 15)
// between the older layout {kind, type-library name, class name} and the
// current one {kind, class name, u16 offset of the type-library name from
// the descriptor's start, type-library name}; Pascal strings padded to
// even, the descriptor's own name (or any other tail) carried along.
// Forward grows by 2 bytes, reverse shrinks by 2; the bytes after the
// descriptor up to *end move with it and *end moves; the size word is
// updated. 1 when the strings or the offset word are inconsistent.
ZR_EXPORT [[nodiscard]] MgErr MutateIVICOMRefNum(TypeDesc *td, UPtr *end, int32 reverse, int32 *sizeChange);
