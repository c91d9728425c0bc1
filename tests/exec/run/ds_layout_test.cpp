// InitDSLayout on a layout written by hand: tables placed by type index at
// offsets computed here from the packed i386 layout, the six lists in
// their order, the controllers' offsets, the parameter table (placed by
// its type index; none when its count disagrees with the connector pane),
// the elements; and the copy procedures of the controllers over the same
// data space.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/descriptor_builder.h"
#include "tests/exec/exec_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/fpdco.h"
#include "zr/memory.h"
#include "zr/strings.h"
#include "zr/vi.h"
#include "zr/vi_run_procs.h"

namespace {
using tdb::Cluster;
using tdb::Opaque;
using tdb::Scalar;
constexpr uint8_t kI32 = 0x03;
constexpr uintptr_t kCodeBase = 0x10000;

// Offsets of the type map's elements, packed: header 336, layout record
// 192, two areas of 12 + 5 x 4 bytes, the controller table, the lists, the
// parameter table (element 6: room for two connectors, 11 words).
constexpr int32 kArea0 = 528, kArea1 = 560, kControllers = 592, kLists = 712, kParams = 760;
constexpr int32 kParamsIndex = 6, kParamsWords = 11;

// The parameter table's area as the compiler types it: a cluster of words.
tdb::Desc ParamArea() { return Cluster(std::vector<tdb::Desc>(kParamsWords, Scalar(kI32))); }

UHandle HandleOf(const tdb::Bytes &bytes) {
  UHandle h = DSNewHandle(bytes.size());
  if (h) std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}

tdb::Desc Area() {
  return Cluster({Cluster({Scalar(kI32), Scalar(kI32), Scalar(kI32)}), Scalar(kI32), Scalar(kI32), Scalar(kI32),
                  Scalar(kI32), Scalar(kI32)});
}

struct LayoutFixture {
  VI vi;
  UHandle typeMap = nullptr;
  std::vector<uInt8> block = std::vector<uInt8>(1024 + 16);
  UPtr ds;

  // A VI whose connector pane ('CPTM') is a cluster of that many I32.
  explicit LayoutFixture(int32 connectorTypes)
      : LayoutFixture(Cluster(std::vector<tdb::Desc>(size_t(connectorTypes), Scalar(kI32)))) {}
  explicit LayoutFixture(const tdb::Desc &pane) {
    typeMap = HandleOf(
        Cluster({Opaque(336, 4), Opaque(192, 4), Area(), Area(), Opaque(120, 4), Opaque(48, 4), ParamArea()}).Native());
    vi.connPane = HandleOf(pane.Native());
    ds = block.data() + (16 - uintptr_t(block.data()) % 16) % 16;
    std::memcpy(ds + ZR_DS_TAG, "DATA", 4);
    DSField<UHandle>(ds, ZR_DS_TYPE_MAP) = typeMap;
    DSField<VI *>(ds, ZR_DS_VI) = &vi;
    DSField<uintptr_t>(ds, ZR_DS_CODE_WORD) = kCodeBase;
    DSField<uInt8>(ds, ZR_DS_THREADED) = 1;
    int32 *l = DSLayout(ds);
    l[kLayoutControllerCount] = 2;
    l[8] = 4;
    l[kLayoutConnectorCount] = 2;
    l[kLayoutParamOffset] = 4;  // as compiled: rewritten from the type index
    l[kLayoutConnectorType] = kParamsIndex;
    l[kLayoutListsType] = 5;
    l[kLayoutFirstInputs] = 1;
    l[kLayoutSecondInputs] = 1;
    l[kLayoutChanged] = 2;
    l[kLayoutIndicators] = 2;
    l[kLayoutConditionals] = 1;
    l[kLayoutTopLevelStart] = 1;
    l[kLayoutRequired] = 1;
    l[30] = l[31] = 99;
    l[kLayoutEntryCode] = 0x20;
    FPDCO *c = reinterpret_cast<FPDCO *>(ds + kControllers);
    c[0] = {};
    c[0].typeIndex = 2;
    c[0].connector = 0;
    c[0].copyProc = 3;
    c[0].initByte = 1;
    c[1] = {};
    c[1].typeIndex = 3;
    c[1].connector = 1;
    c[1].indicator = 1;
    c[1].copyProc = 3;
  }
  ~LayoutFixture() {
    FPDCODisposeTransferLocks(ds);
    DSDisposeHandle(typeMap);
    if (vi.connPane) DSDisposeHandle(vi.connPane);
  }
  int32 L(int32 word) { return DSLayout(ds)[word]; }
  FPDCO *C(int32 i) { return reinterpret_cast<FPDCO *>(ds + kControllers) + i; }
};

class DSLayoutTest : public ExecTest {
 protected:
  void SetUp() override {
    ExecTest::SetUp();
    Start("token139=1\n");
  }
};

TEST_F(DSLayoutTest, TablesListsControllersAndTheParameterTableArePlaced) {
  LayoutFixture f(2);
  ASSERT_EQ(InitDSLayout(f.ds), kErrNone);
  EXPECT_EQ(f.L(7), kControllers);
  EXPECT_EQ(DSControllerCount(f.ds), 2);
  EXPECT_EQ(DSField<UPtr>(f.ds, ZR_DS_CONTROLLERS), f.ds + kControllers);
  // The lists, in the order 18, 21, 23, 25, 28, 32, one after the other.
  EXPECT_EQ(f.L(19), kLists);
  EXPECT_EQ(f.L(22), kLists + 4);
  EXPECT_EQ(f.L(24), kLists + 8);
  EXPECT_EQ(f.L(27), kLists + 16);
  EXPECT_EQ(f.L(29), kLists + 24);
  EXPECT_EQ(f.L(33), kLists + 28);
  EXPECT_EQ(f.L(30), 0);
  EXPECT_EQ(f.L(31), 0);
  EXPECT_EQ(DSField<uInt8>(f.ds, ZR_DS_FIRST_INPUT_LIST), 1);
  EXPECT_EQ(DSField<uInt8>(f.ds, ZR_DS_CHANGED_LIST), 1);
  EXPECT_EQ(DSField<uintptr_t>(f.ds, ZR_DS_ENTRY_CODE), kCodeBase + 0x20);
  EXPECT_EQ(DSField<uInt8>(f.ds, ZR_DS_BUFFERS_READY), 1);

  // Controllers: the transfer header at the area, the value after it, the
  // transfer copy two values on (multithreaded).
  EXPECT_EQ(f.C(0)->headerOffset, kArea0);
  EXPECT_EQ(f.C(0)->dataOffset, kArea0 + 12);
  EXPECT_EQ(f.C(0)->dataSize, 4);
  EXPECT_EQ(f.C(0)->transferOffset, kArea0 + 12 + 8);
  EXPECT_EQ(f.C(1)->headerOffset, kArea1);
  EXPECT_EQ(f.ds[kArea0 + ZR_XFER_INIT_COPY], 1);
  EXPECT_EQ(f.ds[kArea1 + ZR_XFER_INIT_COPY], 0);

  // The parameter table: golden words.
  const uInt32 *t = DSField<uInt32 *>(f.ds, ZR_DS_PARAM_TABLE);
  ASSERT_EQ(t, reinterpret_cast<uInt32 *>(f.ds + kParams));
  EXPECT_EQ(std::memcmp(f.ds + kParams + 20, "PTAB", 4), 0);
  EXPECT_EQ(t[1], uInt32(uintptr_t(&f.vi)));
  EXPECT_EQ(t[7], uInt32(uintptr_t(f.ds + kArea0 + 12)));
  EXPECT_EQ(t[8], 4u);
  EXPECT_EQ(t[9], uInt32(uintptr_t(f.ds + kArea1 + 12)));
  EXPECT_EQ(t[10], 4u);

  // Elements of the data space.
  EXPECT_EQ(DSRootElement(f.ds)->index, 1);
  EXPECT_EQ(DSEntryRecord(f.ds)->entry.index, 2);
  EXPECT_EQ(DSEntryRecord(f.ds)->entry.fireCount, 1);
  EXPECT_EQ(DSEntryRecord(f.ds)->entry.dataSpace, f.ds);

  // Runs once.
  DSLayout(f.ds)[19] = 1;
  EXPECT_EQ(InitDSLayout(f.ds), kErrNone);
  EXPECT_EQ(f.L(19), 1);
}

// Whether the data space gets its parameter table: the table's words
// 12 to 14 against the VI's kind and connector pane. The table lies at
// the element its type index names; a count that disagrees with the pane
// (for every kind), an element too small for the table, the header or an
// index past the map leave the data space without one.
TEST_F(DSLayoutTest, TheParameterTableFollowsItsTypeIndexAndTheConnectorPane) {
  const tdb::Desc twoTerminals = Cluster({tdb::Function(0, {0x100, 0}, {Scalar(kI32), Scalar(kI32)})});
  const struct Case {
    const char *what;
    int16 kind;
    uInt32 viFlags2;
    std::optional<tdb::Desc> pane;  // none: a VI record without a pane
    int32 count, typeIndex;
    bool table;
  } cases[] = {
      {"a top-level VI with an empty pane", kVIKindTopLevel, 0, Cluster({}), 0, kParamsIndex, true},
      {"a top-level VI (kind 10) with two connectors", kVIKindTopLevelAlt, 0, Cluster({Scalar(kI32), Scalar(kI32)}), 2,
       kParamsIndex, true},
      {"a top-level VI whose count disagrees with its pane", kVIKindTopLevel, 0, Cluster({Scalar(kI32)}), 0,
       kParamsIndex, false},
      {"a top-level VI without a pane", kVIKindTopLevel, 0, std::nullopt, 0, kParamsIndex, false},
      {"a pane whose first element is a function: its terminals", kVIKindTopLevel, 0, twoTerminals, 2, kParamsIndex,
       true},
      {"a proxy caller whose count disagrees", kVIKindProxyCaller, 0, Cluster({}), 2, kParamsIndex, false},
      {"a subVI whose count agrees", kVIKindSubVI, 0, Cluster({Scalar(kI32), Scalar(kI32)}), 2, kParamsIndex, true},
      {"a subVI whose count disagrees", kVIKindSubVI, 0, Cluster({Scalar(kI32)}), 2, kParamsIndex, false},
      {"a polymorphic top-level VI whose count disagrees", kVIKindTopLevel, kVI2Polymorphic, Cluster({}), 2,
       kParamsIndex, false},
      {"a subVI record without a pane", kVIKindSubVI, 0, std::nullopt, 2, kParamsIndex, true},
      {"a type index past the map", kVIKindTopLevel, 0, Cluster({}), 0, 7, false},
      {"a type index far past the map", kVIKindTopLevel, 0, Cluster({}), 0, 0x7FFFFFFF, false},
      {"a negative type index", kVIKindTopLevel, 0, Cluster({}), 0, -1, false},
      {"the header's type index", kVIKindTopLevel, 0, Cluster({}), 0, 0, false},
      {"more connectors than the element holds", kVIKindSubVI, 0, std::nullopt, 3, kParamsIndex, false},
      {"a negative count", kVIKindSubVI, 0, std::nullopt, -1, kParamsIndex, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    LayoutFixture f(Cluster({}));
    DSDisposeHandle(f.vi.connPane);
    f.vi.connPane = c.pane ? HandleOf(c.pane->Native()) : nullptr;
    f.vi.kind = c.kind;
    f.vi.viFlags2 = c.viFlags2;
    DSLayout(f.ds)[kLayoutConnectorCount] = c.count;
    DSLayout(f.ds)[kLayoutConnectorType] = c.typeIndex;
    std::vector<uInt8> before(f.ds, f.ds + 1024);
    ASSERT_EQ(InitDSLayout(f.ds), kErrNone);
    const uInt32 *t = DSField<uInt32 *>(f.ds, ZR_DS_PARAM_TABLE);
    if (!c.table) {
      EXPECT_EQ(t, nullptr);
      EXPECT_NE(std::memcmp(f.ds + kParams + 20, "PTAB", 4), 0);
      EXPECT_TRUE(std::equal(before.begin() + kParams, before.end(), f.ds + kParams)) << "nothing written";
      continue;
    }
    ASSERT_EQ(t, reinterpret_cast<uInt32 *>(f.ds + kParams));
    EXPECT_EQ(f.L(kLayoutParamOffset), kParams) << "the offset from the type index";
    EXPECT_EQ(std::memcmp(f.ds + kParams + 20, "PTAB", 4), 0);
    EXPECT_EQ(t[1], uInt32(uintptr_t(&f.vi)));
    for (int32 i = 0; i < c.count; ++i) EXPECT_NE(t[7 + 2 * i], 0u) << "connector " << i;
  }
}

// Counts and type indexes come from the VI's file: a table whose element
// cannot hold its count, or that names the header, is left out with its
// count cleared, and nothing is written outside the data space.
TEST_F(DSLayoutTest, TablesTheirElementsCannotHoldAreLeftOut) {
  const struct Case {
    const char *what;
    int32 countWord, count, typeWord, typeIndex;
    int32 offsetWord;  // ends at 0, as does the count
  } cases[] = {
      {"three controllers in room for two", kLayoutControllerCount, 3, 8, 4, 7},
      {"controllers in the header", kLayoutControllerCount, 2, 8, 0, 7},
      {"more list words than the lists' block holds", kLayoutRequired, 6, kLayoutListsType, 5, 33},
      {"lists past the map", kLayoutRequired, 1, kLayoutListsType, 99, 33},
      {"reset words past the map", kLayoutResetCount, 4, 2, 99, 1},
      {"reset words in the header", kLayoutResetCount, 0x7FFFFFFF, 2, 0, 1},
      {"flag bytes in the header", kLayoutFlagCount, 100, 39, 0, 38},
      {"flag bytes past their element", kLayoutFlagCount, 49, 39, 5, 38},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    LayoutFixture f(2);
    DSLayout(f.ds)[c.countWord] = c.count;
    DSLayout(f.ds)[c.typeWord] = c.typeIndex;
    const std::vector<uInt8> header(f.ds, f.ds + ZR_DS_TAG);
    ASSERT_EQ(InitDSLayout(f.ds), kErrNone);
    EXPECT_EQ(f.L(c.offsetWord), 0);
    EXPECT_EQ(f.L(c.countWord), 0);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), f.ds)) << "the header is not written";
    if (c.countWord == kLayoutControllerCount) {
      EXPECT_EQ(DSField<UPtr>(f.ds, ZR_DS_CONTROLLERS), nullptr);
    }
  }
}

// Controller entries come from the VI's file too: an entry whose transfer
// record is not in the type map, lies in the header or past its element,
// names a copy routine that does not exist, a diagram cell outside the
// data space, or a record or cell over the layout record or the controller
// table (set-up would clear and lock words it reads the entries from)
// fails the set-up with a clear error; the table is dropped whole, so that
// nothing reads through an unchecked entry, and no byte outside the data
// space is written.
TEST_F(DSLayoutTest, AControllerEntryThatDoesNotFitItsDataSpaceFailsTheSetUp) {
  constexpr uint8_t kDouble = 0x0A;
  // Element 3 as 32 bytes whose value (element 1) is a double: the header
  // and five values would need 12 + 5 x 8.
  const tdb::Desc shortArea =
      Cluster({Cluster({Scalar(kI32), Scalar(kI32), Scalar(kI32)}), Scalar(kDouble), Opaque(12, 4)});
  // The layout record (192 bytes) and the controller table (120) typed as
  // records of a header and an I32.
  const auto recordOf = [](int32 bytes) {
    return Cluster({Cluster({Scalar(kI32), Scalar(kI32), Scalar(kI32)}), Scalar(kI32), Opaque(bytes - 16, 4)});
  };
  // Records of 32 bytes whose handles would be written over: a string in
  // the header; a string among the buffers of a numeric; buffers of a
  // string typed as bytes.
  const tdb::Desc header = Cluster({Scalar(kI32), Scalar(kI32), Scalar(kI32)});
  const tdb::Desc stringInHeader =
      Cluster({Cluster({tdb::Str(), Scalar(kI32), Scalar(kI32)}), Scalar(kI32), Scalar(kI32), Scalar(kI32),
               Scalar(kI32), Scalar(kI32)});
  const tdb::Desc stringAmongNumbers =
      Cluster({header, Scalar(kI32), Scalar(kI32), tdb::Str(), Scalar(kI32), Scalar(kI32)});
  const tdb::Desc untypedStrings = Cluster({header, tdb::Str(), Opaque(16, 4)});
  enum Map { kSound, kShortArea, kTableAsRecord, kLayoutAsRecord, kStringInHeader, kStringAmongNumbers,
             kUntypedStrings };
  const tdb::Desc maps[][2] = {{Opaque(192, 4), Opaque(120, 4)}, {Opaque(192, 4), Opaque(120, 4)},
                               {Opaque(192, 4), recordOf(120)},  {recordOf(192), Opaque(120, 4)},
                               {Opaque(192, 4), Opaque(120, 4)}, {Opaque(192, 4), Opaque(120, 4)},
                               {Opaque(192, 4), Opaque(120, 4)}};
  const auto secondArea = [&](Map map) {
    switch (map) {
      case kShortArea: return shortArea;
      case kStringInHeader: return stringInHeader;
      case kStringAmongNumbers: return stringAmongNumbers;
      case kUntypedStrings: return untypedStrings;
      default: return Area();
    }
  };
  const struct Case {
    const char *what;
    int32 typeIndex, copyProc, slotOffset;
    Map map;
    const char *message;
  } cases[] = {
      {"a transfer record in the header", 0, 3, 0, kSound, "has no transfer record in the type map"},
      {"a transfer record past the type map", 99, 3, 0, kSound, "has no transfer record in the type map"},
      {"a record that is no cluster of header and value", 4, 3, 0, kSound, "has no transfer record"},
      {"copy index 17", 3, 17, 0, kSound, "names a copy routine that does not exist"},
      {"copy index 255", 3, 255, 0, kSound, "names a copy routine that does not exist"},
      {"five values past the record's element", 3, 3, 0, kShortArea, "has a transfer record past its data space"},
      {"a diagram cell past the data space", 3, 3, 1000, kSound, "has a diagram cell outside its data space"},
      {"a diagram cell on the data space's last bytes", 3, 3, kParams + 4 * kParamsWords - 2, kSound,
       "has a diagram cell outside its data space"},
      {"a diagram cell in the header", 3, 3, 100, kSound, "has a diagram cell outside its data space"},
      {"a record over the controller table", 4, 3, 0, kTableAsRecord,
       "has its transfer record over the controller table"},
      {"a record inside the layout record", 1, 3, 0, kLayoutAsRecord,
       "has its transfer record inside the layout record"},
      {"a diagram cell over the controller table", 3, 3, kControllers + 8, kSound,
       "has a diagram cell over the layout record or the controller table"},
      {"a diagram cell in the layout record", 3, 3, 400, kSound,
       "has a diagram cell over the layout record or the controller table"},
      {"the record of the first entry", 2, 3, 0, kSound, "has the transfer record of an earlier data controller"},
      {"a string in the transfer header", 3, 3, 0, kStringInHeader, "has a transfer header that holds handles"},
      {"a string among a numeric's buffers", 3, 3, 0, kStringAmongNumbers, "has handles among its buffers"},
      {"a string's buffers typed as bytes", 3, 0, 0, kUntypedStrings,
       "has a buffer its type map does not type as its value"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    LayoutFixture f(2);
    f.vi.kind = kVIKindTopLevel;
    if (c.map != kSound) {
      DSDisposeHandle(f.typeMap);
      f.typeMap = HandleOf(Cluster({Opaque(336, 4), maps[c.map][0], Area(), secondArea(c.map), maps[c.map][1],
                                    Opaque(48, 4), ParamArea()})
                               .Native());
      DSField<UHandle>(f.ds, ZR_DS_TYPE_MAP) = f.typeMap;
    }
    f.C(1)->typeIndex = c.typeIndex;
    f.C(1)->copyProc = uInt8(c.copyProc);
    f.C(1)->slotOffset = c.slotOffset;
    const std::vector<uInt8> before(f.block.begin(), f.block.end());
    MgErr err = kErrNone;
    const std::string said = CaptureDebugOutput([&] { err = InitDSLayout(f.ds); });
    EXPECT_EQ(err, kErrBadData);
    EXPECT_NE(said.find("data controller 1 of the data space"), std::string::npos) << said;
    EXPECT_NE(said.find(c.message), std::string::npos) << said;
    EXPECT_EQ(DSControllerCount(f.ds), 0) << "the table is dropped";
    EXPECT_EQ(DSField<UPtr>(f.ds, ZR_DS_CONTROLLERS), nullptr);
    EXPECT_EQ(FPDCOEntryLock(TransferHeaderAt(f.ds + kArea0)), nullptr) << "the first entry's lock is destroyed again";
    const size_t end = size_t(f.ds - f.block.data()) + kParams + 4 * kParamsWords;
    EXPECT_TRUE(std::equal(before.begin() + long(end), before.end(), f.block.begin() + long(end)))
        << "nothing written past the data space";
    EXPECT_TRUE(std::equal(before.begin() + long(f.ds - f.block.data()) + kArea1,
                           before.begin() + long(f.ds - f.block.data()) + kArea1 + 32,
                           f.block.begin() + long(f.ds - f.block.data()) + kArea1))
        << "the bad entry's record is not touched";
  }
}

// A copy routine moves bytes or handles of one shape: an entry whose
// routine does not fit its value's type (bytes over a handle, a handle
// read from a number, more bytes than a copy holds) fails the set-up
// before any value is copied with it. Each value is 4 bytes, so that the
// second record keeps the fixture's 32 bytes.
TEST_F(DSLayoutTest, ACopyRoutineThatDoesNotFitItsValueFailsTheSetUp) {
  const tdb::Desc number = Scalar(kI32), string = tdb::Str(), path = tdb::Str(-1, 0x32);
  const tdb::Desc numbers = tdb::Array({-1}, Scalar(kI32)), strings = tdb::Array({-1}, tdb::Str());
  const tdb::Desc stringTable = tdb::Array({-1, -1}, tdb::Str());
  const struct Case {
    const char *what;
    const tdb::Desc &value;
    std::vector<int> fitting, refused;
  } cases[] = {
      {"a number", number, {0, 1, 2, 3, 6, 15, 16}, {4, 5, 7, 8, 9, 10, 11, 12, 13, 14}},
      {"a string", string, {0, 7, 13, 16}, {1, 3, 6, 8, 9, 14}},
      {"a path", path, {0, 8}, {3, 7, 13}},
      {"an array of numbers", numbers, {0, 9, 10}, {3, 7, 14}},
      {"an array of strings", strings, {0, 14}, {3, 9, 10}},
      {"a table of strings", stringTable, {0}, {14, 9}},
  };
  for (const Case &c : cases) {
    for (const bool fits : {true, false}) {
      for (const int proc : fits ? c.fitting : c.refused) {
        SCOPED_TRACE(std::string(c.what) + ", copy routine " + std::to_string(proc));
        LayoutFixture f(2);
        DSDisposeHandle(f.typeMap);
        const tdb::Desc header = Cluster({Scalar(kI32), Scalar(kI32), Scalar(kI32)});
        const tdb::Desc record = Cluster({header, c.value, c.value, c.value, c.value, c.value});
        f.typeMap = HandleOf(
            Cluster({Opaque(336, 4), Opaque(192, 4), Area(), record, Opaque(120, 4), Opaque(48, 4), ParamArea()})
                .Native());
        DSField<UHandle>(f.ds, ZR_DS_TYPE_MAP) = f.typeMap;
        f.C(1)->copyProc = uInt8(proc);
        MgErr err = kErrNone;
        const std::string said = CaptureDebugOutput([&] { err = InitDSLayout(f.ds); });
        if (fits) {
          EXPECT_EQ(err, kErrNone) << said;
          EXPECT_EQ(DSControllerCount(f.ds), 2);
        } else {
          EXPECT_EQ(err, kErrBadData);
          EXPECT_NE(said.find("data controller 1 of the data space names a copy routine that does not fit its "
                              "value's type"),
                    std::string::npos)
              << said;
          EXPECT_EQ(DSControllerCount(f.ds), 0) << "the table is dropped";
        }
      }
    }
  }
}

// A transfer record's header holds the entry lock, a pointer: a record
// that is not on a 4-byte boundary of the data space is refused.
TEST_F(DSLayoutTest, AMisalignedTransferRecordIsRefused) {
  LayoutFixture f(2);
  ASSERT_EQ(InitDSLayout(f.ds), kErrNone);
  for (const int32 shift : {1, 2, 3}) {
    SCOPED_TRACE(shift);
    f.C(1)->headerOffset = kArea1 + shift;
    f.C(1)->dataOffset = kArea1 + shift + 12;
    MgErr err = kErrNone;
    const std::string said = CaptureDebugOutput([&] { err = FPDCOCheckEntry(f.ds, 1, 32, kParams); });
    EXPECT_EQ(err, kErrBadData);
    EXPECT_NE(said.find("has a misaligned transfer record"), std::string::npos) << said;
  }
  f.C(1)->headerOffset = kArea1;
  f.C(1)->dataOffset = kArea1 + 12;
  EXPECT_EQ(FPDCOCheckEntry(f.ds, 1, 32, kParams), kErrNone) << "the aligned record";
}

// The set-up writes its tables as words and bytes: a table whose element
// holds a handle is left out, so that the handle stays where disposing
// the data space finds and frees it.
TEST_F(DSLayoutTest, TablesOverHandlesAreLeftOut) {
  const tdb::Desc listsOverString = Cluster({tdb::Str(), Opaque(44, 4)});
  const tdb::Desc paramsOverString = Cluster({tdb::Str(), Opaque(4 * kParamsWords - 4, 4)});
  const struct Case {
    const char *what;
    bool paramsHoldString;  // else the lists' element holds it
    int32 countWord, count, offsetWord;
  } cases[] = {
      {"the lists", false, kLayoutRequired, 1, 33},
      {"the reset words", false, kLayoutResetCount, 1, 1},
      {"the flag bytes", false, kLayoutFlagCount, 4, 38},
      {"the parameter table", true, kLayoutConnectorCount, 2, kLayoutParamOffset},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    LayoutFixture f(2);
    DSDisposeHandle(f.typeMap);
    f.typeMap = HandleOf(Cluster({Opaque(336, 4), Opaque(192, 4), Area(), Area(), Opaque(120, 4),
                                  c.paramsHoldString ? Opaque(48, 4) : listsOverString,
                                  c.paramsHoldString ? paramsOverString : ParamArea()})
                             .Native());
    DSField<UHandle>(f.ds, ZR_DS_TYPE_MAP) = f.typeMap;
    // The reset words and the flag bytes name the lists' element too.
    DSLayout(f.ds)[2] = 5;
    DSLayout(f.ds)[39] = 5;
    DSLayout(f.ds)[c.countWord] = c.count;
    const int32 cell = c.paramsHoldString ? kParams : kLists;
    UHandle text = DSNewHandle(4);
    ASSERT_NE(text, nullptr);
    DSField<UHandle>(f.ds, size_t(cell)) = text;
    ASSERT_EQ(InitDSLayout(f.ds), kErrNone);
    EXPECT_EQ(f.L(c.offsetWord), 0);
    EXPECT_EQ(DSField<UHandle>(f.ds, size_t(cell)), text) << "the handle is not written over";
    if (c.paramsHoldString) {
      EXPECT_EQ(DSField<uInt32 *>(f.ds, ZR_DS_PARAM_TABLE), nullptr);
    } else {
      EXPECT_EQ(f.L(c.countWord), 0);
    }
    DSDisposeHandle(text);
  }
}

// A data space whose type map leaves no room for the whole layout record
// after the header (48 words) is refused before a word of it is read: the
// tables stay empty and nothing of the record is rewritten.
TEST_F(DSLayoutTest, ADataSpaceTooSmallForItsLayoutRecordIsRefused) {
  for (const int32 after : {0, 16, 188}) {
    SCOPED_TRACE(after);
    LayoutFixture f(2);
    DSDisposeHandle(f.typeMap);
    f.typeMap =
        HandleOf(after ? Cluster({Opaque(336, 4), Opaque(after, 4)}).Native() : Cluster({Opaque(336, 4)}).Native());
    DSField<UHandle>(f.ds, ZR_DS_TYPE_MAP) = f.typeMap;
    DSField<int32>(f.ds, ZR_DS_CONTROLLER_COUNT) = 5;  // left over: cleared
    const std::vector<int32> record(DSLayout(f.ds), DSLayout(f.ds) + kLayoutWords);
    MgErr err = kErrNone;
    const std::string said = CaptureDebugOutput([&] { err = InitDSLayout(f.ds); });
    EXPECT_EQ(err, kErrBadData);
    EXPECT_NE(said.find("without room for its layout record"), std::string::npos) << said;
    EXPECT_EQ(DSControllerCount(f.ds), 0);
    EXPECT_EQ(DSField<UPtr>(f.ds, ZR_DS_CONTROLLERS), nullptr);
    EXPECT_EQ(DSField<UPtr>(f.ds, ZR_DS_PARAM_TABLE), nullptr);
    EXPECT_EQ(std::vector<int32>(DSLayout(f.ds), DSLayout(f.ds) + kLayoutWords), record);
  }
}

TEST_F(DSLayoutTest, TopLevelSlotsPointAtTheExtCopyAndRemoteCopiesGiveUpOwnCopies) {
  LayoutFixture top(2);
  top.vi.kind = kVIKindTopLevel;
  top.C(0)->slotOffset = kLists + 40;  // a word of the lists' element that no list uses
  ASSERT_EQ(InitDSLayout(top.ds), kErrNone);
  EXPECT_EQ(DSField<UPtr>(top.ds, kLists + 40), top.ds + kArea0 + 12 + 16);

  LayoutFixture remote(2);
  remote.vi.viFlags2 = kVI2RemoteCopy;
  remote.C(1)->copyProc = 15;
  remote.C(1)->slotOffset = kLists + 40;
  ASSERT_EQ(InitDSLayout(remote.ds), kErrNone);
  EXPECT_EQ(remote.C(1)->copyProc, 0);
  EXPECT_EQ(remote.C(1)->slotOffset, 0);
  EXPECT_EQ(remote.ds[kArea1 + ZR_XFER_REMOTE_OR_DIALOG], 1);
}

// The copy procedures, each from a source to a destination of its shape.
MgErr OwnCopyAt(UPtr, const FPDCO *, const void *source, void *destination) {
  std::memcpy(destination, source, 2);
  return kErrNone;
}

TEST_F(DSLayoutTest, CopyProceduresCopyEachShape) {
  LayoutFixture f(2);
  ASSERT_EQ(InitDSLayout(f.ds), kErrNone);
  FPDCO c = *f.C(0);
  uInt8 from[32], to[32];
  for (int i = 0; i < 32; ++i) from[i] = uInt8(i + 1);
  const struct {
    uInt8 proc;
    size_t bytes;
  } flat[] = {{0, 4}, {1, 1}, {2, 2}, {3, 4}, {4, 8}, {5, 16}, {6, 4}, {16, 4}};
  for (const auto &k : flat) {
    c.copyProc = k.proc;
    std::memset(to, 0, sizeof to);
    ASSERT_EQ(RunCopyProc(f.ds, &c, from, to), kErrNone) << int(k.proc);
    EXPECT_EQ(std::memcmp(from, to, k.bytes), 0) << int(k.proc);
    EXPECT_EQ(to[k.bytes], 0) << int(k.proc) << ": no more than its size";
  }
  c.copyProc = 17;
  EXPECT_EQ(RunCopyProc(f.ds, &c, from, to), kErrArg);

  // 7 string handle, 13 string contents, 14 array of strings.
  LStrHandle s = reinterpret_cast<LStrHandle>(DSNewHandle(8));
  (*s)->cnt = 3;
  std::memcpy((*s)->str, "abc", 3);
  LStrHandle copy = nullptr;
  c.copyProc = 7;
  ASSERT_EQ(RunCopyProc(f.ds, &c, &s, &copy), kErrNone);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, s);
  EXPECT_EQ(std::memcmp((*copy)->str, "abc", 3), 0);
  // 13 moves the length word and the bytes into the destination's own
  // handle, which it never grows; an empty or missing source moves none.
  c.copyProc = 13;
  LStrHandle room = reinterpret_cast<LStrHandle>(DSNewHClr(8));
  ASSERT_EQ(RunCopyProc(f.ds, &c, &s, &room), kErrNone);
  EXPECT_EQ((*room)->cnt, 3);
  EXPECT_EQ(std::memcmp((*room)->str, "abc", 3), 0);
  LStrHandle small = reinterpret_cast<LStrHandle>(DSNewHClr(6));
  EXPECT_EQ(RunCopyProc(f.ds, &c, &s, &small), kErrArg) << "7 bytes into a handle of 6";
  EXPECT_EQ((*small)->cnt, 0);
  LStrHandle noString = nullptr, noRoom = nullptr;
  EXPECT_EQ(RunCopyProc(f.ds, &c, &noString, &room), kErrNone);
  EXPECT_EQ((*room)->cnt, 3);
  EXPECT_EQ(RunCopyProc(f.ds, &c, &s, &noRoom), kErrArg);
  for (LStrHandle h : {room, small}) DSDisposeHandle(reinterpret_cast<UHandle>(h));
  UHandle strings = DSNewHClr(12);
  *reinterpret_cast<int32 *>(*strings) = 2;
  reinterpret_cast<LStrHandle *>(*strings + 4)[0] = s;
  reinterpret_cast<LStrHandle *>(*strings + 4)[1] = copy;
  UHandle strings2 = nullptr;
  c.copyProc = 14;
  ASSERT_EQ(RunCopyProc(f.ds, &c, &strings, &strings2), kErrNone);
  ASSERT_NE(strings2, nullptr);
  EXPECT_EQ(*reinterpret_cast<int32 *>(*strings2), 2);
  LStrHandle second = reinterpret_cast<LStrHandle *>(*strings2 + 4)[1];
  EXPECT_EQ(std::memcmp((*second)->str, "abc", 3), 0);
  // An empty array leaves a null destination, its strings released.
  UHandle empty = DSNewHClr(4);
  ASSERT_EQ(CopyArrayOfLStrs(empty, &strings2), kErrNone);
  EXPECT_EQ(strings2, nullptr);
  EXPECT_EQ(CopyArrayOfLStrs(nullptr, &strings2), kErrArg);
  for (UHandle h : {empty, strings}) DSDisposeHandle(h);
  DSDisposeHandle(reinterpret_cast<UHandle>(s));
  DSDisposeHandle(reinterpret_cast<UHandle>(copy));

  // 9 array handle and 10 fixed-size array: two dimensions of 2 x 3 I16.
  c.dims = 2;
  c.elementSize = 2;
  c.firstElement = 8;
  UHandle array = DSNewHClr(8 + 12);
  int32 *sizes = reinterpret_cast<int32 *>(*array);
  sizes[0] = 2;
  sizes[1] = 3;
  (*array)[8 + 11] = 0x5A;
  UHandle arrayCopy = nullptr;
  c.copyProc = 9;
  ASSERT_EQ(RunCopyProc(f.ds, &c, &array, &arrayCopy), kErrNone);
  ASSERT_EQ(DSGetHandleSize(arrayCopy), 20);
  EXPECT_EQ((*arrayCopy)[19], 0x5A);
  c.copyProc = 10;
  std::memset(*arrayCopy, 0, 20);
  ASSERT_EQ(RunCopyProc(f.ds, &c, &array, &arrayCopy), kErrNone);
  EXPECT_EQ((*arrayCopy)[19], 0x5A);
  UHandle none = nullptr;
  EXPECT_EQ(RunCopyProc(f.ds, &c, &none, &arrayCopy), kErrNone) << "a null source copies nothing";
  EXPECT_EQ((*arrayCopy)[19], 0x5A);
  DSDisposeHandle(array);
  DSDisposeHandle(arrayCopy);

  // 8 path: a null path copies as the empty path.
  c.copyProc = 8;
  Path p = nullptr, pc = nullptr;
  EXPECT_EQ(RunCopyProc(f.ds, &c, &p, &pc), kErrNone);
  FDestroyPath(&pc);

  // 12 a byte, a word and a string, packed.
  uInt8 rec[9] = {7, 1, 2, 3, 4}, recCopy[9] = {};
  LStrHandle none12 = nullptr;
  std::memcpy(rec + 5, &none12, 4);
  c.copyProc = 12;
  ASSERT_EQ(RunCopyProc(f.ds, &c, rec, recCopy), kErrNone);
  EXPECT_EQ(std::memcmp(rec, recCopy, 5), 0);

  // 15 the code's own procedure at the code base plus its offset.
  DSField<uintptr_t>(f.ds, ZR_DS_CODE_WORD) = uintptr_t(&OwnCopyAt) - 0x40;
  c.copyProc = 15;
  c.ownCopy = 0x40;
  std::memset(to, 0, sizeof to);
  ASSERT_EQ(RunCopyProc(f.ds, &c, from, to), kErrNone);
  EXPECT_EQ(to[1], 2);
  EXPECT_EQ(to[2], 0);
}
// Copy procedure 11 copies with the controller's own measurement type: a
// time stamp (flavour 6, four 32-bit words) is copied whole, and a
// controller whose area the type map does not hold copies nothing.
TEST_F(DSLayoutTest, CopyProcedure11CopiesAMeasurementWithTheControllersType) {
  const tdb::Desc stamp = tdb::Measure(6, Cluster({Scalar(kI32), Scalar(kI32), Scalar(kI32), Scalar(kI32)}));
  const tdb::Bytes map =
      Cluster({Opaque(336, 4),
               Cluster({Cluster({Scalar(kI32), Scalar(kI32), Scalar(kI32)}), stamp, stamp, stamp, stamp, stamp})})
          .Native();
  UHandle typeMap = DSNewHandle(map.size());
  std::memcpy(*typeMap, map.data(), map.size());
  alignas(16) uInt8 ds[400] = {};
  DSField<UHandle>(ds, ZR_DS_TYPE_MAP) = typeMap;
  FPDCO c = {};
  c.typeIndex = 1;
  c.copyProc = 11;
  const uInt32 from[5] = {0x11111111, 0x22222222, 0x33333333, 0x44444444, 0x55555555};
  uInt32 to[5] = {};
  ASSERT_EQ(RunCopyProc(ds, &c, from, to), kErrNone);
  EXPECT_EQ(std::memcmp(from, to, 16), 0);
  EXPECT_EQ(to[4], 0u) << "no more than the time stamp";

  c.typeIndex = 2;  // beyond the type map
  std::memset(to, 0, sizeof to);
  EXPECT_NE(RunCopyProc(ds, &c, from, to), kErrNone);
  EXPECT_EQ(to[0], 0u);
  DSDisposeHandle(typeMap);
}

// The type map and the controller entries written by hand, byte by byte,
// rather than with the descriptor builder and the entry struct, so that a
// misreading of either form that the builder and the set-up share shows.
// A type map holds descriptors in memory: the stored fields (u16 total
// size, u8 type code, u8 flags, body) in the machine's byte order.
namespace handmade {
using Bytes = std::vector<uInt8>;

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const Bytes kI32 = {0x04, 0x00,  // size 4
                    0x03,        // code I32
                    0x00};       // flags
const Bytes kU8 = {0x04, 0x00, 0x05, 0x00};  // size 4, code U8, flags
const Bytes kString = {0x08, 0x00,               // size 8
                       0x30, 0x00,               // code String, flags
                       0xFF, 0xFF, 0xFF, 0xFF};  // length bound -1: variable
// Opaque blocks: size 10, code 0x63, flags, i32 byte count, i16 alignment.
const Bytes kHeaderBlock = {0x0A, 0x00, 0x63, 0x00, 0x50, 0x01, 0x00, 0x00, 0x04, 0x00};   // 336, 4
const Bytes kLayoutBlock = {0x0A, 0x00, 0x63, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x04, 0x00};   // 192, 4
const Bytes kOddLayoutBlock = {0x0A, 0x00, 0x63, 0x00, 0xC1, 0x00, 0x00, 0x00, 0x01, 0x00};  // 193, 1
const Bytes kTableBlock = {0x0A, 0x00, 0x63, 0x00, 0x78, 0x00, 0x00, 0x00, 0x04, 0x00};    // 120, 4
const Bytes kListsBlock = {0x0A, 0x00, 0x63, 0x00, 0x30, 0x00, 0x00, 0x00, 0x04, 0x00};    // 48, 4
const Bytes kBlock16 = {0x0A, 0x00, 0x63, 0x00, 0x10, 0x00, 0x00, 0x00, 0x04, 0x00};       // 16, 4
const Bytes kBlock44 = {0x0A, 0x00, 0x63, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x04, 0x00};       // 44, 4

// Clusters: size, code 0x50, flags, u16 element count, the elements.
// The transfer header: three I32 (size 18).
const Bytes kHeader = Join({{0x12, 0x00, 0x50, 0x00, 0x03, 0x00}, kI32, kI32, kI32});
// Transfer records: the header, then the value's five buffers.
const Bytes kI32Record = Join({{0x2C, 0x00, 0x50, 0x00, 0x06, 0x00}, kHeader, kI32, kI32, kI32, kI32, kI32});  // 44
const Bytes kStringRecord =
    Join({{0x40, 0x00, 0x50, 0x00, 0x06, 0x00}, kHeader, kString, kString, kString, kString, kString});  // 64
const Bytes kStringInHeaderRecord =
    Join({{0x30, 0x00, 0x50, 0x00, 0x06, 0x00}, {0x16, 0x00, 0x50, 0x00, 0x03, 0x00}, kString, kI32, kI32, kI32, kI32,
          kI32, kI32, kI32});  // 48, its header a string and two I32 (22)
const Bytes kStringAmongI32Record =
    Join({{0x30, 0x00, 0x50, 0x00, 0x06, 0x00}, kHeader, kI32, kI32, kString, kI32, kI32});  // 48
const Bytes kUntypedStringRecord =
    Join({{0x2A, 0x00, 0x50, 0x00, 0x03, 0x00}, kHeader, kString, kBlock16});  // 42: a string, then 16 bytes
// A record of bytes only, aligned to 1: twelve U8 as its header (54),
// then five U8 buffers.
const Bytes kByteRecord = Join({{0x50, 0x00, 0x50, 0x00, 0x06, 0x00},
                                {0x36, 0x00, 0x50, 0x00, 0x0C, 0x00},
                                kU8, kU8, kU8, kU8, kU8, kU8, kU8, kU8, kU8, kU8, kU8, kU8,
                                kU8, kU8, kU8, kU8, kU8});  // 80
// The lists' block as a string and 44 bytes (24).
const Bytes kListsOverString = Join({{0x18, 0x00, 0x50, 0x00, 0x02, 0x00}, kString, kBlock44});
// The parameter table's area: eleven I32 (50).
const Bytes kParamArea = Join({{0x32, 0x00, 0x50, 0x00, 0x0B, 0x00}, kI32, kI32, kI32, kI32, kI32, kI32, kI32, kI32,
                               kI32, kI32, kI32});

// A data-controller entry of 60 bytes, its fields at their byte positions.
Bytes Entry(int16 index, int8 connector, int32 typeIndex, uInt8 copyProc, uInt8 initByte, uInt8 indicator) {
  Bytes e(60, 0);
  e[0] = uInt8(index);  // i16 index in the panel's list
  e[1] = uInt8(uInt16(index) >> 8);
  // 2, u16 flags: none
  e[4] = initByte;           // copied into transfer-header byte 11
  e[7] = uInt8(connector);   // connector index
  // 8, i32 transfer-header offset: filled by the set-up
  for (int i = 0; i < 4; ++i) e[size_t(12 + i)] = uInt8(uInt32(typeIndex) >> (8 * i));  // i32 type index
  e[22] = indicator;  // indicator byte
  e[44] = copyProc;   // copy-procedure index
  return e;
}

int32 WordAt(const uInt8 *at) {
  return int32(uInt32(at[0]) | uInt32(at[1]) << 8 | uInt32(at[2]) << 16 | uInt32(at[3]) << 24);
}
uInt16 SizeWord(const Bytes &td) { return uInt16(td[0] | td[1] << 8); }
}  // namespace handmade

// Type maps and entries written by hand: sound records are set up with
// the offsets the element sizes and alignments give; each refusal comes
// from the fault its bytes hold.
TEST_F(DSLayoutTest, HandWrittenTypeMapsAndEntriesAreSetUpOrRefused) {
  using namespace handmade;
  // The map: a cluster of seven elements (header block, layout record,
  // two transfer records, controller table, lists' block, parameter area).
  const auto map = [](uInt16 size, const Bytes &second, const Bytes &lists) {
    return Join({{uInt8(size), uInt8(size >> 8), 0x50, 0x00, 0x07, 0x00}, kHeaderBlock, kLayoutBlock, kI32Record,
                 second, kTableBlock, lists, kParamArea});
  };
  const struct Case {
    const char *what;
    Bytes typeMap;
    int32 tableAt;          // the controller table's offset in the data space
    int32 secondTypeIndex;  // the second entry's type index
    uInt8 secondCopy;
    const char *message;    // null: set up
    bool listsHoldString;
  } cases[] = {
      {"two I32 records", map(0xB8, kI32Record, kListsBlock), kControllers, 3, 3, nullptr, false},
      {"a string record typed for all its buffers", map(0xCC, kStringRecord, kListsBlock), kControllers, 3, 7,
       nullptr, false},
      {"lists over a string", map(0xC6, kI32Record, kListsOverString), kControllers, 3, 3, nullptr, true},
      {"a string in the transfer header", map(0xBC, kStringInHeaderRecord, kListsBlock), kControllers, 3, 3,
       "data controller 1 of the data space has a transfer header that holds handles", false},
      {"a string among an I32's buffers", map(0xBC, kStringAmongI32Record, kListsBlock), kControllers, 3, 3,
       "data controller 1 of the data space has handles among its buffers", false},
      {"a string's buffers typed as bytes", map(0xB6, kUntypedStringRecord, kListsBlock), kControllers, 3, 0,
       "data controller 1 of the data space has a buffer its type map does not type as its value", false},
      {"a string record moved as four bytes", map(0xCC, kStringRecord, kListsBlock), kControllers, 3, 3,
       "data controller 1 of the data space names a copy routine that does not fit its value's type", false},
      {"an I32 record copied as a string handle", map(0xB8, kI32Record, kListsBlock), kControllers, 3, 7,
       "data controller 1 of the data space names a copy routine that does not fit its value's type", false},
      {"the record of the first entry", map(0xB8, kI32Record, kListsBlock), kControllers, 2, 3,
       "data controller 1 of the data space has the transfer record of an earlier data controller", false},
      // A layout block of 193 bytes puts the byte record at 529; the data
      // space is packed, so the I32 record follows at 546, the table at 578.
      {"a record off a 4-byte boundary",
       Join({{0xDC, 0x00, 0x50, 0x00, 0x07, 0x00}, kHeaderBlock, kOddLayoutBlock, kByteRecord, kI32Record, kTableBlock,
             kListsBlock, kParamArea}),
       578, 3, 3, "data controller 0 of the data space has a misaligned transfer record", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(SizeWord(c.typeMap), c.typeMap.size()) << "the map's size word";
    LayoutFixture f(2);
    f.vi.kind = kVIKindTopLevel;
    DSDisposeHandle(f.typeMap);
    f.typeMap = DSNewHandle(c.typeMap.size());
    ASSERT_NE(f.typeMap, nullptr);
    std::memcpy(*f.typeMap, c.typeMap.data(), c.typeMap.size());
    DSField<UHandle>(f.ds, ZR_DS_TYPE_MAP) = f.typeMap;
    std::memset(f.ds + kControllers, 0, 120);
    const Bytes entries =
        Join({Entry(0, 0, 2, 3, 1, 0), Entry(1, 1, c.secondTypeIndex, c.secondCopy, 0, 1)});
    std::memcpy(f.ds + c.tableAt, entries.data(), entries.size());
    UHandle text = nullptr;  // the string the lists' block holds
    if (c.listsHoldString) {
      text = DSNewHandle(4);
      ASSERT_NE(text, nullptr);
      DSField<UHandle>(f.ds, kLists) = text;
    }
    MgErr err = kErrNone;
    const std::string said = CaptureDebugOutput([&] { err = InitDSLayout(f.ds); });
    if (c.message) {
      EXPECT_EQ(err, kErrBadData);
      EXPECT_NE(said.find(c.message), std::string::npos) << said;
      EXPECT_EQ(DSControllerCount(f.ds), 0) << "the table is dropped";
      continue;
    }
    ASSERT_EQ(err, kErrNone) << said;
    const uInt8 *first = f.ds + kControllers, *second = first + 60;
    EXPECT_EQ(WordAt(first + 8), kArea0) << "transfer header";
    EXPECT_EQ(WordAt(first + 24), kArea0 + 12) << "data offset";
    EXPECT_EQ(WordAt(first + 16), 4) << "data size";
    EXPECT_EQ(WordAt(first + 28), kArea0 + 12 + 2 * 4) << "transfer buffer, multithreaded";
    EXPECT_EQ(f.ds[kArea0 + 11], 1) << "transfer-header byte 11 from entry byte 4";
    EXPECT_EQ(WordAt(second + 8), kArea1);
    EXPECT_EQ(WordAt(second + 24), kArea1 + 12);
    EXPECT_EQ(WordAt(second + 16), 4);
    EXPECT_EQ(DSField<uInt32 *>(f.ds, ZR_DS_PARAM_TABLE), reinterpret_cast<uInt32 *>(f.ds + kParams));
    if (text) {
      EXPECT_EQ(f.L(33), 0) << "no lists over the string";
      EXPECT_EQ(f.L(kLayoutRequired), 0);
      EXPECT_EQ(DSField<UHandle>(f.ds, kLists), text) << "the handle is not written over";
      DSDisposeHandle(text);
    } else {
      EXPECT_EQ(f.L(19), kLists);
      EXPECT_EQ(f.L(33), kLists + 28);
    }
  }
}
}  // namespace
