// The named-object registry: which names and refnum kinds share a record,
// the order of the lists, unnamed objects, the naming and compare routines
// of compiled code, deletion and shutdown.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fixtures/descriptor_builder.h"
#include "tests/support/debug_capture.h"
#include "tests/support/engine_setup.h"
#include "tests/support/leak_check.h"
#include "zr/memory.h"
#include "zr/ref_objects.h"
#include "zr/routine_slots.h"
#include "zr/run_time_routine_table.h"
#include "zr/strings.h"
#include "zr/typed_data.h"

namespace {

// Builds the type descriptor from which RefObjIntern takes the refnum kind. Tests that use it more
// than once keep the bytes in a local, since data() points into them.
tdb::Bytes SessionType(uint16_t refKind) { return tdb::RefnumString(refKind, "").Native(); }
tdb::Bytes GenericType(uint16_t refKind, const std::string &className) {
  return tdb::RefnumGeneric(refKind, className, nullptr).Native();
}

// Gives each test a newly started registry and shuts it down afterwards, so list counts and use
// counts start from nothing. Record pointers must not be used beyond the test that got them.
class RefObjTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureManagerCore(); }
  void SetUp() override { ASSERT_EQ(RefObjRegistryInit(), kErrNone); }
  void TearDown() override {
    RefObjRegistryShutdown();
    for (UHandle h : handles_) DSDisposeHandle(h);
  }

  // The handle made here belongs to the fixture, which disposes it in TearDown, so a test must not
  // dispose it itself. It may still pass it on as the target of a naming routine.
  LStrHandle L(const std::string &text) {
    LStrHandle h = nullptr;
    EXPECT_EQ(LStrFromPtr(&h, int32(text.size()), text.data()), kErrNone);
    handles_.push_back(reinterpret_cast<UHandle>(h));
    return h;
  }
  // Each call adds a use to the record, so calling it just to look a record up changes the count.
  // The first flag, false, leaves allow-empty off. A failed check does not stop the test, and the
  // caller then gets null.
  RefObj *Intern(const std::string &name, const tdb::Bytes &type) {
    RefObj *record = nullptr;
    EXPECT_EQ(RefObjIntern(L(name), &record, type.data(), false, true), kErrNone) << name;
    EXPECT_NE(record, nullptr) << name;
    return record;
  }
  // A null handle, a handle to null and an empty string all read as "". A test that must tell them
  // apart has to look at the pointer.
  static std::string Text(LStrHandle h) {
    return h && *h ? std::string(reinterpret_cast<const char *>(LStrBuf(*h)), size_t(LStrLen(*h))) : std::string();
  }

  std::vector<UHandle> handles_;
};

// Two interns share a record when their names and kinds match by the rules of the kind; comparing
// the returned pointers shows whether they did.
TEST_F(RefObjTest, NamesKindsAndCaseDecideWhichRecordIsShared) {
  const tdb::Bytes kind14 = SessionType(14), kind15 = SessionType(15);
  // A named type around a refnum must act like the bare refnum, so this is paired with the plain
  // kind 14 below.
  const tdb::Bytes named14 = tdb::NamedType(0, "", tdb::RefnumString(14, "")).Native();
  // These two differ in refnum kind, 20 and 21, and in the case of the class, yet are expected to
  // share. For generic refnums the class decides, compared without case.
  const tdb::Bytes gen20a = GenericType(20, "Alpha"), gen21a = GenericType(21, "ALPHA");
  const tdb::Bytes gen20b = GenericType(20, "Beta");
  struct Case {
    const char *what;
    std::string first;
    const tdb::Bytes *firstType;
    std::string second;
    const tdb::Bytes *secondType;
    bool same;
  } cases[] = {
      {"kind 14 ignores case", "GPIB0::5::INSTR", &kind14, "gpib0::5::instr", &kind14, true},
      {"kinds 14 and 15 differ", "GPIB0::6::INSTR", &kind14, "GPIB0::6::INSTR", &kind15, false},
      {"kind 15 keeps case", "ASRL1::INSTR", &kind15, "asrl1::instr", &kind15, false},
      {"kind 15 same text", "ASRL2::INSTR", &kind15, "ASRL2::INSTR", &kind15, true},
      {"named wrapper", "TCPIP::h::INSTR", &named14, "TCPIP::h::INSTR", &kind14, true},
      {"generic classes ignore case", "task", &gen20a, "TASK", &gen21a, true},
      {"generic classes differ", "chan", &gen20a, "chan", &gen20b, false},
      {"distinct names", "one", &kind14, "two", &kind14, false},
  };
  for (const Case &c : cases) {
    RefObj *a = Intern(c.first, *c.firstType);
    RefObj *b = Intern(c.second, *c.secondType);
    EXPECT_EQ(a == b, c.same) << c.what;
  }
}

TEST_F(RefObjTest, RecordsCarryKindClassAndUseCount) {
  RefObj *session = Intern("GPIB0::1::INSTR", SessionType(14));
  EXPECT_EQ(session->kind, kRefObjKindSession14);
  EXPECT_EQ(session->useCount, 2);  // made at 1, then the intern's use
  EXPECT_EQ(Intern("gpib0::1::instr", SessionType(14))->useCount, 3);
  // Both counting routines return the new count: 3 goes to 2 here and back to 3 on the next line.
  EXPECT_EQ(RefObjUseDecrement(session), 2);
  EXPECT_EQ(RefObjUseIncrement(session), 3);
  // Set by hand to reach the lower limit without counting down. The record stays registered at 0,
  // as the list count at the end still includes it.
  session->useCount = 0;
  EXPECT_EQ(RefObjUseDecrement(session), 0);  // never below 0

  EXPECT_EQ(Intern("COM3", SessionType(15))->kind, kRefObjKindSession15);

  // The view as RefObjGeneric fits generic records only, since className belongs to that type;
  // hence the check of the kind before the class is read.
  auto *generic = reinterpret_cast<RefObjGeneric *>(Intern("dev", GenericType(28, "Device")));
  EXPECT_EQ(generic->kind, kRefObjKindGeneric);
  EXPECT_EQ(Text(generic->className), "Device");
  EXPECT_EQ(RefObjListCount(kRefObjListGeneric), 1);
  // Kinds 14 and 15 have different record kinds but share the session list, so it holds
  // GPIB0::1::INSTR and COM3.
  EXPECT_EQ(RefObjListCount(kRefObjListSession), 2);
}

// A refused type is an error, but an empty name is not: it answers kErrNone with a null record, so
// success alone does not mean that there is a record.
TEST_F(RefObjTest, TypesAndNamesTheRegistryRefuses) {
  struct Case {
    const char *what;
    tdb::Bytes type;
    std::string name;
    MgErr err;
  } cases[] = {
      {"automation refnum", tdb::RefnumString(7, "Cls").Native(), "x", 1},
      {"file refnum", tdb::Refnum(3).Native(), "x", 1},
      {"not a refnum", tdb::Scalar(0x03).Native(), "x", 1},
      {"empty name", SessionType(14), "", kErrNone},
  };
  for (Case &c : cases) {
    // Starts as some non-null address that is not read through, so the check shows that the
    // routine itself wrote null.
    RefObj *record = reinterpret_cast<RefObj *>(&c);
    EXPECT_EQ(RefObjIntern(L(c.name), &record, c.type.data(), false, true), c.err) << c.what;
    EXPECT_EQ(record, nullptr) << c.what;
  }
  RefObj *record = reinterpret_cast<RefObj *>(this);
  // A missing name handle is treated like an empty name.
  EXPECT_EQ(RefObjIntern(nullptr, &record, SessionType(14).data(), false, true), kErrNone);
  EXPECT_EQ(record, nullptr);
  // None of the refused interns may leave an entry in either list.
  EXPECT_EQ(RefObjListCount(0) + RefObjListCount(1), 0);
  // With allow-empty, the empty name is an object of its own.
  EXPECT_EQ(RefObjIntern(L(""), &record, SessionType(14).data(), true, true), kErrNone);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(RefObjListCount(kRefObjListSession), 1);
}

TEST_F(RefObjTest, ListsStaySortedAndPositionsAreChecked) {
  const tdb::Bytes type = SessionType(14);
  // The names go in out of order and in mixed case, so the sorted result has to come from the
  // registry.
  for (const char *name : {"delta", "Alpha", "charlie", "BRAVO", "echo"}) Intern(name, type);
  std::vector<std::string> order;
  for (int32 i = 0; i < RefObjListCount(kRefObjListSession); ++i)
    order.push_back(Text(RefObjListAt(i, kRefObjListSession)->name));
  EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "BRAVO", "charlie", "delta", "echo"}));

  // Five records take positions 0 to 4, so 5 is the first one past the end and -1 lies before the
  // start.
  for (int32 position : {5, -1}) {
    RefObj *record = reinterpret_cast<RefObj *>(this);
    const std::string out = CaptureDebugOutput([&] { record = RefObjListAt(position, kRefObjListSession); });
    EXPECT_EQ(record, nullptr) << position;
    EXPECT_NE(out.find("Invalid position in list"), std::string::npos) << position;
  }
  // In an empty list even position 0 is invalid.
  EXPECT_NE(CaptureDebugOutput([] { EXPECT_EQ(RefObjListAt(0, kRefObjListGeneric), nullptr); })
                .find("Invalid position in list"),
            std::string::npos);

  RefObj *charlie = RefObjListAt(2, kRefObjListSession);
  // The start value -5 is neither a position nor the -1 that reports a miss, so both outcomes show
  // as written.
  int32 position = -5;
  EXPECT_TRUE(RefObjListIndexOf(charlie, true, &position));
  EXPECT_EQ(position, 2);
  RefObjDelete(charlie);
  // The pointer is stale after the delete and serves just as a value to search for; the miss sets
  // the position to -1.
  EXPECT_FALSE(RefObjListIndexOf(charlie, true, &position));
  EXPECT_EQ(position, -1);
  EXPECT_EQ(RefObjListCount(kRefObjListSession), 4);
  // The entries behind the deleted one move up, so "delta" goes from position 3 to 2.
  EXPECT_EQ(Text(RefObjListAt(2, kRefObjListSession)->name), "delta");
}

// A record named like "_unnamedTask<12>" is registered and listed as usual, but the naming
// routines treat it as nameless. The shorter "_unnamed" is an ordinary name.
TEST_F(RefObjTest, UnnamedObjectsGiveNoNameToTheNamingRoutines) {
  RefObj *unnamed = Intern("_unnamedTask<12>", GenericType(20, "Task"));
  RefObj *named = Intern("_unnamed", GenericType(20, "Task"));
  int32 position = -1;
  EXPECT_TRUE(RefObjListIndexOf(unnamed, true, &position));
  // The flag true hides the name of an unnamed object; false gives the stored text.
  EXPECT_EQ(RefObjName(unnamed, true), nullptr);
  EXPECT_EQ(Text(RefObjName(unnamed, false)), "_unnamedTask<12>");
  EXPECT_EQ(RefObjNameLength(unnamed), 0);
  EXPECT_EQ(Text(RefObjName(named, true)), "_unnamed");
  EXPECT_EQ(RefObjNameLength(named), 8);

  std::vector<std::string> written;
  // The writer captures nothing and gets its vector through arg. It writes "(null)" for a null
  // name because Text would turn null into an empty string.
  auto writer = [](LStrHandle name, void *arg) {
    static_cast<std::vector<std::string> *>(arg)->push_back(name ? Text(name) : "(null)");
  };
  RefObjWriteName(unnamed, writer, &written);
  RefObjWriteName(named, writer, &written);
  EXPECT_EQ(written, (std::vector<std::string>{"(null)", "_unnamed"}));

  // The name routine of compiled code copies unnamed names too.
  LStrHandle target = L("old");
  EXPECT_EQ(RefObjGetName(&target, unnamed, 0), kErrNone);
  EXPECT_EQ(Text(target), "_unnamedTask<12>");
}

// A record pointer is checked against the registry before use, so null and deleted records are
// refused or give no name.
TEST_F(RefObjTest, NamingRoutinesRefuseWhatIsNotRegistered) {
  RefObj *record = Intern("GPIB0::9::INSTR", SessionType(14));
  LStrHandle target = L("kept");
  EXPECT_EQ(RefObjGetName(nullptr, record, 0), kErrArg);
  EXPECT_EQ(RefObjGetName(&target, nullptr, 0), kErrArg);
  // A stale refnum value: the record went with its delete.
  RefObjDelete(record);
  EXPECT_EQ(RefObjGetName(&target, record, 0), kErrArg);
  // The refused call must leave the caller's string as it was.
  EXPECT_EQ(Text(target), "kept");
  EXPECT_EQ(RefObjName(record, false), nullptr);
  EXPECT_EQ(RefObjNameLength(record), 0);
}

// Compares records with each other, with strings and with substrings, through the table that
// compiled code calls. Unnamed, unregistered and null records all count as empty text.
TEST_F(RefObjTest, CompareSlotsFollowCaseAndSwapFlags) {
  void **table = RunTimeRoutineTable();
  // The table holds untyped pointers, so the compiler cannot check these signatures; each cast has
  // to match the routine in its slot.
  auto compare = reinterpret_cast<int32 (*)(const void *, const void *, int32, int32)>(table[kSlotRefObjCompare]);
  auto compareString =
      reinterpret_cast<int32 (*)(const void *, LStrHandle, int32, int32)>(table[kSlotRefObjCompareString]);
  auto compareSub =
      reinterpret_cast<int32 (*)(const void *, const ZRSubStringRef *, int32, int32)>(table[kSlotRefObjCompareSubString]);
  const tdb::Bytes type = SessionType(15);
  RefObj *upper = Intern("ABC", type);
  RefObj *lower = Intern("abd", type);
  RefObj *unnamed = Intern("_unnamedTask<1>", type);
  // The checks rely on the sign of a comparison alone, so results are reduced to -1, 0 or 1.
  auto sign = [](int32 v) { return (v > 0) - (v < 0); };
  struct Case {
    const char *what;
    const void *left;
    const void *right;
    // Swap turns the two sides round. "ABC" against "abd" without case gives -1, because c sorts
    // before d, and 1 when swapped.
    int32 withCase, swap, sign;
  } cases[] = {
      {"without case", upper, lower, 0, 0, -1},
      {"without case swapped", upper, lower, 0, 1, 1},
      {"with case", upper, lower, 1, 0, -1},  // 'A' < 'a'
      {"with case swapped", lower, upper, 1, 1, -1},
      {"same record", upper, upper, 1, 0, 0},
      {"unnamed is empty", unnamed, nullptr, 1, 0, 0},
      {"unnamed before a name", unnamed, lower, 0, 0, -1},
      {"unregistered is empty", &cases, nullptr, 0, 0, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(sign(compare(c.left, c.right, c.withCase, c.swap)), c.sign) << c.what;

  struct TextCase {
    const char *what;
    const void *left;
    std::string right;
    int32 withCase, swap, sign;
  } texts[] = {
      {"equal without case", upper, "abc", 0, 0, 0},
      {"differs with case", upper, "abc", 1, 0, -1},
      {"swapped with case", upper, "abc", 1, 1, 1},
      {"longer text", lower, "abde", 0, 0, -1},
      {"unnamed against empty", unnamed, "", 1, 0, 0},
  };
  // Each row runs through the string and the substring routine, which must agree. In "longer
  // text", "abd" is a prefix of "abde" and so sorts first.
  for (const TextCase &c : texts) {
    EXPECT_EQ(sign(compareString(c.left, L(c.right), c.withCase, c.swap)), c.sign) << c.what;
    // The substring points straight into the text of the case, without a copy, and that text
    // outlives the call.
    const ZRSubStringRef sub = {reinterpret_cast<const uInt8 *>(c.right.data()), int32(c.right.size()), 1};
    EXPECT_EQ(sign(compareSub(c.left, &sub, c.withCase, c.swap)), c.sign) << c.what << " (substring)";
  }
}

TEST_F(RefObjTest, NameAndInternSlotsAreInTheTable) {
  void **table = RunTimeRoutineTable();
  auto intern = reinterpret_cast<MgErr (*)(LStrHandle, RefObj **, const TypeDesc *)>(table[kSlotRefObjIntern]);
  auto getName = reinterpret_cast<MgErr (*)(LStrHandle *, const void *, int32)>(table[kSlotRefObjGetName]);
  const tdb::Bytes type = SessionType(14);
  RefObj *record = nullptr;
  ASSERT_EQ(intern(L("USB0::1::INSTR"), &record, type.data()), kErrNone);
  ASSERT_NE(record, nullptr);
  // Interning directly in another case finds the record made through the slot, so both ways reach
  // one registry.
  EXPECT_EQ(record, Intern("usb0::1::instr", type));
  LStrHandle target = L("");
  EXPECT_EQ(getName(&target, record, 0), kErrNone);
  // The name keeps the spelling of the first intern; the later lower-case one does not replace it.
  EXPECT_EQ(Text(target), "USB0::1::INSTR");
}

// Arrays as compiled code keeps them: {i32 count, elements}.
template <typename T>
std::vector<T> Elements(UHandle array) {
  // A missing array reads as empty.
  if (!array) return {};
  const int32 count = *reinterpret_cast<int32 *>(*array);
  // The elements start right after the 4-byte count, whatever T is. They are copied into the
  // vector, so the result stays usable when the array is resized or disposed later.
  const T *first = reinterpret_cast<const T *>(*array + 4);
  return std::vector<T>(first, first + count);
}

// Runs the array routines in a chain on the same handles: size the arrays, turn refnums into
// names, names back into refnums, then numbers both ways. Each step starts from what the one
// before left.
TEST_F(RefObjTest, ArraySlotsResizeAndConvertNamedRefnums) {
  void **table = RunTimeRoutineTable();
  auto sizeStrings = reinterpret_cast<MgErr (*)(UHandle *, int32)>(table[kSlotRefObjSizeStringArray]);
  auto sizeU32 = reinterpret_cast<MgErr (*)(UHandle *, int32)>(table[kSlotRefObjSizeU32Array]);
  auto toStrings = reinterpret_cast<MgErr (*)(const TypeDesc *, const void *, UHandle *)>(table[kSlotRefObjToStringArray]);
  auto fromStrings =
      reinterpret_cast<MgErr (*)(UHandle *, const TypeDesc *, void *, int32)>(table[kSlotRefObjFromStringArray]);
  auto toU32 = reinterpret_cast<MgErr (*)(const TypeDesc *, const void *, UHandle *)>(table[kSlotRefObjToU32Array]);
  auto fromU32 = reinterpret_cast<MgErr (*)(UHandle *, const TypeDesc *, void *)>(table[kSlotRefObjFromU32Array]);

  // Resizing keeps what stays and writes the count; a missing array is refused.
  UHandle strings = DSNewHClr(4);
  ASSERT_NE(strings, nullptr);
  EXPECT_EQ(sizeStrings(&strings, 3), kErrNone);
  EXPECT_EQ(Elements<LStrHandle>(strings), (std::vector<LStrHandle>(3, nullptr)));
  // Four cleared bytes are a complete empty array: a count of 0 and no elements.
  UHandle numbers = DSNewHClr(4);
  EXPECT_EQ(sizeU32(&numbers, 2), kErrNone);
  EXPECT_EQ(Elements<uInt32>(numbers).size(), 2u);
  UHandle missing = nullptr;
  // The sizing routines resize an existing array but do not make one from a null handle.
  EXPECT_EQ(sizeStrings(&missing, 1), kErrArg);
  EXPECT_EQ(sizeU32(&missing, 1), kErrArg);
  EXPECT_EQ(sizeStrings(&strings, -1), kErrArg);

  // Session refnums to their names (an unnamed one to an empty text) ...
  const tdb::Bytes refArray14 = tdb::Array({-1}, tdb::RefnumString(14, "")).Native();
  RefObj *named = Intern("GPIB0::4::INSTR", SessionType(14));
  RefObj *unnamed = Intern("_unnamedTask<2>", SessionType(14));
  // The 12 bytes are 4 for the count and 4 for each of the two refnums, so this layout counts on
  // 4-byte pointers.
  UHandle refs = DSNewHClr(12);
  ASSERT_NE(refs, nullptr);
  *reinterpret_cast<int32 *>(*refs) = 2;
  reinterpret_cast<RefObj **>(*refs + 4)[0] = named;
  reinterpret_cast<RefObj **>(*refs + 4)[1] = unnamed;
  // The target still has three elements from the sizing above; the conversion has to bring it down
  // to two.
  EXPECT_EQ(toStrings(refArray14.data(), &refs, &strings), kErrNone);
  std::vector<std::string> names;
  for (LStrHandle h : Elements<LStrHandle>(strings)) names.push_back(Text(h));
  EXPECT_EQ(names, (std::vector<std::string>{"GPIB0::4::INSTR", ""}));

  // ... and names to refnums: kind 14 ignores case, kind 15 keeps it.
  for (int32 i = 0; i < 2; ++i) {
    LStrHandle *slot = reinterpret_cast<LStrHandle *>(*strings + 4) + i;
    ASSERT_EQ(LStrFromPtr(slot, 4, i == 0 ? "COM7" : "com7"), kErrNone);
  }
  // The last argument decides what becomes of the source: 0 leaves the strings in place for the
  // next conversion, 1 resets them.
  EXPECT_EQ(fromStrings(&strings, refArray14.data(), &refs, 0), kErrNone);
  std::vector<RefObj *> records = Elements<RefObj *>(refs);
  ASSERT_EQ(records.size(), 2u);
  // "COM7" and "com7" meet in one record for kind 14, which keeps the first spelling.
  EXPECT_EQ(records[0], records[1]);
  EXPECT_EQ(Text(records[0]->name), "COM7");
  const tdb::Bytes refArray15 = tdb::Array({-1}, tdb::RefnumString(15, "")).Native();
  EXPECT_EQ(fromStrings(&strings, refArray15.data(), &refs, 1), kErrNone);
  // Read again, because the vector is a copy of the array before this conversion.
  records = Elements<RefObj *>(refs);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_NE(records[0], records[1]);
  EXPECT_EQ(records[1]->kind, kRefObjKindSession15);
  EXPECT_TRUE(Elements<LStrHandle>(strings).empty());  // the source reset to its default

  // The u32 arrays convert numbers both ways.
  const tdb::Bytes i32Array = tdb::Array({-1}, tdb::Scalar(0x03)).Native();
  UHandle ints = DSNewHClr(12);
  *reinterpret_cast<int32 *>(*ints) = 2;
  reinterpret_cast<int32 *>(*ints + 4)[0] = 7;
  reinterpret_cast<int32 *>(*ints + 4)[1] = 9;
  EXPECT_EQ(toU32(i32Array.data(), &ints, &numbers), kErrNone);
  EXPECT_EQ(Elements<uInt32>(numbers), (std::vector<uInt32>{7, 9}));
  // Changing just the second number lets the way back show itself: ints must go from {7, 9} to {7,
  // 11}.
  reinterpret_cast<uInt32 *>(*numbers + 4)[1] = 11;
  EXPECT_EQ(fromU32(&numbers, i32Array.data(), &ints), kErrNone);
  EXPECT_EQ(Elements<int32>(ints), (std::vector<int32>{7, 11}));

  for (UHandle h : {strings, numbers, refs, ints}) {
    // The strings are handles of their own and must go before the array that holds them. The
    // refnums point to records owned by the registry, so that array is disposed without touching
    // them.
    if (h == strings) DeflateArrayElts(tdb::Array({-1}, tdb::Str()).Native().data(), h);
    DSDisposeHandle(h);
  }
}

TEST_F(RefObjTest, RootOfFollowsTheChainToAGenericRecord) {
  RefObj *a = Intern("a", SessionType(14));
  RefObj *b = Intern("b", SessionType(14));
  RefObj *generic = Intern("g", GenericType(26, "Cls"));
  // A record without a link is its own root.
  EXPECT_EQ(RefObjRootOf(a), a);
  a->link = b;
  EXPECT_EQ(RefObjRootOf(a), b);  // the last of the chain
  b->link = generic;
  EXPECT_EQ(RefObjRootOf(a), generic);
  // The links were set by hand, so they are taken out again before TearDown shuts the registry
  // down.
  a->link = b->link = nullptr;
}

// Threads that intern the same names at once must neither make a record twice nor lose a use.
TEST_F(RefObjTest, ConcurrentInternsShareRecordsAndCountEveryUse) {
  const tdb::Bytes type = SessionType(14);
  constexpr int kThreads = 4, kRounds = 50;
  // Three spellings stand for two records, as the first two differ only in case.
  const char *names[] = {"GPIB0::1::INSTR", "gpib0::1::instr", "GPIB0::2::INSTR"};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Each thread starts at its own offset: in round 0 threads 0 to 3 take names 0, 1, 2 and 0,
      // so different spellings of a record meet.
      for (int i = 0; i < kRounds; ++i) {
        LStrHandle name = nullptr;
        // The name is made here and not with L(), because L() appends to the fixture's vector,
        // which has no lock.
        ASSERT_EQ(LStrFromPtr(&name, int32(strlen(names[(t + i) % 3])), names[(t + i) % 3]), kErrNone);
        RefObj *record = nullptr;
        EXPECT_EQ(RefObjIntern(name, &record, type.data(), false, true), kErrNone);
        DSDisposeHandle(reinterpret_cast<UHandle>(name));
      }
    });
  for (std::thread &t : threads) t.join();
  ASSERT_EQ(RefObjListCount(kRefObjListSession), 2);
  int32 uses = 0;
  // A record starts with a count of 1 before its first intern adds a use, so 1 is taken off each.
  // What is left must be 4 * 50 = 200.
  for (int32 i = 0; i < 2; ++i) uses += RefObjListAt(i, kRefObjListSession)->useCount - 1;
  EXPECT_EQ(uses, kThreads * kRounds);
}

TEST_F(RefObjTest, ShutdownFreesEveryRecord) {
  const tdb::Bytes kind14 = SessionType(14), kind15 = SessionType(15), generic = GenericType(29, "Cls");
  // Everything made inside must be freed inside, so the names are disposed in the loop; those from
  // L() would live until TearDown and count as leaked.
  ExpectNoLeak("registry records", [&] {
    ASSERT_EQ(RefObjRegistryInit(), kErrNone);
    // The first entry spells out std::pair so that the type of the list can be deduced; the others
    // follow it.
    for (const auto &[name, type] : {std::pair{"GPIB0::3::INSTR", &kind14}, {"COM1", &kind15}, {"x", &generic}}) {
      LStrHandle text = nullptr;
      ASSERT_EQ(LStrFromPtr(&text, int32(strlen(name)), name), kErrNone);
      RefObj *record = nullptr;
      EXPECT_EQ(RefObjIntern(text, &record, type->data(), false, true), kErrNone);
      DSDisposeHandle(reinterpret_cast<UHandle>(text));
    }
    EXPECT_EQ(RefObjListCount(kRefObjListSession), 2);
    RefObjRegistryShutdown();
    // The lists can still be asked after the shutdown and answer 0. TearDown shuts the registry
    // down once more, so a second shutdown has to be harmless.
    EXPECT_EQ(RefObjListCount(kRefObjListSession), 0);
    EXPECT_EQ(RefObjListCount(kRefObjListGeneric), 0);
  });
}

}  // namespace
