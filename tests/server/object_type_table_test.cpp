// The VI server's object type table: the entry of each object type (its
// panel class, flag bit 0 and icon id, as the table lists them), types
// listed once per panel class, and the types the table does not hold.
#include <gtest/gtest.h>

#include "zr/server.h"

namespace {

// Types whose flag bit 0 is clear: the application, the VI and the types
// that name no panel object references may address.
constexpr int kUnflagged[] = {1, 2, 52, 54, 56, 65, 69};

bool Unflagged(int type) {
  for (int t : kUnflagged)
    if (t == type) return true;
  return false;
}

TEST(ObjectTypeTableTest, EveryListedTypeHasItsEntry) {
  for (int type = 1; type <= 73; ++type) {
    SCOPED_TRACE(type);
    const ZRObjTypeEntry *entry = ZRObjTypeLookup(uInt16(type));
    if (type == 45) {
      EXPECT_EQ(entry, nullptr);
      EXPECT_EQ(ZRObjTypeKnown(uInt16(type)), 0);
      EXPECT_EQ(ZRObjTypeFlag(uInt16(type)), 0);
      continue;
    }
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->type, type);
    EXPECT_EQ(ZRObjTypeKnown(uInt16(type)), 1);
    EXPECT_EQ(ZRObjTypeFlag(uInt16(type)), Unflagged(type) ? 0 : 1);
  }
  for (int type : {0, 74, 0x7FFF, 0xFFFF}) {
    EXPECT_EQ(ZRObjTypeLookup(uInt16(type)), nullptr) << type;
    EXPECT_EQ(ZRObjTypeKnown(uInt16(type)), 0) << type;
  }
}

// A few rows read as the table writes them: {type, panel class, spare,
// flags, icon}; types 5 and 6 have a row per panel class, any of which
// the lookup may give.
TEST(ObjectTypeTableTest, RowsCarryTheirClassFlagsAndIcon) {
  const struct {
    int type, heapClass, spare, flags, icon;
  } rows[] = {
      {1, -1, 47, 0, 100},     {2, -1, 48, 0, 101},     {4, 9, 55, 1, 11001},     {31, 76, 82, 1, 11005},
      {44, 85, 144, 1, 11044}, {60, 223, 202, 1, 5555}, {65, 207, 211, 0, 21810}, {73, 306, 263, 1, 21812},
  };
  for (const auto &r : rows) {
    const ZRObjTypeEntry *entry = ZRObjTypeLookup(uInt16(r.type));
    ASSERT_NE(entry, nullptr) << r.type;
    EXPECT_EQ(entry->heapClass, r.heapClass) << r.type;
    EXPECT_EQ(entry->spare, r.spare) << r.type;
    EXPECT_EQ(int(entry->flags), r.flags) << r.type;
    EXPECT_EQ(entry->icon, r.icon) << r.type;
  }
  const ZRObjTypeEntry *labels = ZRObjTypeLookup(5);
  ASSERT_NE(labels, nullptr);
  EXPECT_TRUE(labels->heapClass == 10 || labels->heapClass == 149 || labels->heapClass == 13) << labels->heapClass;
  EXPECT_EQ(labels->icon, 11002);
  const ZRObjTypeEntry *controls = ZRObjTypeLookup(6);
  ASSERT_NE(controls, nullptr);
  EXPECT_TRUE(controls->heapClass == 77 || controls->heapClass == 97 || controls->heapClass == 100)
      << controls->heapClass;
  EXPECT_EQ(controls->icon, 11015);
}

}  // namespace
