// Reading one path of a path list.
#include <vector>

#include "tests/files/paths/path_fixture.h"

namespace {
using Bytes = std::vector<uInt8>;

// Writes the high byte first, so 3 becomes 0, 0, 0, 3.
void PutU32(Bytes &b, uInt32 v) {
  for (int shift : {24, 16, 8, 0}) b.push_back(uInt8(v >> shift));
}

// A list written straight from its definition: the count, then each flat
// path padded with zero bytes to a multiple of 4.
Bytes BuildList(const std::vector<Path> &paths) {
  Bytes list;
  PutU32(list, uInt32(paths.size()));
  for (Path p : paths) {
    // The first call only measures and the second fills. "C:\a" takes 8 + 4 + 2 + 2 = 16 bytes and
    // needs no padding, while "rel\bc" takes 19 and gets one zero byte. The count itself is 4
    // bytes, so padding the whole list also aligns each entry.
    Bytes flat(size_t(FFlattenPath(p, nullptr)));
    FFlattenPath(p, flat.data());
    list.insert(list.end(), flat.begin(), flat.end());
    while (list.size() % 4) list.push_back(0);
  }
  return list;
}

// Indexes start at 1, so with four entries both 0 and 5 are refused with 15. One output handle
// serves several reads in turn.
TEST_F(PathTest, PathListEntries) {
  Path a = ParsePath("C:\\a"), b = ParsePath("rel\\bc"), c = ParsePath("\\\\srv\\sh\\dir\\f.vi");
  const Bytes list = BuildList({a, nullptr, b, c});
  Path out = nullptr;
  ASSERT_EQ(FPathListGetIndPath(list.data(), int32(list.size()), 1, &out), 0);
  EXPECT_EQ(FPathCmp(out, a), 0);
  ASSERT_EQ(FPathListGetIndPath(list.data(), int32(list.size()), 3, &out), 0);
  EXPECT_EQ(FPathCmp(out, b), 0);
  ASSERT_EQ(FPathListGetIndPath(list.data(), int32(list.size()), 4, &out), 0);
  EXPECT_EQ(FPathCmp(out, c), 0);
  FDestroyPath(&out);
  // The variable was emptied just before, because a null flat path read into a held handle leaves
  // that handle's old path in place.
  ASSERT_EQ(FPathListGetIndPath(list.data(), int32(list.size()), 2, &out), 0);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(FPathListGetIndPath(list.data(), int32(list.size()), 0, &out), 15);
  EXPECT_EQ(FPathListGetIndPath(list.data(), int32(list.size()), 5, &out), 15);
  for (Path *p : {&a, &b, &c}) FDestroyPath(p);
}

TEST_F(PathTest, HostilePathLists) {
  Path a = ParsePath("C:\\a"), b = ParsePath("C:\\b");
  const Bytes good = BuildList({a, b});
  struct Row {
    const char *what;
    Bytes bytes;
    int32 index;
    MgErr result;
  };
  // With only a count present, index 1 of 9 still fails with 15, so the count alone is not
  // believed.
  std::vector<Row> rows = {
      {"too short for the count", {0, 0, 0}, 1, 74},
      {"count past the entries", Bytes{0, 0, 0, 9}, 1, 15},
      {"huge count, index past the bytes", Bytes{0xFF, 0xFF, 0xFF, 0xFF}, 1000000, 15},
  };
  Bytes cut = good;
  cut.erase(cut.end() - 3, cut.end());
  rows.push_back({"second entry cut short", cut, 2, 74});
  Bytes badMagic = good;
  // Entry 2 is requested but the damage is in entry 1: reaching an entry means checking the ones
  // before it.
  badMagic[4] = 'X';
  rows.push_back({"first entry without magic", badMagic, 2, 15});
  Bytes longFirst = good;
  // Offset 8 is the high byte of the first entry's body length, after the 4-byte count and the
  // magic.
  longFirst[4 + 4] = 0x7F;  // body length near 2^31
  rows.push_back({"first length past the list", longFirst, 2, 74});
  Bytes lengthSteps = good;
  // The body length grows from 8 to 12, so the walk lands at offset 24 instead of 20, where the
  // second entry has its length and not its magic.
  lengthSteps[4 + 7] = uInt8(lengthSteps[4 + 7] + 4);  // steps into the middle of the second entry
  rows.push_back({"first length misaligns the walk", lengthSteps, 2, 15});
  for (const Row &row : rows) {
    Path out = nullptr;
    EXPECT_EQ(FPathListGetIndPath(row.bytes.data(), int32(row.bytes.size()), row.index, &out), row.result)
        << row.what;
    EXPECT_EQ(out, nullptr) << row.what;
  }
  FDestroyPath(&a);
  FDestroyPath(&b);
}
}  // namespace
