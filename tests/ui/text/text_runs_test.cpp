// Finding the style run of a byte offset in a live record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/debug_capture.h"
#include "tests/support/engine_setup.h"
#include "zr/memory.h"
#include "zr/text_record.h"

namespace text_runs_test {

// A live record (machine order) with runs starting at the given offsets;
// fonts and colours number the runs so that each run is recognisable.
UHandle RecordWithRuns(const std::vector<int32> &starts) {
  UHandle record = DSNewHClr(size_t(kTextRecRunsAt) + 12 * starts.size());
  const int32 count = int32(starts.size());
  std::memcpy(*record + kTextRecRunCountAt, &count, 4);
  auto *runs = reinterpret_cast<TextRun *>(*record + kTextRecRunsAt);
  for (size_t i = 0; i < starts.size(); ++i) runs[i] = {starts[i], int32(100 + i), uInt32(i)};
  return record;
}

class TextRunsTest : public testing::Test {
 protected:
  void SetUp() override { EnsureManagerCore(); }
};

TEST_F(TextRunsTest, TheRunOfAnOffsetIsTheLastStartingAtOrBeforeIt) {
  UHandle record = RecordWithRuns({0, 3, 7});
  const struct {
    int32 offset;
    int32 run;
  } rows[] = {{0, 0}, {2, 0}, {3, 1}, {6, 1}, {7, 2}, {100, 2}, {-1, 0}};
  for (const auto &row : rows) {
    EXPECT_EQ(GetFontRunIndex(record, row.offset), row.run) << row.offset;
    EXPECT_EQ(TRunAt(record, row.offset)->font, 100 + row.run) << row.offset;
  }
  DSDisposeHandle(record);
}

TEST_F(TextRunsTest, RecordsWithFewerThanTwoRunsUseTheHeaderRun) {
  for (const std::vector<int32> &starts : {std::vector<int32>{}, std::vector<int32>{0}}) {
    UHandle record = RecordWithRuns(starts);
    reinterpret_cast<TextRun *>(*record + kTextRecHeaderRunAt)->font = 42;
    EXPECT_EQ(TRunAt(record, 0)->font, 42) << starts.size();
    DSDisposeHandle(record);
  }
  UHandle none = RecordWithRuns({});
  int32 index = -1;
  const std::string out = CaptureDebugOutput([&] { index = GetFontRunIndex(none, 5); });
  EXPECT_EQ(index, 0);
  EXPECT_NE(out.find("Must be more than 1 font run to use GetFontRunIndex"), std::string::npos) << out;
  DSDisposeHandle(none);
}

}  // namespace text_runs_test
