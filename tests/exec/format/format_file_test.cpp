// Format Into File and Scan From File: native line ends, files by path or
// by refnum, and bad files.
#include <sys/stat.h>

#include <string>

#include "tests/exec/format/format_fixture.h"
#include "tests/files/file_manager/file_fixture.h"
#include "zr/file_refnums.h"
#include "zr/format_string.h"

namespace {
using fmt_test::Args;

class FormatFileTest : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    EnsureManagerCore();
  }
  void TearDown() override {
    for (LStrHandle &h : strings_) fmt_test::Dispose(&h);
    FileTest::TearDown();
  }
  LStrHandle Fmt(const std::string &text) {
    strings_.push_back(fmt_test::NewLStr(text));
    return strings_.back();
  }
  fmt_test::Types types_;
  std::vector<LStrHandle> strings_;
};

TEST_F(FormatFileTest, LineEndsAreNativeInTheFile) {
  LStrHandle text = fmt_test::NewLStr("a\nb");
  int32 n = 42;
  Args args;
  args.Add(types_.String(), &text).Add(types_.Num(TypeCode::I32), &n);
  Path path = P("out.txt");
  ASSERT_EQ(FormatIntoFile(0, Fmt("%s\\n%d\n"), uintptr_t(path), 1, nullptr, 2, args.Block()), 0);
  EXPECT_EQ(Read("out.txt"), "a\r\nb\r\n42\r\n");

  // Read back: an LF of the format matches CR LF, and strings get LF.
  LStrHandle word = nullptr;
  Args two;
  LStrHandle second = nullptr;
  two.Add(types_.String(), &word).Add(types_.String(), &second);
  ASSERT_EQ(ScanFromFile(0, Fmt("%s\n%s"), uintptr_t(path), 1, nullptr, 2, nullptr, two.Block()), 0);
  EXPECT_EQ(fmt_test::Text(word), "a");
  EXPECT_EQ(fmt_test::Text(second), "b");
  // A literal LF does not match a lone LF in the file.
  Write("lf.txt", "1\n2");
  int32 a = 0, b = 0;
  Args ints;
  ints.Add(types_.Num(TypeCode::I32), &a).Add(types_.Num(TypeCode::I32), &b);
  EXPECT_EQ(ScanFromFile(0, Fmt("%d\n%d"), uintptr_t(P("lf.txt")), 1, nullptr, 2, nullptr, ints.Block()), -85);
  fmt_test::Dispose(&text);
  fmt_test::Dispose(&word);
  fmt_test::Dispose(&second);
}

TEST_F(FormatFileTest, ARefnumKeepsTheFileAndItsMark) {
  int32 n = 1;
  Args args;
  args.Add(types_.Num(TypeCode::I32), &n);
  FileRefNum refnum = 0;
  ASSERT_EQ(FormatIntoFile(0, Fmt("%d;"), uintptr_t(P("kept.txt")), 1, &refnum, 1, args.Block()), 0);
  ASSERT_TRUE(FIsARefNum(refnum));
  n = 2;
  FileRefNum same = 0;
  ASSERT_EQ(FormatIntoFile(0, Fmt("%d;"), uintptr_t(refnum), 0, &same, 1, args.Block()), 0);
  EXPECT_EQ(same, refnum);
  File file = nullptr;
  ASSERT_EQ(FRefNumToFD(refnum, &file), kErrNone);
  ASSERT_EQ(FDisposeRefNum(refnum), kErrNone);
  ASSERT_EQ(FMClose(file), kErrNone);
  EXPECT_EQ(Read("kept.txt"), "1;2;");
}

TEST_F(FormatFileTest, BadFilesAreErrors) {
  int32 n = 0;
  Args args;
  args.Add(types_.Num(TypeCode::I32), &n);
  // A dead refnum, a missing file to scan, a format error.
  EXPECT_EQ(FormatIntoFile(0, Fmt("%d"), uintptr_t(0x123456), 0, nullptr, 1, args.Block()), -1);
  EXPECT_EQ(ScanFromFile(0, Fmt("%d"), uintptr_t(P("missing.txt")), 1, nullptr, 1, nullptr, args.Block()), -7);
  EXPECT_FALSE(Exists("missing.txt"));
  EXPECT_EQ(FormatIntoFile(0, Fmt("%s"), uintptr_t(P("x.txt")), 1, nullptr, 1, args.Block()), -81);
  EXPECT_FALSE(Exists("x.txt"));
  // A scan that fails gives the defaults and -85.
  Write("word.txt", "word");
  n = 5;
  EXPECT_EQ(ScanFromFile(0, Fmt("%d"), uintptr_t(P("word.txt")), 1, nullptr, 1, nullptr, args.Block()), -85);
  EXPECT_EQ(n, 0);
}

// A scan from a pipe: the scanner peeks at each byte before it takes it,
// and a pipe cannot move back to give a peeked byte again.
TEST_F(FormatFileTest, ScanFromAPipe) {
  ASSERT_EQ(mkfifo(Native("pipe").c_str(), 0600), 0);
  // Open for reading and writing, the pipe stands as its own writer, so
  // the scan's open for reading finds one.
  File writeEnd = nullptr;
  ASSERT_EQ(FMOpen(&writeEnd, P("pipe"), kAccessReadWrite, kDenyNone), kErrNone);
  int32 written = 0;
  ASSERT_EQ(FMWrite(writeEnd, 13, &written, "12 word -3.5;"), kErrNone);
  int32 n = 0;
  LStrHandle word = nullptr;
  double x = 0;
  Args args;
  args.Add(types_.Num(TypeCode::I32), &n).Add(types_.String(), &word).Add(types_.Num(TypeCode::DBL), &x);
  EXPECT_EQ(ScanFromFile(0, Fmt("%d %s %f;"), uintptr_t(P("pipe")), 1, nullptr, 3, nullptr, args.Block()), 0);
  EXPECT_EQ(n, 12);
  EXPECT_EQ(fmt_test::Text(word), "word");
  EXPECT_EQ(x, -3.5);
  fmt_test::Dispose(&word);
  EXPECT_EQ(FMClose(writeEnd), kErrNone);
}

}  // namespace
