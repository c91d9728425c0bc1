// The routine table of compiled code as the engine ships it: every slot the
// engine fills holds a routine of the engine's own code, every other slot
// is NULL (compiled code calling it would jump to address 0). Run in the
// optimised build too, where the order of the files' initialisers changes.
#include <link.h>

#include <gtest/gtest.h>

#include "zr/manager.h"
#include "zr/run_time_routine_table.h"

namespace {
// The slots the engine fills, as first and last slot of each run.
const struct {
  int32 first, last;
} kFilledRuns[] = {
    {0, 29},     // extended-precision routines
    {51, 287},   // math routines per numeric type
    {414, 415},  // scan from file, format into file
    {427, 428},  // deferred elements
    {430, 433},  // VIEntrance, SchedQE, CondSchedClmp, VIExit
    {435, 437},  // EnqPrRunQ, ResetDS, UnitAccess
    {443, 446},  // SubroutineEnter, SubroutineExit, HardWaitUntil, FillStdVIProcs
    {452, 454},  // InitDSLayout, ReleaseDSBuffers, SetDefaultsAndShow
    {490, 491},  // locked flat views
    {498, 499},  // ClearMem, SwapBlock
    {516, 516},  // ConvertNum
    {517, 518},  // long strings to and from Pascal and C strings
    {529, 541},  // variant operations, QSort, QSort2
    {550, 551},  // spreadsheet strings
    {563, 563},  // FormatDateTimeString
    {564, 564},  // CompareStringBytes
    {575, 575},  // LexicalClass
    {576, 577},  // scan from string, format into string
    {580, 582},  // tokens, pattern match and compile
    {583, 584},  // FormatValue, ScanValue
    {585, 587},  // PickLine, prefix matching
    {588, 594},  // number-to-string primitives
    {595, 599},  // number scanners
    {603, 603},  // RandomGen
    {627, 628},  // CloseAppRef, CloseVIRef
    {631, 633},  // operations this engine does not offer
    {686, 688},  // variant slots and arrays
    {699, 699},  // variants from object references
    {746, 746},  // RequestDeallocation
    {762, 763},  // extra execution systems
};

bool Filled(int32 slot) {
  for (const auto &run : kFilledRuns)
    if (slot >= run.first && slot <= run.last) return true;
  return false;
}

// The load address of the module whose executable segment holds address;
// 0 when no module's code does.
uintptr_t CodeModuleOf(const void *address) {
  struct Query {
    uintptr_t address;
    uintptr_t module;
  } query{uintptr_t(address), 0};
  dl_iterate_phdr(
      [](dl_phdr_info *info, size_t, void *data) {
        Query *q = static_cast<Query *>(data);
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr) &segment = info->dlpi_phdr[i];
          if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X)) continue;
          const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
          if (q->address >= start && q->address - start < segment.p_memsz) {
            q->module = info->dlpi_addr;
            return 1;
          }
        }
        return 0;
      },
      &query);
  return query.module;
}

TEST(RunTimeRoutineTableTest, FilledSlotsHoldEngineCodeAndTheRestAreNull) {
  const uintptr_t engine = CodeModuleOf(reinterpret_cast<void *>(&MgInit));
  ASSERT_NE(engine, 0u);
  void **table = RunTimeRoutineTable();
  for (int32 slot = 0; slot < kRunTimeRoutineCount; ++slot) {
    void *routine = table[slot];
    if (!Filled(slot)) {
      EXPECT_EQ(routine, nullptr) << "slot " << slot << " holds a routine the table does not claim";
      continue;
    }
    EXPECT_NE(routine, nullptr) << "slot " << slot;
    EXPECT_EQ(CodeModuleOf(routine), engine) << "slot " << slot << " is not the engine's code";
  }
}
}  // namespace
