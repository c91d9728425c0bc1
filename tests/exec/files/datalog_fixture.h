// Datalog tests: a scratch folder, the two record types the tests use and
// their values in memory, and files written by the datalog builder.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "exec/files/datalog_internal.h"
#include "fixtures/descriptor_builder.h"
#include "fixtures/flat_builder.h"
#include "tests/files/file_manager/file_fixture.h"
#include "tests/support/datalog_builder.h"
#include "zr/memory.h"
#include "zr/typed_data.h"

// A fixed-size record {I32, I32} and a variable-size one {I32, String}; in
// memory both are 8 bytes, the string a handle.
struct FixedRec {
  int32 a, b;
};
// The record owns its text handle, so whoever fills one must release it with DeflateData, as the
// append helpers do.
struct VarRec {
  int32 n;
  LStrHandle text;
};

// Files in open_ belong to the fixture and are closed in TearDown; a test that closes one itself,
// or hands it to a conversion that replaces it, must call Forget.
class DatalogTest : public FileTest {
 protected:
  void TearDown() override {
    for (File f : open_) EXPECT_EQ(FMClose(f), kErrNone);
    FileTest::TearDown();
  }

  static tdb::Desc FixedDesc() { return tdb::Cluster({tdb::Scalar(0x03), tdb::Scalar(0x03)}); }
  static tdb::Desc VarDesc() { return tdb::Cluster({tdb::Scalar(0x03), tdb::Str()}); }
  const TypeDesc *Fixed() { return Keep(FixedDesc().Native()); }
  const TypeDesc *Var() { return Keep(VarDesc().Native()); }
  // The pointer leads into the stored copy's own buffer, which stays put when types_ grows, so it
  // holds for the life of the fixture.
  const TypeDesc *Keep(const tdb::Bytes &bytes) {
    types_.push_back(bytes);
    return types_.back().data();
  }

  static flat::Bytes FixedFlat(int32 a, int32 b) { return flat::Builder().I32(a).I32(b).Done(); }
  // VarFlat(8) is the number 8, a length of 1 and "i" (8 % 7 = 1, 8 % 26 = 8), 9 bytes in all;
  // VarFlat(7) has an empty text and takes 8.
  static flat::Bytes VarFlat(int32 n) { return flat::Builder().I32(n).Str(TextOf(n)).Done(); }
  // Record k's text: lengths vary, so records differ in size.
  static std::string TextOf(int32 k) { return std::string(size_t(k % 7), char('a' + k % 26)); }

  // The 4 extra bytes hold the count, and no terminator is stored. Empty text still gives a
  // handle, with count 0; the caller owns it.
  static LStrHandle NewText(const std::string &text) {
    auto h = reinterpret_cast<LStrHandle>(DSNewHandle(4 + text.size()));
    (**h).cnt = int32(text.size());
    std::memcpy((**h).str, text.data(), text.size());
    return h;
  }
  static std::string TextIn(LStrHandle h) { return h ? std::string(reinterpret_cast<char *>((**h).str), size_t((**h).cnt)) : ""; }

  File Create(const std::string &name, const TypeDesc *type) {
    File f = nullptr;
    EXPECT_EQ(DatalogCreate(P(name), kDenyNone, nullptr, nullptr, type, 0, &f), kErrNone);
    if (f) open_.push_back(f);
    return f;
  }
  File Open(const std::string &name, int32 access = kAccessReadWrite) {
    File f = nullptr;
    EXPECT_EQ(FMOpen(&f, P(name), access, kDenyNone), kErrNone);
    if (f) open_.push_back(f);
    return f;
  }
  void Forget(File f) {
    for (auto it = open_.begin(); it != open_.end(); ++it)
      if (*it == f) {
        // Erasing invalidates the iterator, so the loop must end here.
        open_.erase(it);
        return;
      }
  }
  void WriteBytes(const std::string &name, const tdb::Bytes &bytes) {
    Write(name, std::string(bytes.begin(), bytes.end()));
  }
  tdb::Bytes ReadBytes(const std::string &name) {
    const std::string text = Read(name);
    return tdb::Bytes(text.begin(), text.end());
  }

  // Appends records first .. first + count - 1 of the variable type as one
  // array write.
  MgErr AppendVarArray(File f, int32 *current, int32 first, int32 count) {
    // The bound -1 makes the array variable-size, so one type serves any count.
    const TypeDesc *arrayType = Keep(tdb::Array({-1}, VarDesc()).Native());
    // A count word, then 8 bytes per record: two records need 20 bytes.
    UHandle h = DSNewHClr(size_t(4 + 8 * count));
    *reinterpret_cast<int32 *>(*h) = count;
    for (int32 i = 0; i < count; ++i) {
      VarRec rec = {first + i, NewText(TextOf(first + i))};
      // The copy hands the text handle over to the array, so rec must not release it.
      std::memcpy(*h + 4 + 8 * i, &rec, sizeof rec);
    }
    const MgErr err = DatalogWrite(f, current, Var(), arrayType, &h);
    // Frees the array together with the texts in it, whether or not the write succeeded.
    DeflateData(arrayType, &h, &h + 1);
    return err;
  }
  MgErr AppendVar(File f, int32 *current, int32 n) {
    VarRec rec = {n, NewText(TextOf(n))};
    const MgErr err = DatalogWrite(f, current, Var(), Var(), &rec);
    // The write leaves the text with rec, so it is released here on failure too.
    DeflateData(Var(), &rec, &rec + 1);
    return err;
  }
  std::vector<tdb::Bytes> VarRecords(int32 count) {
    std::vector<tdb::Bytes> records;
    for (int32 k = 0; k < count; ++k) records.push_back(VarFlat(k));
    return records;
  }

  std::vector<File> open_;
  std::vector<tdb::Bytes> types_;
};
