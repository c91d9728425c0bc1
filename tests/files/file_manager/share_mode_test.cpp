// Sharing between the engine's own opens of one file.
#include <chrono>

#include "tests/files/file_manager/file_fixture.h"

namespace {
// Checks which pairs of opens of one file the engine admits together, and what a refused open
// leaves behind. Each row of the table drives one run of SecondOpen, which opens the same file
// twice, compares the second result with the row, then closes the first and tries again. The plain
// tests cover the retry delay, refused truncation, bad arguments and the two ways of creating a
// file.
struct ShareRow {
  int32 firstAccess, firstDeny, secondAccess, secondDeny;
  MgErr result;
};

// The check runs both ways: the second access against the first's denial, and the second denial
// against the access already held. In the fifth row reading passes the first's deny-write, but the
// reader's own deny-write meets an open writer and gives 8; the sixth row drops that denial and
// gets 0.
const ShareRow kShareRows[] = {
    {kAccessRead, kDenyWrite, kAccessRead, kDenyWrite, 0},        // deny-write admits readers
    {kAccessRead, kDenyWrite, kAccessRead, kDenyNone, 0},         // ... whatever they allow others
    {kAccessRead, kDenyWrite, kAccessReadWrite, kDenyNone, 8},    // ... but no writer
    {kAccessRead, kDenyWrite, kAccessWrite, kDenyNone, 8},
    {kAccessReadWrite, kDenyWrite, kAccessRead, kDenyWrite, 8},   // the reader would deny the first's writing
    {kAccessReadWrite, kDenyWrite, kAccessRead, kDenyNone, 0},
    {kAccessReadWrite, kDenyNone, kAccessRead, kDenyNone, 0},
    {kAccessRead, kDenyNone, kAccessWrite, kDenyNone, 0},
    {kAccessWrite, kDenyNone, kAccessRead, kDenyWrite, 8},
    {kAccessRead, kDenyNone, kAccessRead, kDenyAll, 8},           // a new deny-all meets an open reader
    {kAccessRead, kDenyAll, kAccessRead, kDenyNone, 8},
    {kAccessRead, kDenyAll, kAccessWrite, kDenyNone, 8},
};

class ShareModeTest : public FileTest, public ::testing::WithParamInterface<ShareRow> {};

TEST_P(ShareModeTest, SecondOpen) {
  const ShareRow &row = GetParam();
  Write("f", "data");
  File first = nullptr, second = nullptr;
  ASSERT_EQ(FMOpen(&first, P("f"), row.firstAccess, row.firstDeny), 0);
  EXPECT_EQ(FMOpen(&second, P("f"), row.secondAccess, row.secondDeny), row.result);
  EXPECT_EQ(second == nullptr, row.result != 0);
  if (second) {
    EXPECT_EQ(FMClose(second), 0);
  }
  // Once the first is closed the second open is admitted.
  ASSERT_EQ(FMClose(first), 0);
  // The same modes that may just have got 8 must now get 0, so the refusal came from the first
  // open and its hold ended with the close.
  ASSERT_EQ(FMOpen(&second, P("f"), row.secondAccess, row.secondDeny), 0);
  EXPECT_EQ(FMClose(second), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, ShareModeTest, ::testing::ValuesIn(kShareRows));

TEST_F(FileTest, DenyAllFailsAfterTwoRetries) {
  Write("f", "data");
  File first = nullptr, second = nullptr;
  ASSERT_EQ(FMOpen(&first, P("f"), kAccessRead, kDenyAll), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(FMOpen(&second, P("f"), kAccessRead, kDenyNone), 8);
  // Two waits of 50 ms come between the three attempts.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(FMClose(first), 0);
}

TEST_F(FileTest, RefusedTruncatingOpenLeavesTheFileWhole) {
  Write("f", "precious");
  File first = nullptr, second = nullptr;
  ASSERT_EQ(FMOpen(&first, P("f"), kAccessRead, kDenyWrite), 0);
  // Both calls would empty the file if admitted, so the sharing check has to come before any
  // truncation; the text read back shows that neither touched it.
  EXPECT_EQ(FMOpen(&second, P("f"), kAccessWriteTruncate, kDenyNone), 8);
  EXPECT_EQ(FCreateAlways(&second, P("f"), 0, kAccessWrite, kDenyNone, nullptr), 8);
  EXPECT_EQ(Read("f"), "precious");
  ASSERT_EQ(FMClose(first), 0);
  ASSERT_EQ(FMOpen(&second, P("f"), kAccessWriteTruncate, kDenyNone), 0);
  EXPECT_EQ(FMClose(second), 0);
  EXPECT_EQ(Read("f"), "");
}

TEST_F(FileTest, OpenArgumentsAreChecked) {
  Write("f", "x");
  // A junk non-null value, so that the null check after the first failure shows the call cleared
  // it.
  File file = reinterpret_cast<File>(1);
  EXPECT_EQ(FMOpen(&file, P("f"), kAccessRead, 3), 1);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(FMOpen(&file, P("f"), 4, kDenyNone), 1);
  EXPECT_EQ(FCreate(&file, P("g"), 0, kAccessWriteTruncate, kDenyNone, nullptr), 1);
  EXPECT_EQ(FMOpen(&file, P("missing"), kAccessRead, kDenyNone), 7);
  EXPECT_EQ(FMOpen(&file, P(), kAccessRead, kDenyNone), 8);  // a folder
  Path volume = ParsePath("C:");
  EXPECT_EQ(FMOpen(&file, volume, kAccessRead, kDenyNone), 1);
  FDestroyPath(&volume);
  Path relative = ParsePath("f");
  EXPECT_EQ(FMOpen(&file, relative, kAccessRead, kDenyNone), 1);
  FDestroyPath(&relative);
  EXPECT_EQ(FMOpen(&file, nullptr, kAccessRead, kDenyNone), 1);
  EXPECT_EQ(FMClose(nullptr), 1);
}

TEST_F(FileTest, CreateNewAndAlways) {
  File file = nullptr;
  ASSERT_EQ(FCreate(&file, P("n"), 0666, kAccessReadWrite, kDenyAll, nullptr), 0);
  ASSERT_EQ(FMWrite(file, 3, nullptr, "abc"), 0);
  ASSERT_EQ(FMClose(file), 0);
  // Creating anew refuses an existing file with 10 and keeps its three bytes, while FCreateAlways
  // below empties it.
  EXPECT_EQ(FCreate(&file, P("n"), 0666, kAccessReadWrite, kDenyAll, nullptr), 10);
  EXPECT_EQ(Read("n"), "abc");
  ASSERT_EQ(FCreateAlways(&file, P("n"), 0666, kAccessWrite, kDenyAll, nullptr), 0);
  ASSERT_EQ(FMClose(file), 0);
  EXPECT_EQ(Read("n"), "");
}
}  // namespace
