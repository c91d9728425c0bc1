// The array and string primitives as compiled code calls them through the
// routine table: a block written with the code-block builder pushes the
// arguments and calls the slot; the arrays and strings left behind are
// checked against results worked out by hand. ADelete is reached through
// its argument block, written here word by word.
#include <cstring>
#include <string>
#include <vector>

#include "tests/data/arrays/array_handles.h"
#include "tests/data/data_fixture.h"
#include "tests/data/waveform/waveform_arrays.h"
#include "tests/support/leak_check.h"
#include "tests/support/slot_call_block.h"
#include "zr/memory.h"
#include "data/primitives.h"
#include "zr/run_time_routine_table.h"

namespace {

using namespace tdb;
using PrimitiveCompiledCallsTest = DataTest;
using Texts = std::vector<std::string>;

int32 Answer(int32 slot, const std::vector<uint32_t> &words) {
  const SlotCallResult r = CallSlotFromCompiledCode(slot, words);
  EXPECT_TRUE(r.ran) << "slot " << slot;
  return int32(r.eax);
}

// An array of strings of the given sizes (one dimension: as many as the
// texts), and its texts read back.
UHandle NewTexts(const Texts &texts, Ints sizes = {}) {
  if (sizes.empty()) sizes = {int32(texts.size())};
  const size_t header = 4 * sizes.size();
  UHandle h = DSNewHClr(header + 4 * texts.size());
  std::memcpy(*h, sizes.data(), header);
  for (size_t i = 0; i < texts.size(); ++i) Store(*h + header + 4 * i, NewLStr(texts[i]));
  return h;
}
Texts PrimitiveCompiledCallsTextsOf(UHandle h, int32 dims) {
  Texts out;
  if (!h) return out;
  int32 count = 1;
  for (int32 s : SizesOf(h, dims)) count *= s;
  for (int32 i = 0; i < count; ++i) out.push_back(TextOf(Load<LStrHandle>(*h + 4 * dims + 4 * i)));
  return out;
}
void FreeTexts(UHandle *h, int32 dims) {
  const Bytes td = Array(Ints(size_t(dims), -1), Str()).Native();
  DeflateData(TD(td), h, h + 1);
}

TEST_F(PrimitiveCompiledCallsTest, RotateReverseInsertTransposeAndExchange) {
  Ints v{1, 2, 3, 4, 5};
  ASSERT_EQ(Answer(kSlotRotateArray, {2, 5, Word(v.data()), 4}), kErrNone);
  EXPECT_EQ(v, (Ints{4, 5, 1, 2, 3}));
  ASSERT_EQ(Answer(kSlotRotateArray, {uint32_t(-1), 5, Word(v.data()), 4}), kErrNone);
  EXPECT_EQ(v, (Ints{5, 1, 2, 3, 4}));

  // Every other int of a buffer, rotated by 2; the ones between stay.
  Ints spaced{1, -1, 2, -1, 3, -1, 4, -1, 5, -1};
  struct {
    uInt8 *first;
    int32 pair[2];
  } ref{reinterpret_cast<uInt8 *>(spaced.data()), {5, 8}};
  ASSERT_EQ(Answer(kSlotRotateSubArray, {2, Word(&ref), 4}), kErrNone);
  EXPECT_EQ(spaced, (Ints{4, -1, 5, -1, 1, -1, 2, -1, 3, -1}));

  std::string odd = "aaabbbccc";
  ASSERT_EQ(Answer(kSlotReverseArray, {3, Word(odd.data()), 3}), kErrNone);
  EXPECT_EQ(odd, "cccbbbaaa");

  // Two zeroed entries at position 1 of {1, 2, 3}; position 4 is past it.
  UHandle h = NewArray({3}, {1, 2, 3});
  ASSERT_EQ(Answer(kSlotInsertIntoArray, {Word(&h), 1, 4, 4, 0, 1, 2}), kErrNone);
  EXPECT_EQ(ValuesOf(h, 1), (Ints{1, 0, 0, 2, 3}));
  EXPECT_EQ(Answer(kSlotInsertIntoArray, {Word(&h), 1, 4, 4, 0, 6, 1}), kErrArg);
  EXPECT_EQ(ValuesOf(h, 1), (Ints{1, 0, 0, 2, 3}));
  DSDisposeHandle(h);

  // A 2 x 3 matrix becomes 3 x 2.
  h = NewArray({2, 3}, {1, 2, 3, 4, 5, 6});
  ASSERT_EQ(Answer(kSlotTransposeArray, {Word(&h), 4}), kErrNone);
  EXPECT_EQ(SizesOf(h, 2), (Ints{3, 2}));
  EXPECT_EQ(ValuesOf(h, 2), (Ints{1, 4, 2, 5, 3, 6}));
  DSDisposeHandle(h);

  // Element 1 trades places with the buffer; an index past the count
  // becomes -1 and nothing moves.
  Ints three{1, 2, 3};
  int32 buffer = 9, index = 1;
  ASSERT_EQ(Answer(kSlotExchangeArrayElement, {Word(three.data()), 4, 4, 3, Word(&index), Word(&buffer)}), kErrNone);
  EXPECT_EQ(three, (Ints{1, 9, 3}));
  EXPECT_EQ(buffer, 2);
  index = 3;
  ASSERT_EQ(Answer(kSlotExchangeArrayElement, {Word(three.data()), 4, 4, 3, Word(&index), Word(&buffer)}), kErrNone);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(three, (Ints{1, 9, 3}));
}

TEST_F(PrimitiveCompiledCallsTest, ReshapeAndInitialize) {
  ExpectNoLeak("reshaping and initializing from compiled code", [&] {
    Bytes str = Str().Native(), i32 = Scalar(3).Native();
    TypeDesc *strBase = str.data(), *i32Base = i32.data();

    // A 2 x 3 array of strings to 4 x 2: the six strings, then two empty.
    UHandle source = NewTexts({"a", "b", "c", "d", "e", "f"}, {2, 3});
    UHandle grown = nullptr;
    const Ints fourByTwo{4, 2};
    ASSERT_EQ(Answer(kSlotReshapeArray, {Word(&strBase), 0, Word(&source), Word(&grown), 2, 2, Word(fourByTwo.data())}),
              kErrNone);
    EXPECT_EQ(SizesOf(grown, 2), fourByTwo);
    EXPECT_EQ(PrimitiveCompiledCallsTextsOf(grown, 2), (Texts{"a", "b", "c", "d", "e", "f", "", ""}));
    FreeTexts(&grown, 2);
    FreeTexts(&source, 2);

    // The first two columns of a 3 x 4 matrix, read through the strides.
    int32 matrix[12] = {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23};
    struct {
      uInt8 *first;
      int32 pairs[4];
    } ref{reinterpret_cast<uInt8 *>(matrix), {3, 16, 2, 4}};
    UHandle columns = nullptr;
    const Ints six{6};
    ASSERT_EQ(Answer(kSlotReshapeSubArray, {Word(&i32Base), 0, Word(&ref), Word(&columns), 2, 1, Word(six.data())}),
              kErrNone);
    EXPECT_EQ(ValuesOf(columns, 1), (Ints{0, 1, 10, 11, 20, 21}));
    DSDisposeHandle(columns);

    // Every element a copy of the value; 3 x 0 keeps an empty handle with
    // its sizes, 0 x 0 gives none.
    const int32 seven = 7;
    UHandle filled = nullptr;
    const Ints twoByThree{2, 3}, threeByNone{3, 0}, none{0, 0};
    ASSERT_EQ(Answer(kSlotInitArray, {Word(&i32Base), 0, Word(&seven), Word(&filled), 2, Word(twoByThree.data())}),
              kErrNone);
    EXPECT_EQ(ValuesOf(filled, 2), (Ints{7, 7, 7, 7, 7, 7}));
    ASSERT_EQ(Answer(kSlotInitArray, {Word(&i32Base), 0, Word(&seven), Word(&filled), 2, Word(threeByNone.data())}),
              kErrNone);
    ASSERT_NE(filled, nullptr);
    EXPECT_EQ(SizesOf(filled, 2), threeByNone);
    ASSERT_EQ(Answer(kSlotInitArray, {Word(&i32Base), 0, Word(&seven), Word(&filled), 2, Word(none.data())}), kErrNone);
    EXPECT_EQ(filled, nullptr);
  });
}

// ADelete's argument block, written word by word at its offsets.
std::vector<uInt8> DeleteBlock(const TypeDesc *arrayTd, UHandle *source, UHandle *rest, UHandle *deleted,
                               int32 dimIndex, int32 offset, int32 length, int32 elementSize, int32 headerSize) {
  std::vector<uInt8> block(kADeleteBlockSize, 0xEE);
  Store(block.data() + 0, arrayTd);
  Store(block.data() + 4, source);
  Store(block.data() + 8, rest);
  Store(block.data() + 12, deleted);
  Store(block.data() + 16, dimIndex);
  Store(block.data() + 20, offset);
  Store(block.data() + 24, length);
  Store(block.data() + 28, elementSize);
  Store(block.data() + 32, headerSize);
  return block;
}

TEST_F(PrimitiveCompiledCallsTest, DeleteThroughItsArgumentBlock) {
  static_assert(kADeleteArrayTd == 0 && kADeleteSource == 4 && kADeleteRest == 8 && kADeleteDeleted == 12 &&
                kADeleteDimIndex == 16 && kADeleteOffset == 20 && kADeleteLength == 24 &&
                kADeleteElementSize == 28 && kADeleteHeaderSize == 32 && kADeleteBlockSize == 36);
  ExpectNoLeak("deleting from compiled code", [&] {
    const Bytes strings = Array({-1}, Str()).Native();
    // Offset 1, length 5 of {a, b, c}: the range is cut at the end; the
    // deleted part takes over the two strings.
    UHandle h = NewTexts({"a", "b", "c"}), deleted = nullptr;
    std::vector<uInt8> block = DeleteBlock(TD(strings), &h, &h, &deleted, 0, 1, 5, 4, 4);
    ASSERT_EQ(Answer(kSlotADelete, {Word(block.data())}), kErrNone);
    EXPECT_EQ(PrimitiveCompiledCallsTextsOf(h, 1), (Texts{"a"}));
    EXPECT_EQ(PrimitiveCompiledCallsTextsOf(deleted, 1), (Texts{"b", "c"}));
    FreeTexts(&deleted, 1);

    // Into another handle, without a deleted-part destination: the source
    // stays, the removed string of the copy is freed.
    UHandle rest = nullptr;
    UHandle two = NewTexts({"x", "y"});
    block = DeleteBlock(TD(strings), &two, &rest, nullptr, 0, 0, 1, 4, 4);
    ASSERT_EQ(Answer(kSlotADelete, {Word(block.data())}), kErrNone);
    EXPECT_EQ(PrimitiveCompiledCallsTextsOf(two, 1), (Texts{"x", "y"}));
    EXPECT_EQ(PrimitiveCompiledCallsTextsOf(rest, 1), (Texts{"y"}));
    FreeTexts(&rest, 1);
    FreeTexts(&two, 1);

    // Sizes that are not the descriptor's are refused before anything moves.
    const struct {
      const char *what;
      int32 elementSize, headerSize;
    } wrong[] = {{"element size 8", 8, 4}, {"header size 8", 4, 8}, {"element size 0", 0, 4}};
    for (const auto &w : wrong) {
      SCOPED_TRACE(w.what);
      block = DeleteBlock(TD(strings), &h, &h, &deleted, 0, 0, 1, w.elementSize, w.headerSize);
      EXPECT_EQ(Answer(kSlotADelete, {Word(block.data())}), kErrArg);
      EXPECT_EQ(PrimitiveCompiledCallsTextsOf(h, 1), (Texts{"a"}));
      EXPECT_EQ(deleted, nullptr);
    }
    EXPECT_EQ(Answer(kSlotADelete, {0}), kErrArg);
    FreeTexts(&h, 1);
  });
}

TEST_F(PrimitiveCompiledCallsTest, ReplaceAndSearchReplaceStrings) {
  ExpectNoLeak("string primitives from compiled code", [&] {
    const std::string xy = "XY";
    LStrHandle s = NewLStr("abcdef"), removed = nullptr;
    ASSERT_EQ(Answer(kSlotReplaceSubString, {Word(&s), Word(xy.data()), 2, 1, 3, Word(&removed)}), kErrNone);
    EXPECT_EQ(TextOf(s), "aXYef");
    EXPECT_EQ(TextOf(removed), "bcd");
    DSDisposeHandle(reinterpret_cast<UHandle>(s));
    DSDisposeHandle(reinterpret_cast<UHandle>(removed));

    // Two-byte pattern, one other byte, the pattern again.
    const struct {
      const char *with;
      bool all;
      const char *result;
      int32 out;
    } cases[] = {
        {"1", true, "1X1", 3},
        {"123", true, "123X123", 7},
        {"123", false, "123Xab", 3},
    };
    const std::string ab = "ab";
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(c.with) + (c.all ? " every" : " first"));
      LStrHandle text = NewLStr("abXab");
      int32 out = 99;
      const std::string with = c.with;
      ASSERT_EQ(Answer(kSlotSearchReplaceString, {Word(&text), Word(ab.data()), 2, Word(with.data()),
                                                  uint32_t(with.size()), 0, uint32_t(c.all), Word(&out)}),
                kErrNone);
      EXPECT_EQ(TextOf(text), c.result);
      EXPECT_EQ(out, c.out);
      DSDisposeHandle(reinterpret_cast<UHandle>(text));
    }
  });
}

TEST_F(PrimitiveCompiledCallsTest, CountHandlesAndWaveformArrays) {
  ExpectNoLeak("handle counts and waveforms from compiled code", [&] {
    // Three strings in an array: four handles, some inside the array.
    const Bytes strings = Array({-1}, Str()).Native();
    UHandle h = NewTexts({"a", "b", "c"});
    int32 count = -1;
    EXPECT_EQ(Answer(kSlotCountHandles, {Word(TD(strings)), Word(&h), Word(&count)}), 1);
    EXPECT_EQ(count, 4);
    FreeTexts(&h, 1);
    const Bytes dbl = Scalar(10).Native();
    const double value = 1.5;
    EXPECT_EQ(Answer(kSlotCountHandles, {Word(TD(dbl)), Word(&value), Word(&count)}), 0);
    EXPECT_EQ(count, 0);

    Waveforms destination{5}, source{1, 2};
    ASSERT_EQ(Answer(kSlotWaveformArrayAppend, {Word(&destination.h), Word(source.h), 0}), kErrNone);
    EXPECT_EQ(destination.Dts(), (std::vector<double>{5, 1, 2}));
    EXPECT_NE(destination.Y(1), source.Y(0));
    ASSERT_EQ(Answer(kSlotWaveformArrayAppend, {Word(&destination.h), Word(source.h), 1}), kErrNone);
    EXPECT_EQ(destination.Dts(), (std::vector<double>{1, 2}));
    Waveforms picked{};
    ASSERT_EQ(Answer(kSlotWaveformArrayIndex, {Word(source.h), Word(&picked.h), 1}), kErrNone);
    EXPECT_EQ(picked.Dts(), std::vector<double>{2});
    ASSERT_EQ(Answer(kSlotWaveformArrayIndex, {Word(source.h), Word(&picked.h), 2}), kErrNone);
    EXPECT_EQ(picked.Dts(), std::vector<double>{});
  });
}

}  // namespace
