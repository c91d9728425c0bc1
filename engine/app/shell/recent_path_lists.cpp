// The recent path lists read from the configuration file at start-up: the
// entries of a path-list token in order, trimmed from the end to the
// list's maximum.
#include "zr/recent_path_lists.h"

#include <vector>

#include "zr/app.h"
#include "zr/config.h"
#include "zr/errors.h"
#include "zr/memory.h"
#include "zr/strings.h"

namespace {
constexpr int32 kRecentVIsMaxToken = 226;
constexpr int32 kRecentVIsFullPathsToken = 227;
constexpr int32 kRecentVIsEntriesToken = 228;
constexpr int32 kKeptPathsMaxToken = 237;
constexpr int32 kKeptPathsEntriesToken = 238;
constexpr int32 kRecentListDefaultMax = 10;
constexpr int32 kRecentListLimit = 50;

struct RecentPathList {
  // Tells a list that was read and holds nothing (count 0) from one never read, freed or failed
  // (count -1).
  bool loaded = false;
  // The list owns these paths: they are destroyed only through FreeRecentList or the trimming in
  // LoadRecentList.
  std::vector<Path> entries;
};

RecentPathList gRecentVIs, gKeptPaths;
bool gRecentVIsAmbiguous = false;
Bool32 gRecentVIsFullPaths = 0;

void FreeRecentList(RecentPathList *list) {
  for (Path &p : list->entries) FDestroyPath(&p);
  list->entries.clear();
  list->loaded = false;
}

// A path whose name cannot be read matches nothing, so it never makes the list ambiguous.
bool SameFileName(Path a, Path b) {
  uInt8 nameA[256], nameB[256];
  if (FNamePtr(a, nameA) != kErrNone || FNamePtr(b, nameB) != kErrNone) return false;
  return PStrCmp(nameA, nameB) == 0;
}

// Compares each pair once; with the limit of 50 entries that is at most 1225 comparisons.
bool NamesAmbiguous(const RecentPathList &list) {
  for (size_t i = 0; i < list.entries.size(); ++i)
    for (size_t j = i + 1; j < list.entries.size(); ++j)
      if (SameFileName(list.entries[i], list.entries[j])) return true;
  return false;
}

ConstPStr RecentTokenKey(int32 token) { return GetConfigTokenName(token); }

// A stored 80 becomes 50 and -3 becomes 0, while a missing key name or a failed read gives 10.
int32 ReadRecentMaximum(int32 token) {
  int32 maximum = kRecentListDefaultMax;
  ConstPStr key = RecentTokenKey(token);
  if (key[0] && CfgGetDefault(kCfgInt, key, &maximum) != kErrNone) maximum = kRecentListDefaultMax;
  if (maximum < 0) maximum = 0;
  if (maximum > kRecentListLimit) maximum = kRecentListLimit;
  return maximum;
}

// Appends the paths of a path-list token, which move into the list. An
// unreadable value appends nothing.
MgErr AppendPathsFromConfig(int32 token, RecentPathList *list) {
  ConstPStr key = RecentTokenKey(token);
  if (!key[0]) return kErrNone;
  std::vector<Path> paths;
  const MgErr err = CfgGetPathList(key, &paths);
  // Only a lack of memory is passed up; after any other error the load still succeeds, so the list
  // counts as loaded.
  if (err == kErrCfgMemory) return kErrMemFull;
  list->entries.insert(list->entries.end(), paths.begin(), paths.end());
  return kErrNone;
}

MgErr LoadRecentList(RecentPathList *list, int32 maxToken, int32 entriesToken) {
  FreeRecentList(list);
  // Set before reading, so that a token without a key name still yields a loaded, empty list; the
  // failure path below clears it again.
  list->loaded = true;
  const int32 maximum = ReadRecentMaximum(maxToken);
  const MgErr err = AppendPathsFromConfig(entriesToken, list);
  if (err != kErrNone) {
    FreeRecentList(list);
    return err;
  }
  // With a maximum of 10 and 12 entries read, the last two go; a maximum of 0 empties the list.
  // Each path is destroyed before its slot is popped, or it would leak.
  while (int32(list->entries.size()) > maximum) {
    FDestroyPath(&list->entries.back());
    list->entries.pop_back();
  }
  return kErrNone;
}

// The path returned still belongs to the list, so callers must not destroy it or keep it past a
// reload or free.
Path ListEntry(const RecentPathList &list, int32 index) {
  if (index < 0 || index >= int32(list.entries.size())) return nullptr;
  return list.entries[size_t(index)];
}
}  // namespace

MgErr RecentVIsLoad(void) {
  gRecentVIsFullPaths = 0;
  ConstPStr key = RecentTokenKey(kRecentVIsFullPathsToken);
  if (key[0] && CfgGetDefault(kCfgBool, key, &gRecentVIsFullPaths) != kErrNone) gRecentVIsFullPaths = 0;
  const MgErr err = LoadRecentList(&gRecentVIs, kRecentVIsMaxToken, kRecentVIsEntriesToken);
  // Runs after trimming, so dropped entries cannot make names ambiguous; after a failed load the
  // list is empty and this gives false.
  gRecentVIsAmbiguous = NamesAmbiguous(gRecentVIs);
  return err;
}

MgErr KeptPathListLoad(void) { return LoadRecentList(&gKeptPaths, kKeptPathsMaxToken, kKeptPathsEntriesToken); }

void RecentPathListsFree(void) {
  FreeRecentList(&gRecentVIs);
  FreeRecentList(&gKeptPaths);
  gRecentVIsAmbiguous = false;
}

int32 RecentVIsCount(void) { return gRecentVIs.loaded ? int32(gRecentVIs.entries.size()) : -1; }
Path RecentVIsEntry(int32 index) { return ListEntry(gRecentVIs, index); }
bool RecentVIsAmbiguous(void) { return gRecentVIsAmbiguous; }
bool RecentVIsShowFullPaths(void) { return gRecentVIsFullPaths != 0; }
int32 KeptPathCount(void) { return gKeptPaths.loaded ? int32(gKeptPaths.entries.size()) : -1; }
Path KeptPathEntry(int32 index) { return ListEntry(gKeptPaths, index); }
