// The routine table of compiled code as the engine ships it: every slot the
// engine fills holds a routine of the engine's own code, the slots without
// a routine hold NonExistentRoutine, every other slot the not-built mark,
// and the word after the last slot holds the table's address. Run in the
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
    {358, 365},  // reference-object name, intern and arrays
    {367, 369},  // reference-object name compares
    {386, 413},  // file primitives
    {414, 415},  // scan from file, format into file
    {416, 417},  // file read, IsRefNumOfKind
    {418, 425},  // paths: empty, not a path, from and to text, compares and tests
    {426, 426},  // RTTempDir
    {427, 428},  // deferred elements
    {430, 433},  // VIEntrance, SchedQE, CondSchedClmp, VIExit
    {435, 438},  // EnqPrRunQ, ResetDS, UnitAccess, RTPostUIProc
    {441, 441},  // GetSetZRInfo
    {443, 446},  // SubroutineEnter, SubroutineExit, HardWaitUntil, FillStdVIProcs
    {451, 454},  // GeneratedCodeFailure, InitDSLayout, ReleaseDSBuffers, SetDefaultsAndShow
    {457, 457},  // OpenPanelOnCall
    {467, 470},  // the call chain, error clusters
    {471, 471},  // DBPrintf
    {473, 478},  // occurrences and their handlers
    {480, 483},  // binding, time-outs, arming, timed firing
    {484, 485},  // occurrence waits
    {490, 491},  // locked flat views
    {493, 495},  // AZDisposePtr, DSDisposeHandle, DSDisposePtr
    {496, 497},  // DSNewHClr, DSSetHandleSize
    {498, 500},  // ClearMem, SwapBlock, MoveBlock
    {516, 516},  // ConvertNum
    {517, 518},  // long strings to and from Pascal and C strings
    {529, 541},  // variant operations, QSort, QSort2
    {550, 551},  // spreadsheet strings
    {555, 557},  // MilliSecs, TimeInSecs, SecsToDate
    {559, 560},  // DateToSecs, GetFloat64Time
    {561, 562},  // date and time strings
    {563, 563},  // FormatDateTimeString
    {564, 564},  // CompareStringBytes
    {565, 566},  // long-string compares
    {572, 574},  // LowerCaseBuf, ToUpper, ToLower
    {575, 575},  // LexicalClass
    {576, 577},  // scan from string, format into string
    {580, 582},  // tokens, pattern match and compile
    {583, 584},  // FormatValue, ScanValue
    {585, 587},  // PickLine, prefix matching
    {588, 594},  // number-to-string primitives
    {595, 599},  // number scanners
    {601, 601},  // WIsAtRootLevel
    {603, 603},  // RandomGen
    {605, 607},  // script nodes
    {625, 628},  // CBRPrepareCall, VIRefFinishNativeCall, CloseAppRef, CloseVIRef
    {631, 633},  // operations this engine does not offer
    {662, 675},  // relaunch records, notifiers
    {677, 685},  // queues
    {686, 688},  // variant slots and arrays
    {691, 691},  // ErrorDialogCheck
    {696, 698},  // static event registration, taking and finishing events
    {699, 699},  // variants from object references
    {703, 703},  // ExtFuncGuardedCall
    {730, 730},  // QJTimeNow
    {731, 731},  // SetErrorWithSource
    {736, 743},  // registration refnums, user events
    {746, 746},  // RequestDeallocation
    {759, 759},  // the error cluster of a failing node
    {762, 763},  // extra execution systems
    {766, 767},  // 16-byte copy, event code to event-type value
    {769, 773},  // timed loops
};

// The slots that have no routine.
const struct {
  int32 first, last;
} kEmptyRuns[] = {{30, 50}, {692, 692}, {709, 709}, {712, 715}, {756, 757}};

bool Empty(int32 slot) {
  for (const auto &run : kEmptyRuns)
    if (slot >= run.first && slot <= run.last) return true;
  return false;
}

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

TEST(RunTimeRoutineTableTest, EverySlotHoldsEngineCodeAndTheRestAreMarkedNotBuilt) {
  const uintptr_t engine = CodeModuleOf(reinterpret_cast<void *>(&MgInit));
  ASSERT_NE(engine, 0u);
  void **table = RunTimeRoutineTable();
  void *const nonExistent = reinterpret_cast<void *>(&NonExistentRoutine);
  void *const notBuilt = reinterpret_cast<void *>(&RoutineNotBuilt);
  int32 empty = 0;
  for (int32 slot = 0; slot < kRunTimeRoutineCount; ++slot) {
    void *routine = table[slot];
    EXPECT_EQ(CodeModuleOf(routine), engine) << "slot " << slot << " is not the engine's code";
    if (Empty(slot)) {
      EXPECT_EQ(routine, nonExistent) << "slot " << slot;
      EXPECT_FALSE(RunTimeRoutineBuilt(slot)) << "slot " << slot;
      ++empty;
    } else if (Filled(slot)) {
      EXPECT_NE(routine, nonExistent) << "slot " << slot;
      EXPECT_NE(routine, notBuilt) << "slot " << slot;
      EXPECT_TRUE(RunTimeRoutineBuilt(slot)) << "slot " << slot;
    } else {
      EXPECT_EQ(routine, notBuilt) << "slot " << slot << " holds a routine the table does not claim";
      EXPECT_FALSE(RunTimeRoutineBuilt(slot)) << "slot " << slot;
    }
  }
  EXPECT_EQ(empty, 29);
  EXPECT_EQ(table[kRunTimeRoutineCount], static_cast<void *>(table)) << "the sentinel";
  EXPECT_FALSE(RunTimeRoutineBuilt(-1));
  EXPECT_FALSE(RunTimeRoutineBuilt(kRunTimeRoutineCount));
}

TEST(RunTimeRoutineTableTest, TheUnsupportedSlotsAnswer53ThroughTheTable) {
  void **table = RunTimeRoutineTable();
  for (int32 slot : {631, 632, 633}) {
    auto *routine = reinterpret_cast<int32 (*)(void)>(table[slot]);
    EXPECT_EQ(routine(), 53) << "slot " << slot;
  }
}

TEST(RunTimeRoutineTableTest, TheStartUpCheckPassesAnIntactTable) {
  CheckRoutineTable();  // returns: the process goes on
  EXPECT_EQ(RunTimeRoutineTable()[kRunTimeRoutineCount], static_cast<void *>(RunTimeRoutineTable()));
}

using RunTimeRoutineTableDeathTest = ::testing::Test;

TEST(RunTimeRoutineTableDeathTest, ACorruptedSentinelEndsTheProcessAtTheCheck) {
  GTEST_FLAG_SET(death_test_style, "fast");
  void **table = RunTimeRoutineTable();
  EXPECT_EXIT(
      {
        table[kRunTimeRoutineCount] = table + 1;
        CheckRoutineTable();
      },
      testing::ExitedWithCode(1), "Callback table is out of sync");
}

TEST(RunTimeRoutineTableDeathTest, ACallThroughAnEmptySlotEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "fast");
  void **table = RunTimeRoutineTable();
  for (int32 slot : {30, 757}) {
    auto *routine = reinterpret_cast<void (*)(void)>(table[slot]);
    EXPECT_EXIT(routine(), testing::ExitedWithCode(1), "Call to non existant Zorrel routine") << "slot " << slot;
  }
}
}  // namespace
