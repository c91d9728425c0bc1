// The cleanup table: procedures held for a VI (the when-finished
// procedures of a VI run from OpenInstrument), run and removed together
// when the VI is released. Main thread only.
#include "zr/editor.h"
#include "zr/memory.h"

namespace {
struct Entry {
  Entry *next;
  VI *vi;
  CleanupProcPtr procedure;
  UPtr argument;
};
Entry *gEntries;
}  // namespace

MgErr CleanupTblAdd(VI *vi, CleanupProcPtr procedure, UPtr argument) {
  if (!vi || !procedure) return kErrArg;
  auto *entry = reinterpret_cast<Entry *>(AZNewPClr(sizeof(Entry)));
  if (!entry) return kErrMemFull;
  // Appended, so that the entries of a VI run in the order they came.
  Entry **link = &gEntries;
  while (*link) link = &(*link)->next;
  *entry = Entry{nullptr, vi, procedure, argument};
  *link = entry;
  return kErrNone;
}

int32 CleanupTblSet(int32 mode, VI *vi) {
  if (mode != kCleanupRunForVI) return 0;
  int32 ran = 0;
  // Each entry is unlinked before it runs: a procedure may add or run
  // entries itself.
  for (Entry **link = &gEntries; *link;) {
    Entry *entry = *link;
    if (entry->vi != vi) {
      link = &entry->next;
      continue;
    }
    *link = entry->next;
    const CleanupProcPtr procedure = entry->procedure;
    const UPtr argument = entry->argument;
    AZDisposePtr(reinterpret_cast<UPtr>(entry));
    (void)procedure(argument);
    ++ran;
    link = &gEntries;
  }
  return ran;
}
