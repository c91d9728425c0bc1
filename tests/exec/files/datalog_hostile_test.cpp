// Damaged datalog files: the open check refuses what it can see at the
// header and the stored type (71, or 6 for a version-3 type that fails the
// old-type test); what it passes is read record by record, and a damaged
// count, index entry or record answers 6 or 4. Never a crash, a sanitizer
// report or an allocation the file does not justify.
#include <gtest/gtest.h>

#include <functional>

#include "tests/exec/files/datalog_fixture.h"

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

namespace {

// A datalog of one record type {String of the given bound word} whose
// records are the given texts, written byte by byte: header, the stored
// type (14 bytes), one index block at 30, then the records, each a
// big-endian length and its bytes.
tdb::Bytes StringLog(uint32_t bound, const std::vector<std::string> &texts) {
  tdb::Bytes b = {'D', 'T', 'L', 'G', 0x07, 0x00, 0x80, 0x00};
  const auto u32 = [&](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(uint8_t(v >> shift));
  };
  u32(uint32_t(texts.size()));
  u32(30);                                             // the index root, right after the type
  for (uint8_t x : {0x00, 0x0E, 0x00, 0x50, 0x00, 0x01, 0x00, 0x08, 0x00, 0x30}) b.push_back(x);
  u32(bound);
  uint32_t at = 30 + 512;
  for (const std::string &text : texts) {
    u32(at);
    at += 4 + uint32_t(text.size());
  }
  b.resize(30 + 512, 0);
  for (const std::string &text : texts) {
    u32(uint32_t(text.size()));
    b.insert(b.end(), text.begin(), text.end());
  }
  return b;
}

// Strings of a fixed or bounded size are made at full size before a record
// is read into them: a record type whose default needs more than the file
// could hold is refused before anything is made, and an array of such
// records grows only while the defaults of the records it holds fit.
TEST_F(DatalogHostileTest, RecordDefaultsCannotOutgrowTheFile) {
  struct Case {
    const char *what;
    uint32_t bound;
    std::vector<std::string> texts;
    MgErr answer;
    int32 read;  // records in the array afterwards
  };
  const Case cases[] = {
      {"fixed 0x40000000", 0xC0000000u, {"abc"}, kErrIO, -1},
      {"fixed 0x40000000, no records", 0xC0000000u, {}, kErrEOF, 0},
      {"fixed 4", 0x80000004u, {"abcd", "efgh"}, kErrEOF, 2},
      {"bounded 6 MiB: two defaults fit in 16 MiB", 0x00600000u, {"a", "b", "c"}, kErrIO, 2},
      {"bounded 100", 100, {"a", "bc", "def"}, kErrEOF, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes("strings.log", StringLog(c.bound, c.texts));
    File f = Open("strings.log", kAccessRead);
    const TypeDesc *type = Keep(tdb::Cluster({tdb::Str(int32_t(c.bound))}).Native());
    ASSERT_EQ(DatalogOpenCheck(f, type, nullptr, nullptr), kErrNone);
    MemCounters before, after;
    DSGetCounters(&before);
    int32 current = 0;
    UHandle array = nullptr;
    const int32 all = -1;
    EXPECT_EQ(DatalogReadRecords(f, &current, type, 0, 0, 1, &all, 0, &array), c.answer);
    DSGetCounters(&after);
    if (c.read < 0) {
      // Refused before the array or any string was made.
      EXPECT_EQ(array, nullptr);
      EXPECT_EQ(after.handlesCreated, before.handlesCreated);
      EXPECT_EQ(current, 0);
    } else {
      ASSERT_NE(array, nullptr);
      ASSERT_EQ(*reinterpret_cast<int32 *>(*array), c.read);
      EXPECT_EQ(current, c.read);
      for (int32 k = 0; k < c.read; ++k) {
        auto text = *reinterpret_cast<LStrHandle *>(*array + 4 + 4 * k);
        EXPECT_EQ(TextIn(text), c.texts[size_t(k)]) << k;
      }
    }
    const TypeDesc *arrayType = Keep(tdb::Array({-1}, tdb::Cluster({tdb::Str(int32_t(c.bound))})).Native());
    DeflateData(arrayType, &array, &array + 1);
    ASSERT_EQ(FMClose(f), kErrNone);
    Forget(f);
  }
}

}  // namespace

namespace {

// A datalog of the 4.x version whose record type is the stored type `type`
// (its size word first), written byte by byte: the header, the type, then,
// when count is not 0, one index block and the count records, all of one
// size, in `records`.
tdb::Bytes ArrayRecordLog(const tdb::Bytes &type, uint32_t count, const tdb::Bytes &records) {
  tdb::Bytes b = {'D', 'T', 'L', 'G', 0x04, 0x00, 0x80, 0x00};
  const auto u32 = [&](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(uint8_t(v >> shift));
  };
  const uint32_t root = 16 + uint32_t(type.size());
  u32(count);
  u32(count > 0 ? root : 0);
  b.insert(b.end(), type.begin(), type.end());
  if (count > 0) {
    tdb::Bytes block(512, 0);
    for (uint32_t k = 0, at = root + 512; k < count; ++k, at += uint32_t(records.size() / count))
      for (int i = 0; i < 4; ++i) block[4 * k + uint32_t(i)] = uint8_t(at >> (24 - 8 * i));
    b.insert(b.end(), block.begin(), block.end());
  }
  b.insert(b.end(), records.begin(), records.end());
  return b;
}

// Reading records into an array makes them the elements of one array, and
// no array holds arrays: a record type that is an array answers 1 before
// anything is made, however large its default or however many records the
// file holds. One record at a time, the records still read.
TEST_F(DatalogHostileTest, ArrayRecordsCannotBeReadIntoAnArray) {
  // A 1-D array of I8 stored: size 14, code 0x40, 1 dimension, the bound
  // (0x35FFFFFF, which the 4.x form makes a fixed bound, or -1), then I8.
  const tdb::Bytes bounded = {0x00, 0x0E, 0x00, 0x40, 0x00, 0x01, 0x35, 0xFF, 0xFF, 0xFF, 0x00, 0x04, 0x00, 0x01};
  const tdb::Bytes variable = {0x00, 0x0E, 0x00, 0x40, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x04, 0x00, 0x01};
  struct Case {
    const char *what;
    tdb::Bytes storedType;
    int32_t bound;  // in memory
    uint32_t count;
    tdb::Bytes records;
  };
  const Case cases[] = {
      {"fixed 0x35FFFFFF, no records", bounded, int32_t(0xB5FFFFFF), 0, {}},
      {"fixed 0x35FFFFFF, one record", bounded, int32_t(0xB5FFFFFF), 1, {0x00, 0x00, 0x00, 0x02, 0x07, 0x08}},
      {"variable, two records", variable, -1, 2,
       {0x00, 0x00, 0x00, 0x02, 0x07, 0x08, 0x00, 0x00, 0x00, 0x02, 0x09, 0x0A}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes("arrays.log", ArrayRecordLog(c.storedType, c.count, c.records));
    File f = Open("arrays.log", kAccessRead);
    const TypeDesc *type = Keep(tdb::Array({c.bound}, tdb::Scalar(0x01)).Native());
    ASSERT_EQ(DatalogOpenCheck(f, type, nullptr, nullptr), kErrNone);
    MemCounters before, after;
    DSGetCounters(&before);
    int32 current = 0;
    UHandle array = nullptr;
    const int32 all = -1, two = 2;
    EXPECT_EQ(DatalogReadRecords(f, &current, type, 0, 0, 1, &all, 0, &array), kErrArg);
    EXPECT_EQ(DatalogReadRecords(f, &current, type, 0, 0, 1, &two, 0, &array), kErrArg);
    DSGetCounters(&after);
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(after.handlesCreated, before.handlesCreated);
    EXPECT_EQ(current, 0);
    if (c.bound == -1) {
      UHandle record = nullptr;
      ASSERT_EQ(DatalogRead(f, &current, type, 0, 1, 0, &record), kErrNone);
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(*reinterpret_cast<int32 *>(*record), 2);
      EXPECT_EQ((*record)[4], 9);
      EXPECT_EQ((*record)[5], 10);
      EXPECT_EQ(current, 2);
      DeflateData(type, &record, &record + 1);
    }
    ASSERT_EQ(FMClose(f), kErrNone);
    Forget(f);
  }
}

}  // namespace
