// Locked flat views of values, for external code that expects plain C
// pointers: the string and array handles inside a value are replaced in
// place by pointers to their data, and put back afterwards.
//
// The handle list is a DS handle {i32 count, handles...} sized by the
// caller for every handle the value owns (CountHandles, data/primitives.h).
// LockFlat appends each replaced handle; before UnlockUnflat the caller
// sets the count back to 0 and UnlockUnflat reads the handles in the same
// order, counting them again. A list with too little room is never written
// past: the handles that do not fit stay in the value, on both walks.
//
// The view is valid only while nothing else touches the value: lock, call
// the external code and unlock on the same thread.
#pragma once

#include "zr/type_desc.h"

// datum: the value; copy: a buffer laid out like it that receives the
// pointers and the flat parts too (or null); the value's descriptor is at
// tdOffset of the descriptor block *tdBase. Returns the pointer stored for
// a string or array, the bytes copied for flat data, else 0.
ZR_EXPORT uintptr_t LockFlat(void *datum, void *copy, TypeDesc **tdBase, int32 tdOffset, UHandle list);
// Puts the handles back (and copies flat parts back from copy, when given).
ZR_EXPORT void UnlockUnflat(void *datum, void *copy, TypeDesc **tdBase, int32 tdOffset, UHandle list);
