// The event-logging entry points report an empty log, and the names that
// have no work to do are exported from the engine library and answer 0.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "tests/support/engine_setup.h"
#include "zr/event_logging.h"
#include "zr/memory.h"

namespace {

TEST(EventLoggingTest, FlagsAndEntriesAreAlwaysZero) {
  // The values start nonzero so that a call which writes nothing can't pass.
  int32 flags = 5, flags2 = 6;
  EventLoggingGetFlags(&flags, &flags2);
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(flags2, 0);
  EventLoggingGetFlags(nullptr, nullptr);

  // Each word starts with a different nonzero value. words[1] is never passed, so its 2 has to
  // survive.
  int32 words[6] = {1, 2, 3, 4, 5, 6};
  // The last argument is a pointer to a pointer, and the zero has to land in what it points to.
  // Were only target itself cleared, words[5] would still be 6.
  int32 *target = &words[5];
  EXPECT_EQ(EventLoggingEnumLogEntry(nullptr, &words[0], nullptr, &words[2], &words[3], &words[4], &target), 0);
  EXPECT_EQ(words[0], 0);
  EXPECT_EQ(words[1], 2) << "a NULL out-pointer is skipped";
  // The OR is 0 only when all four words are 0.
  EXPECT_EQ(words[2] | words[3] | words[4] | words[5], 0);
  EXPECT_EQ(EventLoggingEnumLogEntry(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST(EventLoggingTest, StartHookAndFinish) {
  EnsureManagerCore();
  ASSERT_EQ(EventLoggingInit(), kErrNone);
  int hook = 0;
  // The hook is only stored and compared here; it is the address of a local int and could not be
  // called. It is set back to null before that local goes away.
  EventLoggingSetHook(&hook);
  EXPECT_EQ(EventLoggingGetHook(), &hook);
  EventLoggingFinish();
  EventLoggingSetHook(nullptr);

  UHandle h = DSNewHandle(17);
  EXPECT_EQ(EventLoggingDSHandleSize(h), 17);
  DSDisposeHandle(h);
}

// Loaded the way add-ons find them, in a child so that the library's own
// start-up stays out of this process.
TEST(EventLoggingDeathTest, EmptyExportsAnswerZero) {
  // The "fast" style forks and runs the statement directly, without starting the test program
  // again.
  GTEST_FLAG_SET(death_test_style, "fast");
  const char *names[] = {"AutoSetPITool", "BuildFindVIList", "DAllocAppColor", "DEndColorAlloc",
                         "DNReleaseCookie", "DNGetTopLevelVIAppDomain", "DbgPrintf", "DbgPrintfv", "DlgDefaultProc",
                         "DumpDialogsToDirectory", "FpgaCreateRes", "FpgaCreateResPort", "FpgaCreateToplevelPort",
                         "FpgaCreateVirtualRes", "FpgaGetPortData", "FpgaGetResData", "FpgaGetToplevelPortData",
                         "FpgaGetVirtualResData", "FpgaUpdateResData", "FpgaUpdateResPortData",
                         "FpgaUpdateToplevelPortData", "FpgaUpdateVirtualResData", "GetRsrcIDFromName",
                         "JustInTimeAdvice", "ZRImageToGIF", "OpenShowObj", "ProgrammaticFind",
                         "RTConnectionActive", "WSetDocIcon"};
  // The child reports by exit code: 0 when each name passed, 2 when the library did not load, 3
  // when some name failed. The empty pattern accepts whatever is on standard error.
  EXPECT_EXIT(
      {
        void *engine = dlopen(ZR_BIN_DIR "/libzrcore.so", RTLD_NOW | RTLD_LOCAL);
        if (!engine) {
          fprintf(stderr, "dlopen: %s\n", dlerror());
          _exit(2);
        }
        int bad = 0;
        for (const char *name : names) {
          // The lookup goes through this library's handle, so a routine of the same name linked
          // into the test can't stand in for a missing export.
          auto routine = reinterpret_cast<int32 (*)(int32, int32)>(dlsym(engine, name));
          // Callers pass arguments; the routines ignore them.
          if (!routine || routine(7, 8) != 0) {
            fprintf(stderr, "bad export %s\n", name);
            // Counting instead of stopping lets one run print each bad name.
            ++bad;
          }
        }
        _exit(bad == 0 ? 0 : 3);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
