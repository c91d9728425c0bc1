// Sorting string lists and removing repeated strings in place.
#include <cstring>
#include <string>
#include <vector>

#include "tests/manager/strings/strings_fixture.h"

namespace string_list_order_test {

// Sorts packed string lists and strips repeats from them, both in place in an AZ handle. A list is
// a 4-byte count followed by Pascal strings with no gaps; ListOf builds one and Items reads it
// back.
UHandle ListOf(const std::vector<std::string> &items) {
  std::string bytes(4, '\0');
  const int32 count = int32(items.size());
  memcpy(bytes.data(), &count, 4);
  for (const std::string &item : items) bytes += char(item.size()) + item;
  UHandle list = AZNewHandle(bytes.size());
  memcpy(*list, bytes.data(), bytes.size());
  return list;
}

std::vector<std::string> Items(UHandle list) {
  std::vector<std::string> items;
  int32 count;
  memcpy(&count, *list, 4);
  const uInt8 *at = *list + 4;
  for (int32 i = 0; i < count; ++i, at += 1 + at[0]) items.emplace_back(reinterpret_cast<const char *>(at + 1), at[0]);
  // The walk steps over a length byte and its text each time, so it must end exactly at the
  // handle's size.
  EXPECT_EQ(AZGetHandleSize(list), at - *list) << "the handle holds the list exactly";
  return items;
}

TEST_F(StringsTest, ListsSortAndLoseRepeatedStrings) {
  const struct {
    std::vector<std::string> list, sorted, unique;
  } rows[] = {
      {{}, {}, {}},
      {{"b"}, {"b"}, {"b"}},
      {{"b", "a", "c"}, {"a", "b", "c"}, {"b", "a", "c"}},
      {{"ab", "a", "", "abc"}, {"", "a", "ab", "abc"}, {"ab", "a", "", "abc"}},
      {{"x", "y", "x", "x", "y"}, {"x", "x", "x", "y", "y"}, {"x", "y"}},
      {{"B", "a", "b"}, {"B", "a", "b"}, {"B", "a", "b"}},  // case counts
  };
  // Each call gets a freshly built list because it changes its input. Removing repeats keeps the
  // first of each string in the original order: x y x x y becomes x y.
  for (const auto &row : rows) {
    UHandle list = ListOf(row.list);
    CPStrSort(list);
    EXPECT_EQ(Items(list), row.sorted);
    AZDisposeHandle(list);
    list = ListOf(row.list);
    CPStrRemoveDuplicates(list);
    EXPECT_EQ(Items(list), row.unique);
    AZDisposeHandle(list);
  }
}

}  // namespace string_list_order_test
