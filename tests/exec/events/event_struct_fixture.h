// Fixture of the event-structure and user-event tests: the execution
// kernel's fixture with the event oracle and the two refnum jars started,
// case tables and registration entries built by hand, and the type
// descriptors the tests use, written byte by byte.
#pragma once

#include <cstring>
#include <vector>

#include "tests/exec/exec_fixture.h"
#include "zr/data_size.h"
#include "zr/event_oracle.h"
#include "zr/event_struct.h"
#include "zr/memory.h"
#include "zr/user_events.h"

// An i32: {size 4, code 0x03}.
alignas(2) inline const uInt8 kI32TD[4] = {0x04, 0x00, 0x03, 0x00};
// A refnum of kind 0: {size 6, code 0x70, kind 0}.
alignas(2) inline const uInt8 kRefnumTD[6] = {0x06, 0x00, 0x70, 0x00, 0x00, 0x00};
// A two-dimensional array of refnums: {size 20, code 0x40, 2 dimensions
// (two -1 sizes), the refnum}.
alignas(2) inline const uInt8 kRefnum2DArrayTD[20] = {0x14, 0x00, 0x40, 0x00, 0x02, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,
                                                      0xFF, 0xFF, 0xFF, 0xFF, 0x06, 0x00, 0x70, 0x00, 0x00, 0x00};
// A string: {size 8, code 0x30, bound -1}.
alignas(2) inline const uInt8 kStringTD[8] = {0x08, 0x00, 0x30, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};

inline EventCaseEntry CaseEntry(int32 caseIndex, int32 source, uInt32 type, int32 level, int32 control = 0,
                                int32 dynKey = 0, int32 refKind = 0) {
  return EventCaseEntry{caseIndex, refKind, 0, source, type, level, control, 0, dynKey};
}

// A case table handle and the information record that names it.
struct CaseTable {
  EventCaseTableHandle handle = nullptr;
  EventStructInfo info{};
  explicit CaseTable(const std::vector<EventCaseEntry> &entries, Occurrence occ = 0) {
    const size_t bytes = 4 + entries.size() * sizeof(EventCaseEntry);
    handle = reinterpret_cast<EventCaseTableHandle>(DSNewHClr(bytes));
    (*handle)->count = int32(entries.size());
    if (!entries.empty()) std::memcpy((*handle)->entries, entries.data(), entries.size() * sizeof(EventCaseEntry));
    info = {occ, handle};
  }
  ~CaseTable() { (void)DSDisposeHandle(reinterpret_cast<UHandle>(handle)); }
  CaseTable(const CaseTable &) = delete;
};

// The calling VI's record as slot 697 reads it: the panel heap in its
// fifth word.
struct CallerRecord {
  void *words[5] = {};
  explicit CallerRecord(ObjHeap heap = nullptr) { words[4] = heap; }
};

class EventStructTest : public ExecTest {
 protected:
  void SetUp() override {
    ExecTest::SetUp();
    ASSERT_EQ(EventOracle::Init(), kErrNone);
    ASSERT_EQ(InitEventRefnumJars(), kErrNone);
  }
  void TearDown() override {
    ExecTest::TearDown();  // the execution threads stop first
    DisposeEventRefnumJars();
    EventOracle::Uninit();
  }

  // A new queue without observer.
  static int32 NewQueue(Occurrence occ = 0) {
    int32 id = 0;
    EXPECT_EQ(EventOracle::CreateQueue(&id, occ, 0), kErrNone);
    return id;
  }
  // A user event of type i32 made through slot 741.
  static uInt32 NewI32UserEvent() {
    const int32 offset = 0;
    return CreateUserEvent(&offset, ::kI32TD);
  }
  // Registers the queue for the user event through the oracle alone.
  static void RegisterQueueFor(int32 queueId, uInt32 userEvent) {
    ASSERT_EQ(EventOracle::RegisterEvent(queueId, kEvSrcUserEvent, kEvTypeUserEvent, kEvLevelNone, 0, nullptr, 0,
                                         int32(userEvent)),
              0);
  }
  // The value of the user event a record carries.
  static int32 UserEventValue(const EventRec *rec) {
    const auto *user = reinterpret_cast<const UserEventRec *>(rec);
    return *reinterpret_cast<const int32 *>(user->data);
  }
};
