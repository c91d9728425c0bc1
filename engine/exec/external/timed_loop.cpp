// The timed-loop routines of compiled code, each a call into the timing-
// alarms library. The library is bound on first use once it is in the
// process: the module and its nine entry points are kept in globals,
// written without a lock (a second binding writes the same values), and
// looked for again on each use until the module is found.
#include "exec/external/timed_loop.h"

#include <cstdio>
#include <cstring>

#include "platform/modules/library.h"
#include "zr/error_cluster.h"
#include "zr/ext_func.h"
#include "zr/extcode.h"
#include "zr/memory.h"
#include "zr/strings.h"

namespace {
// Compiled code drives a timed loop through one array of words, which these routines pass to the
// library and update from its answers. Setup with create makes the timing source and then the
// alarm; without create it deletes them. Activate, wait, deactivate and abort work on the alarm in
// between. The alarm word doubles as a record of how far setup came, which deletion reads to
// decide what to remove. Setup reports most failures in the error cluster, the other routines by
// return value.
constexpr uInt8 kLibraryName[] = "\014ririvuva.dll";
constexpr char kOneMHzClock[] = "1 MHz Clock";
constexpr int32 kNameLimit = 255;

typedef int32 (*WaitFn)(int32 nodeWord, int32 waitArg, int32 *block, int32 *pair, int32 *results, int32 word0,
                        int32 word1, int32 wordValue, int32 *word12);
typedef int32 (*SourceNewFn)(int32 sourceWord, LStrHandle name, UPtr cluster);
typedef int32 (*AlarmNewFn)(const char *name, int32 alarmWord, int32 *loop, UPtr cluster);
typedef int32 (*SourceDeleteFn)(int32 sourceWord, LStrHandle name, UPtr cluster);
typedef int32 (*AlarmDeleteFn)(int32 *loop, UPtr cluster);
typedef int32 (*AlarmActivateFn)(int32 *loop, const char *name0, const char *name1, int32 word0, int32 word1);
typedef int32 (*AlarmStopFn)(int32 alarm, int32 argument);

// The entry points, in the order they are bound.
enum Entry { kWait, kSourceTSC, kSourceTick, kAlarmNew, kSourceDelete, kAlarmDelete, kActivate, kDeactivate, kAbort,
             // Bind uses one index for both arrays, so this order must match kEntryNames name for
             // name, and kEntryCount must stay last.
             kEntryCount };
constexpr const char *kEntryNames[kEntryCount] = {
    "Wait__MARLIX_ririvuva",          "TSrcNewTSC__MARLIX_ririvuva",     "TSrcNewTickTimer__MARLIX_ririvuva",
    "AlarmNew__MARLIX_ririvuva",      "TSrcDeleteName__MARLIX_ririvuva", "AlarmDeleteRef__MARLIX_ririvuva",
    "AlarmActivate__MARLIX_ririvuva", "DeactivateAlarm__MARLIX_ririvuva", "AbortAlarm__MARLIX_ririvuva"};

ExtLibModule gModule = nullptr;
void *gEntries[kEntryCount];

// 0 when the library is bound with its abort entry point, else -823.
MgErr Bind() {
  if (!gModule) {
    uInt8 name[256];
    PStrCpy(name, kLibraryName);
    // The length byte \014 is octal for 12, the length of "ririvuva.dll". With ".so" as the
    // platform's extension the stem of 8 is kept and the name becomes "ririvuva.so", length 11.
    ApplyDefaultLibExt(name);
    name[name[0] + 1] = 0;
    ExtLibModule module = platform::LibIfLoaded(reinterpret_cast<const char *>(name + 1));
    if (!module) return kErrTimingLibraryMissing;
    for (int32 i = 0; i < kEntryCount; ++i)
      if (LoadExternalFunc(kEntryNames[i], &module, &gEntries[i]) != kErrNone) gEntries[i] = nullptr;
    // Stored after the entry points, and only when the module was found, so a later call skips the
    // lookup and reuses the entries, null ones included.
    gModule = module;
  }
  // Abort alone decides the result. Another entry point can still be null after success, so each
  // caller tests its own before the call.
  return gEntries[kAbort] ? kErrNone : kErrTimingLibraryMissing;
}

// The cast is unchecked: Fn has to be the type that belongs to the entry.
template <class Fn>
Fn EntryOf(Entry entry) {
  return reinterpret_cast<Fn>(gEntries[entry]);
}

bool ClusterHasError(UPtr cluster) { return cluster[kErrClusterStatus] != 0; }

// An error of the engine's own in the cluster, with an empty source.
void SetClusterError(UPtr cluster, int32 code) {
  (void)SetErrorCluster(cluster, 1, code, kErrSourceNone, nullptr, nullptr);
}

// "<number><loop name>", or the loop name alone cut to 255 characters
// when both do not fit.
void AlarmName(int32 number, const char *loopName, char out[kNameLimit + 1]) {
  char digits[16];
  const int32 numberLength = snprintf(digits, sizeof digits, "%d", number);
  const size_t nameLength = strlen(loopName);
  // Number 12 with a name of 253 characters gives 255 and fits; with 254 it gives 256, so the
  // number is dropped and the name stands alone.
  if (size_t(numberLength) + nameLength > size_t(kNameLimit)) {
    const size_t kept = nameLength < size_t(kNameLimit) ? nameLength : size_t(kNameLimit);
    std::memcpy(out, loopName, kept);
    out[kept] = 0;
    return;
  }
  std::memcpy(out, digits, size_t(numberLength));
  std::memcpy(out + numberLength, loopName, nameLength + 1);
}

// The long string of a node-record word as a C string of at most 255
// characters.
void NodeName(int32 word, char out[kNameLimit + 1]) {
  // Going through uInt32 keeps a word with its top bit set from being sign-extended into a
  // different address.
  LStrHandle handle = reinterpret_cast<LStrHandle>(uintptr_t(uInt32(word)));
  out[0] = 0;
  if (!handle || !*handle) return;
  const int32 length = LStrLen(*handle) < kNameLimit ? LStrLen(*handle) : kNameLimit;
  if (length <= 0) return;
  std::memcpy(out, LStrBuf(*handle), size_t(length));
  out[length] = 0;
}

void MakeSource(const char *sourceName, int32 sourceWord, LStrHandle name, int32 *loop, UPtr cluster) {
  // Only the exact clock name selects the TSC source; any other name, the empty one included, gets
  // the tick timer.
  auto make = EntryOf<SourceNewFn>(strcmp(sourceName, kOneMHzClock) == 0 ? kSourceTSC : kSourceTick);
  if (make)
    (void)make(sourceWord, name, cluster);
  else
    SetClusterError(cluster, kErrTimingEntryMissing);
  if (ClusterHasError(cluster)) loop[kTimedLoopAlarm] = kTimedLoopNoSource;
}

void MakeAlarm(const char *loopName, int32 nameNumber, int32 alarmWord, int32 *loop, UPtr cluster) {
  // After a failed source the alarm word keeps kTimedLoopNoSource, which tells Delete that there
  // is no source to remove.
  if (ClusterHasError(cluster)) return;
  auto make = EntryOf<AlarmNewFn>(kAlarmNew);
  if (!make) {
    SetClusterError(cluster, kErrTimingEntryMissing);
    loop[kTimedLoopAlarm] = kTimedLoopNoAlarm;
    return;
  }
  char name[kNameLimit + 1];
  AlarmName(nameNumber, loopName, name);
  (void)make(name, alarmWord, loop, cluster);
  if (ClusterHasError(cluster)) loop[kTimedLoopAlarm] = kTimedLoopNoAlarm;
}

void Delete(int32 *loop, UPtr cluster, int32 sourceWord, LStrHandle name, bool keepSource) {
  (void)Bind();  // the delete entry points are missing (-822) while the library is
  // A loop whose alarm failed still has its source, so kTimedLoopNoAlarm does not stop this
  // removal.
  if (!keepSource && loop[kTimedLoopAlarm] != kTimedLoopNoSource) {
    if (auto remove = EntryOf<SourceDeleteFn>(kSourceDelete))
      (void)remove(sourceWord, name, cluster);
    else
      SetClusterError(cluster, kErrTimingEntryMissing);
  }
  if (loop[kTimedLoopAlarm] >= 0) {
    if (auto remove = EntryOf<AlarmDeleteFn>(kAlarmDelete))
      (void)remove(loop, cluster);
    else
      SetClusterError(cluster, kErrTimingEntryMissing);
  }
}

// The library's own answer is dropped: 0 means that the call was made, not that the alarm stopped.
int32 StopAlarm(Entry entry, int32 alarm, int32 argument) {
  if (const MgErr err = Bind()) return err;
  auto stop = EntryOf<AlarmStopFn>(entry);
  if (!stop) return kErrTimingEntryMissing;
  (void)stop(alarm, argument);
  return 0;
}
}  // namespace

int32 TimedLoopWait(int32 *loop, const int32 *nodeContext, uInt8 flag0, uInt8 flag1, uInt8 flag2, int32 word0,
                    int32 word1, const int32 *wordByAddress, int32 *result0, int32 *result1, int32 *result2,
                    int32 *result3) {
  if (const MgErr err = Bind()) return err;
  auto wait = EntryOf<WaitFn>(kWait);
  // Without the entry point the loop words and the four results stay untouched.
  if (!wait) return 0;
  // With flag0 set and flag1 clear the block starts with 1 and its fourth word is 0; with flag1
  // set that word carries State5.
  int32 block[5] = {flag0 || flag1 ? 1 : 0, loop[kTimedLoopState0], loop[kTimedLoopState1],
                    flag1 ? loop[kTimedLoopState5] : 0, loop[kTimedLoopState3]};
  int32 pair[2] = {flag2 ? 1 : 0, flag2 ? loop[kTimedLoopAlarm] : 0};
  int32 results[4] = {};
  const int32 answer = wait(nodeContext[2], loop[kTimedLoopWaitArg], block, pair, results, word0, word1,
                            *wordByAddress, &loop[kTimedLoopWord12]);
  *result0 = results[0];
  *result1 = results[1];
  *result2 = results[2];
  *result3 = results[3];
  // Words the library may change go back into the loop. State3, the block's last word, is input
  // only and is not copied back.
  loop[kTimedLoopState0] = block[1];
  loop[kTimedLoopState1] = block[2];
  loop[kTimedLoopAlarm] = pair[1];
  loop[kTimedLoopState5] = block[3];
  return answer;
}

int32 TimedLoopSetup(const char *loopName, int32 *loop, UPtr errorCluster, int32 alarmWord, int32 nameNumber,
                     int32 sourceWord, const char *sourceName, uInt8 keepSource, uInt8 create) {
  // Creation stops here without the library, whereas deletion goes on and lets Delete report
  // missing entry points in the cluster.
  if (create && Bind() != kErrNone) {
    SetClusterError(errorCluster, kErrTimingLibraryMissing);
    return kTimedLoopSetupNoLibrary;
  }
  if (!sourceName) sourceName = "";
  if (!loopName) loopName = "";
  // The timing source's name, for the library in a handle of its own.
  LStrHandle name = nullptr;
  if (LStrFromPtr(&name, int32(strlen(sourceName)), sourceName) != kErrNone) name = nullptr;
  if (!create) {
    Delete(loop, errorCluster, sourceWord, name, keepSource != 0);
  } else {
    // The source comes first because MakeAlarm does nothing once the cluster holds an error.
    if (!keepSource) MakeSource(sourceName, sourceWord, name, loop, errorCluster);
    MakeAlarm(loopName, nameNumber, alarmWord, loop, errorCluster);
  }
  if (name) DSDisposeHandle(reinterpret_cast<UHandle>(name));
  return 0;
}

int32 TimedLoopActivate(int32 *loop, const int32 *nodeRecord, int32 word0, int32 word1) {
  char name0[kNameLimit + 1], name1[kNameLimit + 1];
  NodeName(nodeRecord[6], name0);
  NodeName(nodeRecord[7], name1);
  // Stored before binding, so the word changes even when activation then fails; TimedLoopWait
  // later passes it to the library.
  loop[kTimedLoopState1] = nodeRecord[2];
  if (const MgErr err = Bind()) return err;
  auto activate = EntryOf<AlarmActivateFn>(kActivate);
  if (!activate) return kErrTimingEntryMissing;
  return activate(loop, name0, name1, word0, word1);
}

int32 TimedLoopDeactivate(int32 alarm, int32 argument) { return StopAlarm(kDeactivate, alarm, argument); }

int32 TimedLoopAbort(int32 alarm, int32 argument) { return StopAlarm(kAbort, alarm, argument); }
