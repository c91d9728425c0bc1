// Shared set-up of the file primitive tests: a scratch folder per test,
// descriptors laid out as compiled code passes them, and long strings and
// string arrays made and read back.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fixtures/descriptor_builder.h"
#include "tests/files/file_manager/file_fixture.h"
#include "zr/file_prims.h"
#include "zr/memory.h"

// Descriptor bytes in machine order, held for one test.
class TypeBytes {
 public:
  explicit TypeBytes(const tdb::Desc &desc) : bytes_(desc.Native()) {}
  const TypeDesc *td() const { return bytes_.data(); }

 private:
  tdb::Bytes bytes_;
};

inline tdb::Desc I32Type() { return tdb::Scalar(0x03); }
inline tdb::Desc ByteStreamRefnumType() { return tdb::Refnum(2); }
inline tdb::Desc DatalogRefnumType(const tdb::Desc &record) { return tdb::RefnumCarrying(1, record); }

class FilePrimsTest : public FileTest {
 protected:
  void TearDown() override {
    for (FileRefNum r : refnums_) {
      if (FIsARefNum(r)) {
        EXPECT_EQ(RTFileClose(r), kErrNone);
      }
    }
    for (UHandle h : handles_) DSDisposeHandle(h);
    DisposeArrays();
    FileTest::TearDown();
  }

  // Opens name through slot 412 (0 open, 2 replace, ...), kept until the end.
  FileRefNum Open(const std::string &name, uInt8 operation = 0, uInt8 access = kAccessReadWrite) {
    FileRefNum r = 0;
    EXPECT_EQ(RTFileOpenCreateReplace(P(name), operation, access, &r), kErrNone) << name;
    refnums_.push_back(r);
    return r;
  }
  // A long string handle, disposed after the test.
  LStrHandle Str(const std::string &text) {
    LStrHandle h = reinterpret_cast<LStrHandle>(DSNewHandle(text.size() + 4));
    (*h)->cnt = int32(text.size());
    if (!text.empty()) std::memcpy(LStrBuf(*h), text.data(), text.size());
    Keep(h);
    return h;
  }
  void Keep(LStrHandle h) {
    if (h) handles_.push_back(reinterpret_cast<UHandle>(h));
  }
  static std::string Text(LStrHandle h) {
    return h ? std::string(reinterpret_cast<const char *>(LStrBuf(*h)), size_t((*h)->cnt)) : std::string();
  }
  // The strings of a string array {i32 count, LStrHandle...}.
  static std::vector<std::string> Strings(UHandle array) {
    std::vector<std::string> out;
    if (!array) return out;
    int32 n = 0;
    std::memcpy(&n, *array, 4);
    for (int32 i = 0; i < n; ++i) {
      LStrHandle s = nullptr;
      std::memcpy(&s, *array + 4 + 4 * i, 4);
      out.push_back(Text(s));
    }
    return out;
  }
  // A string array, disposed after the test.
  UHandle StringArray(const std::vector<std::string> &items) {
    UHandle a = DSNewHandle(4 + 4 * items.size());
    const int32 n = int32(items.size());
    std::memcpy(*a, &n, 4);
    for (size_t i = 0; i < items.size(); ++i) {
      LStrHandle s = reinterpret_cast<LStrHandle>(DSNewHandle(items[i].size() + 4));
      (*s)->cnt = int32(items[i].size());
      std::memcpy(LStrBuf(*s), items[i].data(), items[i].size());
      std::memcpy(*a + 4 + 4 * i, &s, 4);
    }
    arrays_.push_back(a);
    return a;
  }
  void KeepArray(UHandle a) {
    if (a) arrays_.push_back(a);
  }
  // The native path text of a path.
  static std::string PathText(Path p) {
    LStrHandle text = nullptr;
    if (FPathToDSString(p, &text) != kErrNone) return "<error>";
    std::string out = Text(text);
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    return out;
  }

  // A copy of a path, the caller's to destroy.
  static Path OwnedCopy(Path p) {
    Path copy = FEmptyPath(nullptr);
    EXPECT_EQ(FPathCpy(copy, p), kErrNone);
    return copy;
  }

  std::vector<FileRefNum> refnums_;

 private:
  void DisposeArrays() {
    for (UHandle a : arrays_) {
      int32 n = 0;
      std::memcpy(&n, *a, 4);
      for (int32 i = 0; i < n; ++i) {
        UHandle s = nullptr;
        std::memcpy(&s, *a + 4 + 4 * i, 4);
        if (s) DSDisposeHandle(s);
      }
      DSDisposeHandle(a);
    }
    arrays_.clear();
  }
  std::vector<UHandle> handles_;
  std::vector<UHandle> arrays_;
};
