// Arrays to spreadsheet text and back: the 2 x 2 round trip, the page
// layout of three dimensions, defaults, strings and ragged rows.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fixtures/descriptor_builder.h"
#include "tests/exec/patterns/patterns_fixture.h"
#include "tests/support/live_memory.h"
#include "zr/typed_data.h"

namespace {

using tdb::Scalar;
using tdb::Str;

// Values travel in a circle: View lays an array view over doubles, Write turns a view into text,
// Read parses text into a new array handle, and Dims and Doubles take that handle apart. An array
// handle holds one int32 size per dimension, followed directly by the elements. Read files each
// array with its type descriptor so that TearDown can dispose it, while strings made by Write go
// to the base fixture. A view refers to data_ without owning it, so it is good only until the next
// View call.
class SpreadsheetTest : public PatternsTest {
 protected:
  // An array view over doubles with the given dimension counts, row-major.
  std::vector<int32> View(const std::vector<double> &values, const std::vector<int32> &counts) {
    // The view stores a bare address, so the values are copied into a member that outlives this
    // call.
    data_ = values;
    std::vector<int32> view(1 + 2 * counts.size());
    const uintptr_t data = reinterpret_cast<uintptr_t>(data_.data());
    view[0] = int32(data);
    int32 stride = 8;
    // Runs from the innermost dimension outwards, since each stride is the byte size of everything
    // inside it. Counts {2, 1, 2} give strides 16, 16 and 8, so the view reads address, 2, 16, 1,
    // 16, 2, 8. The decrement sits in the condition because d is unsigned and could not go below 0
    // to end the loop.
    for (size_t d = counts.size(); d-- > 0;) {
      view[1 + 2 * d] = counts[d];
      view[2 + 2 * d] = stride;
      stride *= counts[d];
    }
    return view;
  }
  std::string Write(const std::vector<int32> &view, const tdb::Bytes &type, const std::string &format,
                    const std::string &delimiter = "") {
    LStrHandle out = nullptr;
    EXPECT_EQ(ArrayToSpreadsheetString(reinterpret_cast<const ArrayView *>(view.data()), type.data(),
                                       int32(format.size()), B(format), &out, int32(delimiter.size()), B(delimiter)),
              kErrNone);
    Own(out);
    return S(out);
  }
  // Reads text into a fresh array; the array is released by the test.
  UHandle Read(const std::string &text, const tdb::Bytes &type, const std::string &format = "") {
    UHandle array = nullptr;
    // The last two arguments pass no delimiter, which leaves the default tab in force.
    EXPECT_EQ(SpreadsheetStringToArray(int32(text.size()), B(text), int32(format.size()), B(format), type.data(),
                                       &array, 0, nullptr),
              kErrNone);
    // The descriptor is stored by value because callers pass temporaries that are gone by the time
    // TearDown needs it.
    arrays_.push_back({type, array});
    return array;
  }
  static std::vector<int32> Dims(UHandle array, int32 dims) {
    return std::vector<int32>(reinterpret_cast<int32 *>(*array), reinterpret_cast<int32 *>(*array) + dims);
  }
  static std::vector<double> Doubles(UHandle array, int32 dims) {
    int32 count = 1;
    for (int32 d : Dims(array, dims)) count *= d;
    std::vector<double> values(static_cast<size_t>(count));
    // With one or three dimensions the elements start at byte 4 or 12, which is not a multiple of
    // 8, so the doubles are copied out rather than read in place.
    std::memcpy(values.data(), *array + 4 * dims, 8 * size_t(count));
    return values;
  }
  void TearDown() override {
    // Disposal goes by type because the elements may be handles themselves, as in a string array.
    // The two pointers bound a range of one handle.
    for (auto &[type, array] : arrays_) DeflateData(type.data(), &array, &array + 1);
    PatternsTest::TearDown();
  }

  std::vector<double> data_;
  std::vector<std::pair<tdb::Bytes, UHandle>> arrays_;
};

TEST_F(SpreadsheetTest, TwoByTwoDoublesRoundTrip) {
  // A size of -1 leaves the dimension open: the view supplies it when writing, the text when
  // reading. Code 0x0A is the double element.
  const tdb::Bytes type = tdb::Array({-1, -1}, Scalar(0x0A)).Native();
  const std::string text = Write(View({1, 2, 3, 4}, {2, 2}), type, "%.1f");
  EXPECT_EQ(text, "1.0\t2.0\r\n3.0\t4.0\r\n");
  UHandle array = Read(text, type);
  EXPECT_EQ(Dims(array, 2), (std::vector<int32>{2, 2}));
  EXPECT_EQ(Doubles(array, 2), (std::vector<double>{1, 2, 3, 4}));
}

TEST_F(SpreadsheetTest, ThreeDimensionsAreWrittenPageByPage) {
  const tdb::Bytes type = tdb::Array({-1, -1, -1}, Scalar(0x0A)).Native();
  const std::string text = Write(View({1, 2, 3, 4}, {2, 1, 2}), type, "%.0f");
  // Each page opens with the index of its first element and closes with an empty line. Reading
  // back, the highest page index 1 gives the first size, 2.
  EXPECT_EQ(text, "[0, 0, 0]\r\n1\t2\r\n\r\n[1, 0, 0]\r\n3\t4\r\n\r\n");
  UHandle array = Read(text, type);
  EXPECT_EQ(Dims(array, 3), (std::vector<int32>{2, 1, 2}));
  EXPECT_EQ(Doubles(array, 3), (std::vector<double>{1, 2, 3, 4}));
}

TEST_F(SpreadsheetTest, DefaultsAreGAndTabAndOneDimensionIsOneLine) {
  const tdb::Bytes type = tdb::Array({-1}, Scalar(0x0A)).Native();
  EXPECT_EQ(Write(View({0.5, 1234567}, {2}), type, ""), "0.500000\t1234567.000000\r\n");
  EXPECT_EQ(Write(View({0.00001}, {1}), type, "", ";"), "1.000000E-5\r\n");
  // The delimiter may be longer than one character and is put only between elements, never after
  // the last.
  EXPECT_EQ(Write(View({1, 2}, {2}), type, "<%d>", ", "), "<1>, <2>\r\n");
  // With no elements not even a line end is written.
  EXPECT_EQ(Write(View({}, {0}), type, "%d"), "");
}

TEST_F(SpreadsheetTest, RaggedRowsAndEmptyFieldsKeepDefaults) {
  const tdb::Bytes type = tdb::Array({-1, -1}, Scalar(0x03)).Native();  // I32
  UHandle array = Read("1\t2\t3\n4\r\n\t6", type, "%d");
  // The longest row, "1\t2\t3", sets three columns. The row "4" is filled up with zeros, and the
  // leading tab of the last row makes an empty first field that stays 0.
  ASSERT_EQ(Dims(array, 2), (std::vector<int32>{3, 3}));
  const int32 *v = reinterpret_cast<int32 *>(*array + 8);
  EXPECT_EQ(std::vector<int32>(v, v + 9), (std::vector<int32>{1, 2, 3, 4, 0, 0, 0, 6, 0}));
  // Line ends are ordinary characters to a 1-D array.
  UHandle line = Read("7\n8\t9", tdb::Array({-1}, Scalar(0x03)).Native(), "%d");
  // Only the tab separates here, so the fields are "7\n8" and "9".
  EXPECT_EQ(Dims(line, 1), (std::vector<int32>{2}));
}

TEST_F(SpreadsheetTest, StringsRoundTripAndEmptyTextEmptiesTheArray) {
  const tdb::Bytes type = tdb::Array({-1, -1}, Str()).Native();
  UHandle array = Read("ab\tc\r\nd\te f\r\n", type);
  // The line end after the last row closes it and does not start a third.
  ASSERT_EQ(Dims(array, 2), (std::vector<int32>{2, 2}));
  LStrHandle elements[4];
  std::memcpy(elements, *array + 8, sizeof elements);
  EXPECT_EQ(S(elements[0]), "ab");
  EXPECT_EQ(S(elements[3]), "e f");
  // This view lies directly on the array just read: 2 rows of 8 bytes, each holding 2 handles of 4
  // bytes. It is good only while that array is alive.
  std::vector<int32> view = {int32(reinterpret_cast<uintptr_t>(*array + 8)), 2, 8, 2, 4};
  EXPECT_EQ(Write(view, type, ""), "ab\tc\r\nd\te f\r\n");

  // The stored handle itself is passed, so TearDown later finds the null written here and not a
  // disposed handle.
  ASSERT_EQ(SpreadsheetStringToArray(0, nullptr, 0, nullptr, type.data(), &arrays_.back().second, 0, nullptr), kErrNone);
  EXPECT_EQ(arrays_.back().second, nullptr);
}

// Each element is written and read by the format engine, with all of its
// grammar: decimal-separator settings, significant digits, widths, the
// full width of 64-bit integers.
TEST_F(SpreadsheetTest, ElementsGoThroughTheFormatEngine) {
  const tdb::Bytes doubles = tdb::Array({-1}, Scalar(0x0A)).Native();
  // In order: a comma as decimal separator, two significant digits (1234.5 becomes 1200), a width
  // of 5 followed by a literal bar, and trailing zeros dropped (2.000 becomes 2).
  const struct {
    std::vector<double> values;
    const char *format;
    const char *text;
  } writes[] = {
      {{1.5, 3}, "%,;%.1f", "1,5\t3,0\r\n"},
      {{1234.5, 0.0012345}, "%_2f", "1200\t0.0012\r\n"},
      {{1.5}, "%5.1f|", "  1.5|\r\n"},
      {{2}, "%#.3f", "2\r\n"},
  };
  for (const auto &w : writes)
    EXPECT_EQ(Write(View(w.values, {int32(w.values.size())}), doubles, w.format), w.text) << w.format;

  EXPECT_EQ(Doubles(Read("1,5\t3,0", doubles, "%,;%.1f"), 1), (std::vector<double>{1.5, 3}));
  // 9007199254740993 is 2^53 + 1, which a double cannot hold, so a detour through floating point
  // would lose the last digit. The second value is the smallest 64-bit integer.
  UHandle wide = Read("9007199254740993\t-9223372036854775808", tdb::Array({-1}, Scalar(0x04)).Native(), "%d");
  int64_t read[2];
  std::memcpy(read, *wide + 4, sizeof read);
  EXPECT_EQ(read[0], 9007199254740993LL);
  EXPECT_EQ(read[1], INT64_MIN);
  UHandle hex = Read("<ff>\t<10>\tff", tdb::Array({-1}, Scalar(0x03)).Native(), "<%x>");
  const int32 *h = reinterpret_cast<int32 *>(*hex + 4);
  EXPECT_EQ(std::vector<int32>(h, h + 3), (std::vector<int32>{255, 16, 0}));  // the literal '<' must match
}

TEST_F(SpreadsheetTest, AnElementCountThatOverflowsIsRefused) {
  const tdb::Bytes type = tdb::Array({-1, -1}, Scalar(0x0A)).Native();
  // 0x10000 times 0x10000 is 2^32, which wraps to 0 in 32 bits. The address is just the fixture's
  // own, not an array of doubles, so the refusal has to come before any element is read.
  const std::vector<int32> view = {int32(reinterpret_cast<uintptr_t>(this)), 0x10000, 8, 0x10000, 8};
  LStrHandle out = nullptr;
  EXPECT_EQ(ArrayToSpreadsheetString(reinterpret_cast<const ArrayView *>(view.data()), type.data(), 0, nullptr, &out, 0,
                                     nullptr),
            kErrMemFull);
  EXPECT_EQ(out, nullptr);
}

// Texts that ask for more than any array holds, or that are cut or
// malformed, written by hand: sizes past the largest array answer 2 and
// leave the caller's array as it was; the others read with their
// defaults. Nothing is kept once the arrays are disposed.
TEST_F(SpreadsheetTest, HostileTextsEndInTheirAnswer) {
  // 4294967297 is 2^32 + 1 and would pass for page 1 if its digits wrapped. 199999999 fits in 32
  // bits, yet its 200000000 pages of doubles are still refused. An index of 2 with only that page
  // present gives three pages, the first two zeros: 0, 0, 0, 0, 1, 2.
  const struct {
    const char *what;
    int32 dims;
    uInt8 element;
    std::string text, delimiter;
    MgErr answer;
    std::vector<int32> sizes;  // when read
    std::vector<int32> values;  // I32 elements, when read
  } cases[] = {
      {"page indices whose product passes 32 bits", 4, 0x03, "[99999999, 99999999, 0, 0]\n1\n", "", kErrMemFull,
       {}, {}},
      {"page index with more digits than 32 bits hold", 3, 0x0A, "[4294967297, 0, 0]\n1\n", "", kErrMemFull, {}, {}},
      {"page index past the largest array", 3, 0x0A, "[199999999, 0, 0]\n1\n", "", kErrMemFull, {}, {}},
      {"page index past the pages present", 3, 0x03, "[2, 0, 0]\n1\t2\n", "", kErrNone, {3, 1, 2}, {0, 0, 0, 0, 1, 2}},
      {"page header cut before its bracket", 3, 0x03, "[1\n5\n", "", kErrNone, {2, 1, 1}, {0, 5}},
      {"page header with a sign", 3, 0x03, "[-1, 0, 0]\n7\n", "", kErrNone, {1, 1, 1}, {7}},
      {"only line ends", 3, 0x03, "\r\n\n\r", "", kErrNone, {0, 0, 0}, {}},
      {"only line ends, two dimensions", 2, 0x03, "\r\n\n\r", "", kErrNone, {3, 1}, {0, 0, 0}},
      {"NUL bytes and a delimiter longer than the text", 1, 0x03, std::string("1\0", 2), "\t\t\t", kErrNone, {1},
       {1}},
      {"a delimiter cut at the end of a row", 2, 0x03, "1;;2;\n3;", ";;", kErrNone, {2, 2}, {1, 2, 3, 0}},
  };
  const tdb::Bytes one = tdb::Array({-1}, Scalar(0x03)).Native();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const tdb::Bytes type = tdb::Array(std::vector<int32_t>(size_t(c.dims), -1), Scalar(c.element)).Native();
    // Taken before the caller's array is made, so the count at the end of the case must come back
    // to this value.
    const LiveMemory before = ReadLiveMemory();
    // The caller's array holds a value the read replaces, or keeps when it
    // fails.
    UHandle array = nullptr;
    ASSERT_EQ(SpreadsheetStringToArray(1, B("9"), 0, nullptr, one.data(), &array, 0, nullptr), kErrNone);
    const UHandle held = array;
    EXPECT_EQ(SpreadsheetStringToArray(int32(c.text.size()), B(c.text), 0, nullptr, type.data(), &array,
                                       int32(c.delimiter.size()), B(c.delimiter)),
              c.answer);
    if (c.answer != kErrNone) {
      // A failed read must leave the very same handle, not an equal copy, so the size and the 9
      // are then checked through it.
      ASSERT_EQ(array, held);
      EXPECT_EQ(Dims(array, 1), (std::vector<int32>{1}));
      EXPECT_EQ(reinterpret_cast<int32 *>(*array)[1], 9);
      // The array still has its first shape here, so it is disposed with the one-dimensional type;
      // after a successful read the case's own type applies. These arrays bypass arrays_ because
      // they must be gone before the handle count below.
      DeflateData(one.data(), &array, &array + 1);
    } else {
      ASSERT_NE(array, nullptr);
      EXPECT_EQ(Dims(array, c.dims), c.sizes);
      const int32 *v = reinterpret_cast<int32 *>(*array + 4 * c.dims);
      EXPECT_EQ(std::vector<int32>(v, v + c.values.size()), c.values);
      DeflateData(type.data(), &array, &array + 1);
    }
    // Handles only: heap bytes also count the test framework's own.
    EXPECT_EQ(ReadLiveMemory().dsHandles, before.dsHandles);
  }
}

}  // namespace
