// Small containers of the engine that answer status codes and never throw.
//
// Generic lists (`GnrcList`): a flat array of fixed-size elements in one
// DS handle, {i32 capacity, i32 count, i32 element size, elements}. The
// GenericList functions work on the handle and may grow it; the
// FixedGenericList functions work on the record itself and never change
// its size. Every call names the element size, and a size that differs
// from the stored one marks the list as bogus. Bogus lists are reported
// as internal warnings and answered with the neutral result of the call.
//
// `PtrList` and `ParamList`: ordered lists for the engine's class code
// over a growable element array {begin, end, capacity end}. A PtrList
// holds elements by value (pointers it does not own, or plain records);
// a PtrList whose elements are PtrLists owns them. A ParamList holds one
// reference to each of its reference-counted objects.
#pragma once

#include <new>
#include <type_traits>

#include "zr/memory.h"
#include "zr/types.h"

// ---------------------------------------------------------------------
// Generic lists

struct GnrcListRec {
  int32 capacity;  // element slots the block holds
  int32 count;     // elements in use, 0 <= count <= capacity
  int32 eltSize;   // bytes per element, fixed at creation
  // capacity x eltSize bytes of elements follow
};
static_assert(sizeof(GnrcListRec) == 12);
static_assert(offsetof(GnrcListRec, count) == 4 && offsetof(GnrcListRec, eltSize) == 8);
typedef GnrcListRec *GnrcListPtr;
typedef GnrcListPtr *GnrcList;

// compare(element, candidate): 0 when the element matches.
typedef int32 (*GnrcListCompareProc)(const void *element, const void *candidate);

// A zero-filled list of the given capacity, count 0; NULL when memory is
// exhausted or the sizes are negative or too large.
ZR_EXPORT GnrcList GenericListNew(int32 capacity, int32 eltSize);
ZR_EXPORT MgErr GenericListDispose(GnrcList h);  // 0 for NULL

// Inserts a copy of the element at index pinned into [0, count] (a
// negative index inserts first, one past the end appends). The handle
// form grows a full list by growBy slots (at least 1). 0; 1 for a bogus
// list, a bad count or a NULL element; 2 when a fixed list is full or the
// handle cannot grow.
ZR_EXPORT [[nodiscard]] MgErr GenericListInsert(GnrcList h, const void *elt, int32 eltSize, int32 growBy, int32 index);
ZR_EXPORT [[nodiscard]] MgErr FixedGenericListInsert(GnrcListPtr r, const void *elt, int32 eltSize, int32 index);

// Removes the element at index pinned into [0, count - 1], copying it to
// out when out is not NULL: 1 when an element was removed. On an empty
// list out is zero-filled and the result is 0. The block never shrinks.
ZR_EXPORT Bool32 GenericListDelete(GnrcList h, void *out, int32 eltSize, int32 index);
ZR_EXPORT Bool32 FixedGenericListDelete(GnrcListPtr r, void *out, int32 eltSize, int32 index);

ZR_EXPORT int32 GenericListNElts(GnrcList h, int32 eltSize);  // 0 for a bogus list

// Copies element index (0 <= index < count, no pinning) to out when out is
// not NULL: 1. Otherwise 0 with out zero-filled (the handle form also
// zero-fills out for a bogus list).
ZR_EXPORT Bool32 GenericListRetrieveElt(GnrcList h, void *out, int32 eltSize, int32 index);
ZR_EXPORT Bool32 FixedGenericListRetrieveElt(GnrcListPtr r, void *out, int32 eltSize, int32 index);

// The address of element index inside the block, valid until the block
// moves or changes; NULL outside 0 <= index < count.
ZR_EXPORT void *GenericListEltPtr(GnrcList h, int32 eltSize, int32 index);
ZR_EXPORT void *FixedGenericListEltPtr(GnrcListPtr r, int32 eltSize, int32 index);

// Searches from the last element down: the highest index whose element
// equals elt byte for byte (Search) or for which compare answers 0
// (SearchEx); -1 when none does.
ZR_EXPORT int32 GenericListSearch(GnrcList h, const void *elt, int32 eltSize);
ZR_EXPORT int32 FixedGenericListSearch(GnrcListPtr r, const void *elt, int32 eltSize);
ZR_EXPORT int32 GenericListSearchEx(GnrcList h, const void *candidate, int32 eltSize, GnrcListCompareProc compare);
ZR_EXPORT int32 FixedGenericListSearchEx(GnrcListPtr r, const void *candidate, int32 eltSize,
                                         GnrcListCompareProc compare);

// Removes the element Search finds: 1 when one was removed.
ZR_EXPORT Bool32 GenericListSearchDelete(GnrcList h, const void *elt, int32 eltSize);
ZR_EXPORT Bool32 FixedGenericListSearchDelete(GnrcListPtr r, const void *elt, int32 eltSize);

// ---------------------------------------------------------------------
// The element array under PtrList and ParamList

// Where an element array takes its memory from: an allocation that answers
// NULL when refused, and its release. The zones' pointer blocks by
// default; tests give a list their own to make chosen requests fail.
struct ListMemory {
  UPtr (*allocate)(size_t size);
  MgErr (*release)(UPtr block);
};
inline constexpr ListMemory kZoneListMemory{&AZNewPtr, &AZDisposePtr};

// The array record: elements packed from begin to end, room up to
// capacityEnd. All three are NULL until the first element arrives.
struct ElementArray {
  uInt8 *begin;
  uInt8 *end;
  uInt8 *capacityEnd;
};

// How a list treats its elements. copy makes an element in a raw slot
// from another one (0 or 2); destroy ends one. Both NULL for elements that
// are plain bytes.
struct ElementOps {
  int32 size;
  MgErr (*copy)(void *slot, const void *from);
  void (*destroy)(void *slot);
};

// compare(key, element address, user data): negative, 0 or positive when
// the key sorts before, equal to or after the element.
typedef int32 (*PtrListCompareProc)(const void *key, const void *element, void *userData);

// An empty array record; NULL when memory is exhausted.
[[nodiscard]] ElementArray *ElementArrayNew(const ListMemory &memory);
// Frees the storage and the record; the elements must be gone already.
void ElementArrayFree(ElementArray *array, const ListMemory &memory);
int32 ElementArrayCount(const ElementArray *array, int32 size);     // 0 for NULL
int32 ElementArrayCapacity(const ElementArray *array, int32 size);  // 0 for NULL
// Inserts a copy of *value at position (0 to count): the elements from
// there on move up one slot. A full array moves to new storage of
// count + max(count, 1) slots. value may name an element of the array
// itself. 0; 2 when memory is exhausted or the copy fails, and then the
// array holds what it held.
[[nodiscard]] MgErr ElementArrayInsert(ElementArray *array, const ElementOps &ops, int32 position, const void *value,
                                       const ListMemory &memory);
// Takes out the slot at position (0 to count - 1) without ending its
// element: the elements after it move down one.
void ElementArrayErase(ElementArray *array, int32 size, int32 position);
// The address of slot index.
inline uInt8 *ElementArraySlot(const ElementArray *array, int32 size, int32 index) {
  return array->begin + size_t(index) * size_t(size);
}

// The PtrList operations on an array record (NULL: a list whose record
// could not be made; it answers 2 to Insert and is empty otherwise).
[[nodiscard]] MgErr PtrListInsert(ElementArray *array, const void *value, int32 index, const ElementOps &ops,
                                  const ListMemory &memory);
Bool32 PtrListRemoveAt(ElementArray *array, int32 index, const ElementOps &ops);
uInt8 *PtrListAt(const ElementArray *array, int32 index, const ElementOps &ops);
int32 PtrListIndexOfKey(const ElementArray *array, const void *key, const ElementOps &ops);
int32 PtrListBinarySearch(const ElementArray *array, const void *key, PtrListCompareProc compare, void *userData,
                          const ElementOps &ops);
// A new record holding copies of the elements; NULL when memory is
// exhausted (nothing is left behind) or when source is NULL.
[[nodiscard]] ElementArray *PtrListCopy(const ElementArray *source, const ElementOps &ops, const ListMemory &memory);
// Ends every element, then frees the storage and the record.
void PtrListDispose(ElementArray *array, const ElementOps &ops, const ListMemory &memory);

// How a ParamList counts references on its objects.
struct RefOps {
  void (*addRef)(void *object);
  void (*release)(void *object);
};

// The ParamList operations on an array record (NULL: no array, answered
// with 2 by Insert and RemoveAt).
[[nodiscard]] MgErr ParamListInsert(ElementArray *array, void *object, int32 index, const RefOps &ops,
                                    const ListMemory &memory);
[[nodiscard]] MgErr ParamListRemoveAt(ElementArray *array, int32 index, const RefOps &ops);
void *ParamListAt(const ElementArray *array, int32 index);
void ParamListDispose(ElementArray *array, const RefOps &ops, const ListMemory &memory);

// ---------------------------------------------------------------------
// PtrList

template <class T, const ListMemory &Memory = kZoneListMemory>
class PtrList;

template <class T>
struct PtrListElement {
  static_assert(std::is_trivially_copyable_v<T>, "a PtrList stores plain values or owned PtrLists");
  static constexpr ElementOps kOps{int32(sizeof(T)), nullptr, nullptr};
};
template <class U, const ListMemory &M>
struct PtrListElement<PtrList<U, M>> {
  static constexpr ElementOps kOps{int32(sizeof(PtrList<U, M>)), &PtrList<U, M>::CopyAsElement,
                                   &PtrList<U, M>::DestroyAsElement};
};

// An ordered list of values of T. Indices count from 0; n is Count().
// When T is itself a PtrList, the list owns its sub-lists: Insert stores a
// copy of the given one, removal and destruction end them.
template <class T, const ListMemory &Memory>
class PtrList {
 public:
  PtrList() : array_(ElementArrayNew(Memory)) {}
  // Copies hold the same values (pointers are copied, not what they name;
  // owned sub-lists are copied). A copy that runs out of memory is left
  // without an array, as if its construction had failed.
  PtrList(const PtrList &other) : array_(PtrListCopy(other.array_, kOps, Memory)) {}
  PtrList &operator=(const PtrList &other) {
    if (this != &other) {
      PtrListDispose(array_, kOps, Memory);
      array_ = PtrListCopy(other.array_, kOps, Memory);
    }
    return *this;
  }
  ~PtrList() { PtrListDispose(array_, kOps, Memory); }

  // Stores value before index (-1 or n: at the end). 0; 1 when index < -1
  // or index > n; 2 when memory is exhausted (the list is unchanged).
  [[nodiscard]] MgErr Insert(const T &value, int32 index) {
    return PtrListInsert(array_, &value, index, kOps, Memory);
  }
  // 1 when 0 <= index < n and the element was removed, else 0.
  Bool32 RemoveAt(int32 index) { return PtrListRemoveAt(array_, index, kOps); }
  int32 Count() const { return ElementArrayCount(array_, kOps.size); }
  // False when the list's record could not be allocated: such a list
  // holds nothing and refuses every insertion.
  bool Valid() const { return array_ != nullptr; }
  int32 Capacity() const { return ElementArrayCapacity(array_, kOps.size); }
  // Element index; outside 0 to n - 1 the start of the storage (NULL
  // while there is none).
  T *At(int32 index) const { return reinterpret_cast<T *>(PtrListAt(array_, index, kOps)); }
  // The first element whose first four bytes equal the four bytes of key
  // (the key value itself, a pointer for pointer lists); -1 when none.
  int32 IndexOfKey(const void *key) const { return PtrListIndexOfKey(array_, &key, kOps); }
  Bool32 RemoveKey(const void *key) {
    const int32 at = IndexOfKey(key);
    return at >= 0 && RemoveAt(at);
  }
  // Searches an ascending list: the index of a match, or
  // -(insertion point) - 1.
  int32 BinarySearch(const void *key, PtrListCompareProc compare, void *userData) const {
    return PtrListBinarySearch(array_, key, compare, userData, kOps);
  }

 private:
  friend struct PtrListElement<PtrList>;
  static constexpr const ElementOps &kOps = PtrListElement<T>::kOps;
  static_assert(sizeof(T) >= 4 || !std::is_trivially_copyable_v<T>, "keys are the first four bytes of an element");

  // A PtrList as an element of an owning PtrList: the slot holds its one
  // record pointer.
  [[nodiscard]] static MgErr CopyAsElement(void *slot, const void *from) {
    ElementArray *copy = PtrListCopy(static_cast<const PtrList *>(from)->array_, kOps, Memory);
    if (!copy) return kErrMemFull;
    new (slot) PtrList(copy);
    return kErrNone;
  }
  static void DestroyAsElement(void *slot) { static_cast<PtrList *>(slot)->~PtrList(); }
  explicit PtrList(ElementArray *array) : array_(array) {}

  ElementArray *array_;
};

// ---------------------------------------------------------------------
// ParamList

// The index callers pass to mean "at the end" (Insert) or "the first"
// (RemoveAt).
inline constexpr int32 kParamListEnd = 0x7FFFFFFF;

// A list of reference-counted objects of T (T has AddRef and Release). The
// list adds one reference to each object it takes and releases it when
// the object leaves or the list is destroyed.
template <class T, const ListMemory &Memory = kZoneListMemory>
class ParamList {
 public:
  ParamList() : array_(ElementArrayNew(Memory)) {}
  ParamList(const ParamList &) = delete;
  ParamList &operator=(const ParamList &) = delete;
  virtual ~ParamList() { ParamListDispose(array_, kRefOps, Memory); }

  // Inserts before index (the front for index < 1), or at the end when
  // index > n; a non-NULL object gets one reference. 0; 2 without an array
  // or when memory is exhausted.
  [[nodiscard]] MgErr Insert(T *object, int32 index) {
    return ParamListInsert(array_, object, index, kRefOps, Memory);
  }
  // Releases and removes element index (an index below 0 or kParamListEnd
  // means the first). 0; 1 for an index beyond the end or a release that
  // failed (the element stays); 2 without an array.
  [[nodiscard]] MgErr RemoveAt(int32 index) { return ParamListRemoveAt(array_, index, kRefOps); }
  T *At(int32 index) const { return static_cast<T *>(ParamListAt(array_, index)); }
  int32 Count() const { return ElementArrayCount(array_, int32(sizeof(T *))); }

 private:
  static void AddRefObject(void *object) { static_cast<T *>(object)->AddRef(); }
  static void ReleaseObject(void *object) { static_cast<T *>(object)->Release(); }
  static constexpr RefOps kRefOps{&AddRefObject, &ReleaseObject};

  ElementArray *array_;
};
