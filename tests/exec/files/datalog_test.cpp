// Datalog files: what the engine writes matches the format byte for byte,
// records come back from their places, positions clamp, the open check
// keeps its version rules.
#include <gtest/gtest.h>

#include "tests/exec/files/datalog_fixture.h"

namespace {

constexpr int32 kFixedTypeSize = 14;  // {size, code, count, I32, I32}
constexpr int32 kVarTypeSize = 18;    // {size, code, count, I32, String}

// A new file of a fixed-size type is the header and the stored type; three
// records follow one after another, and the root stays 0. The bytes are
// written out by hand from the format.
TEST_F(DatalogTest, ANewFixedSizeFileHoldsHeaderTypeAndRecords) {
  File f = Create("fixed.log", Fixed());
  ASSERT_NE(f, nullptr);
  const tdb::Bytes header = {'D', 'T', 'L', 'G', 0x07, 0x00, 0x80, 0x00, 0, 0, 0, 0, 0, 0, 0, 0};
  const tdb::Bytes type = {0x00, 0x0E, 0x00, 0x50, 0x00, 0x02, 0x00, 0x04, 0x00, 0x03, 0x00, 0x04, 0x00, 0x03};
  tdb::Bytes expected = header;
  expected.insert(expected.end(), type.begin(), type.end());
  EXPECT_EQ(ReadBytes("fixed.log"), expected);

  int32 current = -1;
  for (int32 k = 0; k < 3; ++k) {
    FixedRec rec = {k + 1, -k};
    ASSERT_EQ(DatalogWrite(f, &current, Fixed(), Fixed(), &rec), kErrNone);
    EXPECT_EQ(current, k + 1);
  }
  const tdb::Bytes file = ReadBytes("fixed.log");
  ASSERT_EQ(file.size(), size_t(16 + kFixedTypeSize + 3 * 8));
  EXPECT_EQ(dlb::GetU32(file, 8), 3u);
  EXPECT_EQ(dlb::GetU32(file, 12), 0u);
  const tdb::Bytes third = {0, 0, 0, 3, 0xFF, 0xFF, 0xFF, 0xFE};
  EXPECT_EQ(tdb::Bytes(file.end() - 8, file.end()), third);
  EXPECT_EQ(file, dlb::FixedLog(FixedDesc().Stored(), {FixedFlat(1, 0), FixedFlat(2, -1), FixedFlat(3, -2)}));
}

// An array of fixed-size records is one write of all of them.
TEST_F(DatalogTest, AnArrayOfFixedSizeRecordsAppendsEach) {
  File f = Create("fixed.log", Fixed());
  const TypeDesc *arrayType = Keep(tdb::Array({-1}, FixedDesc()).Native());
  struct {
    int32 count;
    FixedRec recs[2];
  } array = {2, {{7, 8}, {9, 10}}};
  UHandle h = nullptr;
  ASSERT_EQ(DSNewHandleFromPtr(&array, &h, int32(sizeof array)), kErrNone);
  int32 current = 0;
  EXPECT_EQ(DatalogWrite(f, &current, Fixed(), arrayType, &h), kErrNone);
  DSDisposeHandle(h);
  EXPECT_EQ(current, 2);
  EXPECT_EQ(ReadBytes("fixed.log"), dlb::FixedLog(FixedDesc().Stored(), {FixedFlat(7, 8), FixedFlat(9, 10)}));
}

// Data of another type would store records that read back as garbage.
TEST_F(DatalogTest, DataOfAnotherTypeIsRefused) {
  File f = Create("fixed.log", Fixed());
  const TypeDesc *other = Keep(tdb::Scalar(0x0A).Native());
  double value = 1.5;
  int32 current = 0;
  EXPECT_EQ(DatalogWrite(f, &current, Fixed(), other, &value), kErrArg);
  EXPECT_EQ(ReadBytes("fixed.log").size(), size_t(16 + kFixedTypeSize));
}

// The first variable-size record makes a block at 16 + n followed by the
// record, and the root names the block.
TEST_F(DatalogTest, TheFirstVariableSizeRecordMakesTheRootBlock) {
  File f = Create("var.log", Var());
  int32 current = 0;
  ASSERT_EQ(AppendVar(f, &current, 5), kErrNone);
  const tdb::Bytes file = ReadBytes("var.log");
  const uint32_t block = 16 + kVarTypeSize;
  ASSERT_EQ(file.size(), block + 512 + 4 + 4 + 5);
  EXPECT_EQ(dlb::GetU32(file, 8), 1u);
  EXPECT_EQ(dlb::GetU32(file, 12), block);
  EXPECT_EQ(dlb::GetU32(file, block), block + 512);
  for (uint32_t entry = 1; entry < 128; ++entry) EXPECT_EQ(dlb::GetU32(file, block + 4 * entry), 0u) << entry;
  const tdb::Bytes record = {0, 0, 0, 5, 0, 0, 0, 5, 'f', 'f', 'f', 'f', 'f'};
  EXPECT_EQ(tdb::Bytes(file.begin() + block + 512, file.end()), record);
}

// 100 records, then an array of 300: runs of 28, 128, 128 and 16 records,
// a new root before record 128 (entry 0 the old root, entry 1 the new
// level-0 block) and a level-0 block before 256 and 384. The file matches
// the builder's byte for byte and records read back from every group.
TEST_F(DatalogTest, ThreeHundredRecordsAtCountHundredGoInRunsAcrossNewRoots) {
  File f = Create("var.log", Var());
  int32 current = 0;
  for (int32 k = 0; k < 100; ++k) ASSERT_EQ(AppendVar(f, &current, k), kErrNone);
  ASSERT_EQ(AppendVarArray(f, &current, 100, 300), kErrNone);
  EXPECT_EQ(current, 400);
  const tdb::Bytes file = ReadBytes("var.log");
  ASSERT_EQ(file, dlb::VariableLog(VarDesc().Stored(), VarRecords(400)));

  const uint32_t oldRoot = 16 + kVarTypeSize, root = dlb::GetU32(file, 12);
  EXPECT_EQ(dlb::GetU32(file, root), oldRoot);
  EXPECT_EQ(dlb::GetU32(file, root + 4), root + 512);
  // Inside a run records follow one another; index blocks lie only
  // between the runs.
  auto end = [&](uint32_t k) { return dlb::IndexedOffset(file, 400, k) + uint32_t(VarFlat(int32(k)).size()); };
  for (uint32_t k = 1; k < 400; ++k) {
    const uint32_t gap = dlb::IndexedOffset(file, 400, k) - end(k - 1);
    const uint32_t expected = k == 128 ? 1024 : k % 128 == 0 ? 512 : 0;
    EXPECT_EQ(gap, expected) << "before record " << k;
  }

  for (int32 k : {0, 127, 128, 255, 256, 399}) {
    VarRec rec = {-1, nullptr};
    ASSERT_EQ(DatalogRead(f, &current, Var(), 0, k, 0, &rec), kErrNone) << k;
    EXPECT_EQ(rec.n, k);
    EXPECT_EQ(TextIn(rec.text), TextOf(k));
    EXPECT_EQ(current, k + 1);
    DeflateData(Var(), &rec, &rec + 1);
  }
}

// A write that fails part-way leaves the header of the last complete run:
// the file reads back up to that count.
TEST_F(DatalogTest, AFailingWriteLeavesTheFileReadableToTheLastRun) {
  File f = Create("var.log", Var());
  int32 current = 0;
  ASSERT_EQ(AppendVarArray(f, &current, 0, 100), kErrNone);
  ASSERT_EQ(FMClose(f), kErrNone);
  Forget(f);
  // Read-only: every write of the next batch fails at its first run.
  File reader = Open("var.log", kAccessRead);
  EXPECT_NE(AppendVarArray(reader, &current, 100, 50), kErrNone);
  int32 count = 0;
  EXPECT_EQ(DatalogEOF(reader, &count), kErrNone);
  EXPECT_EQ(count, 100);
  EXPECT_EQ(ReadBytes("var.log"), dlb::VariableLog(VarDesc().Stored(), VarRecords(100)));
}

TEST_F(DatalogTest, PositionsOutsideTheRecordsClampAndAnswerEndOfFile) {
  File f = Create("var.log", Var());
  int32 current = 0;
  ASSERT_EQ(AppendVarArray(f, &current, 0, 10), kErrNone);
  struct {
    int32 start, mode, offset;
    MgErr answer;
    int32 current;
  } rows[] = {
      {0, 0, 15, kErrEOF, 10},   // count + 5
      {3, 1, 5, kErrEOF, 10},    // from the end
      {3, 1, -4, kErrNone, 6},
      {3, 2, -4, kErrEOF, 0},    // before the start
      {3, 2, 2, kErrNone, 5},
      {0, 0, 10, kErrNone, 10},  // the count itself: at the end of the file
      {0, 3, 0, kErrArg, 0},     // no such mode
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(testing::Message() << row.start << " " << row.mode << " " << row.offset);
    current = row.start;
    EXPECT_EQ(DatalogSetPos(f, &current, Var(), row.mode, row.offset), row.answer);
    EXPECT_EQ(current, row.answer == kErrArg ? row.start : row.current);
  }
  // At the end of the file a read answers 4 and reads nothing.
  VarRec rec = {-1, nullptr};
  EXPECT_EQ(DatalogRead(f, &current, Var(), 1, 0, 0, &rec), kErrEOF);
  EXPECT_EQ(rec.n, -1);
  int32 at = 0;
  ASSERT_EQ(FMTell(f, &at), kErrNone);
  EXPECT_EQ(at, int32(ReadBytes("var.log").size()));
}

TEST_F(DatalogTest, EndOfFileIsTheRecordCountAndChangesNothing) {
  File f = Create("fixed.log", Fixed());
  int32 current = 0;
  for (int32 k = 0; k < 4; ++k) {
    FixedRec rec = {k, k};
    ASSERT_EQ(DatalogWrite(f, &current, Fixed(), Fixed(), &rec), kErrNone);
  }
  ASSERT_EQ(FMSeek(f, 20, kSeekFromStart), kErrNone);
  const tdb::Bytes before = ReadBytes("fixed.log");
  int32 count = 0;
  EXPECT_EQ(DatalogEOF(f, &count), kErrNone);
  EXPECT_EQ(count, 4);
  int32 at = 0;
  ASSERT_EQ(FMTell(f, &at), kErrNone);
  EXPECT_EQ(at, 20);
  EXPECT_EQ(ReadBytes("fixed.log"), before);
}

// Reads with counts: shapes the file cannot fill are rectangularised.
TEST_F(DatalogTest, ReadsWithCountsAreRectangularisedAtTheEnd) {
  WriteBytes("fixed.log", dlb::FixedLog(FixedDesc().Stored(), {FixedFlat(1, 1), FixedFlat(2, 2), FixedFlat(3, 3),
                                                                 FixedFlat(4, 4)}));
  File f = Open("fixed.log");
  struct {
    std::vector<int32> counts;
    int32 from;
    MgErr answer;
    std::vector<int32> shape;
    std::vector<int32> values;  // the a of each record, 0 for the padding
    int32 after;                // the current record afterwards
  } rows[] = {
      {{2, 3}, 0, kErrEOF, {2, 3}, {1, 2, 3, 4, 0, 0}, 4},
      {{2, 2, 2}, 1, kErrEOF, {1, 2, 2}, {2, 3, 4, 0}, 4},
      {{2}, 1, kErrNone, {2}, {2, 3}, 3},
      {{-1}, 1, kErrEOF, {3}, {2, 3, 4}, 4},
      {{5}, 4, kErrEOF, {0}, {}, 4},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(testing::Message() << row.counts.size() << " dimensions from " << row.from);
    int32 current = 0;
    UHandle array = nullptr;
    const int32 dims = int32(row.counts.size());
    EXPECT_EQ(DatalogReadRecords(f, &current, Fixed(), 0, row.from, dims, row.counts.data(), 0, &array),
              row.answer);
    ASSERT_NE(array, nullptr);
    const int32 *sizes = reinterpret_cast<const int32 *>(*array);
    EXPECT_EQ(std::vector<int32>(sizes, sizes + dims), row.shape);
    const auto *recs = reinterpret_cast<const FixedRec *>(*array + 4 * dims);
    std::vector<int32> values;
    for (size_t i = 0; i < row.values.size(); ++i) values.push_back(recs[i].a);
    EXPECT_EQ(values, row.values);
    EXPECT_EQ(current, row.after);
    DSDisposeHandle(array);
  }
}

// Variable-size records are read one at a time, through the index at
// every group of 128.
TEST_F(DatalogTest, ReadingManyVariableSizeRecordsCrossesGroups) {
  WriteBytes("var.log", dlb::VariableLog(VarDesc().Stored(), VarRecords(300)));
  File f = Open("var.log");
  const TypeDesc *arrayType = Keep(tdb::Array({-1}, VarDesc()).Native());
  int32 current = 0;
  UHandle array = nullptr;
  const int32 counts[] = {200};
  ASSERT_EQ(DatalogReadRecords(f, &current, Var(), 0, 50, 1, counts, 0, &array), kErrNone);
  EXPECT_EQ(current, 250);
  ASSERT_EQ(*reinterpret_cast<int32 *>(*array), 200);
  for (int32 i = 0; i < 200; ++i) {
    const auto *rec = reinterpret_cast<const VarRec *>(*array + 4 + 8 * i);
    ASSERT_EQ(rec->n, 50 + i);
    ASSERT_EQ(TextIn(rec->text), TextOf(50 + i));
  }
  DeflateData(arrayType, &array, &array + 1);
}

TEST_F(DatalogTest, TheOpenCheckKeepsTheVersionRules) {
  const tdb::Bytes stored = FixedDesc().Stored();
  struct {
    const char *what;
    uint32_t version;
    const TypeDesc *expected;
    MgErr answer;
    uint32_t versionOut;
    Bool32 convert;
  } rows[] = {
      {"written by this engine", dlb::kWrittenVersion, Fixed(), kErrNone, dlb::kWrittenVersion, 0},
      {"no expected type", dlb::kWrittenVersion, nullptr, kErrNone, dlb::kWrittenVersion, 0},
      {"another record type", dlb::kWrittenVersion, Var(), kErrNotDatalog, 0, 0},
      {"version 1 is not a datalog", 1, Fixed(), kErrNotDatalog, 0, 0},
      {"version 0", 0, Fixed(), kErrNotDatalog, 0, 0},
      {"version 2, the oldest", 2, Fixed(), kErrNone, 2, 1},
      {"below 0x06002000 needs converting", 0x06001FFF, Fixed(), kErrNone, 0x06001FFF, 1},
      // Types stored before pad bytes were cleared always count as mutated.
      {"mutated at 0x06002068", 0x06002068, Fixed(), kErrNone, 0x06002068, 1},
      {"not mutated from 0x06002069", 0x06002069, Fixed(), kErrNone, 0x06002069, 0},
      {"this engine's own version", 0x07158001, Fixed(), kErrNone, 0x07158001, 0},
      {"newer than this engine", 0x07158002, Fixed(), kErrNotDatalog, 0, 0},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    WriteBytes("check.log", dlb::FixedLog(stored, {FixedFlat(1, 2)}, row.version));
    File f = Open("check.log", kAccessRead);
    ASSERT_EQ(FMSeek(f, 7, kSeekFromStart), kErrNone);
    uInt32 version = 99;
    Bool32 convert = 99;
    EXPECT_EQ(DatalogOpenCheck(f, row.expected, &version, &convert), row.answer);
    EXPECT_EQ(version, row.versionOut);
    EXPECT_EQ(convert, row.convert);
    int32 at = 0;
    ASSERT_EQ(FMTell(f, &at), kErrNone);
    EXPECT_EQ(at, 7);  // the position is given back
    ASSERT_EQ(FMClose(f), kErrNone);
    Forget(f);
  }
}

TEST_F(DatalogTest, CreateRefusesBadArgumentsAndExistingFiles) {
  File f = nullptr;
  EXPECT_EQ(DatalogCreate(P("a.log"), 3, nullptr, nullptr, Fixed(), 0, &f), kErrArg);
  EXPECT_EQ(f, nullptr);
  EXPECT_FALSE(Exists("a.log"));
  Write("b.log", "old");
  EXPECT_EQ(DatalogCreate(P("b.log"), kDenyNone, nullptr, nullptr, Fixed(), 0, &f), kErrExists);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(Read("b.log"), "old");
  // Replacing writes a new file; without a record type it stays empty.
  ASSERT_EQ(DatalogCreate(P("b.log"), kDenyNone, nullptr, nullptr, nullptr, 1, &f), kErrNone);
  EXPECT_EQ(FMClose(f), kErrNone);
  EXPECT_EQ(Read("b.log"), "");
}

}  // namespace
