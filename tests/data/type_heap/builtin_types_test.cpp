// The built-in descriptor tables and type IDs for built-in descriptors.
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/data/type_heap/type_heap_fixture.h"
#include "zr/data_size.h"

namespace {

using namespace tdb;
using BuiltinTypesTest = TypeHeapTest;

// Checks the descriptor tables behind BuiltinTD and EventDataTD, then how those descriptors behave
// once they are interned for a VI. Copy turns a table entry into a byte vector, so a test can
// compare it with a layout from the tdb builder or rewrite it without touching the shared entry.
// The table tests go from pointer identity to validity, byte order and exact bytes. The later
// tests pass descriptors through TypeIDOfStdTD, NewTypeIDForTD and InternTD and compare the
// offsets they give in the type heap. The thread test depends on running before the others,
// because any earlier lookup makes a descriptor it wants to see made under contention.
Bytes Copy(const TypeDesc *td) { return Bytes(td, td + TDSize(td)); }

// Numbers inside the table's range that must answer null. The list is exact in both directions: a
// number listed here must be null, and one left out must have a valid descriptor.
const std::set<int32> kUnused = {284, 432, 433, 459, 460, 461, 462, 463, 464, 465,
                                 466, 467, 468, 477, 488, 490, 493, 494};

// Descriptors are composed on first use: threads that ask for the same
// numbers at once, each from another start, all get one descriptor per
// number. Kept first in the file so that most numbers are still unmade.
TEST_F(BuiltinTypesTest, FirstUsesFromManyThreadsGetOneDescriptor) {
  constexpr int kThreads = 8;
  constexpr int32 kEntries = kBuiltinTDCount + kEventDataTDCount;
  // Every row gets its full length before a thread starts. Each thread then writes only its own
  // row, so the results need no lock.
  std::vector<std::vector<const TypeDesc *>> seen(kThreads, std::vector<const TypeDesc *>(kEntries));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &seen] {
      for (int32 i = 0; i < kBuiltinTDCount; ++i) {
        // The remainder wraps the walk, so each thread still visits every number once. Thread 0
        // starts at 0, thread 1 at 61 and thread 7 at 427.
        const int32 n = (i + t * 61) % kBuiltinTDCount;
        seen[t][n] = BuiltinTD(n);
      }
      for (int32 i = 0; i < kEventDataTDCount; ++i) {
        const int32 n = (i + t * 7) % kEventDataTDCount;
        // Event descriptors are kept after the built-in ones in the same row, so event n sits at
        // kBuiltinTDCount + n.
        seen[t][kBuiltinTDCount + n] = EventDataTD(n);
      }
    });
  // All threads must have ended before their rows are read below.
  for (std::thread &thread : threads) thread.join();
  // Pointers are compared, not bytes, so a second descriptor with equal contents would fail.
  // Unused numbers pass as null on both sides.
  for (int32 n = 0; n < kBuiltinTDCount; ++n)
    for (int t = 0; t < kThreads; ++t) ASSERT_EQ(seen[t][n], BuiltinTD(n)) << n << " thread " << t;
  for (int32 n = 0; n < kEventDataTDCount; ++n)
    for (int t = 0; t < kThreads; ++t) ASSERT_EQ(seen[t][kBuiltinTDCount + n], EventDataTD(n)) << n << " thread " << t;
}

TEST_F(BuiltinTypesTest, UnusedNumbersAreNullAndTheRestValidate) {
  for (int32 n = 0; n < kBuiltinTDCount; ++n) {
    const TypeDesc *td = BuiltinTD(n);
    if (kUnused.count(n)) {
      EXPECT_EQ(td, nullptr) << n;
      continue;
    }
    // Stops the test here, before a null pointer can reach TDSize on the next line.
    ASSERT_NE(td, nullptr) << n;
    EXPECT_EQ(TDValidate(td, TDSize(td), false), kErrNone) << n;
  }
  // The nearest numbers outside the range, one on each side, must answer null.
  EXPECT_EQ(BuiltinTD(-1), nullptr);
  EXPECT_EQ(BuiltinTD(kBuiltinTDCount), nullptr);
}

// Native to stored and back is the identity, and the stored form passes
// the gate in stored order.
TEST_F(BuiltinTypesTest, ByteOrderRoundTripOfEveryBuiltin) {
  auto check = [](const TypeDesc *td, const char *table, int32 n) {
    // TDStandardize rewrites its argument in place, so it works on a copy and the shared
    // descriptor stays in native order.
    Bytes bytes = Copy(td);
    // The second argument picks the direction: 1 gives stored order, 0 gives native order again.
    // The true passed to TDValidate in between has to match the stored form.
    EXPECT_EQ(TDStandardize(bytes.data(), 1), kErrNone) << table << n;
    EXPECT_EQ(TDValidate(bytes.data(), int32(bytes.size()), true), kErrNone) << table << n;
    EXPECT_EQ(TDStandardize(bytes.data(), 0), kErrNone) << table << n;
    EXPECT_EQ(bytes, Copy(td)) << table << n;
  };
  for (int32 n = 0; n < kBuiltinTDCount; ++n)
    if (BuiltinTD(n)) check(BuiltinTD(n), "builtin ", n);
  for (int32 n = 0; n < kEventDataTDCount; ++n)
    if (EventDataTD(n)) check(EventDataTD(n), "event ", n);
}

TEST_F(BuiltinTypesTest, NumbersFollowTypeCodes) {
  EXPECT_EQ(Copy(BuiltinTD(0)), Scalar(0).Native());
  for (int32 code = 1; code <= 14; ++code) EXPECT_EQ(Copy(BuiltinTD(code)), Scalar(uint8_t(code)).Native()) << code;
  // A plain scalar without a name is just a two-byte size word and a two-byte flags and code word.
  EXPECT_EQ(TDSize(BuiltinTD(10)), 4);
  // This is the size of a value of the type, not of its descriptor: ten bytes, with no rounding
  // up.
  EXPECT_EQ(DataSize(BuiltinTD(11)), 10);
  EXPECT_EQ(Copy(BuiltinTD(kBuiltinString)), Str().Native());
  EXPECT_EQ(Copy(BuiltinTD(kBuiltinBoolean)), Scalar(0x21).Native());
  EXPECT_EQ(Copy(BuiltinTD(kBuiltinPath)), Str(-1, 0x32).Native());
}

// Selected rows against the test builder's independent layout.
TEST_F(BuiltinTypesTest, RowsMatchTheirLayouts) {
  // Left without a name here, because the rows use it under two: number 62 calls it "error IO" and
  // number 366 calls it "error". Each names its own copy.
  const Desc error = Cluster({Scalar(0x21).Name("status"), Scalar(3).Name("code"), Str().Name("source")});
  const Desc stamp = Measure(6, Cluster({Scalar(3), Scalar(3), Scalar(3), Scalar(3)}));
  const std::string channel = "Channel";
  // The event types of the event structures, in their 33 places.
  const Desc eventTypes = Enum(0x17, {"Null", "Timeout", "Application Exit", "Application Exit?", "Key Down",
                                      "Key Down?", "Key Repeat", "Key Repeat?", "Key Up", "Listbox Double Click",
                                      "Menu Activation?", "Menu Selection (App)", "Menu Selection? (App)",
                                      "Menu Selection (User)", "Mouse Down", "Mouse Down?", "Mouse Enter",
                                      "Mouse Leave", "Mouse Move", "Mouse Up", "Panel Close", "Panel Close?",
                                      "Panel Resize", "Tree Double Click", "Tree Drag", "Tree Drag?", "Tree Drop",
                                      "Tree Drop?", "Tree Item Close", "Tree Item Close?", "Tree Item Open",
                                      "Tree Item Open?", "Value Change"})
                          .Name("Event Type");
  struct Row {
    int32 n;
    Desc desc;
  } rows[] = {
      {17, Handle(0)},
      {24, Cluster(std::vector<Desc>(9, Scalar(3).Name(" ")))},
      {29, Union({Cluster({Scalar(6)})})},
      {40, Function(0, {}, {})},
      {51, RefnumCarrying(1, Scalar(0))},
      {54, Unit(0x1B, {{2, -1}, {3, 2}, {4, 1}})},
      {60, Unit(0x1B, {{2, -2}, {3, 2}, {4, 1}, {6, -1}, {7, -1}})},
      {62, Desc(error).Name("error IO")},
      {66, Enum(0x16, {"start", "end", "current"}).Name("pos mode")},
      {70, Enum(0x17, {""})},
      {72, RefnumString(14, "Instr")},
      {73, RefnumObject(1, Scalar(0))},
      {79, Cluster({Str().Name("Node"), Scalar(3).Name("Column")}).Name("Top Left")},
      {80, DAQ(-1, 0)},
      {83, RefnumString(7, "\x0F")},
      {109, Refnum(15).Raw({3, 'I', 'V', 'I', 0, 0})},
      {112, Cluster({Scalar(2).Name("resID"), Scalar(2).Name("permutation"), Scalar(3).Name("funcode"),
                     Array({-1}, Cluster({Scalar(6).Name("flags"), Array({-1}, Scalar(2)).Name("typedesc"),
                                          Str().Name("name")}))
                         .Name("termAry")})
                .Name("ConPaneData")},
      {127, RefnumObject(13, Scalar(0))},
      {158, RefnumObject(16384, Scalar(0))},
      {216, RefnumObject(16442, Scalar(0))},
      {217, Array({-1}, RefnumObject(16398, Scalar(0)))},
      {333, RefnumCarrying(17, Str()).Name("Notifier Refnum")},
      {349, Refnum(23).U16(4).U16(0).Name("Event Registration Refnum")},
      {354, RefnumGeneric(20, "Generic Thing", nullptr)},
      {358, RefnumGeneric(21, "QJDAQ", &channel)},
      {365, Measure(9, Cluster({Array({-1}, Measure(3, Cluster({Desc(stamp).Name("t0"), Scalar(0x0A).Name("dt"),
                                                                Array({0}, Scalar(0)), Scalar(0), Scalar(0)})))}))},
      {366, Array({-1}, Measure(3, Cluster({Desc(stamp).Name("t0"), Scalar(0x0A).Name("dt"),
                                            Array({-1}, Scalar(0x0A)).Name("Y"), Desc(error).Name("error"),
                                            Scalar(0x53).Name("attributes")})))},
      {382, Str(-1, 0x3F)},
      {399, NamedType(0, "zrimagedata.ctl",
                      Cluster({Scalar(3).Name("image type"), Scalar(3).Name("image depth"),
                               Array({-1}, Scalar(5)).Name("image"), Array({-1}, Scalar(5)).Name("mask"),
                               Array({-1}, Scalar(7)).Name("colors"),
                               Cluster({Scalar(2).Name("left"), Scalar(2).Name("top"), Scalar(2).Name("right"),
                                        Scalar(2).Name("bottom")})
                                   .Name("Rectangle")})
                          .Name("Image data"))},
      {401, RefnumString(24, "\x0F")},
      {418, RefnumObject(70, Enum(0x16, {""}))},
      {431, stamp},
      {440, NamedType(0, "zreventsource.ctl", Scalar(7))},
      {344, NamedType(0, "zreventtype.ctl", eventTypes)},
  };
  // Whole byte strings are compared, so a difference in a name, a pad byte or a size word fails
  // the row as surely as a wrong type code.
  for (const Row &row : rows) EXPECT_EQ(Copy(BuiltinTD(row.n)), row.desc.Native()) << row.n;
  EXPECT_TRUE(TDIsErrorCluster(BuiltinTD(kBuiltinErrorCluster), false));
  // The name starts with its length byte, so the text begins one byte later; "error IO" is 8
  // characters.
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(TDName(BuiltinTD(62)) + 1), 8), "error IO");
}

// Numbers 298, 378, 386, 387 and 398 are elements inside one-dimensional
// array descriptors: one step back over the dimension word reaches the
// array's header.
TEST_F(BuiltinTypesTest, ElementNumbersShareTheirArraysBytes) {
  for (int32 n : {298, 378, 386, 387, 398}) {
    const TypeDesc *element = BuiltinTD(n);
    // Ten bytes are the array's size word (2), flags and code (2), dimension count (2) and one
    // dimension (4). The step is right for one dimension only, which is why the count at offset 4
    // is checked below.
    const TypeDesc *array = element - 10;
    EXPECT_EQ(TDCode(array), TypeCode::Array) << n;
    EXPECT_EQ(TDGetU16(array, 4), 1) << n;
    EXPECT_EQ(TDPArrayElement(array), element) << n;
    // Element and array end at the same address, so nothing, such as a name of the array's own,
    // may follow the element.
    EXPECT_EQ(TDPNext(element), TDPNext(array)) << n;
    EXPECT_EQ(TDCode(element), TypeCode::MeasureType) << n;
  }
  EXPECT_EQ(BuiltinTD(298) - 10, BuiltinTD(366));
  EXPECT_TRUE(TDIsDBLWaveformArray(BuiltinTD(366)));
  EXPECT_EQ(TDMeasureFlavour(BuiltinTD(378)), 6);
  EXPECT_EQ(TDMeasureFlavour(BuiltinTD(386)), 7);
  EXPECT_EQ(TDMeasureFlavour(BuiltinTD(387)), 8);
  EXPECT_EQ(TDMeasureFlavour(BuiltinTD(398)), 1);
  EXPECT_EQ(TDWaveformElementCode(BuiltinTD(298)), TypeCode::DBL);
  EXPECT_TRUE(TDIsDynamicData(BuiltinTD(365)));
  // The same ten-byte step holds for the array nested in the dynamic data type.
  EXPECT_EQ(TDDynamicDataArrayElement(BuiltinTD(365)) - 10, TDPSkipDynamicData(BuiltinTD(365)));
}

TEST_F(BuiltinTypesTest, EventDataRecords) {
  // Two event numbers may share one descriptor; the pointers themselves are equal.
  EXPECT_EQ(EventDataTD(0), EventDataTD(18));
  EXPECT_EQ(EventDataTD(19), nullptr);
  EXPECT_EQ(EventDataTD(20), nullptr);
  // The eleven fields that open each event record. Events with more to say append theirs after
  // these.
  const std::vector<Desc> common = {Scalar(3), Scalar(3), Scalar(3), Scalar(3), Scalar(3), Scalar(3),
                                    Scalar(3), Scalar(3), Scalar(7), Scalar(7), Scalar(3)};
  EXPECT_EQ(Copy(EventDataTD(0)), Cluster(common).Native());
  std::vector<Desc> keys = common;
  const Desc two = Cluster({Scalar(0x21), Scalar(0x21)});
  const Desc five = Cluster(std::vector<Desc>(5, Scalar(0x21)));
  // Event 7 adds four fields to the common ones, making fifteen.
  keys.insert(keys.end(), {Scalar(2), two, five, RefnumObject(36, Scalar(0))});
  EXPECT_EQ(Copy(EventDataTD(7)), Cluster(keys).Native());
  // Stops at 18, since 19 and 20 are null.
  for (int32 n = 0; n < 19; ++n) {
    ASSERT_NE(EventDataTD(n), nullptr) << n;
    EXPECT_EQ(TDValidate(EventDataTD(n), TDSize(EventDataTD(n)), false), kErrNone) << n;
    EXPECT_EQ(TDCount(EventDataTD(n)) >= 11, true);
  }
  // Eleven fields of four bytes each make 44.
  EXPECT_EQ(DataSize(EventDataTD(0)), 44);
}

TEST_F(BuiltinTypesTest, TypeIDsOfBuiltinsShareOneInternedDescriptor) {
  TestVI vi;
  const TypeID a = TypeIDOfStdTD(vi.fp(), kBuiltinErrorCluster);
  const TypeID b = TypeIDOfStdTD(vi.fp(), kBuiltinErrorCluster);
  ASSERT_NE(a, 0);
  ASSERT_NE(b, 0);
  // Each call hands out a new ID, while both IDs lead to the same offset in the type heap.
  EXPECT_NE(a, b);
  EXPECT_EQ(TypeIDToTDOffset(vi.fp(), a, 0), TypeIDToTDOffset(vi.fp(), b, 0));
  // The ID names a copy in the type heap, not the table's own descriptor, though the bytes are
  // equal.
  EXPECT_NE(FindTypeIDTD(vi.fp(), a, 0), BuiltinTD(kBuiltinErrorCluster));
  EXPECT_EQ(vi.TDBytes(a), Copy(BuiltinTD(kBuiltinErrorCluster)));
  // Unused numbers give no ID.
  EXPECT_EQ(TypeIDOfStdTD(vi.fp(), 284), 0);
}

TEST_F(BuiltinTypesTest, InterningIgnoresPadBytes) {
  TestVI vi;
  Bytes clean = Cluster({Scalar(3).Name("ab"), Enum(0x16, {"xy"})}).Name("cd").Native();
  // The cluster's header and count take bytes 0 to 5, the named I32 6 to 13, the enum 14 to 23 and
  // the cluster's name 24 to 27. The pad bytes set below are the last of each of the latter three,
  // so a change of layout must move them too.
  ASSERT_EQ(clean.size(), 28u);
  Bytes dirty = clean;
  dirty[13] = 0x55;  // pad after the element's name
  dirty[23] = 0x66;  // pad after the enum's items
  dirty[27] = 0x77;  // pad after the cluster's name
  ASSERT_EQ(TDValidate(dirty.data(), int32(dirty.size()), false), kErrNone);
  const Bytes given = dirty;
  const TypeID x = NewTypeIDForTD(vi.fp(), clean.data());
  const TypeID y = NewTypeIDForTD(vi.fp(), dirty.data());
  EXPECT_EQ(TypeIDToTDOffset(vi.fp(), x, 0), TypeIDToTDOffset(vi.fp(), y, 0));
  // The ID made from the dirty bytes reads back with clean padding.
  EXPECT_EQ(vi.TDBytes(y), clean);
  // The caller's descriptor is never written.
  EXPECT_EQ(dirty, given);
}

// A cluster past 0xFFFF bytes is interned whole, not cut at its size word.
TEST_F(BuiltinTypesTest, InterningASaturatedCluster) {
  // Each item takes 251 bytes with its length byte, so an enum is 6 + 150 * 251 = 37656 bytes and
  // still fits its size word. Two of them and the cluster's 6 bytes make 75318, which does not.
  std::vector<Desc> elements(2, Enum(0x16, std::vector<std::string>(150, std::string(250, 'x'))));
  const Bytes big = Cluster(elements).Native();
  // 0xFFFF marks a size too large for the word, so the comparison below takes the length from
  // big.size().
  ASSERT_EQ(TDSize(big.data()), 0xFFFF);
  const int32 interned = InternTD(big.data());
  ASSERT_NE(interned, 0);
  // The address is worked out after interning, because the type heap can move when it grows. Only
  // the offset stays good.
  const uInt8 *stored = reinterpret_cast<uInt8 *>(*TheTypeHeap()) + interned;
  EXPECT_EQ(Bytes(stored, stored + big.size()), big);
  EXPECT_EQ(InternTD(big.data()), interned);
}

}  // namespace
