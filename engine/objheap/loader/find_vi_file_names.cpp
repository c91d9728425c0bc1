// The two memories of VI file searches within one top-level load: the set
// of names already searched for in vain (so that the user is not asked
// twice for the same file) and the folders in which the user found missing
// files (searched where the "<foundvi>" entry stands in the search path).
// The set is sorted, compares names letter case aside and keeps copies.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "objheap/heap/objheap_internal.h"
#include "zr/config.h"
#include "zr/find_vi_file.h"
#include "zr/strings.h"
#include "zr/vi_search_path.h"

namespace {

std::vector<std::string> gMissing;  // Pascal strings, sorted letter case aside
std::vector<Path> gFoundFolders;    // newest first
int gLoadAlwaysSearches = -1;       // -1 until read

bool CaseLess(const std::string &a, const std::string &b) {
  return PStrCaseCmp(reinterpret_cast<ConstPStr>(a.data()), reinterpret_cast<ConstPStr>(b.data())) < 0;
}

std::string Key(ConstPStr name) { return std::string(reinterpret_cast<const char *>(name), size_t(name[0]) + 1); }

}  // namespace

namespace findvi {

bool LoadAlwaysSearches() {
  if (gLoadAlwaysSearches < 0) {
    int32 value = 1;
    static const uInt8 kKey[] = "\022loadAlwaysSearches";
    (void)CfgGetDefault(kCfgBool, kKey, &value);  // missing or malformed: the default stands
    gLoadAlwaysSearches = value != 0;
  }
  return gLoadAlwaysSearches != 0;
}

void ResetLoadAlwaysSearches() { gLoadAlwaysSearches = -1; }

void AddMissingVIName(ConstPStr name) {
  if (!name || !LoadAlwaysSearches()) return;
  const std::string key = Key(name);
  const auto at = std::lower_bound(gMissing.begin(), gMissing.end(), key, CaseLess);
  if (at == gMissing.end() || CaseLess(key, *at)) gMissing.insert(at, key);
}

}  // namespace findvi

bool IsMissingVIName(ConstPStr name) {
  return name && std::binary_search(gMissing.begin(), gMissing.end(), Key(name), CaseLess);
}

namespace findvi {

MgErr AddFoundVIFolder(Path folder) {
  Path entry = FEmptyPath(nullptr);
  if (!entry) return kErrMemFull;
  MgErr err = FPathCpy(entry, folder);
  if (!err && VISearchPathFoundVIRecursive()) err = FAppendName(entry, reinterpret_cast<ConstPStr>("\001*"));
  if (err) {
    FDestroyPath(&entry);
    return err;
  }
  gFoundFolders.insert(gFoundFolders.begin(), entry);
  return kErrNone;
}

Path FoundVIFolder(int32 index) {
  return index >= 0 && size_t(index) < gFoundFolders.size() ? gFoundFolders[size_t(index)] : nullptr;
}

}  // namespace findvi

int32 FoundVIFolderCount(void) { return int32(gFoundFolders.size()); }

void ClearMissingVINames(void) {
  gMissing.clear();
  for (Path &p : gFoundFolders) FDestroyPath(&p);
  gFoundFolders.clear();
}
