// Sorting, binary search and handle object lists.
#pragma once

#include "zr/types.h"

// Compare callbacks: negative, 0 or positive when a sorts before, equal to
// or after b.
typedef int32 (*CompareProcPtr)(const void *a, const void *b);
typedef int32 (*CompareCtxProcPtr)(const void *a, const void *b, void *context);

// In-place ascending sorts (not stable) of count elements of elementSize
// bytes. QSort2 places the elements stride bytes apart and exchanges only
// their first elementSize bytes. Whatever the comparator answers, every
// access stays inside the elements.
ZR_EXPORT void QSort(void *base, int32 count, int32 elementSize, CompareProcPtr compare);
ZR_EXPORT void QSort2(void *base, int32 count, int32 elementSize, int32 stride, CompareProcPtr compare);
ZR_EXPORT void QSortCtx(void *base, int32 count, int32 elementSize, CompareCtxProcPtr compare, void *context);

// Searches an ascending array with compare(key, element): the index of an
// equal element, else -(insertion index) - 1.
ZR_EXPORT int32 BinSearch(const void *base, int32 count, int32 elementSize, const void *key,
                          CompareProcPtr compare);
// Compares two 32-bit integers.
ZR_EXPORT int32 I32Cmp(const void *a, const void *b);

// An ordered list of object pointers in an AZ handle: {i32 count, count
// pointers}; the handle may be larger than needed. A NULL handle is a
// DAbort.
typedef UHandle HObjList;

// Inserts at the index clamped into [0, count]; 0 or the resize error.
ZR_EXPORT [[nodiscard]] MgErr HObjListInsert(HObjList list, void *object, int32 index);
// Removes and returns the pointer at the index clamped into
// [0, count - 1]; NULL for an empty list.
ZR_EXPORT void *HObjListDelete(HObjList list, int32 index);
// The index of the last occurrence of the pointer, -1 when absent.
ZR_EXPORT int32 HObjListSearch(HObjList list, const void *object);
// Removes the last occurrence: 1 when one was removed, else 0.
ZR_EXPORT int32 HObjListSearchDelete(HObjList list, const void *object);
// Moves the pointer to index 0: 1 when moved, 0 when already first or
// absent.
ZR_EXPORT int32 HObjListBringToFront(HObjList list, const void *object);
// Removes the NULL entries, keeping the order of the others, and shrinks
// the handle.
ZR_EXPORT void HCompactObjList(HObjList list);
