// Generic lists: a flat array of fixed-size elements behind a 12-byte
// record {capacity, count, element size}, kept in a DS handle. The handle
// functions check the handle and may grow it, then hand the record to the
// fixed functions, which never change the block's size.
//
// Every call states the element size it expects; a size other than the
// stored one, a NULL list and a count outside 0 to capacity are reported
// as internal warnings and answered with the call's neutral result
// (1, 0, -1 or NULL) without touching the list.
#include <cstring>

#include "zr/debug.h"
#include "zr/lists.h"
#include "zr/strings.h"

namespace {

// Elements start this many bytes into the block, so every size computation here adds it once and
// every element address goes through Slot().
constexpr int32 kHeaderSize = int32(sizeof(GnrcListRec));

// A NULL record gives false before any field is read, so callers may pass the result of Record()
// straight in.
bool Matches(const GnrcListRec *r, int32 eltSize) { return r && r->eltSize == eltSize; }
// Reads the record unconditionally, so test Matches() first, as Readable() does.
bool CountSound(const GnrcListRec *r) { return r->count >= 0 && r->count <= r->capacity; }
// A record whose elements may be read: it matches and its count is sound.
bool Readable(const GnrcListRec *r, int32 eltSize) { return Matches(r, eltSize) && CountSound(r); }
GnrcListPtr Record(GnrcList h) { return h ? *h : nullptr; }

// Uses the record's own element size and checks no bounds. An index equal to count gives the end
// of the used elements, which the insertion code relies on. With 4-byte elements, index 3 lies 12
// + 3 * 4 = 24 bytes into the block.
uInt8 *Slot(GnrcListPtr r, int32 index) {
  return reinterpret_cast<uInt8 *>(r) + kHeaderSize + size_t(index) * size_t(r->eltSize);
}

// The size comes from the caller, and a negative one would turn into a huge size_t, hence the
// guard.
void ZeroOut(void *out, int32 eltSize) {
  if (out && eltSize > 0) memset(out, 0, size_t(eltSize));
}

}  // namespace

// Returns NULL for negative arguments, for a block that would exceed INT32_MAX bytes and for a
// failed allocation.
GnrcList GenericListNew(int32 capacity, int32 eltSize) {
  if (capacity < 0 || eltSize < 0) return nullptr;
  // Computed in 64 bits: a capacity of 1,000,000,000 with 4-byte elements needs about 4e9 bytes,
  // which would wrap in int32 and slip past the limit below.
  const int64 bytes = kHeaderSize + int64(capacity) * eltSize;
  if (bytes > INT32_MAX) return nullptr;
  // The count is not set below; it is 0 because the block comes back cleared.
  GnrcList h = reinterpret_cast<GnrcList>(DSNewHClr(size_t(bytes)));
  if (!h) return nullptr;
  (*h)->capacity = capacity;
  (*h)->eltSize = eltSize;
  return h;
}

// Only the block is released. Elements are plain bytes to this code, so whatever they refer to
// must be dealt with by the caller first. A NULL handle counts as success.
MgErr GenericListDispose(GnrcList h) {
  return h ? DSDisposeHandle(reinterpret_cast<UHandle>(h)) : kErrNone;
}

// Makes room only when the list is full, then leaves the insertion itself to
// FixedGenericListInsert(). growBy is the number of slots to add at that moment and is ignored
// while there is still room.
MgErr GenericListInsert(GnrcList h, const void *elt, int32 eltSize, int32 growBy, int32 index) {
  GnrcListPtr r = Record(h);
  if (!Matches(r, eltSize) || !elt) {
    DInternalWarn("NULL or bogus GnrcList in GenericListInsert()");
    return kErrArg;
  }
  if (!CountSound(r)) {
    DInternalWarn("Bad GnrcList nElts in GenericListInsert()");
    return kErrArg;
  }
  if (r->count == r->capacity) {
    // A grow-by below 1 would leave the list full or shrink it under its
    // elements.
    if (growBy < 1) growBy = 1;
    const int64 slots = int64(r->count) + growBy;
    // Rounds the block up to a multiple of 8 bytes. Going from 3 to 4 elements of 4 bytes needs 12
    // + 16 = 28 bytes and asks for 32. The capacity still becomes 4, not what the padding might
    // hold.
    const int64 bytes = (kHeaderSize + slots * eltSize + 7) & ~int64(7);
    if (slots > INT32_MAX || bytes > INT32_MAX) return kErrMemFull;
    // An element taken from the list itself moves with the block.
    const uintptr_t offset = uintptr_t(elt) - uintptr_t(r);
    // Has to be worked out before the resize, while the old address of the block is still the
    // right one to compare with. Only the header and the used elements count as inside.
    const bool inside = uintptr_t(elt) >= uintptr_t(r) && uintptr_t(elt) < uintptr_t(Slot(r, r->count));
    // On failure the function leaves before capacity is raised, so the record never claims slots
    // that the block does not have.
    if (MgErr err = DSSetHandleSize(reinterpret_cast<UHandle>(h), int32(bytes))) return err;
    // The resize may have moved the block, so the record pointer must be fetched from the handle
    // again.
    r = *h;
    if (inside) elt = reinterpret_cast<uInt8 *>(r) + offset;
    r->capacity = int32(slots);
  }
  return FixedGenericListInsert(r, elt, eltSize, index);
}

// Never grows: a full list answers kErrMemFull. It repeats the checks of the handle version
// because it can also be called directly.
MgErr FixedGenericListInsert(GnrcListPtr r, const void *elt, int32 eltSize, int32 index) {
  if (!Matches(r, eltSize) || !elt) {
    DInternalWarn("NULL or bogus FixedGenericList in FixedGenericListInsert()");
    return kErrArg;
  }
  if (!CountSound(r)) {
    DInternalWarn("Bad FixedGenericList nElt in FixedGenericListInsert()");
    return kErrArg;
  }
  if (r->count == r->capacity) return kErrMemFull;
  // An index outside the list is pulled to the nearest end instead of being refused; count itself
  // means append.
  const int32 at = Pin(index, 0, r->count);
  // An element taken from the part that moves up is found one slot later.
  if (uintptr_t(elt) >= uintptr_t(Slot(r, at)) && uintptr_t(elt) < uintptr_t(Slot(r, r->count)))
    elt = static_cast<const uInt8 *>(elt) + eltSize;
  // The ranges overlap, hence memmove. Inserting at 1 into 3 elements moves 2 of them, from slots
  // 1 and 2 to slots 2 and 3.
  memmove(Slot(r, at + 1), Slot(r, at), size_t(r->count - at) * size_t(eltSize));
  memmove(Slot(r, at), elt, size_t(eltSize));
  r->count++;
  return kErrNone;
}

// Matches() fails for a NULL handle as well, so the handle can be dereferenced after it.
Bool32 GenericListDelete(GnrcList h, void *out, int32 eltSize, int32 index) {
  if (!Matches(Record(h), eltSize)) {
    DInternalWarn("NULL or bogus GnrcList in GenericListDelete()");
    return false;
  }
  return FixedGenericListDelete(*h, out, eltSize, index);
}

// Removes one element and, when out is given, hands its bytes over. The index is pinned to the
// list, so on a list with elements a wild index removes the first or last one; callers who need a
// strict index must check it themselves.
Bool32 FixedGenericListDelete(GnrcListPtr r, void *out, int32 eltSize, int32 index) {
  if (!Matches(r, eltSize)) {
    DInternalWarn("NULL or bogus FixedGenericList in FixedGenericListDelete()");
    return false;
  }
  if (r->count <= 0 || r->count > r->capacity) {
    // An empty list is an ordinary case and gives false without a warning; only an impossible
    // count is reported.
    if (r->count != 0) DInternalWarn("Bad FixedGenericList nElt FixedGenericListDelete()");
    ZeroOut(out, eltSize);
    return false;
  }
  const int32 last = r->count - 1;
  const int32 at = Pin(index, 0, last);
  // The element must be copied out before the next line overwrites its slot.
  if (out) memmove(out, Slot(r, at), size_t(eltSize));
  memmove(Slot(r, at), Slot(r, at + 1), size_t(last - at) * size_t(eltSize));
  // After the shift the last slot still holds a stale duplicate, which is cleared. Deleting index
  // 1 of 5 moves 3 elements down, clears slot 4 and leaves a count of 4.
  memset(Slot(r, last), 0, size_t(eltSize));
  r->count = last;
  return true;
}

// A result of 0 can mean an empty list or a refused one; only the warning tells them apart.
int32 GenericListNElts(GnrcList h, int32 eltSize) {
  GnrcListPtr r = Record(h);
  if (!Matches(r, eltSize)) {
    DInternalWarn("NULL or bogus GnrcList in GenericListNElts()");
    return 0;
  }
  return r->count;
}

Bool32 GenericListRetrieveElt(GnrcList h, void *out, int32 eltSize, int32 index) {
  if (!Readable(Record(h), eltSize)) {
    DInternalWarn("NULL or bogus GnrcList in GenericListRetrieveElt()");
    ZeroOut(out, eltSize);
    return false;
  }
  return FixedGenericListRetrieveElt(*h, out, eltSize, index);
}

// Unlike deletion, this does not pin the index: one outside the list gives false and a zeroed out,
// without a warning. With a NULL out the call just tests whether the index exists.
Bool32 FixedGenericListRetrieveElt(GnrcListPtr r, void *out, int32 eltSize, int32 index) {
  if (!Readable(r, eltSize)) {
    DInternalWarn("NULL or bogus FixedGenericList in FixedGenericListRetrieveElt()");
    return false;
  }
  if (index < 0 || index >= r->count) {
    ZeroOut(out, eltSize);
    return false;
  }
  if (out) memmove(out, Slot(r, index), size_t(eltSize));
  return true;
}

// The pointer leads into the handle's block. It goes stale when an insertion grows the list, and
// refers to another element once an insertion or deletion shifts that slot.
void *GenericListEltPtr(GnrcList h, int32 eltSize, int32 index) {
  if (!Readable(Record(h), eltSize)) {
    DInternalWarn("NULL or bogus GnrcList in GenericListEltPtr()");
    return nullptr;
  }
  return FixedGenericListEltPtr(*h, eltSize, index);
}

void *FixedGenericListEltPtr(GnrcListPtr r, int32 eltSize, int32 index) {
  if (!Readable(r, eltSize)) {
    DInternalWarn("NULL or bogus FixedGenericList in FixedGenericListEltPtr()");
    return nullptr;
  }
  return index >= 0 && index < r->count ? Slot(r, index) : nullptr;
}

int32 GenericListSearch(GnrcList h, const void *elt, int32 eltSize) {
  if (!Readable(Record(h), eltSize) || !elt) {
    DInternalWarn("NULL or bogus GnrcList or ep in GenericListSearch()");
    return -1;
  }
  return FixedGenericListSearch(*h, elt, eltSize);
}

// Walks from the end, so among equal elements the one with the highest index wins: searching {7,
// 3, 7} for 7 gives 2.
int32 FixedGenericListSearch(GnrcListPtr r, const void *elt, int32 eltSize) {
  if (!Readable(r, eltSize) || !elt) {
    DInternalWarn("NULL or Bogus FixedGenericList or ep in FixedGenericListSearch()");
    return -1;
  }
  for (int32 i = r->count - 1; i >= 0; --i) {
    if (BlockCmp(Slot(r, i), elt, eltSize) == 0) return i;
  }
  return -1;
}

int32 GenericListSearchEx(GnrcList h, const void *candidate, int32 eltSize, GnrcListCompareProc compare) {
  if (!Readable(Record(h), eltSize) || !candidate || !compare) {
    DInternalWarn("NULL or Bogus GnrcList or candidate in GenericListSearchEx()");
    return -1;
  }
  return FixedGenericListSearchEx(*h, candidate, eltSize, compare);
}

// The callback gets the stored element first and the candidate second. Only a result of 0 matters,
// so it need not define an order. The search runs from the end here too.
int32 FixedGenericListSearchEx(GnrcListPtr r, const void *candidate, int32 eltSize, GnrcListCompareProc compare) {
  if (!Readable(r, eltSize) || !candidate || !compare) {
    DInternalWarn("NULL or Bogus FixedGenericList or candidate in FixedGenericListSearchEx()");
    return -1;
  }
  for (int32 i = r->count - 1; i >= 0; --i) {
    if (compare(Slot(r, i), candidate) == 0) return i;
  }
  return -1;
}

// Checks only for a missing list; element size and count are checked by the search it leads to.
Bool32 GenericListSearchDelete(GnrcList h, const void *elt, int32 eltSize) {
  if (!Record(h)) {
    DInternalWarn("NULL GnrcList in GenericListSearchDelete()");
    return false;
  }
  return FixedGenericListSearchDelete(*h, elt, eltSize);
}

// Removes a single element, the last match: {7, 3, 7} without 7 becomes {7, 3}. The test for a
// negative position is essential, because deletion would pin -1 to 0 and remove the first element.
Bool32 FixedGenericListSearchDelete(GnrcListPtr r, const void *elt, int32 eltSize) {
  const int32 at = FixedGenericListSearch(r, elt, eltSize);
  return at >= 0 && FixedGenericListDelete(r, nullptr, eltSize, at);
}
