// Resizing, copying and appending handles, AZ flags and back links,
// pointer blocks, MoveBlock and the memory-full record.
#include <climits>
#include <cstring>
#include <string>

#include "platform/process/debug_output.h"
#include "tests/manager/memory/memory_fixture.h"

namespace {

using MemoryHandlesTest = MemoryTest;

std::string Text(UHandle h, int32 size) { return std::string(reinterpret_cast<const char *>(*h), size_t(size)); }

TEST_F(MemoryHandlesTest, ResizeKeepsTheContents) {
  for (bool az : {false, true}) {
    UHandle h = az ? AZNewHandle(100) : DSNewHandle(100);
    FillPattern(*h, 100, 3);
    MemCounters before;
    az ? AZGetCounters(&before) : DSGetCounters(&before);
    UPtr data = *h;
    // The current size changes nothing, not even the data's place, yet it
    // counts as a resize.
    EXPECT_EQ(az ? AZSetHandleSize(h, 100) : DSSetHandleSize(h, 100), kErrNone);
    EXPECT_EQ(*h, data);
    MemCounters after;
    az ? AZGetCounters(&after) : DSGetCounters(&after);
    EXPECT_EQ(after.resizes, before.resizes + 1);
    EXPECT_EQ(after.moves, before.moves);
    // Growing far enough to move, then shrinking, keeps what fits.
    ASSERT_EQ(az ? AZSetHandleSize(h, 1 << 20) : DSSetHandleSize(h, 1 << 20), kErrNone);
    EXPECT_TRUE(HasPattern(*h, 100, 3)) << (az ? "AZ" : "DS");
    ASSERT_EQ(az ? AZSetHandleSize(h, 10) : DSSetHandleSize(h, 10), kErrNone);
    EXPECT_TRUE(HasPattern(*h, 10, 3));
    EXPECT_EQ(az ? AZGetHandleSize(h) : DSGetHandleSize(h), 10);
    EXPECT_EQ(az ? AZSetHandleSize(h, -1) : DSSetHandleSize(h, -1), kErrArg);
    az ? AZDisposeHandle(h) : DSDisposeHandle(h);
  }
}

// A refused resize leaves the handle as it was and records the request in
// the memory-full record.
TEST_F(MemoryHandlesTest, RefusedResizeLeavesTheHandleAlone) {
  MemFullClear();
  UHandle h = DSNewHandle(24);
  FillPattern(*h, 24, 9);
  UPtr data = *h;
  EXPECT_EQ(DSSetHandleSize(h, INT32_MAX), kErrMemFull);
  EXPECT_EQ(*h, data);
  EXPECT_EQ(DSGetHandleSize(h), 24);
  EXPECT_TRUE(HasPattern(*h, 24, 9));
  MemFullRec record{};
  EXPECT_TRUE(MemFullGet(&record));
  EXPECT_EQ(record.size, INT32_MAX);
  EXPECT_EQ(record.value, 0);
  MemFullClear();
  EXPECT_EQ(DSNewHandle(0x7FFFFFF8), nullptr);
  EXPECT_TRUE(MemFullGet(nullptr));
  MemFullClear();
  DSDisposeHandle(h);
}

// DS zeroes from the old end of the data to the end of the new block; AZ
// zeroes exactly the bytes gained. Both leave the kept bytes alone.
TEST_F(MemoryHandlesTest, ClearingResizesZeroTheGrowth) {
  for (bool az : {false, true}) {
    UHandle h = az ? AZNewHandle(5) : DSNewHandle(5);
    FillPattern(*h, 5, 1);
    ASSERT_EQ(az ? AZSetHSzClr(h, 64) : DSSetHSzClr(h, 64), kErrNone);
    EXPECT_TRUE(HasPattern(*h, 5, 1));
    for (int i = 5; i < 64; ++i) ASSERT_EQ((*h)[i], 0) << i;
    az ? AZDisposeHandle(h) : DSDisposeHandle(h);
  }
  UHandle h = nullptr;
  ASSERT_EQ(DSSetHSzClrOrNew(&h, 12), kErrNone);
  ASSERT_NE(h, nullptr);
  for (int i = 0; i < 12; ++i) EXPECT_EQ((*h)[i], 0);
  ASSERT_EQ(DSSetHandleSizeOrNew(&h, 30), kErrNone);
  EXPECT_EQ(DSGetHandleSize(h), 30);
  DSDisposeHandle(h);
}

TEST_F(MemoryHandlesTest, CopiesAndAppends) {
  const char hello[] = "hello";
  UHandle a = nullptr;
  ASSERT_EQ(DSNewHandleFromPtr(hello, &a, 5), kErrNone);
  EXPECT_EQ(Text(a, DSGetHandleSize(a)), "hello");

  UHandle copy = nullptr;
  ASSERT_EQ(DSCopyHandle(&copy, a), kErrNone);
  EXPECT_EQ(Text(copy, DSGetHandleSize(copy)), "hello");
  // Copying a handle onto itself does nothing.
  EXPECT_EQ(DSCopyHandle(&copy, copy), kErrNone);
  EXPECT_EQ(DSGetHandleSize(copy), 5);

  ASSERT_EQ(DSAppendPtr(", world", copy, 7), kErrNone);
  EXPECT_EQ(Text(copy, DSGetHandleSize(copy)), "hello, world");
  // Appending a handle to itself reads its data after the resize.
  ASSERT_EQ(DSAppendHandle(a, a), kErrNone);
  EXPECT_EQ(Text(a, DSGetHandleSize(a)), "hellohello");

  UHandle held = a;
  ASSERT_EQ(DSHandToHand(&held), kErrNone);
  EXPECT_NE(held, a);
  EXPECT_EQ(Text(held, 10), "hellohello");

  ASSERT_EQ(DSCopyPtrToHandle("xy", held, 2), kErrNone);
  EXPECT_EQ(Text(held, DSGetHandleSize(held)), "xy");
  ASSERT_EQ(DSSetHandleFromPtr(&held, "abc", 3), kErrNone);
  EXPECT_EQ(Text(held, DSGetHandleSize(held)), "abc");

  // A NULL source empties the destination.
  ASSERT_EQ(DSCopyHandle(&held, nullptr), kErrNone);
  EXPECT_EQ(held, nullptr);
  DSDisposeHandle(a);
  DSDisposeHandle(copy);

  UHandle z = nullptr;
  ASSERT_EQ(AZSetHandleFromPtr(&z, "azdata", 6), kErrNone);
  ASSERT_EQ(AZAppendPtr("!", z, 1), kErrNone);
  UHandle zc = nullptr;
  ASSERT_EQ(AZCopyHandle(&zc, z), kErrNone);
  EXPECT_EQ(Text(zc, AZGetHandleSize(zc)), "azdata!");
  AZDisposeHandle(zc);
  // Converting to DS keeps the contents and disposes the AZ handle.
  UHandle converted = z;
  ASSERT_EQ(AZToDSHandle(&converted), kErrNone);
  EXPECT_FALSE(AZIsHandle(z));
  EXPECT_TRUE(DSIsHandle(converted));
  EXPECT_EQ(Text(converted, DSGetHandleSize(converted)), "azdata!");
  UHandle notAZ = converted;
  EXPECT_EQ(AZToDSHandle(&notAZ), kErrArg);
  EXPECT_EQ(notAZ, converted);
  DSDisposeHandle(converted);
}

TEST_F(MemoryHandlesTest, AZFlagsAndBackLinks) {
  UHandle h = AZNewHandle(20);
  EXPECT_EQ(AZGetHandleFlags(h), 0);
  ASSERT_EQ(AZHLock(h), kErrNone);
  EXPECT_EQ(AZGetHandleFlags(h), 1);
  // A locked handle still resizes and may move.
  ASSERT_EQ(AZSetHandleSize(h, 1 << 18), kErrNone);
  EXPECT_EQ(AZGetHandleFlags(h), 1);
  EXPECT_EQ(AZRecoverHandle(*h), h);
  ASSERT_EQ(AZHUnlock(h), kErrNone);
  AZSetHandleFlags(h, 0x30);
  EXPECT_EQ(AZGetHandleFlags(h), 0x30);
  AZHPurge(h);
  AZHNoPurge(h);
  EXPECT_TRUE(AZIsHandle(h));
  AZDisposeHandle(h);
}

TEST_F(MemoryHandlesTest, PointerBlocksAndNullArguments) {
  EXPECT_EQ(AZDisposePtr(nullptr), kErrArg);
  EXPECT_EQ(DSDisposePtr(nullptr), kErrArg);
  EXPECT_EQ(AZDisposeHandle(nullptr), kErrNone);
  EXPECT_EQ(DSDisposeHandle(nullptr), kErrNone);
  EXPECT_EQ(AZCheckPtr(nullptr), kErrBadHandle);
  EXPECT_EQ(DSMaxMem(), 0);
  EXPECT_EQ(AZMaxMem(), 0);
  UPtr p = DSNewPClr(13);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(uintptr_t(p) % 8, 0u);
  // Blocks are a multiple of 8 long: the rounded-up bytes are cleared too.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0) << i;
  EXPECT_EQ(DSCheckPtr(p), kErrNone);
  EXPECT_EQ(AZDisposePtr(p), kErrNone);
}

TEST_F(MemoryHandlesTest, MoveBlockHandlesOverlap) {
  char text[] = "abcdefgh";
  MoveBlock(text, text + 2, 5);
  EXPECT_STREQ(text, "ababcdeh");
  MoveBlock(text + 2, text, 5);
  EXPECT_STREQ(text, "abcdedeh");
  MoveBlock(nullptr, nullptr, 0);
}

TEST_F(MemoryHandlesTest, MemoryFullRecordKeepsTheFirstFailure) {
  MemFullClear();
  MemFullRec record{7, 7, &record, &record};
  EXPECT_FALSE(MemFullGet(&record));
  EXPECT_EQ(record.size, 0);
  EXPECT_EQ(record.value, 0);
  EXPECT_FALSE(MemFullNote(100, 5));
  EXPECT_TRUE(MemFullNote(200, 6));
  ASSERT_TRUE(MemFullGet(&record));
  EXPECT_EQ(record.size, 100);
  EXPECT_EQ(record.value, 5);
  EXPECT_EQ(record.reserved1, nullptr);
  EXPECT_EQ(record.reserved2, nullptr);

  // The report logs the built-in message with flag 2 and forgets the
  // failure; a second report has nothing to say.
  platform::DebugOutputSetVerbose(true);
  testing::internal::CaptureStderr();
  MemFullReport(0, 2);
  MemFullReport(0, 2);
  std::string output = testing::internal::GetCapturedStderr();
  EXPECT_NE(output.find("-Not enough memory to complete this operation."), std::string::npos) << output;
  EXPECT_EQ(output.find("-Not enough memory", output.find("-Not enough memory") + 1), std::string::npos);
  EXPECT_FALSE(MemFullGet(nullptr));

  // An installed message list supplies the text by index, clamped.
  const uInt8 list[] = {2, 0, 0, 0, 3, 'o', 'n', 'e', 3, 't', 'w', 'o'};
  UHandle messages = nullptr;
  ASSERT_EQ(AZNewHandleFromPtr(list, &messages, sizeof list), kErrNone);
  MemFullSetMessages(messages);
  MemFullNote(1, 0);
  testing::internal::CaptureStderr();
  MemFullReport(5, 2);
  output = testing::internal::GetCapturedStderr();
  platform::DebugOutputSetVerbose(false);
  EXPECT_NE(output.find("two"), std::string::npos) << output;
  MemFullDisposeMessages();
  EXPECT_FALSE(AZIsHandle(messages));
}

using MemoryHandlesDeathTest = MemoryTest;

TEST_F(MemoryHandlesDeathTest, BadMemoryFullReportArgumentsAbort) {
  MemFullNote(1, 0);
  EXPECT_EXIT(MemFullReport(0, 8), testing::ExitedWithCode(1), "MemFullReport");
  EXPECT_EXIT(MemFullReport(-1, 0), testing::ExitedWithCode(1), "MemFullReport");
  MemFullClear();
}

}  // namespace
