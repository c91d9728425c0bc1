// The type heap: distinct descriptors kept once, in a list sorted by
// their bytes so that interning is a binary search; and the type-ID
// tables that name them.
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "data/type_heap/type_heap.h"
#include "zr/debug.h"

struct TypeIDTable {
  std::vector<const TypeDesc *> entries;  // ID n is entries[n - 1]
};

namespace {

const uInt8 kVoidDescriptor[4] = {4, 0, TypeCode::Void, 0};

struct TypeHeap {
  std::mutex lock;
  std::vector<std::unique_ptr<uInt8[]>> objects;  // sorted by TypeBytesLess
};

TypeHeap &Heap() {
  static TypeHeap heap;
  return heap;
}

// A top-level cluster past 0xFFFF bytes saturates its size word; its real
// size is where its elements end.
int32 RealSize(const TypeDesc *td) {
  return TDSize(td) == 0xFFFF && TDCode(td) == TypeCode::Cluster ? TDBodyEnd(td) : TDSize(td);
}

// Order of the sorted list: by size, then by bytes.
bool TypeBytesLess(const uInt8 *a, const uInt8 *b) {
  const int32 sa = RealSize(a), sb = RealSize(b);
  if (sa != sb) return sa < sb;
  return std::memcmp(a, b, size_t(sa)) < 0;
}

}  // namespace

const TypeDesc *TypeHeapIntern(const TypeDesc *td) {
  if (!td) return nullptr;
  const int32 size = RealSize(td);
  std::unique_ptr<uInt8[]> copy(new (std::nothrow) uInt8[size_t(size)]);
  if (!copy) return nullptr;
  std::memcpy(copy.get(), td, size_t(size));
  SetPadBytesToNULL(copy.get());
  TypeHeap &heap = Heap();
  std::lock_guard<std::mutex> guard(heap.lock);
  auto at = std::lower_bound(heap.objects.begin(), heap.objects.end(), copy.get(),
                             [](const std::unique_ptr<uInt8[]> &o, const uInt8 *key) { return TypeBytesLess(o.get(), key); });
  if (at != heap.objects.end() && !TypeBytesLess(copy.get(), at->get())) return at->get();
  try {
    at = heap.objects.insert(at, std::move(copy));
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
  return at->get();
}

int32 TypeHeapCount() {
  TypeHeap &heap = Heap();
  std::lock_guard<std::mutex> guard(heap.lock);
  return int32(heap.objects.size());
}

TypeIDTable *NewTypeIDTable() { return new (std::nothrow) TypeIDTable; }
void DisposeTypeIDTable(TypeIDTable *table) { delete table; }

const TypeDesc *TypeIDToTD(TypeIDTable *table, TypeID id) {
  if (!table || id < 1 || id > int32(table->entries.size()) || !table->entries[size_t(id - 1)]) {
    DInternalWarn("The type ID is bad.  Check the calling function.");
    return nullptr;
  }
  return table->entries[size_t(id - 1)];
}

TypeID TypeIDTransfer(TypeIDTable *dst, TypeIDTable *src, TypeID id) {
  if (!dst) return 0;
  const TypeDesc *td = kVoidDescriptor;
  if (id != 0) {
    td = TypeIDToTD(src, id);
    if (!td) return 0;
  }
  try {
    dst->entries.push_back(td);
  } catch (const std::bad_alloc &) {
    return 0;
  }
  return TypeID(dst->entries.size());
}

MgErr TypeIDSetTD(TypeIDTable *table, TypeID id, const TypeDesc *typeObject) {
  if (!table || id < 1 || id > int32(table->entries.size())) return kErrArg;
  table->entries[size_t(id - 1)] = typeObject;
  return kErrNone;
}

void TypeIDRelease(TypeIDTable *table, TypeID id) {
  if (!table || id < 1 || id > int32(table->entries.size()) || !table->entries[size_t(id - 1)]) {
    DInternalWarn("TypeIDRelease: type ID %d has no entry", int(id));
    return;
  }
  table->entries[size_t(id - 1)] = nullptr;
}
