// Lists of paths (AZ handles {i32 count, count paths}): copying, clearing
// and comparing them, for the preferences that hold folder lists.
#include <cstring>

#include "zr/files.h"
#include "zr/sorting.h"
#include "zr/special_folders.h"

namespace {

int32 CountOf(UHandle list) {
  int32 count = 0;
  if (list && *list) std::memcpy(&count, *list, sizeof count);
  return count;
}

Path EntryOf(UHandle list, int32 index) {
  Path entry;
  std::memcpy(&entry, *list + sizeof(int32) + size_t(index) * sizeof(Path), sizeof entry);
  return entry;
}

// A new copy of the path; NULL without memory.
Path CopyOf(Path path) {
  Path copy = FEmptyPath(nullptr);
  if (copy && FPathCpy(copy, path) != kErrNone) FDestroyPath(&copy);
  return copy;
}

}  // namespace

MgErr FPathListCopy(UHandle dst, UHandle src) {
  if (!dst || !src) return kErrArg;
  MgErr first = kErrNone;
  const int32 count = CountOf(src);
  for (int32 i = 0; i < count; ++i) {
    MgErr err = kErrNone;
    if (i < CountOf(dst)) {
      err = FPathCpy(EntryOf(dst, i), EntryOf(src, i));
    } else if (Path copy = CopyOf(EntryOf(src, i))) {
      err = HObjListInsert(dst, copy, i);
      if (err) FDestroyPath(&copy);
    } else {
      err = kErrMemFull;
    }
    if (err && !first) first = err;
    if (err && i >= CountOf(dst)) break;  // no entry to go on from
  }
  while (CountOf(dst) > count) {
    Path extra = static_cast<Path>(HObjListDelete(dst, CountOf(dst) - 1));
    FDestroyPath(&extra);
  }
  return first;
}

void FPathListClear(UHandle list) {
  while (CountOf(list) > 0) {
    Path entry = static_cast<Path>(HObjListDelete(list, CountOf(list) - 1));
    FDestroyPath(&entry);
  }
}

int16 FPathListsDiffer(UHandle a, UHandle b) {
  const int32 count = CountOf(a);
  if (count != CountOf(b)) return 1;
  for (int32 i = 0; i < count; ++i)
    if (FPathCmp(EntryOf(a, i), EntryOf(b, i)) != 0) return 1;
  return 0;
}
