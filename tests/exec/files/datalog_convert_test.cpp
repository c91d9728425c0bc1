// Converting datalog files of older engines: the converted file replaces
// the old one only once it is complete, and a failure at any step, the
// final rename included, leaves the old file as it was and no partial file.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/exec/files/datalog_fixture.h"
#include "tests/support/leak_check.h"

namespace {

// {I32, Boolean}: version-2 files store a Boolean as a 16-bit word (bit 15),
// current ones as a byte.
tdb::Desc BoolDesc() { return tdb::Cluster({tdb::Scalar(0x03), tdb::Scalar(0x21)}); }
tdb::Bytes OldRecord(int32 n, bool b) { return flat::Builder().I32(n).U16(b ? 0x8000 : 0).Done(); }
tdb::Bytes NewRecord(int32 n, bool b) { return flat::Builder().I32(n).U8(b ? 1 : 0).Done(); }

class DatalogConvertTest : public DatalogTest {
 protected:
  void TearDown() override {
    gDatalogRenameOver = saved_;
    DatalogTest::TearDown();
  }
  // Names in the scratch folder other than the given file.
  std::vector<std::string> Others(const std::string &name) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(root_))
      if (entry.path().filename() != name) names.push_back(entry.path().filename());
    return names;
  }
  tdb::Bytes OldFile() {
    return dlb::FixedLog(BoolDesc().Stored(), {OldRecord(1, true), OldRecord(2, false), OldRecord(3, true)}, 2);
  }
  MgErr (*saved_)(Path, Path) = gDatalogRenameOver;
};

TEST_F(DatalogConvertTest, AVersionTwoFileIsConvertedInPlace) {
  WriteBytes("old.log", OldFile());
  File f = Open("old.log");
  const TypeDesc *type = Keep(BoolDesc().Native());
  uInt32 version = 0;
  Bool32 convert = 0;
  ASSERT_EQ(DatalogOpenCheck(f, type, &version, &convert), kErrNone);
  EXPECT_EQ(version, 2u);
  EXPECT_EQ(convert, 1);

  Forget(f);
  int32 current = 5;
  ASSERT_EQ(DatalogConvert(P("old.log"), &f, &current, kAccessReadWrite, kDenyNone), kErrNone);
  ASSERT_NE(f, nullptr);
  open_.push_back(f);
  EXPECT_EQ(current, 0);
  EXPECT_EQ(ReadBytes("old.log"), dlb::FixedLog(BoolDesc().Stored(), {NewRecord(1, true), NewRecord(2, false),
                                                                       NewRecord(3, true)}));
  EXPECT_TRUE(Others("old.log").empty());
  // The refnum's file is the converted one, ready at record 0.
  ASSERT_EQ(DatalogOpenCheck(f, type, &version, &convert), kErrNone);
  EXPECT_EQ(convert, 0);
  uInt8 rec[5] = {};
  ASSERT_EQ(DatalogRead(f, &current, type, 2, 0, 0, rec), kErrNone);
  EXPECT_EQ(rec[0] | rec[1] << 8, 1);
  EXPECT_EQ(rec[4], 1);
}

TEST_F(DatalogConvertTest, AFailedRenameLeavesTheOldFileAndNoCopy) {
  WriteBytes("old.log", OldFile());
  File f = Open("old.log");
  gDatalogRenameOver = [](Path, Path) -> MgErr { return kErrDenied; };
  int32 current = 2;
  const File before = f;
  EXPECT_EQ(DatalogConvert(P("old.log"), &f, &current, kAccessReadWrite, kDenyNone), kErrDenied);
  EXPECT_EQ(f, before);  // still open, still the refnum's
  EXPECT_EQ(current, 2);
  EXPECT_EQ(ReadBytes("old.log"), OldFile());
  EXPECT_TRUE(Others("old.log").empty());
  // Once the rename works the same file converts.
  gDatalogRenameOver = saved_;
  Forget(f);
  ASSERT_EQ(DatalogConvert(P("old.log"), &f, &current, kAccessReadWrite, kDenyNone), kErrNone);
  open_.push_back(f);
  EXPECT_EQ(dlb::GetU32(ReadBytes("old.log"), 4), dlb::kWrittenVersion);
}

TEST_F(DatalogConvertTest, FilesThatCannotBeConvertedStayAsTheyAre) {
  const tdb::Bytes stored = BoolDesc().Stored();
  tdb::Bytes shortOfRecords = OldFile();
  dlb::PutU32(shortOfRecords, 8, 4);  // four counted, three there
  struct {
    const char *what;
    tdb::Bytes file;
    MgErr answer;
  } rows[] = {
      {"version 1", dlb::FixedLog(stored, {OldRecord(1, true)}, 1), kErrDatalogTooOld},
      {"this engine's version", dlb::FixedLog(stored, {NewRecord(1, true)}, 0x07158001), kErrDatalogTooNew},
      {"a newer engine's", dlb::FixedLog(stored, {NewRecord(1, true)}, 0x08000000), kErrDatalogTooNew},
      {"more records counted than held", shortOfRecords, kErrIO},
      {"not a datalog", tdb::Bytes(40, 'x'), kErrNotDatalog},
      // The copy starts from the record type's default, a string made at
      // its full 1 GiB here, which a file of a few bytes cannot justify.
      {"a default larger than the file",
       dlb::VariableLog(tdb::Cluster({tdb::Str(int32(0xC0000000))}).Stored(), {flat::Builder().Str("abc").Done()},
                        0x06000000),
       kErrIO},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    WriteBytes("old.log", row.file);
    File f = Open("old.log");
    const File before = f;
    int32 current = 0;
    EXPECT_EQ(DatalogConvert(P("old.log"), &f, &current, kAccessReadWrite, kDenyNone), row.answer);
    EXPECT_EQ(f, before);
    EXPECT_EQ(ReadBytes("old.log"), row.file);
    EXPECT_TRUE(Others("old.log").empty());
    ASSERT_EQ(FMClose(f), kErrNone);
    Forget(f);
  }
}

// A version-3 file whose stored type passes the checks but holds a
// reserved type code, of which no default value can be made, is refused
// as damaged (71), and neither the old file nor a partial copy changes.
// The bytes are those a fuzzer found: the conversion answered 1.
TEST_F(DatalogConvertTest, ATypeWithoutADefaultValueIsDamaged) {
  tdb::Bytes file = {'D', 'T', 'L', 'G', 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
                     0x00, 0x0E, 0x00, 0x50, 0x00, 0x02, 0x00, 0x04, 0x00, 0x03, 0x00, 0x04, 0x00, 0xF2, 0x00, 0xF7,
                     0xFF};
  file.insert(file.end(), 76, 0x5B);
  for (uInt8 b : {0xFA, 0xFF, 0x00, 0x00, 0x44}) file.push_back(b);
  WriteBytes("old.log", file);
  File f = Open("old.log");
  Forget(f);
  int32 current = 0;
  EXPECT_EQ(DatalogConvert(P("old.log"), &f, &current, kAccessReadWrite, kDenyNone), kErrNotDatalog);
  open_.push_back(f);
  EXPECT_EQ(ReadBytes("old.log"), file);
  EXPECT_TRUE(Others("old.log").empty());
}

// A file without records still has the copy make one default value of its
// record type, which its few bytes cannot justify when it is huge: it is
// refused (6) before anything is allocated, and neither the old file nor a
// partial copy changes.
TEST_F(DatalogConvertTest, AnEmptyFileDoesNotJustifyAHugeDefault) {
  const struct {
    const char *what;
    tdb::Bytes file;
  } rows[] = {
      {"a fixed string of 0x35FFFFFF bytes (864 MiB)",
       {'D', 'T', 'L', 'G', 0x06, 0x00, 0x00, 0x00,     // magic, version 0x06000000
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,   // no records, no index
        0x00, 0x08, 0x00, 0x30, 0x35, 0xFF, 0xFF, 0xFF}},  // string of 0x35FFFFFF bytes
      // The value itself is the 784 MiB: a flat type, with nothing made
      // beside it. The bytes are those a fuzzer found.
      {"fixed bytes of 0x30FFFFFF",
       {'D', 'T', 'L', 'G', 0x00, 0x00, 0x80, 0x00,     // magic, version 0x8000
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03,   // no records, a stray index root
        0x00, 0x08, 0x00, 0x60, 0x30, 0xFF, 0xFF, 0xFF,   // 0x30FFFFFF fixed bytes
        0xFF}},
      {"a cluster holding 0x30FFFFFF fixed bytes",
       {'D', 'T', 'L', 'G', 0x00, 0x80, 0x07, 0x00,     // magic, version 0x00800700
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,   // no records, no index
        0x00, 0x12, 0x00, 0x50, 0x00, 0x02,               // a cluster of two elements:
        0x00, 0x04, 0x00, 0x03,                           //   an i32
        0x00, 0x08, 0x00, 0x60, 0x30, 0xFF, 0xFF, 0xFF}},  //   0x30FFFFFF fixed bytes
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    WriteBytes("old.log", row.file);
    File f = Open("old.log");
    uInt32 version = 0;
    Bool32 convert = 0;
    ASSERT_EQ(DatalogOpenCheck(f, nullptr, &version, &convert), kErrNone);
    ASSERT_EQ(convert, 1);
    const File before = f;
    const Path path = P("old.log");
    ExpectNoLeak("a refused conversion", [&] {
      int32 current = 0;
      EXPECT_EQ(DatalogConvert(path, &f, &current, kAccessReadWrite, kDenyNone), kErrIO);
      EXPECT_EQ(f, before);
    });
    EXPECT_EQ(ReadBytes("old.log"), row.file);
    EXPECT_TRUE(Others("old.log").empty());
    ASSERT_EQ(FMClose(f), kErrNone);
    Forget(f);
  }
}

}  // namespace
