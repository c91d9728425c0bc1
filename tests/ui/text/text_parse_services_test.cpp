// The two parsing services of the text engine: matching a name of a list
// at a position of a text, and date-and-time field records where -1 marks
// an unset field.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/engine_setup.h"
#include "zr/memory.h"
#include "zr/sub_string.h"
#include "zr/time.h"
#include "zr/ui_services.h"

namespace text_parse_services_test {

// Owns the handles in names: the list is filled by Names and freed in TearDown, so a test never
// disposes a name itself.
class NameListTest : public testing::Test {
 protected:
  void SetUp() override { EnsureManagerCore(); }
  void TearDown() override {
    for (LStrHandle name : names)
      if (name) DSDisposeHandle(reinterpret_cast<UHandle>(name));
  }
  // The list; "" stands for a null handle when null is set.
  void Names(const std::vector<std::string> &texts, bool emptyIsNull = false) {
    // Names are appended, so a second call in one test keeps the earlier entries at their indexes.
    for (const std::string &text : texts) {
      if (emptyIsNull && text.empty()) {
        names.push_back(nullptr);
        continue;
      }
      // A name is an int32 count followed by its characters without a terminator, hence the 4
      // extra bytes.
      auto name = reinterpret_cast<LStrHandle>(DSNewHandle(4 + text.size()));
      (**name).cnt = int32(text.size());
      std::memcpy((**name).str, text.data(), text.size());
      names.push_back(name);
    }
  }
  std::vector<LStrHandle> names;
};

TEST_F(NameListTest, TheFirstNameTheTextBeginsWithWins) {
  Names({"Jan", "January", "Feb", "Mar"});
  const struct {
    const char *what;
    std::string text;
    int32 offset, want, offsetAfter;
  } rows[] = {
      {"first of two that agree", "January 5", 0, 0, 3},
      {"ignoring case, at an offset", "5 FEB", 2, 2, 5},
      {"no name", "Apr", 0, -1, 0},
      {"a name cut by the text's end compares what remains", "xMa", 1, 3, 3},
      {"nothing remains", "Mar", 3, -1, 3},
  };
  // "January 5" stops at index 0 because "Jan" comes before "January" in the list, and the offset
  // moves by 3. In "xMa" from offset 1 only "Ma" remains; it agrees with the start of "Mar", so
  // the offset becomes 1 + 2 = 3.
  for (const auto &row : rows) {
    int32 offset = row.offset;
    EXPECT_EQ(
        TMatchNameList(names.data(), int32(names.size()), ZRStrSpan(row.text.data(), int32(row.text.size())), &offset),
        row.want)
        << row.what;
    EXPECT_EQ(offset, row.offsetAfter) << row.what;
  }
}

TEST_F(NameListTest, NullNamesAreSkippedAndAnEmptyNameMatchesAtOnce) {
  Names({"", "pm", ""}, true);
  int32 offset = 0;
  const std::string text = "PM";
  // Only the null and "pm" are passed; the result 1 shows that a skipped null still counts as an
  // index.
  EXPECT_EQ(TMatchNameList(names.data(), 2, ZRStrSpan(text.data(), 2), &offset), 1);
  EXPECT_EQ(offset, 2);
  std::vector<std::string> empty = {""};
  // This empty name is a real handle with a count of 0, added as the fourth entry and passed alone
  // below.
  Names(empty);
  offset = 0;
  EXPECT_EQ(TMatchNameList(&names.back(), 1, ZRStrSpan(text.data(), 2), &offset), 0);
  EXPECT_EQ(offset, 0);
}

TEST(DateFieldsTest, ClearUnsetsAllFieldsAndMergeCopiesOnlySetOnes) {
  LocalTimeFields target;
  // A fill other than -1 exposes any field the clear misses.
  std::memset(&target, 0x55, sizeof target);
  DateFieldsClear(&target);
  const int32 *fields = reinterpret_cast<const int32 *>(&target);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(fields[i], -1) << i;

  LocalTimeFields source;
  DateFieldsClear(&source);
  EXPECT_EQ(DateFieldsMerge(&target, &source), 0) << "nothing set, nothing copied";
  source.hour = 13;
  // Zero is a set value, since only -1 means unset, so dst must be copied.
  source.dst = 0;
  target.year = 2024;
  EXPECT_EQ(DateFieldsMerge(&target, &source), 1);
  EXPECT_EQ(target.hour, 13);
  EXPECT_EQ(target.dst, 0);
  EXPECT_EQ(target.year, 2024) << "an unset source field leaves the target's";
  EXPECT_EQ(target.minute, -1);
}

}  // namespace text_parse_services_test
