// The example finder's table of libraries. Each entry is one library
// opened for one kind (example or device library), with its bound
// functions and the number of opens not yet closed. Execution threads of
// several VIs use the table at once, so it is guarded by one lock; a
// library's function is called outside the lock, with the entry counted
// as in use, so that a close meanwhile takes the entry out of the table
// and the last call in flight unloads it.
//
// Names: an open reuses an entry only of the same whole name (case
// ignored), since "lib" must not stand for an open "libextra"; a close or
// a call takes the whole-name match first and otherwise the first entry
// whose name starts with the given one.
#include "app/shell/example_finder.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "zr/events.h"
#include "zr/extcode.h"
#include "zr/manager.h"
#include "zr/memory.h"
#include "zr/strings.h"

namespace {
constexpr int32 kMaxFunctions = 4;
const char *const kExampleFunctions[] = {"LaunchExample", "SoftwareName", "ExamplesPath", "ExampleDescription"};
const char *const kDeviceFunctions[] = {"InstalledDevices"};
enum { kLaunchExample, kSoftwareName, kExamplesPath, kExampleDescription };
enum { kInstalledDevices };

struct Entry {
  char *name = nullptr;
  Bool32 attached = 0;  // loading it raised the manager's start-up nesting
  ExtLibModule module = nullptr;
  int32 kind = 0;
  int32 references = 0;
  int32 callsInFlight = 0;
  bool removed = false;  // out of the table: the last call unloads it
  void *functions[kMaxFunctions] = {};
};

std::mutex gLock;
std::vector<Entry *> gTable;

bool KnownKind(int32 kind) { return kind == kExampleLibrary || kind == kDeviceLibrary; }

Entry *FindWhole(const char *name, int32 kind) {
  for (Entry *entry : gTable)
    if (entry->kind == kind && StrCaseCmp(entry->name, name) == 0) return entry;
  return nullptr;
}

Entry *Find(const char *name, int32 kind) {
  if (Entry *entry = FindWhole(name, kind)) return entry;
  const int32 length = StrLen(name);
  for (Entry *entry : gTable)
    if (entry->kind == kind && StrNCaseCmp(entry->name, name, length) == 0) return entry;
  return nullptr;
}

void Destroy(Entry *entry) {
  UnloadExternalLib(entry->module);
  DSDisposePtr(reinterpret_cast<UPtr>(entry->name));
  delete entry;
}

void Remove(Entry *entry) {
  gTable.erase(std::find(gTable.begin(), gTable.end(), entry));
  entry->removed = true;
}

// Binds the functions of the entry's kind in order: 0, or the first
// failure (the functions after it stay unbound).
MgErr BindFunctions(Entry *entry) {
  const bool examples = entry->kind == kExampleLibrary;
  const char *const *names = examples ? kExampleFunctions : kDeviceFunctions;
  const int32 count = examples ? int32(std::size(kExampleFunctions)) : int32(std::size(kDeviceFunctions));
  for (int32 i = 0; i < count; ++i)
    if (MgErr err = LoadExternalFunc(names[i], &entry->module, &entry->functions[i])) return err;
  return kErrNone;
}

// Runs call with the bound function `index` of the library of the kind.
template <typename Call>
void CallFunction(const char *library, int32 kind, int32 index, int32 *error, Call call) {
  if (!error || *error != kErrNone) return;
  if (!library) {
    *error = kErrArg;
    return;
  }
  Entry *entry;
  void *function;
  {
    std::lock_guard<std::mutex> hold(gLock);
    entry = Find(library, kind);
    function = entry ? entry->functions[index] : nullptr;
    if (!function) {
      *error = kErrMemFull;  // 2: library or function not bound
      return;
    }
    ++entry->callsInFlight;
  }
  call(function);
  std::lock_guard<std::mutex> hold(gLock);
  if (--entry->callsInFlight == 0 && entry->removed) Destroy(entry);
}

typedef void (*TwoArgumentFunction)(void *a, void *b, int32 *error);
typedef void (*ThreeArgumentFunction)(void *a, void *b, void *c, int32 *error);

void CallTwo(const char *library, int32 kind, int32 index, void *a, void *b, int32 *error) {
  CallFunction(library, kind, index, error,
               [&](void *function) { reinterpret_cast<TwoArgumentFunction>(function)(a, b, error); });
}
}  // namespace

void ZROpenLibRefs(const char *library, int32 *error, int32 kind) {
  if (!error) return;
  if (!library || !KnownKind(kind)) {
    *error = kErrArg;
    return;
  }
  std::lock_guard<std::mutex> hold(gLock);
  if (Entry *open = FindWhole(library, kind)) {
    ++open->references;
    return;
  }
  Entry *entry = new (std::nothrow) Entry();
  const size_t length = size_t(StrLen(library));
  if (entry) entry->name = reinterpret_cast<char *>(DSNewPtr(length + 1));
  if (!entry || !entry->name) {
    delete entry;
    *error = kErrMemFull;
    return;
  }
  std::memcpy(entry->name, library, length + 1);
  entry->kind = kind;
  const int32 nesting = MgInitNesting();
  // A library that does not load leaves no entry behind, so that the
  // next open tries it again instead of counting a reference to nothing.
  if (MgErr err = LoadExternalLib(library, &entry->module, nullptr)) {
    Destroy(entry);
    *error = err;
    return;
  }
  try {
    gTable.push_back(entry);
  } catch (const std::bad_alloc &) {
    Destroy(entry);
    *error = kErrMemFull;
    return;
  }
  entry->references = 1;
  if (MgErr err = BindFunctions(entry)) {
    *error = err;
    return;
  }
  entry->attached = MgInitNesting() != nesting;
}

void ZRCloseLibRefs(const char *library, int32 *error, Bool32 *attached, int32 kind) {
  if (!error) return;
  if (!library || !KnownKind(kind)) {
    *error = kErrArg;
    return;
  }
  std::lock_guard<std::mutex> hold(gLock);
  Entry *entry = Find(library, kind);
  if (!entry) {
    *error = kErrMemFull;  // 2: no such library open
    return;
  }
  if (attached) *attached = entry->attached;
  if (!entry->attached || --entry->references > 0) return;
  Remove(entry);
  if (entry->callsInFlight == 0) Destroy(entry);
}

void ZRLaunchExample(const char *library, void *a, void *b, int32 *error) {
  CallTwo(library, kExampleLibrary, kLaunchExample, a, b, error);
}

void ZRGetSoftwareName(const char *library, void *a, void *b, int32 *error) {
  CallTwo(library, kExampleLibrary, kSoftwareName, a, b, error);
}

void ZRGetExamplesPath(const char *library, void *a, void *b, int32 *error) {
  CallTwo(library, kExampleLibrary, kExamplesPath, a, b, error);
}

void ZRGetExampleDescription(const char *library, void *a, void *b, void *c, int32 *error) {
  CallFunction(library, kExampleLibrary, kExampleDescription, error,
               [&](void *function) { reinterpret_cast<ThreeArgumentFunction>(function)(a, b, c, error); });
}

void ZRGetInstalledDevices(const char *library, void *a, void *b, int32 *error) {
  CallTwo(library, kDeviceLibrary, kInstalledDevices, a, b, error);
}

void ExampleFinderFinish(void) {
  std::vector<Entry *> idle;
  {
    std::lock_guard<std::mutex> hold(gLock);
    for (Entry *entry : gTable) {
      entry->removed = true;  // one with a call in flight goes when the call ends
      if (entry->callsInFlight == 0) idle.push_back(entry);
    }
    gTable.clear();
  }
  for (Entry *entry : idle) {
    const bool loaded = entry->module != nullptr;
    Destroy(entry);
    // Events the library posted may still be pending: they are handled
    // now that it is gone, before the next library goes.
    if (loaded) (void)WDispatchPendingEvents();
  }
}
