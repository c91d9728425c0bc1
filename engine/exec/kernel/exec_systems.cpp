// Execution systems: the table of the 26 standard systems, the validity and
// group of a system id, and the maps that InitExec builds from the table.
//
// A system without threads runs its elements on another system's threads:
// its fallback chain is followed within its group (same offset from the
// group's base), and a chain that leaves the group continues at the same
// offset in the group it reaches, until a system with threads is found.
// With the defaults a background system resolves to the normal system of
// its group, and a group without any threads falls through to the
// standard normal system and then to the user-interface system.
#include "exec/kernel/exec_internal.h"

const ESysEntry kESysDefaults[kESysStandard] = {
    {1, 0, 0, 0, 0, 1},    {0, 0, 0, 2, 1, 0},    {-1, 0, 0, 0, 1, 1},   {-1, 0, 0, 2, 1, 2},
    {-1, 0, 0, 3, 1, 3},   {-1, 0, 0, 4, 1, 4},   {0, 0, 0, 7, 6, 0},    {-1, 0, 0, 2, 6, 1},
    {-1, 0, 0, 7, 6, 2},   {-1, 0, 0, 8, 6, 3},   {-1, 0, 0, 9, 6, 4},   {0, 0, 0, 12, 11, 0},
    {-1, 0, 0, 2, 11, 1},  {-1, 0, 0, 12, 11, 2}, {-1, 0, 0, 13, 11, 3}, {-1, 0, 0, 14, 11, 4},
    {0, 0, 0, 17, 16, 0},  {-1, 0, 0, 2, 16, 1},  {-1, 0, 0, 17, 16, 2}, {-1, 0, 0, 18, 16, 3},
    {-1, 0, 0, 19, 16, 4}, {0, 0, 0, 22, 21, 0},  {-1, 0, 0, 2, 21, 1},  {-1, 0, 0, 22, 21, 2},
    {-1, 0, 0, 23, 21, 3}, {-1, 0, 0, 24, 21, 4},
};

const char *const kESysNames[kESysStandard] = {
    "userInterfaceESys",
    "backGroundPriorityESys",
    "normalPriorityESys",
    "aboveNormalPriorityEsys",
    "highPriorityEsys",
    "timeCriticalPriorityESys",
    "InstrIOBackGroundPriorityESys",
    "InstrIONormalPriorityESys",
    "InstrIOAboveNormalPriorityEsys",
    "InstrIOHighPriorityEsys",
    "InstrIOTimeCriticalPriorityESys",
    "DAQBackGroundPriorityESys",
    "DAQNormalPriorityESys",
    "DAQAboveNormalPriorityEsys",
    "DAQHighPriorityEsys",
    "DAQTimeCriticalPriorityESys",
    "Other1BackGroundPriorityESys",
    "Other1NormalPriorityESys",
    "Other1AboveNormalPriorityEsys",
    "Other1HighPriorityEsys",
    "Other1TimeCriticalPriorityESys",
    "Other2BackGroundPriorityESys",
    "Other2NormalPriorityESys",
    "Other2AboveNormalPriorityEsys",
    "Other2HighPriorityEsys",
    "Other2TimeCriticalPriorityESys",
};

namespace {
int32 Resolve(int32 s) {
  const ESysEntry *t = gExec.systems;
  if (t[s].threads > 0) return s;
  const int32 offset = s - t[s].groupBase;
  int32 base = t[s].groupBase;
  int32 candidate = s;
  // Every chain of the table ends at system 0, which always has a thread;
  // the bound only guards a table that would loop.
  for (int32 step = 0; step < kESysStandard; ++step) {
    int32 e = candidate;
    if (t[e].groupBase != base && t[e].groupBase != 0) {
      base = t[e].groupBase;
      e = base + offset;
    }
    candidate = t[e].fallback;
    if (t[candidate].threads > 0) return candidate;
  }
  return 0;
}
}  // namespace

bool ESysIdValid(int32 id) {
  if (id >= 0 && id < kESysStandard) return true;
  const int32 slot = ESysSlot(id);
  return ((uInt32(id) >> 16) & 0x7FFF) == uInt32(kESysExtraIdHigh) && slot >= kESysStandard && slot < kESysSlots;
}

int32 ESysGroupOf(int32 id) {
  if (id == 0) return 0;
  if (id > 0 && id < kESysStandard) return (id - 1) / kESysPriorities + 1;
  return kESysSameAsCallerGroup;
}

// Priorities and groups come from data spaces and compiled code: values
// outside the table read its nearest row (a subroutine's priority 5 reads
// time critical) and an unknown group reads the standard group.
int32 ESysLookup(int32 priority, int32 group) {
  if (priority < 0) priority = 0;
  if (priority >= kESysPriorities) priority = kESysPriorities - 1;
  if (group < 0 || group >= kESysGroups) group = 1;
  return gExec.lookup[priority][group];
}

PrEQ *ESysPrEQ(int32 id) {
  if (!gExec.up || !ESysIdValid(id)) return nullptr;
  return __atomic_load_n(&gExec.preqMap[ESysSlot(id)], __ATOMIC_ACQUIRE);
}

int32 ESysThreadCount(int32 index) {
  return index >= 0 && index < kESysStandard ? gExec.systems[index].threads : 0;
}

void BuildSystemMaps(void) {
  for (int32 s = 0; s < kESysStandard; ++s) {
    const int32 r = Resolve(s);
    gExec.resolved[s] = r;
    gExec.preqMap[s] = gExec.preqs[gExec.systems[r].preqIndex];
    gExec.ctxMap[s] = gExec.contexts[gExec.systems[r].firstCtx];
  }
  for (int32 s = kESysStandard; s < kESysSlots; ++s) {
    gExec.resolved[s] = s;
    gExec.preqMap[s] = nullptr;
    gExec.ctxMap[s] = nullptr;
  }
  for (int32 p = 0; p < kESysPriorities; ++p) {
    gExec.lookup[p][0] = 0;
    for (int32 g = 1; g < kESysGroups; ++g) gExec.lookup[p][g] = gExec.resolved[1 + kESysPriorities * (g - 1) + p];
  }
}
