// A stand-in for the timing-alarms library that records what each entry
// point receives and answers what the test asked for. Built with and
// without some entry points (see tests/CMakeLists.txt) and found by the
// engine only once the test loaded it.
#include <cstdint>
#include <cstring>

#define EXPORT extern "C" __attribute__((visibility("default")))

// The record the test reads and sets, through FakeTimingRecord().
struct FakeTiming {
  int32_t calls[9];  // per entry point, in the engine's binding order
  // Wait: what it received, and what it writes back.
  int32_t waitArgs[5];  // node word, loop word 4, the two words, the word's value
  int32_t waitBlock[5];
  int32_t waitPair[2];
  int32_t *waitWord12;
  int32_t waitResults[4];
  int32_t waitBlockOut[5];
  int32_t waitPairOut[2];
  int32_t waitAnswer;
  // Sources, alarms: what they received.
  int32_t sourceWord;
  char sourceName[300];
  char alarmName[300];
  int32_t alarmWord;
  int32_t *alarmLoop;
  char activateNames[2][300];
  int32_t activateWords[2];
  int32_t stopArgs[2];
  // Set by the test: the error code each creation reports (0 none).
  int32_t sourceError;
  int32_t alarmError;
  int32_t alarmRef;  // written into loop word 2 by a successful alarm creation
};

namespace {
FakeTiming gFake;

struct LStr {
  int32_t cnt;
  char str[1];
};

void CopyName(LStr **name, char *out) {
  out[0] = 0;
  if (!name || !*name) return;
  std::memcpy(out, (*name)->str, size_t((*name)->cnt));
  out[(*name)->cnt] = 0;
}

// The error cluster: status byte, code, source handle, packed.
void Fail(uint8_t *cluster, int32_t code) {
  if (!code) return;
  cluster[0] = 1;
  std::memcpy(cluster + 1, &code, 4);
}
}  // namespace

EXPORT FakeTiming *FakeTimingRecord() { return &gFake; }

#ifndef FAKE_WITHOUT_WAIT
EXPORT int32_t Wait__MARLIX_ririvuva(int32_t nodeWord, int32_t loopWord4, int32_t *block, int32_t *pair,
                                     int32_t *results, int32_t word0, int32_t word1, int32_t wordValue,
                                     int32_t *word12) {
  ++gFake.calls[0];
  const int32_t args[5] = {nodeWord, loopWord4, word0, word1, wordValue};
  std::memcpy(gFake.waitArgs, args, sizeof args);
  std::memcpy(gFake.waitBlock, block, sizeof gFake.waitBlock);
  std::memcpy(gFake.waitPair, pair, sizeof gFake.waitPair);
  gFake.waitWord12 = word12;
  std::memcpy(results, gFake.waitResults, sizeof gFake.waitResults);
  std::memcpy(block, gFake.waitBlockOut, sizeof gFake.waitBlockOut);
  std::memcpy(pair, gFake.waitPairOut, sizeof gFake.waitPairOut);
  return gFake.waitAnswer;
}
#endif

EXPORT int32_t TSrcNewTSC__MARLIX_ririvuva(int32_t word, LStr **name, uint8_t *cluster) {
  ++gFake.calls[1];
  gFake.sourceWord = word;
  CopyName(name, gFake.sourceName);
  Fail(cluster, gFake.sourceError);
  return 0;
}

EXPORT int32_t TSrcNewTickTimer__MARLIX_ririvuva(int32_t word, LStr **name, uint8_t *cluster) {
  ++gFake.calls[2];
  gFake.sourceWord = word;
  CopyName(name, gFake.sourceName);
  Fail(cluster, gFake.sourceError);
  return 0;
}

EXPORT int32_t AlarmNew__MARLIX_ririvuva(const char *name, int32_t word, int32_t *loop, uint8_t *cluster) {
  ++gFake.calls[3];
  std::strncpy(gFake.alarmName, name, sizeof gFake.alarmName - 1);
  gFake.alarmWord = word;
  gFake.alarmLoop = loop;
  Fail(cluster, gFake.alarmError);
  if (!gFake.alarmError) loop[2] = gFake.alarmRef;
  return 0;
}

#ifndef FAKE_WITHOUT_DELETE
EXPORT int32_t TSrcDeleteName__MARLIX_ririvuva(int32_t word, LStr **name, uint8_t *cluster) {
  (void)cluster;
  ++gFake.calls[4];
  gFake.sourceWord = word;
  CopyName(name, gFake.sourceName);
  return 0;
}

EXPORT int32_t AlarmDeleteRef__MARLIX_ririvuva(int32_t *loop, uint8_t *cluster) {
  (void)cluster;
  ++gFake.calls[5];
  gFake.alarmLoop = loop;
  return 0;
}
#endif

EXPORT int32_t AlarmActivate__MARLIX_ririvuva(int32_t *loop, const char *name0, const char *name1, int32_t word0,
                                              int32_t word1) {
  ++gFake.calls[6];
  gFake.alarmLoop = loop;
  std::strncpy(gFake.activateNames[0], name0, 299);
  std::strncpy(gFake.activateNames[1], name1, 299);
  gFake.activateWords[0] = word0;
  gFake.activateWords[1] = word1;
  return 0;
}

EXPORT int32_t DeactivateAlarm__MARLIX_ririvuva(int32_t alarm, int32_t argument) {
  ++gFake.calls[7];
  gFake.stopArgs[0] = alarm;
  gFake.stopArgs[1] = argument;
  return 0;
}

EXPORT int32_t AbortAlarm__MARLIX_ririvuva(int32_t alarm, int32_t argument) {
  ++gFake.calls[8];
  gFake.stopArgs[0] = alarm;
  gFake.stopArgs[1] = argument;
  return 55;
}
