// Parameter tables from a function type of connectors: the size words of
// a parameter block (direction bits and data size, checked against a
// function type written byte by byte), and the table a proxy data space
// lays out after its connector values.
#include <cstring>
#include <vector>

#include "fixtures/descriptor_builder.h"
#include "tests/exec/exec_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/memory.h"
#include "zr/vi.h"
#include "zr/vi_run_procs.h"

namespace {
// A function type of six terminals, native byte order: size 44, code 0xF0,
// terminal count 6, kind word 0, the terminal flag words, then six
// 4-byte scalar descriptors {size 4, code, flags 0}.
//   0 in (0x100), I32;  1 in place (0x200), DBL;  2 shared by 3, I32;
//   3 shares 2 (0x400 | 2), I32;  4 output, I32 (no data pointer);
//   5 output, I16.
const uInt8 kConnectors[] = {
    44,   0, 0xF0, 0,                                     // size, code, flags
    6,    0, 0,    0,                                     // terminal count, kind word
    0x00, 1, 0x00, 2, 0, 0, 0x02, 4, 0, 0, 0, 0,          // terminal flag words
    4,    0, 0x03, 0, 4, 0, 0x0A, 0, 4, 0, 0x03, 0,       // I32, DBL, I32
    4,    0, 0x03, 0, 4, 0, 0x03, 0, 4, 0, 0x02, 0,       // I32, I32, I16
};

TEST(PrepVIParamBlockTest, SizeWordsCarryDirectionAndDataSize) {
  uInt32 entries[12] = {};
  const uInt32 data = 0x1000;
  for (int32 i = 0; i < 6; ++i) entries[2 * i] = i == 4 ? 0 : data + uInt32(i);
  entries[2 * 4 + 1] = 0xDEAD;
  ASSERT_EQ(PrepVIParamBlock(entries, kConnectors), kErrNone);
  const uInt32 expected[6] = {0x20000004, 0x80000008, 0x80000004, 0x40000004, 0xDEAD, 0x40000002};
  for (int32 i = 0; i < 6; ++i) {
    EXPECT_EQ(entries[2 * i + 1], expected[i]) << "connector " << i;
    EXPECT_EQ(entries[2 * i], i == 4 ? 0u : data + uInt32(i)) << "data pointers are kept";
  }
}

TEST(PrepVIParamBlockTest, RefusesNullArgumentsAndOtherTypes) {
  uInt32 entries[2] = {0x1000, 7};
  const uInt8 cluster[] = {8, 0, 0x50, 0, 1, 0, 0, 0};
  EXPECT_EQ(PrepVIParamBlock(nullptr, kConnectors), kErrArg);
  EXPECT_EQ(PrepVIParamBlock(entries, nullptr), kErrArg);
  EXPECT_EQ(PrepVIParamBlock(entries, cluster), kErrArg);
  EXPECT_EQ(entries[1], 7u);
}

TEST(PrepVIParamBlockTest, ASizeOf28BitsOrMoreKeepsTheDirectionBits) {
  // One output terminal: a fixed block of 0x10000000 bytes.
  const tdb::Bytes fn = tdb::Function(0, {0}, {tdb::FixedBytes(0x10000000)}).Native();
  uInt32 entries[2] = {0x1000, 0};
  ASSERT_EQ(PrepVIParamBlock(entries, fn.data()), kErrNone);
  EXPECT_EQ(entries[1], 0x40000000u | 0x10000000u);
}

constexpr uint8_t kI32 = 0x03, kDBL = 0x0A;

// A proxy data space: header, three connector values (I32, DBL, I32),
// then the function type of the connectors; the handle has room for the
// table (7 + 2 x 3 words) after the values when asked.
struct ProxyFixture {
  VI vi;
  UHandle typeMap = nullptr;
  UHandle handle = nullptr;
  UPtr ds = nullptr;
  ProxyFixture(const std::vector<uint16_t> &flags, int32 room) {
    vi.kind = kVIKindProxyCaller;
    std::vector<tdb::Desc> terminals = {tdb::Scalar(kI32), tdb::Scalar(kDBL), tdb::Scalar(kI32)};
    terminals.resize(flags.size(), tdb::Scalar(kI32));
    const tdb::Bytes map = tdb::Cluster({tdb::Opaque(336, 4), tdb::Scalar(kI32), tdb::Scalar(kDBL),
                                         tdb::Scalar(kI32), tdb::Function(0, flags, terminals)})
                               .Native();
    typeMap = DSNewHandle(map.size());
    std::memcpy(*typeMap, map.data(), map.size());
    handle = DSNewHClr(size_t(room));
    ds = *handle;
    std::memcpy(ds + ZR_DS_TAG, "DATA", 4);
    DSField<UHandle>(ds, ZR_DS_TYPE_MAP) = typeMap;
    DSField<UHandle>(ds, ZR_DS_SELF_HANDLE) = handle;
    DSField<VI *>(ds, ZR_DS_VI) = &vi;
  }
  ~ProxyFixture() {
    DSDisposeHandle(handle);
    DSDisposeHandle(typeMap);
  }
  uInt32 Word(int32 at) { return DSField<uInt32>(ds, size_t(at)); }
};

class InitProxyDSTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureManagerCore(); }
};

// Values at 336 (I32), 340 (DBL), 348 (I32); the table at 352.
constexpr int32 kTableAt = 352, kRoom = kTableAt + 4 * (7 + 6);

TEST_F(InitProxyDSTest, PlacesTheTableAfterTheValuesWithDirections) {
  const struct {
    std::vector<uint16_t> flags;
    uInt32 pointers[3];  // offsets in the data space
    uInt32 sizes[3];
  } cases[] = {
      {{0x100, 0x200, 0}, {336, 340, 348}, {0, 0x80000000, 0x40000000}},
      {{0, 0x100, 0x400 | 0}, {336, 340, 336}, {0x80000000, 0, 0}},  // 2 shares 0
  };
  for (const auto &c : cases) {
    ProxyFixture f(c.flags, kRoom);
    ASSERT_EQ(InitProxyDS(f.ds), kErrNone);
    const uInt32 *table = DSField<uInt32 *>(f.ds, ZR_DS_PARAM_TABLE);
    ASSERT_EQ(table, reinterpret_cast<uInt32 *>(f.ds + kTableAt));
    EXPECT_EQ(f.Word(kTableAt + 4), uInt32(uintptr_t(&f.vi)));
    EXPECT_EQ(std::memcmp(f.ds + kTableAt + 20, "PTAB", 4), 0) << "the tag in machine order";
    for (int32 i = 0; i < 3; ++i) {
      EXPECT_EQ(f.Word(kTableAt + 28 + 8 * i), uInt32(uintptr_t(f.ds + c.pointers[i]))) << i;
      EXPECT_EQ(f.Word(kTableAt + 32 + 8 * i), c.sizes[i]) << i;
    }
    EXPECT_EQ(DSField<int32>(f.ds, ZR_DS_CONTROLLER_COUNT), 0);
    EXPECT_EQ(DSField<int32>(f.ds, ZR_DS_ELEMENT_COUNT), 0);
    EXPECT_EQ(DSRootElement(f.ds)->index, 1);
    EXPECT_EQ(DSRootElement(f.ds)->dataSpace, f.ds);
    EXPECT_EQ(DSEntryRecord(f.ds)->entry.index, 2);
    EXPECT_EQ(DSEntryRecord(f.ds)->entry.fireCount, 1);

    // Once per data space.
    DSField<uInt32>(f.ds, kTableAt + 32) = 0x1234;
    EXPECT_EQ(InitProxyDS(f.ds), kErrNone);
    EXPECT_EQ(f.Word(kTableAt + 32), 0x1234u);
  }
}

TEST_F(InitProxyDSTest, RefusesATableWithoutRoomOrConnectors) {
  {
    ProxyFixture f({0, 0, 0}, kRoom - 4);
    const std::string out = CaptureDebugOutput([&] { EXPECT_EQ(InitProxyDS(f.ds), kErrArg); });
    EXPECT_NE(out.find("no room for the proxy's parameter table"), std::string::npos) << out;
    EXPECT_EQ(DSField<uInt32 *>(f.ds, ZR_DS_PARAM_TABLE), nullptr);
    EXPECT_EQ(f.ds[ZR_DS_BUFFERS_READY], 0) << "not marked done";
    for (int32 at = kTableAt; at < kRoom - 4; at += 4) EXPECT_EQ(f.Word(at), 0u) << "nothing written";
  }
  {
    ProxyFixture f({0, 0}, kRoom);  // two connectors for three values
    EXPECT_EQ(InitProxyDS(f.ds), kErrArg);
    EXPECT_EQ(DSField<uInt32 *>(f.ds, ZR_DS_PARAM_TABLE), nullptr);
  }
}
}  // namespace
