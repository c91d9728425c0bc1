// Damaged datalog files: the open check refuses what it can see at the
// header and the stored type (71, or 6 for a version-3 type that fails the
// old-type test); what it passes is read record by record, and a damaged
// count, index entry or record answers 6 or 4. Never a crash, a sanitizer
// report or an allocation the file does not justify.
#include <gtest/gtest.h>

#include <functional>

#include "tests/exec/datalog_fixture.h"

namespace {

constexpr uint32_t kVarType = 16;   // where the stored type starts
constexpr uint32_t kVarFirst = 34;  // 16 + n: the first index block

struct HostileCase {
  const char *what;
  bool variable;
  std::function<void(tdb::Bytes &)> spoil;
  MgErr check;  // the open check's answer
  MgErr read;   // the first failing answer when every record is read (0: all read)
  bool inType = false;  // damage inside the stored type, which only the open check reads
};

// 130 variable-size records (two levels of index) or 3 fixed-size ones.
const HostileCase kCases[] = {
    {"empty file", true, [](tdb::Bytes &b) { b.clear(); }, 71, 0},
    {"19 bytes", true, [](tdb::Bytes &b) { b.resize(19); }, 71, 0},
    {"bad magic", true, [](tdb::Bytes &b) { b[3] = 'X'; }, 71, 0},
    {"version 1", true, [](tdb::Bytes &b) { dlb::PutU32(b, 4, 1); }, 71, 0},
    {"version past this engine", true, [](tdb::Bytes &b) { dlb::PutU32(b, 4, 0xFFFFFFFF); }, 71, 0},
    {"type size 3", true, [](tdb::Bytes &b) { b[17] = 3; }, 71, 0},
    {"type size odd", true, [](tdb::Bytes &b) { b[17] = 17; }, 71, 0, true},
    {"type size past the end", false, [](tdb::Bytes &b) { b.resize(16 + 10); }, 71, 0},
    {"nested size past its cluster", true, [](tdb::Bytes &b) { b[kVarType + 11] = 0x40; }, 71, 0, true},
    {"cluster count past its size", true, [](tdb::Bytes &b) { b[kVarType + 5] = 9; }, 71, 0, true},
    {"undefined type", false,
     [](tdb::Bytes &b) {
       b[kVarType + 3] = 0x00;  // the cluster becomes the void type
     },
     71, 0, true},
    {"version 3 with a damaged type", true,
     [](tdb::Bytes &b) {
       dlb::PutU32(b, 4, 3);
       b[kVarType + 11] = 0x40;
     },
     6, 0, true},
    {"fixed: more records counted than held", false, [](tdb::Bytes &b) { dlb::PutU32(b, 8, 4); }, 71, 0},
    {"fixed: huge count", false, [](tdb::Bytes &b) { dlb::PutU32(b, 8, 0xFFFFFFF0); }, 71, 0},
    {"fixed: cut inside the last record", false, [](tdb::Bytes &b) { b.resize(b.size() - 1); }, 71, 0},
    {"variable: root 0 with records", true, [](tdb::Bytes &b) { dlb::PutU32(b, 12, 0); }, 71, 0},
    {"variable: root inside the header", true, [](tdb::Bytes &b) { dlb::PutU32(b, 12, 8); }, 71, 0},
    {"variable: root past the end", true, [](tdb::Bytes &b) { dlb::PutU32(b, 12, 0x7FFFFF00); }, 71, 0},
    {"variable: count beyond any index", true, [](tdb::Bytes &b) { dlb::PutU32(b, 8, 0x7FFFFFFF); }, 71, 0},
    {"variable: level-1 entry past the end", true,
     [](tdb::Bytes &b) { dlb::PutU32(b, dlb::GetU32(b, 12) + 4, uint32_t(b.size())); }, 0, 6},
    {"variable: level-1 entry at the header", true, [](tdb::Bytes &b) { dlb::PutU32(b, dlb::GetU32(b, 12), 4); },
     0, 6},
    {"variable: record offset past the end", true,
     [](tdb::Bytes &b) { dlb::PutU32(b, kVarFirst + 4 * 5, 0xFFFFFFFF); }, 0, 6},
    {"variable: record offset inside the type", true, [](tdb::Bytes &b) { dlb::PutU32(b, kVarFirst, 20); }, 0, 6},
    {"variable: string longer than the file", true,
     [](tdb::Bytes &b) { dlb::PutU32(b, dlb::GetU32(b, kVarFirst) + 4, 0x7FFFFFFF); }, 0, 4},
    {"variable: negative string length", true,
     [](tdb::Bytes &b) { dlb::PutU32(b, dlb::GetU32(b, kVarFirst) + 4, 0x80000000); }, 0, 4},
    {"variable: cut inside the last record", true, [](tdb::Bytes &b) { b.resize(b.size() - 1); }, 0, 4},
};

class DatalogHostileTest : public DatalogTest {
 protected:
  tdb::Bytes Base(bool variable) {
    if (variable) return dlb::VariableLog(VarDesc().Stored(), VarRecords(130));
    return dlb::FixedLog(FixedDesc().Stored(), {FixedFlat(1, 2), FixedFlat(3, 4), FixedFlat(5, 6)});
  }
  // Reads every record the header counts; the first failure's answer.
  MgErr ReadAll(File f, bool variable) {
    int32 count = 0;
    if (MgErr err = DatalogEOF(f, &count)) return err;
    const TypeDesc *type = variable ? Var() : Fixed();
    for (int32 k = 0; k < count; ++k) {
      uInt8 value[8] = {};
      int32 current = 0;
      const MgErr err = DatalogRead(f, &current, type, 0, k, 0, value);
      DeflateData(type, value, value + 8);
      if (err) return err;
    }
    return kErrNone;
  }
};

TEST_F(DatalogHostileTest, DamagedFilesAnswerTheirErrors) {
  for (const HostileCase &c : kCases) {
    SCOPED_TRACE(c.what);
    tdb::Bytes bytes = Base(c.variable);
    c.spoil(bytes);
    WriteBytes("bad.log", bytes);
    File f = Open("bad.log", kAccessRead);
    uInt32 version = 0;
    EXPECT_EQ(DatalogOpenCheck(f, c.variable ? Var() : Fixed(), &version, nullptr), c.check);
    if (c.check == kErrNone) {
      EXPECT_EQ(ReadAll(f, c.variable), c.read);
    }
    // Whatever the check said, the other doors do not trust the file either.
    int32 current = 0;
    uInt8 value[8] = {};
    const MgErr read = DatalogRead(f, &current, c.variable ? Var() : Fixed(), 1, -1, 0, value);
    DeflateData(c.variable ? Var() : Fixed(), value, value + 8);
    EXPECT_TRUE(read == kErrNone || read == kErrEOF || read == kErrIO) << read;
    ASSERT_EQ(FMClose(f), kErrNone);
    Forget(f);
  }
}

// Appending to a damaged file writes nothing.
TEST_F(DatalogHostileTest, WritesToADamagedFileChangeNothing) {
  for (const HostileCase &c : kCases) {
    if (c.check == kErrNone || c.inType) continue;
    SCOPED_TRACE(c.what);
    tdb::Bytes bytes = Base(c.variable);
    c.spoil(bytes);
    WriteBytes("bad.log", bytes);
    File f = Open("bad.log");
    int32 current = 0;
    const MgErr err = c.variable ? AppendVar(f, &current, 1) : [&] {
      FixedRec rec = {1, 1};
      return DatalogWrite(f, &current, Fixed(), Fixed(), &rec);
    }();
    EXPECT_EQ(err, kErrIO);
    EXPECT_EQ(ReadBytes("bad.log"), bytes);
    ASSERT_EQ(FMClose(f), kErrNone);
    Forget(f);
  }
}

// Every group of 128 records starts where its level-0 block says; here all
// the groups' blocks are the first group's, so each group reads the same
// bytes again. Each read alone is sound, but the records would add up to
// more than the file holds: an array read stops with 6 once they do,
// instead of growing the array beyond what the file justifies.
TEST_F(DatalogHostileTest, OverlappingGroupsCannotOutgrowTheFile) {
  tdb::Bytes bytes = dlb::VariableLog(VarDesc().Stored(), VarRecords(130));
  const uint32_t root = dlb::GetU32(bytes, 12);
  for (uint32_t group = 0; group < 4; ++group) dlb::PutU32(bytes, root + 4 * group, kVarFirst);
  dlb::PutU32(bytes, 8, 4 * 128);
  WriteBytes("bad.log", bytes);
  File f = Open("bad.log", kAccessRead);
  int32 current = 0;
  UHandle array = nullptr;
  const int32 all = -1;
  EXPECT_EQ(DatalogReadRecords(f, &current, Var(), 0, 0, 1, &all, 0, &array), kErrIO);
  ASSERT_NE(array, nullptr);
  const int32 read = *reinterpret_cast<int32 *>(*array);
  // Each record takes at least 8 bytes.
  EXPECT_GT(read, 128);
  EXPECT_LE(int64_t(read) * 8, int64_t(bytes.size()));
  EXPECT_EQ(current, read);
  const TypeDesc *arrayType = Keep(tdb::Array({-1}, VarDesc()).Native());
  DeflateData(arrayType, &array, &array + 1);
}

}  // namespace
