// The engine core's routines reached only through the routine table: the
// per-thread information routine, the report of a failed check in
// generated code and the occurrence wait that may also fire a timed
// occurrence.
#include <filesystem>
#include <string>
#include <thread>

#include "tests/exec/exec_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_home.h"
#include "zr/run_time_routine_table.h"
#include "zr/time.h"
#include "zr/vi.h"

namespace {

// Routines are fetched from the table by number and called with the signatures written here. The
// information routine works on a word whose address is kept in the thread's context, so the
// fixture saves that field and restores it afterwards. The waits are checked by the error codes
// they hand on, and the failure report ends its process, so it runs in a death test.
class CoreSlotsTest : public ExecTest {
 protected:
  void SetUp() override {
    ExecTest::SetUp();
    Start("token139=1\n");
    ctx = GetCurrentECtx();
    ASSERT_NE(ctx, nullptr) << "the main thread has a context";
    saved = ctx->info;
  }
  void TearDown() override {
    // The tests point this field at their own local words, which are gone by now. The check on ctx
    // is needed because the tear-down also runs after a failed assertion in the set-up.
    if (ctx) ctx->info = saved;
    ExecTest::TearDown();
  }
  ExecCtx *ctx = nullptr;
  void *saved = nullptr;
};

// Addresses travel as signed 32-bit numbers here, so those above 0x7FFFFFFF become negative.
int32 Address(const void *p) { return int32(uintptr_t(p)); }

typedef int32 (*InfoRoutine)(int32, int32);

TEST_F(CoreSlotsTest, TheInformationRoutineWorksOnTheWordItsSlotPointsAt) {
  auto *info = reinterpret_cast<InfoRoutine>(RunTimeRoutineTable()[441]);
  ASSERT_EQ(info, &GetSetZRInfo);
  int32 words[2] = {11, 22};
  // The order of the cases matters, as they share one word: the first points the slot at it, the
  // store answers the old 11 and leaves 77, and the later cases expect that 77.
  const struct {
    const char *what;
    int32 operation, value, expected, wordAfter;
  } cases[] = {
      {"2 points the slot at the value", 2, Address(words), 0, 11},
      {"0 reads the word", 0, 0, 11, 11},
      {"1 stores and answers the old word", 1, 77, 11, 77},
      {"0 reads the stored word", 0, 0, 77, 77},
      {"3 answers the next word's address", 3, 0, Address(words + 1), 77},
      {"an unknown operation answers 0", 7, 5, 0, 77},
      {"a negative one too", -1, 5, 0, 77},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(info(c.operation, c.value), c.expected);
    EXPECT_EQ(ctx->info, static_cast<void *>(words));
    EXPECT_EQ(words[0], c.wordAfter);
    EXPECT_EQ(words[1], 22);
  }
  // Operation 4 answers the address of a record. It passes through uInt32 first, so a high address
  // isn't sign-extended when it is widened.
  const auto *record = reinterpret_cast<const ZRInfoRecord *>(uintptr_t(uInt32(info(4, 0))));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->version, 0x07158001u);
  EXPECT_EQ(record->routineCount, 777);
  EXPECT_EQ(record->routineTable, RunTimeRoutineTable());
}

TEST_F(CoreSlotsTest, WithoutAWordOrAContextReadingAndStoringAnswer0) {
  // Operation 2 with 0 takes the word away, so the calls below have nothing to read or store into.
  ASSERT_EQ(GetSetZRInfo(2, 0), 0);
  EXPECT_EQ(GetSetZRInfo(0, 0), 0);
  EXPECT_EQ(GetSetZRInfo(1, 5), 0);
  EXPECT_EQ(GetSetZRInfo(3, 0), 0);
  // The answers start at -1, so a 0 afterwards must have come from the thread, which is joined
  // before they are read.
  int32 answers[3] = {-1, -1, -1};
  std::thread([&] {
    int32 word = 9;
    answers[0] = GetSetZRInfo(2, Address(&word));
    answers[1] = GetSetZRInfo(0, 0);
    answers[2] = GetSetZRInfo(1, 3);
  }).join();
  EXPECT_EQ(answers[0], 0);
  EXPECT_EQ(answers[1], 0) << "a thread without a context has no word";
  EXPECT_EQ(answers[2], 0);
}

TEST_F(CoreSlotsTest, TheOccurrenceWaitsPassTheArmingResultOn) {
  auto *waitTimeout = reinterpret_cast<MgErr (*)(OccurHdlr, int32, int32)>(RunTimeRoutineTable()[484]);
  auto *waitOrAt = reinterpret_cast<MgErr (*)(OccurHdlr, int32, Occurrence, uInt32)>(RunTimeRoutineTable()[485]);
  const Occurrence occ = AllocOccur(), timed = AllocOccur();
  ASSERT_NE(occ, 0u);
  ASSERT_NE(timed, 0u);
  OccurHdlr h = AllocOccurHdlr(occ, [](void *) {}, nullptr);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(waitTimeout(0, 0, 10), 1) << "not a handler";
  EXPECT_EQ(waitTimeout(h, 1, 1000), kErrNone);
  // A successful wait leaves the handler armed, so it is cancelled before the next call arms it
  // again.
  EXPECT_EQ(CancelOnOccur(h), kErrNone);
  EXPECT_EQ(waitOrAt(0, 0, timed, MilliSecs() + 100000), 1) << "not a handler";
  // The time is 100 seconds ahead, far enough that the timed occurrence doesn't fire during the
  // test; its timer and the arming are then cancelled separately.
  EXPECT_EQ(waitOrAt(h, 1, timed, MilliSecs() + 100000), kErrNone);
  EXPECT_EQ(OccurCancelTime(timed), kErrNone);
  EXPECT_EQ(CancelOnOccur(h), kErrNone);
  EXPECT_EQ(waitOrAt(h, 1, 0xDEAD, 0), 1) << "an unknown timed occurrence's error";
  EXPECT_EQ(waitOrAt(h, 1, 0, 0), kErrNone) << "without a timed occurrence";
  EXPECT_EQ(CancelOnOccur(h), kErrNone);
  EXPECT_EQ(DeallocOccurHdlr(h), kErrNone);
  EXPECT_EQ(DeallocOccur(occ), kErrNone);
  EXPECT_EQ(DeallocOccur(timed), kErrNone);
}

using CoreSlotsDeathTest = CoreSlotsTest;

TEST_F(CoreSlotsDeathTest, AFailureInGeneratedCodeIsAFatalReportWithItsCode) {
  // In this style the child continues from the current process instead of running the test afresh.
  GTEST_FLAG_SET(death_test_style, "fast");
  VI vi;
  // The data space is just a header with its VI field filled in, aligned for the pointer stored
  // there.
  alignas(4) uInt8 ds[ZR_DS_HEADER_SIZE] = {};
  DSField<VI *>(ds, ZR_DS_VI) = &vi;
  auto *failure = reinterpret_cast<int32 (*)(UPtr, int32)>(RunTimeRoutineTable()[451]);
  // The fatal report's failure log goes below a home of the test's own.
  const std::string folder = MakeTempFolder();
  ASSERT_FALSE(folder.empty());
  // The block runs in a child process, which must end with code 1 and have the number 4711 in its
  // error output.
  EXPECT_EXIT(
      {
        ScratchHome home(folder);
        failure(ds, 4711);
      },
      testing::ExitedWithCode(1), "4711");
  // The child ends inside the failure routine, so the parent makes the folder and removes it.
  std::filesystem::remove_all(folder);
}

}  // namespace
