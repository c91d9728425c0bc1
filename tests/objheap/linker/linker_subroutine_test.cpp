// Subroutines and the linker: a calling subroutine gets its callee's entry
// written into its block at each offset past the header, and a subroutine
// whose last client goes is unloaded (a code interface node is told
// first) with its unit-access record.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "tests/objheap/linker/linker_fixture.h"
#include "tests/support/debug_capture.h"
#include "tests/support/leak_check.h"
#include "zr/unit_access.h"

namespace {

constexpr int32 kCodeSize = 64;  // blocks of 120 bytes: slots 56 .. 116

// What the entry points saw.
int32 gCalls = 0;
uInt32 gMessage = 0;
int32 CountingEntry(SubrRecord *record) {
  ++gCalls;
  gMessage = record->callWords[1];
  return 0;
}
int32 NeverCalled(SubrRecord *) {
  ADD_FAILURE() << "the load entry was called for an unload";
  return 0;
}
// A version-4 entry table: the first entry, then load at 16 and unload at 24.
struct EntryTable {
  uInt32 first;
  uInt32 unused[3];
  SubrEntryProc load;
  uInt32 unused2;
  SubrEntryProc unload;
  SubrEntryProc unitQuery;
};
static_assert(offsetof(EntryTable, load) == kSubrTableLoad && offsetof(EntryTable, unload) == kSubrTableUnload &&
              offsetof(EntryTable, unitQuery) == kSubrTableUnitQuery);

class LinkerSubroutineTest : public LinkerScenarioTest {
 protected:
  void SetUp() override {
    LinkerScenarioTest::SetUp();
    gCalls = 0;
    gMessage = 0;
  }
  static SubrRecord *Record(uInt32 kind, int32 version, void *entry) {
    SubrRecord *record = NewSubrRecord(kCodeSize);
    EXPECT_NE(record, nullptr);
    record->kind = kind;
    record->version = version;
    record->entry = entry;
    return record;
  }
  static LinkObj *Publish(SubrRecord *record, const std::string &name) {
    LinkObj *pub = nullptr;
    EXPECT_EQ(LinkCreatePublic(record, PName(name).p(), kLinkSubroutine, nullptr, nullptr, &pub), kErrNone);
    return pub;
  }
  static LinkRef *Calls(LinkObj *caller, const std::string &callee, std::vector<int32> offsets) {
    LinkRef *ref = nullptr;
    EXPECT_EQ(LinkNewRef(caller, kLinkSubroutine, PName(callee).p(), offsets.data(), int32(offsets.size()), nullptr,
                         nullptr, &ref),
              kErrNone);
    return ref;
  }
  static uInt32 WordAt(const SubrRecord *record, int32 offset) {
    uInt32 word;
    std::memcpy(&word, reinterpret_cast<const uInt8 *>(record) + offset, 4);
    return word;
  }
};

TEST_F(LinkerSubroutineTest, TheCalleesEntryIsWrittenAtEachOffsetPastTheHeader) {
  EntryTable table{};
  table.first = 0x5678;
  const struct {
    const char *what;
    int32 version;
    void *entry;
    uInt32 word;
  } callees[] = {
      {"version 3: the entry point", 3, reinterpret_cast<void *>(uintptr_t(0x1234)), 0x1234},
      {"version 4: the table's first entry", 4, &table, 0x5678},
  };
  for (const auto &c : callees) {
    SCOPED_TRACE(c.what);
    SubrRecord *caller = Record(0, 3, nullptr);
    LinkObj *callerPub = Publish(caller, "caller");
    LinkRef *ref = Calls(callerPub, "callee", {kSubrHeaderSize, 100, caller->size - 4});
    SubrRecord *callee = Record(0, c.version, c.entry);
    Publish(callee, "callee");
    ASSERT_NE(ref->target, nullptr);
    EXPECT_FALSE(ref->flags & kLinkBad);
    for (const int32 offset : {kSubrHeaderSize, 100, caller->size - 4}) EXPECT_EQ(WordAt(caller, offset), c.word);
    LinkDisposePublic(ref->target);  // the callee goes: its entry leaves the caller
    for (const int32 offset : {kSubrHeaderSize, 100, caller->size - 4}) EXPECT_EQ(WordAt(caller, offset), 0u);
    EXPECT_TRUE(ref->flags & kLinkUnresolved);
    DisposeSubrRecord(callee, 0);
    LinkDisposePublic(callerPub);
    DisposeSubrRecord(caller, 0);
  }
}

// Offsets come from files: one inside the header or past the block is
// never written and marks the link bad; 0 means none.
TEST_F(LinkerSubroutineTest, OffsetsOutsideTheCodeAreRefused) {
  const struct {
    int32 offset;
    bool bad;
  } cases[] = {{0, false}, {-4, true}, {-3, true}, {55, true}, {56, false}, {116, false}, {117, true}, {4000, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.offset);
    SubrRecord *caller = Record(0, 3, nullptr);
    std::vector<uInt8> before(reinterpret_cast<uInt8 *>(caller), reinterpret_cast<uInt8 *>(caller) + caller->size);
    LinkObj *callerPub = Publish(caller, "caller");
    LinkRef *ref = Calls(callerPub, "callee", {c.offset});
    const std::string log = CaptureDebugOutput(
        [&] { Publish(Record(0, 3, reinterpret_cast<void *>(uintptr_t(0x1234))), "callee"); });
    EXPECT_EQ((ref->flags & kLinkBad) != 0, c.bad);
    EXPECT_EQ(log.find("patching ZRSB with ZRSB at bad offset") != std::string::npos, c.bad);
    if (c.offset >= 56 && c.offset <= 116) {
      EXPECT_EQ(WordAt(caller, c.offset), 0x1234u);
      std::memset(reinterpret_cast<uInt8 *>(caller) + c.offset, 0, 4);
    }
    EXPECT_EQ(std::vector<uInt8>(reinterpret_cast<uInt8 *>(caller), reinterpret_cast<uInt8 *>(caller) + caller->size),
              before)
        << "nothing else of the block was written";
    LinkDisposePublic(callerPub);
    DisposeSubrRecord(caller, 0);
  }
}

// The callee goes with its last client: a code interface node is told
// through its unload entry, unless its links are bad; its unit-access
// record goes in every case (the leak check sees one left behind).
TEST_F(LinkerSubroutineTest, ASubroutineWithoutClientsIsUnloaded) {
  EntryTable table{};
  table.load = NeverCalled;
  table.unload = CountingEntry;
  const struct {
    const char *what;
    uInt32 kind;
    int32 version;
    void *entry;
    bool badLinks;
    int32 calls;
    uInt32 message;
  } cases[] = {
      {"interface node, version 3", kSubrKindCIN, 3, reinterpret_cast<void *>(CountingEntry), false, 1,
       kSubrMsgUnload},
      {"interface node, version 4", kSubrKindCIN, 4, &table, false, 1, 0},
      {"interface node with bad links", kSubrKindCIN, 3, reinterpret_cast<void *>(CountingEntry), true, 0, 0},
      {"other code", FourCharTag("XSUB"), 3, reinterpret_cast<void *>(CountingEntry), false, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    gCalls = 0;
    gMessage = 0;
    ExpectNoLeak(c.what, [&] {
      SubrRecord *caller = Record(0, 3, nullptr);
      LinkObj *callerPub = Publish(caller, "user");
      Calls(callerPub, "node", {60});
      SubrRecord *node = Record(c.kind, c.version, c.entry);
      node->unitAccess = NewUnitAccessDefault(kUnitNoGroup);
      ASSERT_NE(node->unitAccess, nullptr);
      LinkObj *nodePub = Publish(node, "node");
      if (c.badLinks) nodePub->flags |= kLinkBad;  // one of its references is bad
      LinkDisposePublic(callerPub);  // its reference was the node's last client
      EXPECT_EQ(FindLinkObj(PName("node").p(), kLinkSubroutine, nullptr), nullptr);
      DisposeSubrRecord(caller, 0);
      SweepLinkerNames();
    });
    EXPECT_EQ(gCalls, 2 * c.calls) << "once per run of the leak check";
    EXPECT_EQ(gMessage, c.message);
  }
}

}  // namespace
