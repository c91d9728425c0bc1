// Reference objects: the named objects behind instrument-session refnums
// (refnum kinds 14 and 15) and the refnums of generic classes (kinds 20,
// 21, 26, 28 and 29). A refnum's value is a pointer to its RefObj, which
// is registered by name in one of two sorted lists:
//   list 0  generic-class objects (record kind 5)
//   list 1  instrument sessions (record kind 4 for refnum kind 14,
//           record kind 3 for refnum kind 15)
// Both lists are ordered by names compared without regard to case; equal
// names then compare, for kind 5, the class names without regard to case,
// else the kinds, and two kind-3 records compare their names with regard
// to case. One lock guards both lists. A refnum value is valid only while
// RefObjListIndexOf finds it.
#pragma once

#include "zr/data_copy.h"
#include "zr/thread.h"
#include "zr/type_desc.h"
#include "zr/types.h"

enum : int32 {
  kRefObjKindSession15 = 3,  // refnum kind 15
  kRefObjKindSession14 = 4,  // refnum kind 14
  kRefObjKindGeneric = 5,
};

// Lists of the registry.
enum : int32 {
  kRefObjListGeneric = 0,
  kRefObjListSession = 1,
};

// Records of kinds 3 and 4. The session block belongs to the
// instrument-session manager, which also uses the second word and the two
// last words.
struct RefObj {
  LStrHandle name;
  int32 kind;
  void *session;
  int32 useCount;  // under useMutex
  ThMutex *useMutex;
  int32 second;  // under secondMutex
  ThMutex *secondMutex;
  RefObj *link;  // the chain RefObjRootOf follows
  UHandle owned;
  int32 words[2];
};

// Records of kind 5; name and kind as in RefObj.
struct RefObjGeneric {
  LStrHandle name;
  int32 kind;
  UPtr data;
  LStrHandle className;
  UPtr owned;
  int32 word;
  UHandle ownedHandle;
};

// Finds the record of the name and refnum type, or makes and registers
// one. A null or empty name without allowEmpty gives a null record and 0.
// Records of kinds 3 and 4 gain a use on every intern (a new one holds 2
// afterwards). 1: the type is not a refnum kind the registry holds; 2: no
// memory. Without takeLock the caller holds RefObjLock.
MgErr RefObjIntern(LStrHandle name, RefObj **out, const TypeDesc *type, Bool32 allowEmpty, Bool32 takeLock);
// Removes the record from its list and disposes it; a record that is not
// registered is left alone.
void RefObjDelete(RefObj *record);
// Frees the record and what it owns; the lists are not touched.
void RefObjDispose(RefObj *record);
// 1 when the record is registered, with its position in list 1, else in
// list 0; -1 and 0 when it is not.
Bool32 RefObjListIndexOf(const void *record, Bool32 takeLock, int32 *position);
// The record at the position of list 1 (list nonzero) or list 0; a
// position outside the list reports "Invalid position in list" and gives
// null.
RefObj *RefObjListAt(int32 position, int32 list);
int32 RefObjListCount(int32 list);
// Following the link field: the first record of kind 5, else the last
// record of the chain.
RefObj *RefObjRootOf(RefObj *record);
// Whether the name counts as unnamed: empty, or starting "_unnamedTask<".
bool RefObjNameIsUnnamed(LStrHandle name);
// The name handle of a registered record that has a name (with namedOnly,
// one that is not unnamed); null otherwise. The handle stays the record's.
LStrHandle RefObjName(const void *record, Bool32 namedOnly);
// The name length of a registered record that is not unnamed; 0 otherwise.
int32 RefObjNameLength(const void *record);
// Hands the name of a registered record that is not unnamed, or null, to
// the writer.
typedef void (*RefObjNameWriter)(LStrHandle name, void *writerArg);
void RefObjWriteName(const void *record, RefObjNameWriter writer, void *writerArg);
// Use count of a record of kind 3 or 4; the decrement stops at 0. Both
// answer the new count.
int32 RefObjUseIncrement(RefObj *record);
int32 RefObjUseDecrement(RefObj *record);

// The registry lock (made at engine start or on first intern).
[[nodiscard]] MgErr RefObjRegistryInit(void);
void RefObjLock(void);
void RefObjUnlock(void);
// Disposes every record of both lists, last first, frees the lists and
// destroys the lock.
void RefObjRegistryShutdown(void);

// Routine-table entries of compiled code.
// Slot 358: 1 for a null target or record, or a record that is not
// registered; else the name (unnamed ones too) copied into *target, 0 or
// the copy's error.
extern "C" MgErr RefObjGetName(LStrHandle *target, const void *record, int32 unused);
// Slot 359: RefObjIntern without empty names, under the lock.
extern "C" MgErr RefObjInternSlot(LStrHandle name, RefObj **out, const TypeDesc *type);
// Slots 367 to 369: the name of the refnum left compared with the right
// operand (case flag: with regard to case; swap flag: operands exchanged).
// A missing or unnamed name compares as the empty string.
extern "C" int32 RefObjCompare(const void *left, const void *right, int32 withCase, int32 swap);
extern "C" int32 RefObjCompareString(const void *left, LStrHandle right, int32 withCase, int32 swap);
extern "C" int32 RefObjCompareSubString(const void *left, const ZRSubStringRef *right, int32 withCase, int32 swap);
void FillRefObjRoutineSlots(void **table);

// Slots 360 and 361: resize an existing one-dimensional array of strings
// or of u32 to count elements (its size word included); 1 for a missing
// array or a negative count.
extern "C" MgErr RefObjSizeStringArray(UHandle *array, int32 count);
extern "C" MgErr RefObjSizeU32Array(UHandle *array, int32 count);
// Slots 362 to 365: copy with conversion between a typed value and a
// one-dimensional array of strings or of u32. resetSource gives the string
// array its default (empty) value after the copy.
extern "C" MgErr RefObjToStringArray(const TypeDesc *type, const void *value, UHandle *array);
extern "C" MgErr RefObjFromStringArray(UHandle *array, const TypeDesc *type, void *value, int32 resetSource);
extern "C" MgErr RefObjToU32Array(const TypeDesc *type, const void *value, UHandle *array);
extern "C" MgErr RefObjFromU32Array(UHandle *array, const TypeDesc *type, void *value);
void FillRefObjArrayRoutineSlots(void **table);
