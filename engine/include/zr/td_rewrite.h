// Rewriting type descriptors: the Boolean code, copies.
#pragma once

#include "zr/memory.h"
#include "zr/type_desc.h"

// In place: every Boolean becomes code 0x20 or 0x21 (flag byte kept); 1
// when any Boolean was found.
int32 TDSetBooleanCode(TypeDesc *td, int32 code);
// A copy in a new DS pointer block (DSDisposePtr frees it), or null.
TypeDesc *TDDuplicatePtr(const TypeDesc *td);
