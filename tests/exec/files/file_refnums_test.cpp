// File refnums: made for open files, looked up, and dead once disposed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/files/file_manager/file_fixture.h"
#include "zr/file_refnums.h"

namespace {
// Each test opens files with OpenNew and leaves closing them to TearDown. A refnum and its file
// have separate lives: disposing the one must not close the other.
class FileRefNumTest : public FileTest {
 protected:
  // The file is listed for TearDown, so a test must not close it itself.
  File OpenNew(const std::string &name) {
    Write(name, "data");
    File f = nullptr;
    EXPECT_EQ(FMOpen(&f, P(name), kAccessReadWrite, kDenyNone), kErrNone);
    files_.push_back(f);
    return f;
  }
  void TearDown() override {
    // Expecting success here also shows that no test's disposal of refnums closed a file on the
    // way.
    for (File f : files_) EXPECT_EQ(FMClose(f), kErrNone);
    FileTest::TearDown();
  }
  std::vector<File> files_;
};

TEST_F(FileRefNumTest, ARefnumNamesItsFileAndPathUntilDisposed) {
  File a = OpenNew("a"), b = OpenNew("b");
  FileRefNum ra = 0, rb = 0;
  ASSERT_EQ(FNewRefNum(P("a"), a, &ra), kErrNone);
  ASSERT_EQ(FNewRefNum(P("b"), b, &rb), kErrNone);
  EXPECT_NE(ra, rb);
  EXPECT_EQ(FIsARefNum(ra), 1);

  File found = nullptr;
  ASSERT_EQ(FRefNumToFD(rb, &found), kErrNone);
  EXPECT_EQ(found, b);
  // FRefNumToPath fills a path that already exists, so one is made first and destroyed by the
  // test.
  Path path = FEmptyPath(nullptr);
  ASSERT_EQ(FRefNumToPath(ra, path), kErrNone);
  EXPECT_TRUE(FPathEqual(path, P("a")));

  ASSERT_EQ(FDisposeRefNum(ra), kErrNone);
  EXPECT_EQ(FIsARefNum(ra), 0);
  EXPECT_EQ(FDisposeRefNum(ra), kErrArg);
  EXPECT_EQ(FRefNumToFD(ra, &found), kErrArg);
  // found still held b from the lookup above, so null proves that a failed lookup clears its
  // output. The path, which held a, likewise turns into not-a-path.
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(FRefNumToPath(ra, path), kErrArg);
  EXPECT_FALSE(FIsAPath(path));
  FDestroyPath(&path);

  // The file itself stays open after its refnum is gone.
  ASSERT_EQ(FRefNumToFD(rb, &found), kErrNone);
  ASSERT_EQ(FDisposeRefNum(rb), kErrNone);
  int32 size = 0;
  EXPECT_EQ(FGetEOF(b, &size), kErrNone);
  // The four bytes of "data" that OpenNew wrote.
  EXPECT_EQ(size, 4);
}

TEST_F(FileRefNumTest, NoRefnumForSomethingThatIsNotAPath) {
  File a = OpenNew("a");
  // Starts at a value other than 0, so the check below shows that the failed call reset it.
  FileRefNum r = 99;
  Path notAPath = FNotAPath(nullptr);
  EXPECT_EQ(FNewRefNum(notAPath, a, &r), kErrArg);
  EXPECT_EQ(r, 0u);
  FDestroyPath(&notAPath);
  EXPECT_EQ(FNewRefNum(P("a"), a, nullptr), kErrArg);
  EXPECT_EQ(FIsARefNum(0), 0);
}
}  // namespace

namespace {
TEST_F(FileRefNumTest, TheFinishStepForgetsEveryRefnumAndTheStartStepMakesTheJarAgain) {
  File a = OpenNew("a");
  FileRefNum r = 0;
  ASSERT_EQ(InitFileRefNums(), kErrNone);
  ASSERT_EQ(FNewRefNum(P("a"), a, &r), kErrNone);
  FinishFileRefNums();
  EXPECT_EQ(FIsARefNum(r), 0);
  // Set to a real file first, so the null below must come from the failed lookup.
  File found = a;
  EXPECT_EQ(FRefNumToFD(r, &found), kErrArg);
  EXPECT_EQ(found, nullptr);
  ASSERT_EQ(InitFileRefNums(), kErrNone);
  FileRefNum again = 0;
  // The file stayed open through the finish step and can be given a refnum again.
  ASSERT_EQ(FNewRefNum(P("a"), a, &again), kErrNone);
  EXPECT_EQ(FIsARefNum(again), 1);
  EXPECT_EQ(FDisposeRefNum(again), kErrNone);
}

TEST_F(FileRefNumTest, TheVILibraryFolderIsAFolderPathOrNotAPath) {
  Path path = FEmptyPath(nullptr);
  const MgErr err = FPVILib(path);
  // Whether the folder is found may depend on the setup, so the test only asks that path and error
  // agree: a path with kErrNone, or not-a-path with an error.
  EXPECT_EQ(FIsAPath(path) != 0, err == kErrNone);
  FDestroyPath(&path);
}
}  // namespace
