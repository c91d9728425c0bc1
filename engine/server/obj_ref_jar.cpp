// The object references of panel objects: a table from reference ids to
// {panel heap, object}. Each entry holds a heap reference, so disposing
// the heap leaves the entry naming nothing instead of a freed heap. Ids
// count up from 1 and are never given out twice.
#include <map>
#include <memory>
#include <mutex>

#include "zr/errors.h"
#include "zr/obj_refs.h"
#include "zr/server.h"
#include "zr/vi.h"

namespace {

struct ObjRefEntry {
  ObjHeapRef heap{};
  int32 object = 0;
};

struct ObjRefTable {
  std::mutex lock;
  std::map<uInt32, std::unique_ptr<ObjRefEntry>> entries;
  uInt32 lastId = 0;
};

ObjRefTable &Table() {
  static ObjRefTable table;
  return table;
}

}  // namespace

MgErr ZRObjRefForObject(VI *vi, int32 object, uInt32 *ref) {
  if (!vi || !vi->fpHeap || !ObjHeapIsObject(vi->fpHeap, object)) return kErrArg;
  ObjRefTable &table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  for (const auto &[id, entry] : table.entries) {
    if (entry->heap.heap == vi->fpHeap && entry->object == object) {
      *ref = id;
      return kErrNone;
    }
  }
  auto entry = std::make_unique<ObjRefEntry>();
  entry->object = object;
  ObjHeapRefAttach(&entry->heap, vi->fpHeap);
  *ref = ++table.lastId;
  table.entries.emplace(*ref, std::move(entry));
  return kErrNone;
}

MgErr ZRObjRefRelease(uInt32 ref) {
  ObjRefTable &table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  const auto found = table.entries.find(ref);
  if (found == table.entries.end()) return kErrObjRefInvalid;
  ObjHeapRefDetach(&found->second->heap);
  table.entries.erase(found);
  return kErrNone;
}

MgErr ZRObjRefResolve(uInt32 id, ObjRefRecord *record) {
  *record = ObjRefRecord{nullptr, nullptr};
  ObjRefTable &table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  const auto found = id ? table.entries.find(id) : table.entries.end();
  if (found == table.entries.end() || !found->second->heap.heap) return kErrObjRefInvalid;
  *record = ObjRefRecord{found->second->heap.heap, reinterpret_cast<void *>(intptr_t(found->second->object))};
  return kErrNone;
}

MgErr ResolveControlRef(uInt32 ref, ObjHeap *heap, int32 *object) {
  ObjRefRecord record;
  const MgErr err = ZRObjRefResolve(ref, &record);
  *heap = static_cast<ObjHeap>(record.heap);
  *object = int32(reinterpret_cast<intptr_t>(record.object));
  if (!err && !ObjHeapIsObject(*heap, *object)) *object = 0;  // the object was disposed since
  return err;
}
