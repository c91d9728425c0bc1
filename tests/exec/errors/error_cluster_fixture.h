// Fixtures of the error-cluster and call-chain tests: a packed error
// cluster written by hand at its byte offsets, and chains of VIs whose data
// spaces name their callers through their entry records, as nested subVI
// calls leave them.
#pragma once

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "data/type_heap/type_heap.h"
#include "tests/exec/exec_fixture.h"
#include "tests/support/engine_setup.h"
#include "zr/linker.h"
#include "zr/memory.h"
#include "zr/strings.h"
#include "zr/vi.h"

// A new DS long string with the text.
inline LStrHandle NewSource(const std::string &text) {
  LStrHandle h = reinterpret_cast<LStrHandle>(DSNewHandle(4 + text.size()));
  (*h)->cnt = int32(text.size());
  std::memcpy(LStrBuf(*h), text.data(), text.size());
  return h;
}

inline std::string TextOf(LStrHandle h) {
  return h && *h ? std::string(reinterpret_cast<const char *>(LStrBuf(*h)), size_t((*h)->cnt)) : std::string();
}

// Status byte at 0, code at 1, source handle at 5; the handle is freed
// with the cluster.
struct ErrorClusterBytes {
  uInt8 bytes[9] = {};
  ~ErrorClusterBytes() { DSDisposeHandle(reinterpret_cast<UHandle>(Handle())); }
  LStrHandle Handle() const {
    LStrHandle h;
    std::memcpy(&h, bytes + 5, 4);
    return h;
  }
  void SetSource(LStrHandle h) { std::memcpy(bytes + 5, &h, 4); }
  int32 Code() const {
    int32 code;
    std::memcpy(&code, bytes + 1, 4);
    return code;
  }
  std::string Source() const { return TextOf(Handle()); }
};

// VIs from the innermost out to the top-level VI, each with a data space
// whose entry record's caller is the root element of the next one out.
struct Chain {
  std::vector<VI *> vis;
  std::vector<std::unique_ptr<TestDataSpace>> spaces;

  Chain() = default;
  Chain(Chain &&) = default;
  ~Chain() {
    for (VI *vi : vis) DisposeInstrument(vi, 0);
  }
  UPtr Innermost() { return spaces.front()->bytes; }
  UPtr At(size_t i) { return spaces[i]->bytes; }
};

inline VI *NewNamedVI(int16 kind, const std::string &name) {
  uInt8 pname[256];
  pname[0] = uInt8(name.size());
  std::memcpy(pname + 1, name.data(), name.size());
  return NewVICore(kind, pname, -1, 0);
}

class CallChainTest : public ExecTest {
 protected:
  void SetUp() override {
    ExecTest::SetUp();
    Start();
    ASSERT_EQ(InitLinker(), kErrNone);
    if (!TheTypeHeap()) {
      ASSERT_EQ(InitTypeManager(), kErrNone);
    }
  }
  void TearDown() override {
    if (ExecCtx *ui = ExecUIContext()) ui->current = nullptr;
    (void)SetInUIExec(0);
    ExecTest::TearDown();
  }

  // The last name is the top-level VI (kind 2), the others subVIs.
  static Chain MakeChain(std::initializer_list<const char *> names) {
    Chain chain;
    size_t i = 0;
    for (const char *name : names) {
      const bool top = ++i == names.size();
      chain.vis.push_back(NewNamedVI(top ? kVIKindTopLevel : kVIKindSubVI, name));
      EXPECT_NE(chain.vis.back(), nullptr) << name;
      chain.spaces.push_back(std::make_unique<TestDataSpace>(1));
      DSField<VI *>(chain.spaces.back()->bytes, ZR_DS_VI) = chain.vis.back();
    }
    for (size_t k = 0; k + 1 < chain.spaces.size(); ++k)
      DSEntryRecord(chain.At(k))->caller = chain.spaces[k + 1]->Root();
    return chain;
  }

  // The main thread runs VI code, its current element in the data space.
  void RunOnThisThread(UPtr ds) {
    ExecCtx *ui = ExecUIContext();
    ASSERT_NE(ui, nullptr);
    ASSERT_EQ(GetCurrentECtx(), ui);
    (void)SetInUIExec(1);
    ui->current = DSRootElement(ds);
  }
};
