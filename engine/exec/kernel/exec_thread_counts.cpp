// Thread counts of the execution systems: configuration token 139 gives the
// count of every system (0: no execution thread at all, negative: per
// system, from tokens 140 to 164), the thread manager's priority levels
// take threads from systems it cannot serve, and ConfigExec shows and
// writes the counts for the application's settings.
#include <cstring>

#include "exec/kernel/exec_internal.h"
#include "zr/app.h"
#include "zr/config.h"
#include "zr/memory.h"

namespace {
constexpr int32 kGlobalToken = 139;
constexpr int32 kFirstSystemToken = 140;
constexpr int32 kDefaultCount = 4;
constexpr int32 kNotConfigured = -2;
// Counts read from the file are held to what the thread table can give
// every system at once.
constexpr int32 kMostThreadsPerSystem = 64;
// ConfigExec's handle: 27, 25 system counts, the global and the default count.
constexpr int32 kConfigWords = 28;
constexpr int32 kConfigTag = 27;

bool ReadToken(int32 token, int32 *value) { return CfgGetDefault(kCfgInt, GetConfigTokenName(token), value) == kErrNone; }

int32 SaneCount(int32 count) {
  if (count < 0) return -1;
  return count > kMostThreadsPerSystem ? kMostThreadsPerSystem : count;
}

const ESysEntry *CurrentTable() { return gExec.up || gExec.preqs ? gExec.systems : kESysDefaults; }
}  // namespace

void ReadThreadCounts(void) {
  std::memcpy(gExec.systems, kESysDefaults, sizeof gExec.systems);
  gExec.globalCount = kDefaultCount;
  gExec.defaultCount = kDefaultCount;
  gExec.countConfigured = false;
  gExec.configDiffers = false;
  int32 value = 0;
  if (ReadToken(kGlobalToken, &value)) {
    gExec.globalCount = value;
    gExec.countConfigured = true;
  }
  gExec.globalCount = SaneCount(gExec.globalCount);
  for (int32 s = 1; s < kESysStandard; ++s) {
    if (!ReadToken(kFirstSystemToken + s - 1, &value)) continue;
    if (value != gExec.systems[s].threads) gExec.configDiffers = true;
    if (gExec.globalCount == -1) gExec.systems[s].threads = SaneCount(value);
  }
  if (gExec.globalCount != 0) {
    // Levels below and above normal that the thread manager can give.
    ThPriorityLimits limits{};
    ThGetPriorityLimits(&limits);
    for (int32 s = 1; s < kESysStandard; ++s) {
      const int32 p = gExec.systems[s].priority;
      if (gExec.systems[s].threads != 0 && (1 - p > limits.lowest || (p > 1 && 5 - p > limits.highest)))
        gExec.systems[s].threads = 0;
    }
  }
  gExec.systems[0].threads = 1;
  for (int32 s = 1; s < kESysStandard; ++s) {
    int32 &threads = gExec.systems[s].threads;
    if (gExec.globalCount == 0)
      threads = 0;
    else if (threads == -1)
      threads = gExec.globalCount == -1 ? gExec.defaultCount : gExec.globalCount;
  }
}

MgErr ConfigExec(UHandle counts, int32 operation) {
  if (!counts || operation < 0 || operation > 2) return kErrArg;
  const bool wellFormed =
      DSGetHandleSize(counts) >= int32(kConfigWords * sizeof(int32)) && *reinterpret_cast<int32 *>(*counts) == kConfigTag;
  if (operation == 2) {
    if (!wellFormed) return kErrArg;
    const int32 *w = reinterpret_cast<const int32 *>(*counts);
    const int32 global = w[26];
    MgErr first = kErrNone;
    auto note = [&first](MgErr err) {
      if (first == kErrNone) first = err;
    };
    for (int32 s = 1; s < kESysStandard; ++s) {
      ConstPStr key = GetConfigTokenName(kFirstSystemToken + s - 1);
      if (global == -1 && w[s] != kNotConfigured)
        note(CfgWrite(kCfgInt, key, &w[s]));
      else
        note(CfgRemove(0, key));
    }
    ConstPStr key = GetConfigTokenName(kGlobalToken);
    note(global == kNotConfigured ? CfgRemove(0, key) : CfgWrite(kCfgInt, key, &global));
    return first;
  }
  if (!wellFormed) {
    if (const MgErr err = DSSetHandleSize(counts, kConfigWords * sizeof(int32))) return err;
  }
  int32 *w = reinterpret_cast<int32 *>(*counts);
  w[0] = kConfigTag;
  w[27] = kDefaultCount;
  if (operation == 0) {
    const ESysEntry *table = CurrentTable();
    for (int32 s = 1; s < kESysStandard; ++s) w[s] = table[s].threads;
    w[26] = gExec.countConfigured ? gExec.globalCount : kNotConfigured;
    return kErrNone;
  }
  for (int32 s = 1; s < kESysStandard; ++s) {
    w[s] = kNotConfigured;
    (void)ReadToken(kFirstSystemToken + s - 1, &w[s]);  // a missing key keeps -2
  }
  w[26] = kNotConfigured;
  (void)ReadToken(kGlobalToken, &w[26]);
  return kErrNone;
}
