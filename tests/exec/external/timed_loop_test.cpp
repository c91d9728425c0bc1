// Timed loops through stand-ins for the timing-alarms library that record
// what each entry point receives. The engine binds the library once it is
// in the process and keeps it, so each suite is its own process with its
// own library state: none loaded, every entry point, and one without the
// wait and the two deletes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/modules/library.h"
#include "tests/support/engine_setup.h"
#include "zr/memory.h"
#include "zr/run_time_routine_table.h"
#include "zr/strings.h"
#include "exec/external/timed_loop.h"

namespace {
// What the stand-in records (its own definition, in the same order).
struct FakeTiming {
  // Counts the calls of each entry point, indexed by the enum below. The tests read the library's
  // memory through this struct, so a field changed on one side only would shift the ones after it.
  int32 calls[9];
  int32 waitArgs[5];
  int32 waitBlock[5];
  int32 waitPair[2];
  int32 *waitWord12;
  int32 waitResults[4];
  int32 waitBlockOut[5];
  int32 waitPairOut[2];
  int32 waitAnswer;
  int32 sourceWord;
  char sourceName[300];
  char alarmName[300];
  int32 alarmWord;
  // Written by alarm creation, alarm deletion and activation alike, so a test must clear the
  // record to know which call left it.
  int32 *alarmLoop;
  char activateNames[2][300];
  int32 activateWords[2];
  int32 stopArgs[2];
  // A nonzero value here, or in the alarm's field below, makes that creation fail with this code.
  int32 sourceError;
  int32 alarmError;
  int32 alarmRef;
};
enum { kWait, kSourceTSC, kSourceTick, kAlarmNew, kSourceDelete, kAlarmDelete, kActivate, kDeactivate, kAbort };

constexpr char kLoopName[] = "Timed Loop";

// The packed error cluster of the node: status, code, source handle.
struct Cluster {
  // Status is byte 0, the code bytes 1 to 4 and the handle bytes 5 to 8. The last two are
  // unaligned, hence the memcpy, and the handle's four bytes presume 32-bit pointers.
  uInt8 bytes[9] = {};
  uInt8 Status() const { return bytes[0]; }
  int32 Code() const {
    int32 code;
    std::memcpy(&code, bytes + 1, 4);
    return code;
  }
  LStrHandle Source() const {
    LStrHandle h;
    std::memcpy(&h, bytes + 5, 4);
    return h;
  }
  void SetSource(LStrHandle h) { std::memcpy(bytes + 5, &h, 4); }
};

// The caller owns the new handle and disposes it with DSDisposeHandle.
LStrHandle MakeLStr(const std::string &text) {
  LStrHandle h = nullptr;
  EXPECT_EQ(LStrFromPtr(&h, int32(text.size()), text.data()), kErrNone);
  return h;
}

// The routines as compiled code reaches them.
template <class Fn>
Fn Slot(int32 slot) {
  // The cast checks nothing, so callers take the type from the routine's own declaration with
  // decltype.
  return reinterpret_cast<Fn>(RunTimeRoutineTable()[slot]);
}
int32 Wait(int32 *loop, const int32 *node, uInt8 f0, uInt8 f1, uInt8 f2, int32 a, int32 b, const int32 *word,
           int32 *results) {
  return Slot<decltype(&TimedLoopWait)>(kSlotTimedLoopWait)(loop, node, f0, f1, f2, a, b, word, &results[0],
                                                            &results[1], &results[2], &results[3]);
}
// Passes 41 as the alarm's word and 77 as the source's, the values the creation test looks for.
// With create false the same routine deletes.
int32 LoopSetup(const char *loopName, int32 *loop, Cluster *cluster, int32 nameNumber, const char *sourceName,
            bool keepSource, bool create) {
  return Slot<decltype(&TimedLoopSetup)>(kSlotTimedLoopSetup)(loopName, loop, cluster->bytes, 41, nameNumber, 77,
                                                              sourceName, keepSource, create);
}

class TimedLoopBase : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureManagerCore();
    // Each word's value tells its index: 105 seen in the library's block must have come from word
    // 5.
    for (int32 i = 0; i < 13; ++i) loop[i] = 100 + i;
  }
  int32 loop[13];
  Cluster cluster;
};

// --- no library in the process ---

class TimedLoopWithoutLibraryTest : public TimedLoopBase {
 protected:
  void SetUp() override {
    // Skipping returns from SetUp at once and the test body does not run, since these tests hold
    // only while the library is absent.
    if (platform::LibIfLoaded("ririvuva.so")) GTEST_SKIP() << "a timing library is loaded in this process";
    TimedLoopBase::SetUp();
  }
};

TEST_F(TimedLoopWithoutLibraryTest, TheWaitAnswers823AndChangesNothing) {
  const int32 node[3] = {1, 2, 3}, word = 9;
  // -7 is no answer of the routine, so finding it afterwards shows that the results were not
  // written.
  int32 results[4] = {-7, -7, -7, -7};
  EXPECT_EQ(Wait(loop, node, 1, 1, 1, 4, 5, &word, results), kErrTimingLibraryMissing);
  for (int32 i = 0; i < 13; ++i) EXPECT_EQ(loop[i], 100 + i) << "loop word " << i;
  for (int32 r : results) EXPECT_EQ(r, -7);
}

TEST_F(TimedLoopWithoutLibraryTest, CreationSets823InTheClusterAndAnswers7) {
  LStrHandle source = MakeLStr("earlier source");
  // An earlier text shows that the call empties the source. The disposal at the end counts on this
  // handle still being live after the call.
  cluster.SetSource(source);
  EXPECT_EQ(LoopSetup(kLoopName, loop, &cluster, 1, "1 MHz Clock", false, true), kTimedLoopSetupNoLibrary);
  EXPECT_EQ(cluster.Status(), 1);
  EXPECT_EQ(cluster.Code(), kErrTimingLibraryMissing);
  EXPECT_EQ(LStrLen(*cluster.Source()), 0) << "empty source";
  EXPECT_EQ(loop[kTimedLoopAlarm], 102) << "the loop record is left";
  DSDisposeHandle(reinterpret_cast<UHandle>(source));
}

TEST_F(TimedLoopWithoutLibraryTest, TheOtherOperationsAnswer823) {
  const int32 node[8] = {};
  EXPECT_EQ(Slot<decltype(&TimedLoopActivate)>(kSlotTimedLoopActivate)(loop, node, 1, 2), kErrTimingLibraryMissing);
  EXPECT_EQ(Slot<decltype(&TimedLoopDeactivate)>(kSlotTimedLoopDeactivate)(5, 6), kErrTimingLibraryMissing);
  EXPECT_EQ(Slot<decltype(&TimedLoopAbort)>(kSlotTimedLoopAbort)(5, 6), kErrTimingLibraryMissing);
}

// --- a library in the process ---

class TimedLoopLibraryTest : public TimedLoopBase {
 protected:
  // Loads the stand-in of the folder unless another is loaded already.
  void Load(const char *variant) {
    // The variants share one file name in separate folders, so the lookup by bare name finds
    // whichever is loaded.
    const std::string path = std::string(ZR_TEST_LIB_DIR) + "/" + variant + "/ririvuva.so";
    void *loaded = platform::LibIfLoaded("ririvuva.so");
    // A later test of the same suite finds its own variant loaded, gets equal handles and goes on.
    // A different variant gives unequal handles and skips the test.
    if (loaded && loaded != platform::LibIfLoaded(path.c_str())) GTEST_SKIP() << "another timing library is loaded";
    platform::LibFailure failure;
    char message[256];
    void *library = platform::LibOpen(path.c_str(), &failure, message, sizeof message);
    ASSERT_NE(library, nullptr) << message;
    auto record = reinterpret_cast<FakeTiming *(*)()>(platform::LibSymbol(library, "FakeTimingRecord"));
    ASSERT_NE(record, nullptr);
    // The record lives in the library, which nothing here closes, so it outlasts a test and must
    // be cleared for the next one.
    fake = record();
    *fake = {};
    TimedLoopBase::SetUp();
  }
  FakeTiming *fake = nullptr;
};

class TimedLoopTest : public TimedLoopLibraryTest {
 protected:
  // A skip or fatal assertion inside Load returns only from Load, so a step added after it here
  // would still run.
  void SetUp() override { Load("ririvuva_full"); }
};

TEST_F(TimedLoopTest, TheWaitExchangesItsBlockWithTheLibrary) {
  const struct {
    uInt8 f0, f1, f2;
    // Word 0 is set when f0 or f1 is, words 1, 2 and 4 are loop words 0, 1 and 3, and word 3 is
    // loop word 5 only with f1. The pair is f2 and, only with f2, loop word 2.
    int32 block[5];  // what the library receives
    int32 pair[2];
  } cases[] = {
      {0, 0, 0, {0, 100, 101, 0, 103}, {0, 0}},
      {1, 0, 0, {1, 100, 101, 0, 103}, {0, 0}},
      {0, 1, 0, {1, 100, 101, 105, 103}, {0, 0}},
      {0, 0, 1, {0, 100, 101, 0, 103}, {1, 102}},
      {1, 1, 1, {1, 100, 101, 105, 103}, {1, 102}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << int(c.f0) << int(c.f1) << int(c.f2));
    // The wait writes into the loop record, so each case starts from fresh values.
    for (int32 i = 0; i < 13; ++i) loop[i] = 100 + i;
    *fake = {};
    const int32 results[4] = {11, 12, 13, 14}, blockOut[5] = {0, 20, 21, 23, 0}, pairOut[2] = {0, 22};
    std::memcpy(fake->waitResults, results, sizeof results);
    std::memcpy(fake->waitBlockOut, blockOut, sizeof blockOut);
    std::memcpy(fake->waitPairOut, pairOut, sizeof pairOut);
    fake->waitAnswer = 3;
    const int32 node[3] = {0, 0, 66}, word = 99;
    int32 out[4] = {};
    EXPECT_EQ(Wait(loop, node, c.f0, c.f1, c.f2, 7, 8, &word, out), 3);
    EXPECT_EQ(fake->calls[kWait], 1);
    EXPECT_EQ(std::vector<int32>(fake->waitBlock, fake->waitBlock + 5), std::vector<int32>(c.block, c.block + 5));
    EXPECT_EQ(std::vector<int32>(fake->waitPair, fake->waitPair + 2), std::vector<int32>(c.pair, c.pair + 2));
    // In order: node word 2, loop word 4, the two plain arguments and the value that word points
    // to.
    EXPECT_EQ(std::vector<int32>(fake->waitArgs, fake->waitArgs + 5), (std::vector<int32>{66, 104, 7, 8, 99}));
    EXPECT_EQ(fake->waitWord12, &loop[kTimedLoopWord12]);
    EXPECT_EQ(std::vector<int32>(out, out + 4), (std::vector<int32>{11, 12, 13, 14}));
    // The words come back whatever the flags: 20, 21 and 23 from the block and 22 from the pair,
    // even in the first case, where the library received zeros for loop words 2 and 5.
    EXPECT_EQ(loop[0], 20);
    EXPECT_EQ(loop[1], 21);
    EXPECT_EQ(loop[2], 22);
    EXPECT_EQ(loop[3], 103) << "word 3 is only passed";
    EXPECT_EQ(loop[5], 23);
  }
}

// The source's name chooses which entry point makes it. Keeping the source skips that step only,
// and the alarm is still made.
TEST_F(TimedLoopTest, CreationMakesTheSourceByNameAndTheAlarm) {
  const struct {
    const char *sourceName;
    bool keepSource;
    int32 tsc, tick;
  } cases[] = {
      {"1 MHz Clock", false, 1, 0},
      {"1 kHz Clock", false, 0, 1},
      {"1 MHz Clock", true, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.sourceName) + (c.keepSource ? ", source kept" : ""));
    *fake = {};
    fake->alarmRef = 5;
    cluster = {};
    EXPECT_EQ(LoopSetup(kLoopName, loop, &cluster, 12, c.sourceName, c.keepSource, true), 0);
    EXPECT_EQ(fake->calls[kSourceTSC], c.tsc);
    EXPECT_EQ(fake->calls[kSourceTick], c.tick);
    // With the source kept, nothing fills these fields and they hold the cleared record's zeros.
    if (c.tsc + c.tick) {
      EXPECT_EQ(fake->sourceWord, 77);
      EXPECT_STREQ(fake->sourceName, c.sourceName);
    }
    EXPECT_EQ(fake->calls[kAlarmNew], 1);
    // The alarm's name is the number's digits followed directly by the loop's name.
    EXPECT_STREQ(fake->alarmName, "12Timed Loop");
    EXPECT_EQ(fake->alarmWord, 41);
    EXPECT_EQ(fake->alarmLoop, loop);
    EXPECT_EQ(loop[kTimedLoopAlarm], 5);
    EXPECT_EQ(cluster.Status(), 0);
  }
}

TEST_F(TimedLoopTest, AlarmNamesAreCutTo255) {
  const std::string n254(254, 'a'), n300(300, 'b');
  const struct {
    std::string loopName;
    int32 number;
    std::string expected;
  } cases[] = {
      {n254, 1, "1" + n254},           // 255 together: both
      {n254, 12, n254},                // 256 together: the loop name alone
      {n300, 3, n300.substr(0, 255)},  // the loop name cut
      {"", -4, "-4"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.loopName.size());
    *fake = {};
    cluster = {};
    // The source is kept, so its name "x" plays no part and only the alarm's name is at stake.
    EXPECT_EQ(LoopSetup(c.loopName.c_str(), loop, &cluster, c.number, "x", true, true), 0);
    EXPECT_EQ(std::string(fake->alarmName), c.expected);
  }
}

// The routine still answers 0 when the library fails. The error shows only in the cluster and in
// loop word 2, whose mark tells deletion what exists.
TEST_F(TimedLoopTest, ErrorsOfTheLibraryMarkTheLoopRecord) {
  const struct {
    int32 sourceError, alarmError;
    int32 alarmCalls, code, word2;
  } cases[] = {
      {-3, 0, 0, -3, kTimedLoopNoSource},  // no alarm without a source
      {0, -4, 1, -4, kTimedLoopNoAlarm},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.code);
    *fake = {};
    fake->sourceError = c.sourceError;
    fake->alarmError = c.alarmError;
    cluster = {};
    // Cleared so that the mark found afterwards must come from this call.
    loop[kTimedLoopAlarm] = 0;
    EXPECT_EQ(LoopSetup(kLoopName, loop, &cluster, 1, "1 MHz Clock", false, true), 0);
    EXPECT_EQ(fake->calls[kAlarmNew], c.alarmCalls);
    EXPECT_EQ(cluster.Status(), 1);
    EXPECT_EQ(cluster.Code(), c.code) << "the library's error is left in the cluster";
    EXPECT_EQ(loop[kTimedLoopAlarm], c.word2);
  }
}

// Reads the marks that a failed creation leaves: without an alarm only the source is deleted,
// without a source neither is. Word 2 of 7 stands for an alarm that was made.
TEST_F(TimedLoopTest, DeletionSkipsWhatWasNeverMade) {
  const struct {
    int32 word2;
    bool keepSource;
    int32 sourceDeletes, alarmDeletes;
  } cases[] = {
      {7, false, 1, 1},
      {7, true, 0, 1},
      {kTimedLoopNoAlarm, false, 1, 0},
      {kTimedLoopNoSource, false, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "word 2 " << c.word2 << (c.keepSource ? ", source kept" : ""));
    *fake = {};
    cluster = {};
    loop[kTimedLoopAlarm] = c.word2;
    EXPECT_EQ(LoopSetup(kLoopName, loop, &cluster, 1, "my source", c.keepSource, false), 0);
    EXPECT_EQ(fake->calls[kSourceDelete], c.sourceDeletes);
    EXPECT_EQ(fake->calls[kAlarmDelete], c.alarmDeletes);
    if (c.sourceDeletes) {
      EXPECT_STREQ(fake->sourceName, "my source");
    }
    if (c.alarmDeletes) {
      EXPECT_EQ(fake->alarmLoop, loop);
    }
    // With create false the routine makes nothing.
    EXPECT_EQ(fake->calls[kSourceTSC] + fake->calls[kSourceTick] + fake->calls[kAlarmNew], 0);
    EXPECT_EQ(cluster.Status(), 0);
  }
}

TEST_F(TimedLoopTest, ActivationPassesTheNodeNamesCutTo255) {
  LStrHandle first = MakeLStr("period source"), second = MakeLStr(std::string(300, 'z'));
  // Word 2 is copied to the loop record's state, and words 6 and 7 carry the two name handles as
  // 32-bit integers.
  int32 node[8] = {0, 0, 444, 0, 0, 0, int32(uintptr_t(first)), int32(uintptr_t(second))};
  EXPECT_EQ(Slot<decltype(&TimedLoopActivate)>(kSlotTimedLoopActivate)(loop, node, 8, 9), 0);
  EXPECT_EQ(fake->calls[kActivate], 1);
  EXPECT_EQ(fake->alarmLoop, loop);
  EXPECT_STREQ(fake->activateNames[0], "period source");
  EXPECT_EQ(std::string(fake->activateNames[1]), std::string(255, 'z'));
  EXPECT_EQ(fake->activateWords[0], 8);
  EXPECT_EQ(fake->activateWords[1], 9);
  EXPECT_EQ(loop[kTimedLoopState1], 444);
  DSDisposeHandle(reinterpret_cast<UHandle>(first));
  DSDisposeHandle(reinterpret_cast<UHandle>(second));
}

TEST_F(TimedLoopTest, DeactivateAndAbortPassTheirArgumentsAndAnswer0) {
  EXPECT_EQ(Slot<decltype(&TimedLoopDeactivate)>(kSlotTimedLoopDeactivate)(31, 32), 0);
  EXPECT_EQ(fake->calls[kDeactivate], 1);
  EXPECT_EQ(fake->stopArgs[0], 31);
  EXPECT_EQ(fake->stopArgs[1], 32);
  // Both calls record into stopArgs, so abort gets other numbers than deactivate, and a value left
  // from the first call would be noticed.
  EXPECT_EQ(Slot<decltype(&TimedLoopAbort)>(kSlotTimedLoopAbort)(33, 34), 0) << "not the library's answer";
  EXPECT_EQ(fake->calls[kAbort], 1);
  EXPECT_EQ(fake->stopArgs[0], 33);
  EXPECT_EQ(fake->stopArgs[1], 34);
}

// --- a library without the wait and the two deletes ---

class TimedLoopPartialLibraryTest : public TimedLoopLibraryTest {
 protected:
  void SetUp() override { Load("ririvuva_partial"); }
};

// Unlike the case of no library at all, which answers kErrTimingLibraryMissing, a library that
// lacks this entry makes the wait answer 0.
TEST_F(TimedLoopPartialLibraryTest, WithoutTheWaitTheWaitAnswers0AndChangesNothing) {
  const int32 node[3] = {1, 2, 3}, word = 9;
  int32 results[4] = {-7, -7, -7, -7};
  EXPECT_EQ(Wait(loop, node, 1, 1, 1, 4, 5, &word, results), 0);
  for (int32 i = 0; i < 13; ++i) EXPECT_EQ(loop[i], 100 + i) << "loop word " << i;
  for (int32 r : results) EXPECT_EQ(r, -7);
}

// The first case needs both deletes, the second only the alarm's and the third only the source's,
// so either missing entry alone is enough for the error. The routine itself still answers 0.
TEST_F(TimedLoopPartialLibraryTest, AMissingDeleteEntryGives822) {
  const struct {
    int32 word2;
    bool keepSource;
  } cases[] = {{7, false}, {7, true}, {kTimedLoopNoAlarm, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "word 2 " << c.word2 << (c.keepSource ? ", source kept" : ""));
    LStrHandle source = MakeLStr("old");
    cluster = {};
    cluster.SetSource(source);
    loop[kTimedLoopAlarm] = c.word2;
    EXPECT_EQ(LoopSetup(kLoopName, loop, &cluster, 1, "my source", c.keepSource, false), 0);
    EXPECT_EQ(cluster.Status(), 1);
    EXPECT_EQ(cluster.Code(), kErrTimingEntryMissing);
    EXPECT_EQ(LStrLen(*cluster.Source()), 0);
    DSDisposeHandle(reinterpret_cast<UHandle>(source));
  }
}
}  // namespace
