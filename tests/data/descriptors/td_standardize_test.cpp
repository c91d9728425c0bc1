// Byte order of stored descriptors: machine order to stored and back over
// every type code, stored bytes written by hand, the layouts of older
// versions (no bound words, a DAQ kind word left in machine order), the
// mutation-version entry points, damaged descriptors refused unchanged
// without a read past their bytes, and flattened descriptors of versions
// whose strings have no bound word.
#include <string>
#include <vector>

#include "tests/data/data_fixture.h"
#include "tests/support/guarded_buffer.h"
#include "zr/flatten.h"
#include "zr/output_buf.h"
#include "zr/streams.h"
#include "zr/type_mutation.h"

namespace {

using namespace tdb;
using TDStandardizeTest = DataTest;

constexpr uInt32 kNow = kCurrentTDVersion;

// Sets the mutation version for one test and puts it back.
class MutationVersionScope {
 public:
  explicit MutationVersionScope(uInt32 version) : previous_(SetMutationVersion(version)) {}
  ~MutationVersionScope() { SetMutationVersion(previous_); }

 private:
  uInt32 previous_;
};

// One descriptor of each code and of each refnum payload form, with names
// and nesting where the code allows them.
std::vector<Desc> TdStandardizeEveryCode() {
  std::vector<Desc> all;
  for (uint8_t code = 0; code <= 0x0E; ++code) all.push_back(Scalar(code));
  // Item names of 2 + 3 bytes leave the body odd, so it ends in a pad byte.
  all.push_back(Enum(0x15, {"a", "bc"}));
  all.push_back(Enum(0x16, {"ab", "c", "de"}).Name("e"));
  all.push_back(Enum(0x17, {}));
  for (uint8_t code = 0x19; code <= 0x1E; ++code) all.push_back(Unit(code, {{1, 2}, {-3, 0x0102}}));
  all.push_back(Scalar(0x20));
  all.push_back(Scalar(0x21).Name("flag"));
  all.push_back(Str(0x00000102));
  all.push_back(Str(FixedBound(7), 0x32));
  all.push_back(Str(-1, 0x33));
  all.push_back(Str(5, 0x3F).Name("sub"));
  all.push_back(Handle(0x0102));
  all.push_back(Scalar(0x34));
  all.push_back(Scalar(0x35));
  all.push_back(DAQ(0x00010203, 0x0B));
  all.push_back(Array({-1}, Scalar(0x03)));
  all.push_back(Array({0x01020304, 2, 3}, Cluster({Scalar(0x02), Str()}), 0x41));
  all.push_back(Array({-1, -1}, Scalar(0x0A), 0x4F));
  all.push_back(Cluster({Scalar(0x03), Cluster({Str().Name("s"), Array({-1}, Cluster({Scalar(0x05)}))})}).Name("c"));
  all.push_back(Union({Scalar(0x03), Scalar(0x0A)}));
  all.push_back(Scalar(0x53));
  all.push_back(Measure(3, Cluster({Scalar(0x0A), Array({-1}, Scalar(0x0A))})));
  all.push_back(FixedBytes(0x00000102));
  all.push_back(Wrap(0x61, Scalar(0x03)));
  all.push_back(Wrap(0x62, Str()));
  all.push_back(Opaque(0x00000102, 4));
  all.push_back(Optional({}));
  all.push_back(Optional({Scalar(0x06)}));
  all.push_back(RefnumCarrying(1, Cluster({Scalar(0x03)})));
  all.push_back(RefnumString(7, "Automation.Class"));
  all.push_back(RefnumObject(2, Function(0x0102, {0x0304}, {Scalar(0x03)})));
  all.push_back(RefnumObject(66, Scalar(0x03)).Name("r"));
  all.push_back(RefnumCarrying(17, Str()));
  all.push_back(RefnumCarrying(18, Scalar(0x0A)));
  const std::string second = "second";
  all.push_back(RefnumGeneric(20, "Class", &second));
  all.push_back(RefnumList({Scalar(0x03), RefnumCarrying(25, Scalar(0x0A))}));
  all.push_back(RefnumCarrying(25, Array({-1}, Scalar(0x03))));
  all.push_back(Scalar(0x80));
  all.push_back(Wrap(0x83, Scalar(0x03)));
  for (uint16_t kind = 1; kind <= 3; ++kind) all.push_back(ExtObject(kind));
  all.push_back(Function(0x0001, {0x0102, 0x0304}, {Scalar(0x03), Str()}));
  all.push_back(NamedType(0x01020304, "typedef.ctl", Cluster({Scalar(0x03)})).Name("n"));
  all.push_back(Scalar(0xF2));
  return all;
}

TEST_F(TDStandardizeTest, EveryCodeRoundTripsThroughTheStoredForm) {
  for (const Desc &d : TdStandardizeEveryCode()) {
    const Bytes native = d.Native(), stored = d.Stored();
    SCOPED_TRACE(testing::PrintToString(stored));
    Bytes bytes = native;
    ASSERT_EQ(TDStandardizeFlat(bytes.data(), 1, kNow), kErrNone);
    EXPECT_EQ(bytes, stored);
    EXPECT_EQ(TDValidate(bytes.data(), int32(bytes.size()), true), kErrNone);
    int32 size = 0;
    ASSERT_EQ(TDStandardizeWithin(bytes.data(), int32(bytes.size()), 0, kNow, &size), kErrNone);
    EXPECT_EQ(bytes, native);
    EXPECT_EQ(size, int32(native.size()));
  }
}

// A top-level cluster past 0xFFFF bytes stores 0xFFFF as its size; its
// elements say where it ends, within the length given or the caller's
// block.
TEST_F(TDStandardizeTest, SaturatedTopLevelClusterRoundTrips) {
  std::vector<Desc> elements(2, Enum(0x16, std::vector<std::string>(150, std::string(250, 'x'))));
  elements.push_back(Array({-1}, Str()));
  const Desc big = Cluster(elements);
  const Bytes native = big.Native(), stored = big.Stored();
  ASSERT_GT(native.size(), 0xFFFFu);
  GuardedBuffer exact(native, native.size());
  int32 size = 0;
  ASSERT_EQ(TDStandardizeWithin(exact.data(), int32(native.size()), 1, kNow, &size), kErrNone);
  EXPECT_EQ(size, int32(native.size()));
  EXPECT_EQ(Bytes(exact.data(), exact.end()), stored);
  ASSERT_EQ(TDStandardizeFlat(exact.data(), 0, kNow), kErrNone);
  EXPECT_EQ(Bytes(exact.data(), exact.end()), native);
  // One byte short of its elements it is refused.
  GuardedBuffer shorter(stored, stored.size() - 2);
  EXPECT_EQ(TDStandardizeWithin(shorter.data(), int32(stored.size()) - 2, 0, kNow, nullptr), kErrFlatTooShort);
}

// Stored bytes written from the format: size, then the type word
// {flags, code}, then the body's fields big-endian; names are bytes.
TEST_F(TDStandardizeTest, GoldenStoredBytes) {
  const struct {
    const char *what;
    Bytes native, stored;
  } rows[] = {
      {"I32", {0x04, 0, 0x03, 0}, {0, 0x04, 0, 0x03}},
      {"cluster of I32 and DBL: six words swapped",
       {0x0E, 0, 0x50, 0, 2, 0, 4, 0, 0x03, 0, 4, 0, 0x0A, 0},
       {0, 0x0E, 0, 0x50, 0, 2, 0, 4, 0, 0x03, 0, 4, 0, 0x0A}},
      {"named variable string", {0x0C, 0, 0x30, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 2, 'a', 'b', 0},
       {0, 0x0C, 0x40, 0x30, 0xFF, 0xFF, 0xFF, 0xFF, 2, 'a', 'b', 0}},
      {"path of bound 5", {0x08, 0, 0x32, 0, 5, 0, 0, 0}, {0, 0x08, 0, 0x32, 0, 0, 0, 5}},
      {"DAQ channel of kind 11", {0x0A, 0, 0x37, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x0B, 0},
       {0, 0x0A, 0, 0x37, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0x0B}},
      {"1-D array of I16", {0x0E, 0, 0x40, 0, 1, 0, 3, 0, 0, 0, 4, 0, 0x02, 0},
       {0, 0x0E, 0, 0x40, 0, 1, 0, 0, 0, 3, 0, 4, 0, 0x02}},
      {"EB of items a, bc with its pad byte", {0x0C, 0, 0x15, 0, 2, 0, 1, 'a', 2, 'b', 'c', 0},
       {0, 0x0C, 0, 0x15, 0, 2, 1, 'a', 2, 'b', 'c', 0}},
      {"carrying refnum", {0x0A, 0, 0x70, 0, 1, 0, 4, 0, 0x03, 0}, {0, 0x0A, 0, 0x70, 0, 1, 0, 4, 0, 0x03}},
      {"function type", {0x0E, 0, 0xF0, 0, 1, 0, 2, 1, 4, 3, 4, 0, 0x03, 0},
       {0, 0x0E, 0, 0xF0, 0, 1, 1, 2, 3, 4, 0, 4, 0, 0x03}},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    Bytes bytes = row.native;
    ASSERT_EQ(TDStandardize(bytes.data(), 1), kErrNone);
    EXPECT_EQ(bytes, row.stored);
    ASSERT_EQ(TDStandardize(bytes.data(), 0), kErrNone);
    EXPECT_EQ(bytes, row.native);
  }
  // The builder lays out the same bytes.
  EXPECT_EQ(Cluster({Scalar(0x03), Scalar(0x0A)}).Stored(), rows[1].stored);
  EXPECT_EQ(Enum(0x15, {"a", "bc"}).Stored(), rows[6].stored);
}

// Before 0x04502005 strings, paths and sub-strings have no bound word (a
// name follows the header at once); before 0x07006054 the DAQ kind word
// is kept in machine order.
TEST_F(TDStandardizeTest, OlderLayouts) {
  const struct {
    const char *what;
    uInt32 version;
    Bytes native, stored;
  } rows[] = {
      {"string without a bound", 0x04502004, {0x04, 0, 0x30, 0}, {0, 0x04, 0, 0x30}},
      {"named path without a bound", 0x04502004, {0x08, 0, 0x32, 0x40, 3, 'a', 'b', 'c'},
       {0, 0x08, 0x40, 0x32, 3, 'a', 'b', 'c'}},
      {"cluster of a sub-string and a 0x33 without bounds", 0x04502004,
       {0x0E, 0, 0x50, 0, 2, 0, 4, 0, 0x3F, 0, 4, 0, 0x33, 0},
       {0, 0x0E, 0, 0x50, 0, 2, 0, 4, 0, 0x3F, 0, 4, 0, 0x33}},
      {"fixed bytes keep their count", 0x04502004, {0x08, 0, 0x60, 0, 2, 1, 0, 0}, {0, 0x08, 0, 0x60, 0, 0, 1, 2}},
      {"DAQ channel without bound or kind", 0x04502004, {0x04, 0, 0x37, 0}, {0, 0x04, 0, 0x37}},
      {"string with its bound", 0x04502005, {0x08, 0, 0x30, 0, 2, 1, 0, 0}, {0, 0x08, 0, 0x30, 0, 0, 1, 2}},
      {"DAQ channel without a kind word", 0x06006011, {0x08, 0, 0x37, 0, 2, 1, 0, 0},
       {0, 0x08, 0, 0x37, 0, 0, 1, 2}},
      {"DAQ kind word in machine order", 0x06006012, {0x0A, 0, 0x37, 0, 2, 1, 0, 0, 0x0B, 0},
       {0, 0x0A, 0, 0x37, 0, 0, 1, 2, 0x0B, 0}},
      {"DAQ kind word in machine order, last such version", 0x07006053, {0x0A, 0, 0x37, 0, 2, 1, 0, 0, 0x0B, 0},
       {0, 0x0A, 0, 0x37, 0, 0, 1, 2, 0x0B, 0}},
      {"DAQ kind word big-endian", 0x07006054, {0x0A, 0, 0x37, 0, 2, 1, 0, 0, 0x0B, 0},
       {0, 0x0A, 0, 0x37, 0, 0, 1, 2, 0, 0x0B}},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    Bytes bytes = row.native;
    ASSERT_EQ(TDStandardizeFlat(bytes.data(), 1, row.version), kErrNone);
    EXPECT_EQ(bytes, row.stored);
    ASSERT_EQ(TDStandardizeFlat(bytes.data(), 0, row.version), kErrNone);
    EXPECT_EQ(bytes, row.native);
  }
  // Read by the current layout, a string without a bound does not fit.
  Bytes old = {0, 0x04, 0, 0x30};
  EXPECT_EQ(TDStandardizeFlat(old.data(), 0, kNow), kErrFlatTooShort);
}

// TDStandardize and TDStandardizeMutate follow the mutation version, the
// version of the VI being loaded.
TEST_F(TDStandardizeTest, MutationVersionChoosesTheLayout) {
  const Bytes stored = {0, 0x08, 0x40, 0x30, 3, 'a', 'b', 'c'};  // named string without a bound
  {
    MutationVersionScope scope(0x04502004);
    Bytes bytes = stored;
    ASSERT_EQ(TDStandardize(bytes.data(), 0), kErrNone);
    EXPECT_EQ(bytes, (Bytes{0x08, 0, 0x30, 0x40, 3, 'a', 'b', 'c'}));
    Bytes again = stored;
    std::string said = CaptureDebugOutput([&] { EXPECT_EQ(TDStandardizeMutate(again.data(), 0, 1, 1), kErrNone); });
    EXPECT_EQ(said.find("error calculating mutation in TDStandardizeMutate"), std::string::npos) << said;
    EXPECT_EQ(again, bytes);
    // Flags that do not match the version are reported; the version rules.
    for (const auto &[needs, oldLayout] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{0, 0}}) {
      Bytes other = stored;
      said = CaptureDebugOutput([&] { EXPECT_EQ(TDStandardizeMutate(other.data(), 0, needs, oldLayout), kErrNone); });
      EXPECT_NE(said.find("error calculating mutation in TDStandardizeMutate"), std::string::npos) << needs << oldLayout;
      EXPECT_EQ(other, bytes);
    }
  }
  {
    MutationVersionScope scope(0x06002000);
    Bytes bytes = {0x08, 0, 0x30, 0, 2, 1, 0, 0};
    const std::string said = CaptureDebugOutput([&] { EXPECT_EQ(TDStandardizeMutate(bytes.data(), 1, 1, 0), kErrNone); });
    EXPECT_EQ(said.find("error calculating mutation"), std::string::npos) << said;
    EXPECT_EQ(bytes, (Bytes{0, 0x08, 0, 0x30, 0, 0, 1, 2}));
  }
  Bytes current = {0x08, 0, 0x30, 0, 2, 1, 0, 0};
  const std::string said = CaptureDebugOutput([&] { EXPECT_EQ(TDStandardizeMutate(current.data(), 1, 0, 0), kErrNone); });
  EXPECT_EQ(said.find("error calculating mutation"), std::string::npos) << said;
}

// Damaged descriptors, written as 16-bit words (the type word is flags
// << 8 | code) and laid out in either order. Each must give 116, leave
// its bytes as they were and read nothing past them.
TEST_F(TDStandardizeTest, DamagedDescriptorsAreRefusedUnchanged) {
  using Words = std::vector<uint16_t>;
  Words deep = {4, 0x03};
  for (int i = 0; i < 70; ++i) {
    Words outer = {0, 0x50, 1};
    outer.insert(outer.end(), deep.begin(), deep.end());
    outer[0] = uint16_t(2 * outer.size());
    deep = outer;
  }
  const struct {
    const char *what;
    Words words;
    uInt32 version;
  } rows[] = {
      {"size 0", {0, 0x50}, kNow},
      {"size below 4", {2, 0x03}, kNow},
      {"odd size", {0x0107, 0x03, 0, 0}, kNow},
      {"size past the bytes", {12, 0x03, 0}, kNow},
      {"nested size 0", {10, 0x50, 1, 0, 0x03}, kNow},
      {"nested size odd", {10, 0x50, 1, 0x0103, 0x03}, kNow},
      {"nested size past its parent", {10, 0x50, 1, 8, 0x03}, kNow},
      {"count past the cluster", {10, 0x50, 9, 4, 0x03}, kNow},
      {"nested saturated cluster", {12, 0x50, 1, 0xFFFF, 0x50, 0}, kNow},
      {"saturated non-cluster", {0xFFFF, 0x40, 1, 0xFFFF, 0xFFFF, 4, 0x03}, kNow},
      {"saturated cluster with a name", {0xFFFF, 0x4050, 0, 0x0161}, kNow},
      {"saturated cluster whose elements run past", {0xFFFF, 0x50, 3, 4, 0x03, 4, 0x0A}, kNow},
      {"nesting too deep", deep, kNow},
      {"array dimensions past it", {10, 0x40, 2, 0xFFFF, 0xFFFF}, kNow},
      {"array of too many dimensions", {12, 0x40, 0x3E8, 4, 0x03, 0}, kNow},
      {"array without its element", {10, 0x40, 1, 0xFFFF, 0xFFFF}, kNow},
      {"enum without its count", {4, 0x15}, kNow},
      {"unit terms past it", {10, 0x1A, 2, 1, 2}, kNow},
      {"string without its bound", {6, 0x30, 0xFFFF}, kNow},
      {"DAQ channel without its kind", {8, 0x37, 0xFFFF, 0xFFFF}, kNow},
      {"fixed bytes without a count", {6, 0x60, 1}, kNow},
      {"opaque block without its alignment", {8, 0x63, 0, 1}, kNow},
      {"external object of kind 9", {6, 0x84, 9}, kNow},
      {"external object of kind 0", {6, 0x84, 0}, kNow},
      {"function type with terminals past it", {10, 0xF0, 9, 0, 0}, kNow},
      {"named type too short", {8, 0xF1, 0, 0}, kNow},
      {"named type whose file name runs past", {12, 0xF1, 0, 0, 0x2020, 0}, kNow},
      {"named type without its inner descriptor", {10, 0xF1, 0, 0, 0}, kNow},
      {"refnum without its kind", {4, 0x70}, kNow},
      {"carrying refnum without its descriptor", {8, 0x70, 1, 4}, kNow},
      {"object refnum without its descriptor", {8, 0x70, 8, 2}, kNow},
      {"element-list block below 4", {14, 0x70, 23, 2, 1, 4, 0x03}, kNow},
      {"element-list block past the refnum", {14, 0x70, 23, 40, 1, 4, 0x03}, kNow},
      {"element-list count past its block", {14, 0x70, 23, 8, 2, 4, 0x03}, kNow},
      {"measure without its inner descriptor", {6, 0x54, 3}, kNow},
      {"wrapper without its inner descriptor", {6, 0x61, 0}, kNow},
      {"optional without its element", {6, 0x64, 1}, kNow},
      {"old string's name is no bound", {6, 0x30, 0x0161}, 0x04502005},
      {"DAQ channel of the big-endian kind too short", {8, 0x37, 0xFFFF, 0xFFFF}, 0x07006054},
  };
  for (const auto &row : rows) {
    for (int32 direction : {0, 1}) {
      SCOPED_TRACE(std::string(row.what) + (direction ? " (to stored)" : " (from stored)"));
      Bytes bytes;
      for (uint16_t w : row.words) {
        // Stored order is big-endian; machine order little-endian.
        bytes.push_back(uint8_t(direction ? w : w >> 8));
        bytes.push_back(uint8_t(direction ? w >> 8 : w));
      }
      GuardedBuffer buffer(bytes, bytes.size());
      EXPECT_EQ(TDStandardizeWithin(buffer.data(), int32(bytes.size()), direction, row.version, nullptr),
                kErrFlatTooShort);
      EXPECT_EQ(Bytes(buffer.data(), buffer.end()), bytes);
      // The size-word form too, where the size word lies inside the bytes.
      const int32 declared = row.words[0];
      if (declared != 0xFFFF && declared <= int32(bytes.size())) {
        EXPECT_EQ(TDStandardizeFlat(buffer.data(), direction, row.version), kErrFlatTooShort);
        EXPECT_EQ(Bytes(buffer.data(), buffer.end()), bytes);
      }
    }
  }
  Bytes kind9 = {0, 6, 0, 0x84, 0, 9};
  const std::string said = CaptureDebugOutput([&] { EXPECT_EQ(TDStandardize(kind9.data(), 0), kErrFlatTooShort); });
  EXPECT_NE(said.find("Invalid ExtDataTypeKind(9)"), std::string::npos) << said;
  EXPECT_EQ(TDStandardize(nullptr, 0), kErrArg);
}

// Flattened descriptors of versions whose strings have no bound word are
// written and read through the older layout.
TEST_F(TDStandardizeTest, FlattenedDescriptorsOfOldestVersions) {
  const Bytes current = Cluster({Str().Name("s"), Scalar(0x21), DAQ(-1, 1)}).Native();
  struct Case {
    uInt32 version;
    Bytes stored;
  };
  const Case cases[] = {
      // {cluster of 3: string named "s" without a bound, a 16-bit Boolean,
      // a DAQ channel without bound or kind}
      {0x04502003, {0, 0x14, 0, 0x50, 0, 3, 0, 0x06, 0x40, 0x30, 1, 's', 0, 0x04, 0, 0x20, 0, 0x04, 0, 0x37}},
      // bound words, and the DAQ kind word in machine order
      {0x07006053, {0, 0x1E, 0, 0x50, 0, 3, 0, 0x0A, 0x40, 0x30, 0xFF, 0xFF, 0xFF, 0xFF, 1, 's',
                    0, 0x04, 0, 0x21, 0, 0x0A, 0, 0x37, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.version));
    std::vector<uInt8> out(c.stored.size());
    StaticOutputBuf sink(out.data(), int32(out.size()));
    ZRDataWriter writer(&sink, c.version, &kBigEndianizer);
    EXPECT_EQ(writer.WriteTD(current.data()), int32(c.stored.size()));
    EXPECT_EQ(out, c.stored);
    MemInputBuf source(c.stored.data(), int32(c.stored.size()));
    ZRDataReader reader(&source, c.version, 0, &kBigEndianizer);
    TypeDesc *back = reader.ReadTD();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Bytes(back, back + TDSize(back)), current);
    DSDisposePtr(back);
  }
  // A damaged old descriptor is refused by the byte-order walk.
  const Bytes damaged = {0, 0x0A, 0, 0x50, 0, 2, 0, 0x04, 0, 0x30};
  MemInputBuf source(damaged.data(), int32(damaged.size()));
  ZRDataReader reader(&source, 0x04502003, 0, &kBigEndianizer);
  EXPECT_EQ(reader.ReadTD(), nullptr);
}

}  // namespace
