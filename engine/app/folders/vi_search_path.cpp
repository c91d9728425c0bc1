// The VI search path: the ordered folders in which the loader looks for a
// VI that is not where its caller expects it. Entries are kept as copies;
// the position of the "<foundvi>" entry (the folders in which the user
// found missing VIs) and whether it is recursive are recorded whenever the
// list changes, so the search need not look for it.
#include <cstring>
#include <vector>

#include "zr/strings.h"
#include "zr/vi_search_path.h"

namespace {

constexpr const char *kDefaultEntries[] = {"<topvi>", "<foundvi>", "<corelib>", "<userlib>", "<drvlib>"};
constexpr char kFoundVI[] = "<foundvi>";
constexpr char kRecursiveMark[] = "*";

std::vector<Path> gEntries;
int32 gFoundVIPosition = -1;
bool gFoundVIRecursive;

void PStrOfText(const char *text, PStr out) { BytesToPStr(text, std::strlen(text), out); }

void Clear() {
  for (Path &p : gEntries) FDestroyPath(&p);
  gEntries.clear();
  gFoundVIPosition = -1;
  gFoundVIRecursive = false;
}

// "<foundvi>" alone or followed by "*", as an absolute path.
bool IsFoundVIEntry(Path entry, bool *recursive) {
  int32 type = 0;
  uInt8 name[256], foundVI[256], mark[256];
  PStrOfText(kFoundVI, foundVI);
  PStrOfText(kRecursiveMark, mark);
  const int32 depth = FDepth(entry);
  if (FGetPathType(entry, &type) != kErrNone || type != kPathAbsolute || depth < 1 || depth > 2) return false;
  if (FNthName(entry, 0, name) != kErrNone || PStrCaseCmp(name, foundVI) != 0) return false;
  *recursive = depth == 2 && FNthName(entry, 1, name) == kErrNone && PStrCmp(name, mark) == 0;
  return depth == 1 || *recursive;
}

}  // namespace

MgErr SetVISearchPath(const Path *paths, int32 count) {
  if (count < 0 || (count > 0 && !paths)) return kErrArg;
  std::vector<Path> copies;
  for (int32 i = 0; i < count; ++i) {
    Path copy = FEmptyPath(nullptr);
    if (!copy || FPathCpy(copy, paths[i]) != kErrNone) {
      FDestroyPath(&copy);
      for (Path &p : copies) FDestroyPath(&p);
      return kErrMemFull;
    }
    copies.push_back(copy);
  }
  Clear();
  gEntries = std::move(copies);
  for (int32 i = 0; i < count; ++i) {
    bool recursive = false;
    if (IsFoundVIEntry(gEntries[size_t(i)], &recursive)) {
      gFoundVIPosition = i;
      gFoundVIRecursive = recursive;
      break;
    }
  }
  return kErrNone;
}

MgErr InitVISearchPath(void) {
  std::vector<Path> defaults;
  MgErr err = kErrNone;
  for (const char *name : kDefaultEntries) {
    uInt8 volume[256];
    PStrOfText(name, volume);
    Path p = FMakePath(nullptr, kPathAbsolute, volume, nullptr);
    if (!p) {
      err = kErrMemFull;
      break;
    }
    defaults.push_back(p);
  }
  if (!err) err = SetVISearchPath(defaults.data(), int32(defaults.size()));
  for (Path &p : defaults) FDestroyPath(&p);
  return err;
}

int32 VISearchPathCount(void) { return int32(gEntries.size()); }

Path VISearchPathEntry(int32 index) {
  return index >= 0 && size_t(index) < gEntries.size() ? gEntries[size_t(index)] : nullptr;
}

int32 VISearchPathFoundVIPosition(void) { return gFoundVIPosition; }
bool VISearchPathFoundVIRecursive(void) { return gFoundVIRecursive; }
void DisposeVISearchPath(void) { Clear(); }
