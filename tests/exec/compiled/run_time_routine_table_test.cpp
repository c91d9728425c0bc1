// The routine table of compiled code as the engine ships it: every slot
// holds a routine of the engine's own code, the slots without a routine
// hold NonExistentRoutine, those of subsystems not built yet their routine
// or the not-built mark, and the word after the last slot holds the
// table's address. Run in the optimised build too, where the order of the
// files' initialisers changes.
#include <link.h>

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <string>

#include "zr/manager.h"
#include "zr/run_time_routine_table.h"

namespace {
// The slots that have no routine, written here from the slot assignment
// apart from the engine's owner table.
const struct {
  int32 first, last;
} kEmptyRuns[] = {{30, 50}, {692, 692}, {709, 709}, {712, 715}, {756, 757}};

bool Empty(int32 slot) {
  for (const auto &run : kEmptyRuns)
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

TEST(RunTimeRoutineTableTest, TheOwnerTableNamesEverySlotOnceInOrder) {
  int32 next = 0;
  for (const RoutineSlotOwner &run : RoutineSlotOwners()) {
    EXPECT_EQ(run.first, next) << "a gap or an overlap before slot " << run.first;
    EXPECT_LE(run.first, run.last);
    EXPECT_EQ(run.subsystem == 0, Empty(run.first)) << "slot " << run.first;
    EXPECT_EQ(run.subsystem == 0, std::string(run.routine).empty()) << "slot " << run.first;
    EXPECT_LE(run.subsystem, 19);
    next = run.last + 1;
  }
  EXPECT_EQ(next, kRunTimeRoutineCount);
}

// Every slot holds the engine's own code: the empty slots NonExistentRoutine,
// every slot of subsystems 1 to 5 its routine, and the slots of the
// subsystems not built yet their routine or the not-built mark. What is
// left to build is printed by owner.
TEST(RunTimeRoutineTableTest, EverySlotOfSubsystemsOneToFiveHoldsItsRoutine) {
  const uintptr_t engine = CodeModuleOf(reinterpret_cast<void *>(&MgInit));
  ASSERT_NE(engine, 0u);
  void **table = RunTimeRoutineTable();
  void *const nonExistent = reinterpret_cast<void *>(&NonExistentRoutine);
  void *const notBuilt = reinterpret_cast<void *>(&RoutineNotBuilt);
  int32 empty = 0;
  std::map<int32, int32> markedBySubsystem;
  for (const RoutineSlotOwner &run : RoutineSlotOwners()) {
    for (int32 slot = run.first; slot <= run.last; ++slot) {
      void *routine = table[slot];
      EXPECT_EQ(CodeModuleOf(routine), engine) << "slot " << slot << " is not the engine's code";
      if (run.subsystem == 0) {
        EXPECT_EQ(routine, nonExistent) << "slot " << slot;
        EXPECT_FALSE(RunTimeRoutineBuilt(slot)) << "slot " << slot;
        ++empty;
        continue;
      }
      EXPECT_NE(routine, nonExistent) << "slot " << slot;
      EXPECT_EQ(RunTimeRoutineBuilt(slot), routine != notBuilt) << "slot " << slot;
      if (routine != notBuilt) continue;
      ++markedBySubsystem[run.subsystem];
      EXPECT_GT(int(run.subsystem), 5) << "slot " << slot << " (" << run.routine << ") of subsystem "
                                  << int(run.subsystem) << " is not built";
    }
  }
  int32 marked = 0;
  std::string left;
  for (const auto &[subsystem, count] : markedBySubsystem) {
    marked += count;
    left += " " + std::to_string(subsystem) + ":" + std::to_string(count);
  }
  std::cout << "slots not built yet: " << marked << " (by subsystem:" << left << ")\n";
  testing::Test::RecordProperty("slotsNotBuilt", marked);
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
