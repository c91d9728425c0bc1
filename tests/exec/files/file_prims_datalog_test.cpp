// The datalog branches of the file primitives: a datalog refnum type sends
// open, write, read, set position and end of file to the datalog unit.
#include <string>

#include "fixtures/flat_builder.h"
#include "tests/exec/files/file_prims_fixture.h"
#include "tests/support/datalog_builder.h"

namespace {
class FileDatalogTest : public FilePrimsTest {
 protected:
  FileDatalogTest() : log_(DatalogRefnumType(I32Type())), i32_(I32Type()) {}

  FileRefNum Create(const std::string &name) {
    FileRefNum r = 0;
    EXPECT_EQ(RTFileCreateDatalog(P(name), kDenyNone, nullptr, nullptr, log_.td(), 0, &r, 0), kErrNone);
    refnums_.push_back(r);
    return r;
  }
  MgErr Append(FileRefNum r, int32 value, int32 *current) {
    return RTFileWrite(r, log_.td(), 0, 0, 0, i32_.td(), &value, current, 0);
  }

  TypeBytes log_, i32_;
};

TEST_F(FileDatalogTest, RecordsAreAppendedCountedPositionedAndRead) {
  const FileRefNum r = Create("log");
  int32 current = -1;
  for (int32 v : {10, 20, 30}) ASSERT_EQ(Append(r, v, &current), kErrNone);
  EXPECT_EQ(current, 3);
  const std::string before = Read("log");

  int32 count = -1;
  EXPECT_EQ(RTFileEOF(r, log_.td(), 0, 0, 99, &count), kErrNone);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(Read("log"), before);  // the end of file is only reported

  int32 position = -1;
  EXPECT_EQ(RTFileSetPos(r, log_.td(), 0, 1, 5, &position, 0), kErrEOF);
  EXPECT_EQ(position, 3);
  EXPECT_EQ(RTFileSetPos(r, log_.td(), 0, 0, 1, &position, 0), kErrNone);
  EXPECT_EQ(position, 1);

  FileReadParams p{};
  p.refnum = r;
  p.refnumTypeBase = log_.td();
  p.valueTypeBase = i32_.td();
  p.mode = 2;
  int32 value = 0;
  EXPECT_EQ(RTFileRead(&p, nullptr, 0, &position, &value, nullptr, 0, 0), kErrNone);
  EXPECT_EQ(value, 20);
  EXPECT_EQ(position, 2);
}

TEST_F(FileDatalogTest, OpeningChecksTheRecordType) {
  EXPECT_EQ(RTFileClose(Create("log")), kErrNone);
  FileRefNum r = 0;
  ASSERT_EQ(RTFileOpen(P("log"), kAccessReadWrite, kDenyNone, log_.td(), 0, &r, 0), kErrNone);
  refnums_.push_back(r);

  TypeBytes doubles(DatalogRefnumType(tdb::Scalar(0x0A)));
  FileRefNum other = 7;
  EXPECT_EQ(RTFileOpen(P("log"), kAccessRead, kDenyNone, doubles.td(), 0, &other, 0), 71);
  EXPECT_EQ(other, 0u);
  Write("text", "not a datalog");
  EXPECT_EQ(RTFileOpen(P("text"), kAccessRead, kDenyNone, log_.td(), 0, &other, 0), 71);
  EXPECT_EQ(other, 0u);
  // A byte-stream refnum type opens any file.
  TypeBytes stream(ByteStreamRefnumType());
  ASSERT_EQ(RTFileOpen(P("text"), kAccessRead, kDenyNone, stream.td(), 0, &other, 0), kErrNone);
  refnums_.push_back(other);
}
// An older datalog through the two open calls of compiled code: the first
// answers -1 with the refnum made and the file as it was; the second
// converts it in place under the same refnum.
TEST_F(FileDatalogTest, AnOlderDatalogIsConvertedByTheSecondOpenCall) {
  // {I32, Boolean}: version 2 stores the Boolean as a 16-bit word, the
  // current form as a byte.
  const tdb::Desc record = tdb::Cluster({tdb::Scalar(0x03), tdb::Scalar(0x21)});
  const dlb::Bytes oldFile = dlb::FixedLog(record.Stored(), {flat::Builder().I32(7).U16(0x8000).Done()}, 2);
  const dlb::Bytes newFile = dlb::FixedLog(record.Stored(), {flat::Builder().I32(7).U8(1).Done()});
  Write("old", std::string(oldFile.begin(), oldFile.end()));
  TypeBytes type(DatalogRefnumType(record));

  FileRefNum r = 0;
  ASSERT_EQ(RTFileOpen(P("old"), kAccessReadWrite, kDenyNone, type.td(), 0, &r, 0), -1);
  ASSERT_TRUE(FIsARefNum(r));
  refnums_.push_back(r);
  EXPECT_EQ(Read("old"), std::string(oldFile.begin(), oldFile.end())) << "nothing converted yet";

  FileRefNum converted = r;
  ASSERT_EQ(RTFileOpen(nullptr, kAccessReadWrite, kDenyNone, type.td(), 0, &converted, 1), kErrNone);
  EXPECT_EQ(converted, r);
  int32 count = -1;
  EXPECT_EQ(RTFileEOF(r, type.td(), 0, 0, 0, &count), kErrNone);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(RTFileClose(r), kErrNone);
  EXPECT_EQ(Read("old"), std::string(newFile.begin(), newFile.end()));

  FileRefNum stale = r;
  EXPECT_EQ(RTFileOpen(nullptr, kAccessReadWrite, kDenyNone, type.td(), 0, &stale, 1), kErrArg)
      << "the second call needs an open refnum";
  EXPECT_EQ(stale, 0u);
}

// A file refused by the record check is closed again: another open that
// denies every other one succeeds.
TEST_F(FileDatalogTest, ARefusedOpenLeavesTheFileClosed) {
  Write("text", "not a datalog");
  FileRefNum r = 7;
  EXPECT_EQ(RTFileOpen(P("text"), kAccessRead, kDenyNone, log_.td(), 0, &r, 0), 71);
  EXPECT_EQ(r, 0u);
  File f = nullptr;
  ASSERT_EQ(FMOpen(&f, P("text"), kAccessRead, kDenyAll), kErrNone);
  EXPECT_EQ(FMClose(f), kErrNone);
}
}  // namespace
