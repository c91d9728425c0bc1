// Scripting object references: the object references that scripting opened
// on the objects of a VI's panel, listed per VI so that they are released
// with the object they name or with the VI. Nothing opens them yet but
// ScriptingObjRefsAdd; the lists are kept on the main thread.
#include <algorithm>
#include <map>
#include <vector>

#include "zr/errors.h"
#include "zr/obj_refs.h"
#include "zr/server.h"

namespace {
std::map<const VI *, std::vector<uInt32>> &Lists() {
  static std::map<const VI *, std::vector<uInt32>> lists;
  return lists;
}
}  // namespace

MgErr ScriptingObjRefsAdd(const VI *vi, uInt32 ref) {
  if (!vi || !ref) return kErrArg;
  std::vector<uInt32> &refs = Lists()[vi];
  if (std::find(refs.begin(), refs.end(), ref) == refs.end()) refs.push_back(ref);
  return kErrNone;
}

void ScriptingObjRefsDrop(ObjHeap heap, int32 object, int32 /*flag*/) {
  auto &lists = Lists();
  for (auto list = lists.begin(); list != lists.end();) {
    std::erase_if(list->second, [&](uInt32 ref) {
      ObjRefRecord record;
      if (ZRObjRefResolve(ref, &record) != kErrNone || record.heap != heap ||
          int32(reinterpret_cast<intptr_t>(record.object)) != object)
        return false;
      (void)ZRObjRefRelease(ref);
      return true;
    });
    list = list->second.empty() ? lists.erase(list) : std::next(list);
  }
}

void ScriptingObjRefsDropVI(const VI *vi) {
  const auto list = Lists().find(vi);
  if (list == Lists().end()) return;
  for (uInt32 ref : list->second) (void)ZRObjRefRelease(ref);
  Lists().erase(list);
}

int32 ScriptingObjRefsCount(const VI *vi) {
  const auto list = Lists().find(vi);
  return list == Lists().end() ? 0 : int32(list->second.size());
}
