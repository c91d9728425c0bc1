// The clean-up procedures of a data space's elements. The table is made on
// the first registration, zero-filled, with one entry per element plus
// two; its first word holds its entry count, so that an element's index
// is checked against the table it is looked up in. Reads and writes take
// the data space's rights lock; procedures are never called under it.
#include "exec/kernel/exec_internal.h"
#include "zr/clump_cleanup.h"
#include "zr/memory.h"

namespace {
constexpr MgErr kErrElementResetting = 41;
constexpr uInt8 kElementBeingReset = 1;

struct CleanupEntry {
  CleanupProcPtr procedure;
  UPtr argument;
};
// The table's block: its entry count, then the entries.
struct CleanupTable {
  int32 entries;
};

size_t TableBytes(int32 entries) { return sizeof(CleanupTable) + size_t(entries) * sizeof(CleanupEntry); }

CleanupTable *&TableOf(UPtr ds) { return DSField<CleanupTable *>(ds, ZR_DS_CLEANUP_TABLE); }

// The element's entry in table, or null when its index has none.
CleanupEntry *EntryOf(CleanupTable *table, const QE *element) {
  const int32 at = element->index - 1;
  if (!table || at < 0 || at >= table->entries) return nullptr;
  return reinterpret_cast<CleanupEntry *>(reinterpret_cast<uInt8 *>(table) + sizeof(CleanupTable)) + at;
}
}  // namespace

MgErr SetCleanupProcForQE(QE *element, CleanupProcPtr procedure, UPtr argument) {
  if (!element || !element->dataSpace) return kErrArg;
  UPtr ds = element->dataSpace;
  ExecLockHold hold(DSEntryRecord(ds)->rights);
  CleanupTable *&table = TableOf(ds);
  if (!procedure && !table) return kErrNone;
  if (!table) {
    const int32 entries = DSField<int32>(ds, ZR_DS_ELEMENT_COUNT) + 2;
    table = reinterpret_cast<CleanupTable *>(DSNewPClr(TableBytes(entries)));
    if (!table) return kErrMemFull;
    table->entries = entries;
  }
  CleanupEntry *entry = EntryOf(table, element);
  if (!entry) return kErrArg;
  if (element->kind == kElementBeingReset) {
    *entry = {};
    return kErrElementResetting;
  }
  *entry = {procedure, procedure ? argument : nullptr};
  return kErrNone;
}

bool CleanupProcOfQE(const QE *element, CleanupProcPtr *procedure, UPtr *argument) {
  if (!element || !element->dataSpace) return false;
  ExecLockHold hold(DSEntryRecord(element->dataSpace)->rights);
  const CleanupEntry *entry = EntryOf(TableOf(element->dataSpace), element);
  if (!entry || !entry->procedure) return false;
  *procedure = entry->procedure;
  *argument = entry->argument;
  return true;
}

bool TakeNextDSCleanupProc(UPtr ds, int32 *next, CleanupCall *call) {
  ExecLockHold hold(DSEntryRecord(ds)->rights);
  CleanupTable *table = TableOf(ds);
  if (!table) return false;
  CleanupEntry *entries = reinterpret_cast<CleanupEntry *>(reinterpret_cast<uInt8 *>(table) + sizeof(CleanupTable));
  for (int32 i = *next; i < table->entries; ++i) {
    if (!entries[i].procedure) continue;
    *call = {entries[i].procedure, entries[i].argument};
    entries[i] = {};
    *next = i + 1;
    return true;
  }
  *next = table->entries;
  return false;
}

void ReleaseDSClumpRecords(UPtr ds) {
  CleanupTable *&table = TableOf(ds);
  DSDisposePtr(reinterpret_cast<UPtr>(table));
  table = nullptr;
  UPtr &queues = DSField<UPtr>(ds, ZR_DS_CLUMP_QUEUES);
  DSDisposePtr(queues);
  queues = nullptr;
}
