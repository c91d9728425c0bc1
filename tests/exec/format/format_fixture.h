// Shared pieces of the format and scan tests: type descriptors laid out
// from their definition, argument blocks of {descriptor, data} words and
// long strings as std::string.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "fixtures/descriptor_builder.h"
#include "tests/support/engine_setup.h"
#include "zr/format_string.h"
#include "zr/memory.h"
#include "zr/strings.h"

namespace fmt_test {

// A long string handle with the text (NULL for an empty text when asked).
inline LStrHandle NewLStr(const std::string &text) {
  LStrHandle h = nullptr;
  EXPECT_EQ(LStrFromPtr(&h, int32(text.size()), text.empty() ? nullptr : text.data()), kErrNone);
  if (!h) {
    h = reinterpret_cast<LStrHandle>(DSNewHandle(4));
    (*h)->cnt = 0;
  }
  return h;
}

inline std::string Text(LStrHandle h) {
  return h && *h ? std::string(reinterpret_cast<const char *>(LStrBuf(*h)), size_t((*h)->cnt)) : std::string();
}

inline void Dispose(LStrHandle *h) {
  if (*h) DSDisposeHandle(reinterpret_cast<UHandle>(*h));
  *h = nullptr;
}

// Descriptors that live as long as the fixture.
class Types {
 public:
  const TypeDesc *Of(const tdb::Desc &desc) {
    held_.push_back(desc.Native());
    return held_.back().data();
  }
  const TypeDesc *Num(uint8_t code) { return Of(tdb::Scalar(code)); }
  const TypeDesc *String() { return Of(tdb::Str()); }
  const TypeDesc *Boolean() { return Num(TypeCode::Boolean); }
  const TypeDesc *Path() { return Of(tdb::Str(-1, TypeCode::Path)); }
  const TypeDesc *Enum(const std::vector<std::string> &items) { return Of(tdb::Enum(TypeCode::EW, items)); }

 private:
  std::deque<tdb::Bytes> held_;
};

// An argument block: the result word, then {descriptor, data} pairs.
class Args {
 public:
  Args &Add(const TypeDesc *td, void *data) {
    words_.push_back(reinterpret_cast<uintptr_t>(td));
    words_.push_back(reinterpret_cast<uintptr_t>(data));
    return *this;
  }
  FormatArgBlock *Block() { return reinterpret_cast<FormatArgBlock *>(words_.data()); }
  int32 Count() const { return int32(words_.size() / 2); }
  int32 Result() const { return int32(words_[0]); }

 private:
  std::vector<uintptr_t> words_{0};
};

class FormatTest : public testing::Test {
 protected:
  void SetUp() override { EnsureManagerCore(); }
  void TearDown() override {
    for (LStrHandle &h : strings_) Dispose(&h);
  }
  // A string value kept until the end of the test.
  LStrHandle *Keep(const std::string &text) {
    strings_.push_back(NewLStr(text));
    return &strings_.back();
  }
  // FormatIntoString: the text, or "<error N>".
  std::string Format(const std::string &format, Args &args) {
    LStrHandle fmt = NewLStr(format), out = nullptr;
    const int32 r = FormatIntoString(0, fmt, nullptr, &out, args.Count(), args.Block());
    std::string text = r == 0 ? Text(out) : "<error " + std::to_string(r) + ">";
    Dispose(&fmt);
    Dispose(&out);
    return text;
  }

  Types types_;
  std::deque<LStrHandle> strings_;
};

}  // namespace fmt_test
