// The VI search path: the ordered folders in which the loader looks for a
// VI that is not where its caller expects it. Entries are kept as copies;
// the position of the "<foundvi>" entry (the folders in which the user
// found missing VIs) and whether it is recursive are recorded whenever the
// list changes, so the search need not look for it. At start-up the list
// comes from configuration token 3, or is the default list.
#include "zr/vi_search_path.h"

#include <cstring>
#include <vector>

#include "zr/app.h"
#include "zr/config.h"
#include "zr/strings.h"

namespace {

constexpr const char *kDefaultEntries[] = {"<topvi>", "<foundvi>", "<corelib>", "<userlib>", "<drvlib>"};
constexpr char kFoundVI[] = "<foundvi>";
constexpr char kRecursiveMark[] = "*";
constexpr int32 kSearchPathToken = 3;

std::vector<Path> gEntries;
int32 gFoundVIPosition = -1;
bool gFoundVIRecursive;

void PStrOfText(const char *text, PStr out) { BytesToPStr(text, std::strlen(text), out); }

void DestroyAll(std::vector<Path> *paths) {
  for (Path &p : *paths) FDestroyPath(&p);
  paths->clear();
}

void Clear() {
  DestroyAll(&gEntries);
  gFoundVIPosition = -1;
  gFoundVIRecursive = false;
}

// An entry of one or two components whose first is "<foundvi>"; it is
// recursive when its second is "*". Stored symbolic paths are absolute,
// those read from configuration text relative: either kind counts.
bool IsFoundVIEntry(Path entry, bool *recursive) {
  uInt8 name[256], foundVI[256], mark[256];
  PStrOfText(kFoundVI, foundVI);
  PStrOfText(kRecursiveMark, mark);
  const int32 depth = FDepth(entry);
  if (depth < 1 || depth > 2) return false;
  if (FNthName(entry, 0, name) != kErrNone || PStrCaseCmp(name, foundVI) != 0) return false;
  *recursive = depth == 2 && FNthName(entry, 1, name) == kErrNone && PStrCmp(name, mark) == 0;
  return true;
}

}  // namespace

MgErr SetVISearchPath(const Path *paths, int32 count) {
  if (count < 0 || (count > 0 && !paths)) return kErrArg;
  std::vector<Path> copies;
  for (int32 i = 0; i < count; ++i) {
    Path copy = FEmptyPath(nullptr);
    if (!copy || FPathCpy(copy, paths[i]) != kErrNone) {
      FDestroyPath(&copy);
      DestroyAll(&copies);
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
  ConstPStr key = GetConfigTokenName(kSearchPathToken);
  std::vector<Path> configured;
  if (key[0] && CfgGetPathList(key, &configured) == kErrNone) {
    const MgErr err = SetVISearchPath(configured.data(), int32(configured.size()));
    DestroyAll(&configured);
    return err;
  }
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
  DestroyAll(&defaults);
  return err;
}

int32 VISearchPathCount(void) { return int32(gEntries.size()); }

Path VISearchPathEntry(int32 index) {
  return index >= 0 && size_t(index) < gEntries.size() ? gEntries[size_t(index)] : nullptr;
}

int32 VISearchPathFoundVIPosition(void) { return gFoundVIPosition; }
bool VISearchPathFoundVIRecursive(void) { return gFoundVIRecursive; }
void DisposeVISearchPath(void) { Clear(); }
