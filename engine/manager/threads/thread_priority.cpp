// Thread priorities.
//
// Five levels (background, normal, high, very high, time critical) index a
// table of operating-system priorities. The table's values are in the
// scale of the system the engine was written for (-15 idle ... 0 normal
// ... 15 time critical), so that configuration files keep their meaning;
// here each value is turned into a nice value of the thread through a
// small mapping table, higher priority giving lower nice. Without
// privileges Linux refuses to lower a thread's nice value below where it
// was: such a failure is reported once, then only traced.
#include <algorithm>

#include "manager/threads/thread_internal.h"
#include "platform/threads/os_thread.h"
#include "zr/config.h"
#include "zr/debug.h"

namespace {
constexpr int32 kDefaultPriorities[kThPriorityLevels] = {-15, 0, 1, 2, 15};
constexpr const char *kPriorityKeys[kThPriorityLevels] = {"thpri_bgrnd", "thpri_normal", "thpri_high",
                                                          "thpri_vhigh", "thpri_tcrit"};
constexpr ThPriorityLimits kPriorityLimits = {1, 3, 1};

// Priority -> nice, at the priorities the original system names (idle,
// lowest, below normal, normal, above normal, highest, time critical);
// values in between are interpolated, values outside clamp.
struct NicePoint {
  int32 priority;
  int32 nice;
};
constexpr NicePoint kNiceMap[] = {{-15, 19}, {-2, 10}, {-1, 5}, {0, 0}, {1, -5}, {2, -10}, {15, -20}};

int32 gPriorities[kThPriorityLevels];
ThPriorityLimits gLimits;
bool gFailureReported;

MgErr ReadConfigured(const char *key, int32 *value) { return CfgGetDefaultC(kCfgInt, key, value); }

// Sets the nice value of a thread; reports the first failure as a warning.
void SetNice(uInt32 tid, int32 nice) {
  const int error = platform::OsThreadSetNice(tid, nice);
  if (error == 0) return;
  if (!gFailureReported) {
    gFailureReported = true;
    DWarn("SetThreadPriority failed");
  } else {
    DPrintf("SetThreadPriority failed (nice %d, errno %d)", int(nice), error);
  }
}
}  // namespace

void ThReadPriorityTable(int32 table[kThPriorityLevels], ThPriorityReader read) {
  for (int32 i = 0; i < kThPriorityLevels; ++i) {
    int32 value = kDefaultPriorities[i];
    if (!read || read(kPriorityKeys[i], &value) != kErrNone) value = kDefaultPriorities[i];
    table[i] = value;
  }
  // A higher level never means a lower priority.
  std::sort(table, table + kThPriorityLevels);
}

void ThPriorityInit(void) {
  ThReadPriorityTable(gPriorities, ReadConfigured);
  gLimits = kPriorityLimits;
}

void ThGetPriorityTable(int32 table[kThPriorityLevels]) {
  std::copy(gPriorities, gPriorities + kThPriorityLevels, table);
}

int32 ThNiceForPriority(int32 priority) {
  constexpr int32 n = int32(sizeof kNiceMap / sizeof kNiceMap[0]);
  if (priority <= kNiceMap[0].priority) return kNiceMap[0].nice;
  if (priority >= kNiceMap[n - 1].priority) return kNiceMap[n - 1].nice;
  int32 i = 1;
  while (kNiceMap[i].priority < priority) ++i;
  const NicePoint &lo = kNiceMap[i - 1];
  const NicePoint &hi = kNiceMap[i];
  return lo.nice + (hi.nice - lo.nice) * (priority - lo.priority) / (hi.priority - lo.priority);
}

void ThApplyPendingPriority(ThThread *t) {
  if (t->pendingNice != kThNoPendingNice) SetNice(t->osThreadId, t->pendingNice);
}

MgErr ThThreadSetPriority(ThThread *t, int32 level) {
  if (!t || level >= kThPriorityLevels || t->tag != kThThreadTag) {
    DWarn("bad argument to ThThreadSetPriority()");
    return kErrNone;
  }
  if (level < 0) {
    DWarn("bad argument to ThThreadSetPriority()");
    level = kThPriNormal;
  }
  const int32 nice = ThNiceForPriority(gPriorities[level]);
  // A thread that has not started yet does not know its kernel id: it
  // applies the value itself when it starts (ThThreadStart, under the
  // same lock).
  ThMutex *lock = ThCreationLock();
  ThMutexAcquire(lock);
  t->pendingNice = nice;
  uInt32 tid = __atomic_load_n(&t->osThreadId, __ATOMIC_ACQUIRE);
  if (tid) SetNice(tid, nice);
  ThMutexRelease(lock);
  return kErrNone;
}

void ThGetPriorityLimits(ThPriorityLimits *limits) {
  if (limits) *limits = gLimits;
}
