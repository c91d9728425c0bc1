// Shared set-up of the tests of relaunch records, synchronisation records,
// queues and notifiers: the manager core and occurrences once per program,
// both factories per test. Waiters are relaunch records without a queue
// element, so waking one only fires its record; the stress test runs real
// clumps.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "exec/queues/queues_internal.h"
#include "fixtures/descriptor_builder.h"
#include "tests/support/engine_setup.h"
#include "zr/memory.h"
#include "zr/occurrences.h"
#include "zr/queues.h"
#include "zr/relaunch.h"

// A descriptor in a DS handle at offset 0, as compiled code passes them.
class TDHandle {
 public:
  explicit TDHandle(const tdb::Desc &desc) {
    const tdb::Bytes bytes = desc.Native();
    handle_ = DSNewHandle(bytes.size());
    std::memcpy(*handle_, bytes.data(), bytes.size());
  }
  ~TDHandle() { DSDisposeHandle(handle_); }
  TDHandle(const TDHandle &) = delete;
  UHandle handle() const { return handle_; }
  const TypeDesc *td() const { return *handle_; }

 private:
  UHandle handle_;
};

inline tdb::Desc I32Desc() { return tdb::Scalar(0x03); }
inline tdb::Desc I32ArrayDesc() { return tdb::Array({-1}, tdb::Scalar(0x03)); }

// A relaunch record with an I32 buffer for what it receives.
struct Waiter {
  RelaunchRec rec{};
  int32 buffer = 0;
  explicit Waiter(RelaunchTimeoutProc timeout = nullptr, int32 copyFlag = 0) {
    EXPECT_EQ(RelaunchInit(&rec, nullptr, 0, copyFlag, timeout, &buffer), kErrNone);
  }
  ~Waiter() { RelaunchDispose(&rec); }
  Waiter(const Waiter &) = delete;
};

inline LStrHandle NewName(const std::string &text) {
  LStrHandle h = reinterpret_cast<LStrHandle>(DSNewHandle(text.size() + 4));
  (*h)->cnt = int32(text.size());
  std::memcpy(LStrBuf(*h), text.data(), text.size());
  return h;
}
inline std::string NameText(LStrHandle h) {
  return h && *h ? std::string(reinterpret_cast<const char *>(LStrBuf(*h)), size_t((*h)->cnt)) : std::string();
}
inline void DisposeName(LStrHandle h) {
  if (h) DSDisposeHandle(reinterpret_cast<UHandle>(h));
}

// The elements of an I32 array handle.
inline std::vector<int32> I32Elements(UHandle array) {
  if (!array) return {};
  const int32 *words = reinterpret_cast<const int32 *>(*array);
  return std::vector<int32>(words + 1, words + 1 + words[0]);
}
inline void DisposeArray(UHandle *array) {
  if (*array) DSDisposeHandle(*array);
  *array = nullptr;
}

class QueuesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureManagerCore();
    ASSERT_EQ(OccurInit(), kErrNone);
  }
  void SetUp() override { ASSERT_EQ(InitMechFactories(), kErrNone); }
  void TearDown() override { UninitMechFactories(); }

  int32 OpenQueue(int32 maximum, const char *name = nullptr) {
    LStrHandle h = name ? NewName(name) : nullptr;
    uInt8 created = 0;
    int32 refnum = 0;
    EXPECT_EQ(QueueOpen(h ? &h : nullptr, i32_.handle(), 0, 1, &created, &refnum, maximum), kErrNone);
    DisposeName(h);
    return refnum;
  }
  int32 OpenNotifier(const char *name = nullptr) {
    LStrHandle h = name ? NewName(name) : nullptr;
    uInt8 created = 0;
    int32 refnum = 0;
    EXPECT_EQ(NotifierOpen(h ? &h : nullptr, i32_.handle(), 0, 1, &created, &refnum), kErrNone);
    DisposeName(h);
    return refnum;
  }
  // An insertion at the back that must not wait.
  void Enqueue(int32 refnum, int32 value) {
    Waiter w;
    EXPECT_EQ(QueueInsert(refnum, nullptr, kMechAtBack, &value, -1, &w.rec), kErrCompletedWithoutWait);
  }
  std::vector<int32> Elements(int32 refnum) {
    UHandle array = nullptr;
    EXPECT_EQ(QueueStatus(refnum, nullptr, nullptr, nullptr, nullptr, nullptr, i32Array_.handle(), 0, &array, 1),
              kErrNone);
    std::vector<int32> out = I32Elements(array);
    DisposeArray(&array);
    return out;
  }

  TDHandle i32_{I32Desc()};
  TDHandle i32Array_{I32ArrayDesc()};
};
