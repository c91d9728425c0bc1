// The language's array and string primitives. Arrays of strings show that
// handles are copied deeply, defaulted and freed as elements come and go
// (ExpectNoLeak sees a leak, AddressSanitizer a double free).
#include <cstring>
#include <string>
#include <vector>

#include "tests/data/arrays/array_handles.h"
#include "tests/data/data_fixture.h"
#include "tests/data/waveform/waveform_arrays.h"
#include "tests/support/leak_check.h"
#include "zr/memory.h"
#include "data/primitives.h"
#include "zr/strings.h"

namespace {

using namespace tdb;
using PrimitivesTest = DataTest;
using Texts = std::vector<std::string>;

// Returns a null handle for "", the form the string primitives leave for an empty result, so table
// rows with empty text also exercise null input. The caller owns the handle.
LStrHandle Text(const std::string &s) {
  LStrHandle h = nullptr;
  if (!s.empty()) {
    EXPECT_EQ(LStrFromPtr(&h, int32(s.size()), s.data()), 0);
  }
  return h;
}
// The block holds one 4-byte size per dimension, then one 4-byte string handle per text: sizes {2,
// 3} with six texts take 8 + 24 = 32 bytes. The number of texts must equal the product of the
// sizes, because PrimitivesTextsOf and FreeStrings work from the sizes alone.
UHandle PrimitivesNewStrings(const Ints &sizes, const Texts &texts) {
  UHandle h = DSNewHClr(4 * sizes.size() + 4 * texts.size());
  std::memcpy(*h, sizes.data(), 4 * sizes.size());
  for (size_t i = 0; i < texts.size(); ++i) reinterpret_cast<LStrHandle *>(*h + 4 * sizes.size())[i] = Text(texts[i]);
  return h;
}
// Reads as many handles as the size words multiply to, starting after the header: {4, 2} gives 8
// handles from byte 8. A null handle and an array with a zero size both give an empty list, so a
// caller that cares about the difference has to check the handle itself.
Texts PrimitivesTextsOf(UHandle h, int32 dims) {
  Texts out;
  if (!h) return out;
  int32 count = 1;
  for (int32 s : SizesOf(h, dims)) count *= s;
  for (int32 i = 0; i < count; ++i) out.push_back(TextOf(reinterpret_cast<LStrHandle *>(*h + 4 * dims)[i]));
  return out;
}

// The descriptor block and the element offset the reshape family takes.
struct ElementTD {
  // base points into the buffer of bytes, so bytes must be declared first to be filled before base
  // is set. A copy of the object would still point into the original's buffer; the tests therefore
  // keep it as a local and pass &base with offset 0.
  explicit ElementTD(const Desc &d) : bytes(d.Native()), base(bytes.data()) {}
  Bytes bytes;
  TypeDesc *base;
};

// Builds an array descriptor of matching rank and deflates the single handle slot from h to h + 1,
// which releases the strings together with the array. A dims that differs from the array's rank
// would place the first string at the wrong byte. InitializeTable hands the same variable to
// InitArray afterwards, so it must not be left dangling.
void FreeStrings(UHandle *h, int32 dims) {
  const Bytes td = Array(Ints(size_t(dims), -1), Str()).Native();
  DeflateData(TD(td), h, h + 1);
}

// One source and one destination are carried through all the steps, so each call starts from what
// the previous one left. The order of the steps matters, and so does the rank passed for the
// source.
TEST_F(PrimitivesTest, ReshapeStringsKeepsOrderDefaultsAndFrees) {
  ExpectNoLeak("reshaping strings", [&] {
    ElementTD str(Str());
    UHandle source = PrimitivesNewStrings({2, 3}, {"a", "b", "c", "d", "e", "f"});
    UHandle grown = nullptr;
    const Ints fourByTwo{4, 2};
    // The two ranks come as source, then destination. The null destination is allocated here, and
    // the six strings are copied in storage order, so the 2 x 3 rows do not line up with the 4 x 2
    // rows.
    ASSERT_EQ(ReshapeArray(&str.base, 0, &source, &grown, 2, 2, fourByTwo.data()), 0);
    EXPECT_EQ(SizesOf(grown, 2), fourByTwo);
    EXPECT_EQ(PrimitivesTextsOf(grown, 2), (Texts{"a", "b", "c", "d", "e", "f", "", ""}));
    // Into a destination that already holds strings: they are reused or freed.
    const Ints oneByTwo{1, 2};
    // The destination goes from eight strings to two, so six slots disappear and whatever they
    // hold has to be released, or the leak check fails.
    ASSERT_EQ(ReshapeArray(&str.base, 0, &source, &grown, 2, 2, oneByTwo.data()), 0);
    EXPECT_EQ(PrimitivesTextsOf(grown, 2), (Texts{"a", "b"}));
    // In place, from two dimensions to one: the header shrinks.
    const Ints five{5};
    // Source and destination are the same handle. The elements move from byte 8 to byte 4 and the
    // sixth string, "f", is dropped and must be freed.
    ASSERT_EQ(ReshapeArray(&str.base, 0, &source, &source, 2, 1, five.data()), 0);
    EXPECT_EQ(PrimitivesTextsOf(source, 1), (Texts{"a", "b", "c", "d", "e"}));
    // One size word and five handles make 24 bytes, down from 32, so the block itself is resized
    // and not just its size words.
    EXPECT_EQ(DSGetHandleSize(source), 4 + 5 * 4);
    // And back to two dimensions with more elements.
    const Ints twoByFour{2, 4};
    // The source rank is now 1. The header grows from 4 to 8 bytes, so the five handles must move
    // up before the second size word can take the place of the first one.
    ASSERT_EQ(ReshapeArray(&str.base, 0, &source, &source, 1, 2, twoByFour.data()), 0);
    EXPECT_EQ(PrimitivesTextsOf(source, 2), (Texts{"a", "b", "c", "d", "e", "", "", ""}));
    // No elements: the destination goes.
    const Ints none{0, 3};
    // One zero size is enough to make the element count 0. The two strings still held by the
    // destination are freed with it, which leaves just the source to free at the end.
    ASSERT_EQ(ReshapeArray(&str.base, 0, &source, &grown, 2, 2, none.data()), 0);
    EXPECT_EQ(grown, nullptr);
    FreeStrings(&source, 2);
  });
}

TEST_F(PrimitivesTest, ReshapeFlatAndLimits) {
  ExpectNoLeak("reshaping numbers", [&] {
    ElementTD i32(Scalar(0x03));
    UHandle source = NewArray({2, 3}, {1, 2, 3, 4, 5, 6});
    UHandle destination = nullptr;
    const struct {
      Ints sizes;
      MgErr err;
      Ints values;  // empty: the destination is null
    } cases[] = {
        {{3, 3}, 0, {1, 2, 3, 4, 5, 6, 0, 0, 0}},
        {{2, 2}, 0, {1, 2, 3, 4}},
        {{-2, 3}, 0, {}},  // a negative size counts as 0
        {{0x10000, 0x10000}, kErrMemFull, {}},
    };
    // The destination is shared by the rows: it is allocated with nine elements, cut to four, then
    // released by the negative size. The failing row comes last and starts from null, so nothing
    // is left to dispose of after the loop; reordering the rows would change that.
    for (const auto &c : cases) {
      SCOPED_TRACE(::testing::PrintToString(c.sizes));
      EXPECT_EQ(ReshapeArray(&i32.base, 0, &source, &destination, 2, 2, c.sizes.data()), c.err);
      // 0x10000 x 0x10000 is 2^32 elements, which wraps to 0 in 32 bits. The expected kErrMemFull
      // shows that the overflow is noticed and not taken for an empty array.
      if (c.err) continue;
      if (c.values.empty()) {
        EXPECT_EQ(destination, nullptr);
        continue;
      }
      ASSERT_NE(destination, nullptr);
      EXPECT_EQ(ValuesOf(destination, 2), c.values);
    }
    // The source is untouched by reshapes into another handle.
    EXPECT_EQ(ValuesOf(source, 2), (Ints{1, 2, 3, 4, 5, 6}));
    DSDisposeHandle(source);
  });
}

TEST_F(PrimitivesTest, ReshapeSubArrayReadsThroughStrides) {
  ElementTD i32(Scalar(0x03));
  // A 3 x 4 matrix; the reference takes its first two columns (rows 16
  // bytes apart, columns 4 apart).
  int32 matrix[12] = {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23};
  // Laid out as the primitive reads it: the address of the first element, then a count and a
  // stride in bytes for each dimension. Row 1, column 1 is at 1 * 16 + 1 * 4 = 20 bytes, which is
  // matrix[5], or 11.
  struct {
    uInt8 *first;
    int32 pairs[4];
  } ref{reinterpret_cast<uInt8 *>(matrix), {3, 16, 2, 4}};
  UHandle destination = nullptr;
  const Ints sixRow{6};
  // The last dimension runs fastest, so the two columns of one row come out before the next row
  // starts.
  ASSERT_EQ(ReshapeSubArray(&i32.base, 0, reinterpret_cast<const SubArrayRef *>(&ref), &destination, 2, 1,
                            sixRow.data()),
            0);
  EXPECT_EQ(ValuesOf(destination, 1), (Ints{0, 1, 10, 11, 20, 21}));
  // Transposed view (strides swapped), cut to four elements.
  ref = {reinterpret_cast<uInt8 *>(matrix), {2, 4, 3, 16}};
  const Ints four{4};
  ASSERT_EQ(ReshapeSubArray(&i32.base, 0, reinterpret_cast<const SubArrayRef *>(&ref), &destination, 2, 1,
                            four.data()),
            0);
  EXPECT_EQ(ValuesOf(destination, 1), (Ints{0, 10, 20, 1}));
  DSDisposeHandle(destination);
  // A null reference is refused with kErrArg, and the call also writes a debug message that shows
  // the null pointer.
  const std::string out = CaptureDebugOutput([&] {
    EXPECT_EQ(ReshapeSubArray(&i32.base, 0, nullptr, &destination, 1, 1, four.data()), kErrArg);
  });
  EXPECT_NE(out.find("ReshapeSubArray: sp=0x0"), std::string::npos) << out;
}

TEST_F(PrimitivesTest, InitializeTable) {
  ExpectNoLeak("initializing", [&] {
    ElementTD i32(Scalar(0x03));
    const int32 seven = 7;
    const struct {
      Ints sizes;
      MgErr err;
      // Tells apart two results that both have no values: {3, 0} keeps a handle that records its
      // sizes, while {0, 0} leaves a null handle.
      bool null;
      Ints values;
    } cases[] = {
        {{2, 3}, 0, false, {7, 7, 7, 7, 7, 7}},
        {{1, 5}, 0, false, {7, 7, 7, 7, 7}},
        {{3, 0}, 0, false, {}},  // an empty handle with sizes {3, 0}
        {{0, 0}, 0, true, {}},
        {{0x10000, 0x10000}, kErrMemFull, false, {}},
    };
    for (const auto &c : cases) {
      SCOPED_TRACE(::testing::PrintToString(c.sizes));
      UHandle h = nullptr;
      EXPECT_EQ(InitArray(&i32.base, 0, &seven, &h, 2, c.sizes.data()), c.err);
      // h starts out null in each row, and the overflowing row is refused, so there is no array to
      // check or dispose of.
      if (c.err) continue;
      if (c.null) {
        EXPECT_EQ(h, nullptr);
        continue;
      }
      ASSERT_NE(h, nullptr);
      EXPECT_EQ(SizesOf(h, 2), c.sizes);
      EXPECT_EQ(ValuesOf(h, 2), c.values);
      DSDisposeHandle(h);
    }
    // Strings are copied one by one; an existing array is reused.
    ElementTD str(Str());
    LStrHandle value = Text("hi");
    UHandle h = PrimitivesNewStrings({4}, {"w", "x", "y", "z"});
    const Ints three{3};
    // The array shrinks from four strings to three. The three that stay take the new text, and the
    // fourth must be freed.
    ASSERT_EQ(InitArray(&str.base, 0, &value, &h, 1, three.data()), 0);
    EXPECT_EQ(PrimitivesTextsOf(h, 1), (Texts{"hi", "hi", "hi"}));
    // The element must be a copy: value is disposed of separately at the end, so a shared handle
    // would be freed twice.
    EXPECT_NE(reinterpret_cast<LStrHandle *>(*h + 4)[0], value);
    // From one of its own elements, while the array grows.
    const Ints eight{8};
    // The value is element 2 of the array itself, at header 4 + 2 * 4 bytes. Growing from three to
    // eight elements can move the block and overwrites that slot, so the text must be secured
    // before either happens.
    ASSERT_EQ(InitArray(&str.base, 0, *h + 4 + 8, &h, 1, eight.data()), 0);
    EXPECT_EQ(PrimitivesTextsOf(h, 1), Texts(8, "hi"));
    FreeStrings(&h, 1);
    // A sub-string value makes an array of strings.
    ElementTD sub(Str(-1, 0x3F));
    const char *text = "abcdef";
    // The value is given as an address, a length and a stride, not as a handle: three characters
    // from text + 2 are "cde". The elements made from it are ordinary string handles, so the same
    // helpers read and free them.
    struct {
      const char *chars;
      int32 length, stride;
    } subValue{text + 2, 3, 1};
    ASSERT_EQ(InitArray(&sub.base, 0, &subValue, &h, 1, three.data()), 0);
    EXPECT_EQ(PrimitivesTextsOf(h, 1), (Texts{"cde", "cde", "cde"}));
    FreeStrings(&h, 1);
    DSDisposeHandle(reinterpret_cast<UHandle>(value));
  });
}

TEST_F(PrimitivesTest, InsertIntoArrayTable) {
  const struct {
    const char *what;
    Ints sizes, values;
    int32 dimIndex, position, count;
    MgErr err;
    // For a refused row these repeat the original sizes and values, which checks that an error
    // leaves the array as it was.
    Ints newSizes, newValues;
  } cases[] = {
      {"two in the middle", {3}, {1, 2, 3}, 0, 1, 2, 0, {5}, {1, 0, 0, 2, 3}},
      {"at the end", {3}, {1, 2, 3}, 0, 3, 1, 0, {4}, {1, 2, 3, 0}},
      {"past the end", {3}, {1, 2, 3}, 0, 4, 2, kErrArg, {3}, {1, 2, 3}},
      {"no count", {3}, {1, 2, 3}, 0, 1, 0, kErrArg, {3}, {1, 2, 3}},
      {"negative position", {3}, {1, 2, 3}, 0, -1, 1, kErrArg, {3}, {1, 2, 3}},
      {"a row", {2, 2}, {1, 2, 3, 4}, 0, 1, 1, 0, {3, 2}, {1, 2, 0, 0, 3, 4}},
      {"a column in every row", {2, 2}, {1, 2, 3, 4}, 1, 0, 1, 0, {2, 3}, {0, 1, 2, 0, 3, 4}},
      {"a dimension out of range", {2, 2}, {1, 2, 3, 4}, 2, 0, 1, kErrArg, {2, 2}, {1, 2, 3, 4}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const int32 dims = int32(c.sizes.size());
    UHandle h = NewArray(c.sizes, c.values);
    // The header size is 4 bytes per dimension. Inserting at column 0 of {{1, 2}, {3, 4}} opens a
    // gap in both rows and gives {{0, 1, 2}, {0, 3, 4}}, so elements of later rows move further
    // than those of earlier ones.
    EXPECT_EQ(InsertIntoArray(&h, dims, 4, 4 * dims, c.dimIndex, c.position, c.count), c.err);
    EXPECT_EQ(SizesOf(h, dims), c.newSizes);
    EXPECT_EQ(ValuesOf(h, dims), c.newValues);
    DSDisposeHandle(h);
  }
  UHandle h = nullptr;
  // A null handle counts as an array of no elements: position 1 is past its end and is refused,
  // while position 0 is its end and allocates a new array of zeroed elements.
  EXPECT_EQ(InsertIntoArray(&h, 1, 4, 4, 0, 1, 2), kErrArg);
  ASSERT_EQ(InsertIntoArray(&h, 1, 4, 4, 0, 0, 2), 0);
  EXPECT_EQ(ValuesOf(h, 1), (Ints{0, 0}));
  DSDisposeHandle(h);
}

TEST_F(PrimitivesTest, DeleteTable) {
  const Bytes td1 = Array({-1}, Scalar(0x03)).Native();
  const Bytes td2 = Array({-1, -1}, Scalar(0x03)).Native();
  const struct {
    const char *what;
    const Bytes &td;
    Ints sizes, values;
    int32 dimIndex, offset, length;
    // For the deleted column, {2, 1, 2, 5} reads as sizes {2, 1} and values 2 and 5. The rest
    // holds values alone, without its sizes.
    Ints rest, deleted;  // deleted: sizes then values; empty means null
  } cases[] = {
      {"a range past the end is cut", td1, {3}, {1, 2, 3}, 0, 1, 5, {1}, {2, 2, 3}},
      {"one in the middle", td1, {3}, {1, 2, 3}, 0, 1, 1, {1, 3}, {1, 2}},
      {"negative offset deletes nothing", td1, {3}, {1, 2, 3}, 0, -1, 1, {1, 2, 3}, {}},
      {"zero length deletes nothing", td1, {3}, {1, 2, 3}, 0, 0, 0, {1, 2, 3}, {}},
      {"offset at the end deletes nothing", td1, {3}, {1, 2, 3}, 0, 3, 1, {1, 2, 3}, {}},
      {"a column", td2, {2, 3}, {1, 2, 3, 4, 5, 6}, 1, 1, 1, {1, 3, 4, 6}, {2, 1, 2, 5}},
      {"a row", td2, {2, 3}, {1, 2, 3, 4, 5, 6}, 0, 0, 1, {4, 5, 6}, {1, 3, 1, 2, 3}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const int32 dims = int32(c.sizes.size());
    UHandle h = NewArray(c.sizes, c.values);
    UHandle deleted = nullptr;
    // Source and rest are the same handle, so the deletion is done in place. An offset out of
    // range or a zero length still returns 0 and leaves the deleted part null, whereas
    // InsertIntoArray answers kErrArg to a bad position or count.
    ASSERT_EQ(ADelete(TD(c.td), &h, &h, &deleted, c.dimIndex, c.offset, c.length), 0);
    EXPECT_EQ(ValuesOf(h, dims), c.rest);
    if (c.deleted.empty()) {
      EXPECT_EQ(deleted, nullptr);
    } else {
      ASSERT_NE(deleted, nullptr);
      Ints got = SizesOf(deleted, dims);
      for (int32 v : ValuesOf(deleted, dims)) got.push_back(v);
      EXPECT_EQ(got, c.deleted);
      DSDisposeHandle(deleted);
    }
    DSDisposeHandle(h);
  }
}

TEST_F(PrimitivesTest, DeleteStringsMovesOrFreesThem) {
  ExpectNoLeak("deleting strings", [&] {
    const Bytes td = Array({-1}, Str()).Native();
    // In place with a deleted part: the part takes over the removed strings.
    UHandle h = PrimitivesNewStrings({3}, {"a", "b", "c"});
    UHandle deleted = nullptr;
    // Length 5 from offset 1 is cut to the two strings that exist. Their handles must end up in
    // one array only, since h and deleted are freed separately.
    ASSERT_EQ(ADelete(TD(td), &h, &h, &deleted, 0, 1, 5), 0);
    EXPECT_EQ(PrimitivesTextsOf(h, 1), (Texts{"a"}));
    EXPECT_EQ(PrimitivesTextsOf(deleted, 1), (Texts{"b", "c"}));
    FreeStrings(&deleted, 1);
    // Into another handle without a deleted part: the source stays whole.
    UHandle rest = nullptr;
    // The only element is deleted, so the rest has no strings. The text check accepts either a
    // null handle or an empty array here, and FreeStrings is called on whichever it is.
    ASSERT_EQ(ADelete(TD(td), &h, &rest, nullptr, 0, 0, 1), 0);
    EXPECT_EQ(PrimitivesTextsOf(rest, 1), Texts{});
    EXPECT_EQ(PrimitivesTextsOf(h, 1), (Texts{"a"}));
    FreeStrings(&rest, 1);
    FreeStrings(&h, 1);
    // Removed strings without a deleted part are freed.
    h = PrimitivesNewStrings({4}, {"w", "x", "y", "z"});
    // "x" and "y" have nowhere to go and must be freed by the call, and "z" moves from index 3 to
    // index 1.
    ASSERT_EQ(ADelete(TD(td), &h, &h, nullptr, 0, 1, 2), 0);
    EXPECT_EQ(PrimitivesTextsOf(h, 1), (Texts{"w", "z"}));
    FreeStrings(&h, 1);
  });
}

// Handles whose size words claim more elements than their blocks hold are
// refused before anything is read or moved.
TEST_F(PrimitivesTest, HandlesThatClaimMoreThanTheyHoldAreRefused) {
  const Bytes td = Array({-1, -1}, Scalar(0x03)).Native();
  ElementTD i32(Scalar(0x03));
  const Ints sizes{2, 100}, twoByTwo{2, 2};
  const int32 seven = 7;
  // The size words promise 2 * 100 = 200 ints, but just four values are supplied.
  UHandle h = NewArray(sizes, {1, 2, 3, 4});
  UHandle other = nullptr;
  EXPECT_EQ(InsertIntoArray(&h, 2, 4, 8, 0, 1, 1), kErrArg);
  EXPECT_EQ(ADelete(TD(td), &h, &h, nullptr, 1, 0, 1), kErrArg);
  EXPECT_EQ(TransposeArray(&h, 4), kErrArg);
  // The array is tried first as the source, then as the destination, where the other side is a
  // null handle. Reshaping and initializing answer kErrMemFull, while inserting, deleting and
  // transposing answer kErrArg.
  EXPECT_EQ(ReshapeArray(&i32.base, 0, &h, &other, 2, 2, twoByTwo.data()), kErrMemFull);
  EXPECT_EQ(ReshapeArray(&i32.base, 0, &other, &h, 2, 2, twoByTwo.data()), kErrMemFull);
  EXPECT_EQ(InitArray(&i32.base, 0, &seven, &h, 2, twoByTwo.data()), kErrMemFull);
  // The size words are compared but not the values, because ValuesOf goes by those sizes and would
  // read far past the block.
  EXPECT_EQ(SizesOf(h, 2), sizes);
  EXPECT_EQ(other, nullptr);
  DSDisposeHandle(h);
  // Four bytes cannot hold even the two size words of a matrix, so the block must be measured
  // before the sizes are read.
  UHandle tiny = DSNewHClr(4);
  EXPECT_EQ(TransposeArray(&tiny, 4), kErrArg);
  DSDisposeHandle(tiny);
}

TEST_F(PrimitivesTest, Transpose) {
  UHandle h = NewArray({2, 3}, {1, 2, 3, 4, 5, 6});
  ASSERT_EQ(TransposeArray(&h, 4), 0);
  EXPECT_EQ(SizesOf(h, 2), (Ints{3, 2}));
  EXPECT_EQ(ValuesOf(h, 2), (Ints{1, 4, 2, 5, 3, 6}));
  DSDisposeHandle(h);
  h = NewArray({1, 3}, {1, 2, 3});
  // With a single row the values keep their order and the two sizes trade places.
  ASSERT_EQ(TransposeArray(&h, 4), 0);
  EXPECT_EQ(SizesOf(h, 2), (Ints{3, 1}));
  EXPECT_EQ(ValuesOf(h, 2), (Ints{1, 2, 3}));
  DSDisposeHandle(h);
  h = nullptr;
  // A null matrix is accepted as empty: the call succeeds and there is nothing to dispose of.
  EXPECT_EQ(TransposeArray(&h, 4), 0);
}

TEST_F(PrimitivesTest, RotateAndReverseTable) {
  const struct {
    // The element at index i moves to (i + shift) modulo the count, with a negative result wrapped
    // to the end. With five elements, 7 acts as 2, 5 and 0 change nothing, and -1 takes the first
    // element to index 4.
    int32 shift;
    Ints result;
  } rotations[] = {
      {2, {4, 5, 1, 2, 3}}, {-1, {2, 3, 4, 5, 1}}, {5, {1, 2, 3, 4, 5}}, {7, {4, 5, 1, 2, 3}}, {0, {1, 2, 3, 4, 5}},
  };
  for (const auto &r : rotations) {
    SCOPED_TRACE(r.shift);
    Ints v{1, 2, 3, 4, 5};
    ASSERT_EQ(RotateArray(r.shift, 5, v.data(), 4), 0);
    EXPECT_EQ(v, r.result);
    // The same through a strided reference: every other int of a buffer.
    Ints spaced{1, -1, 2, -1, 3, -1, 4, -1, 5, -1};
    // Five elements with a stride of 8 bytes, two ints, so the -1 entries lie between them and
    // show any write that misses the stride.
    struct {
      uInt8 *first;
      int32 pair[2];
    } ref{reinterpret_cast<uInt8 *>(spaced.data()), {5, 8}};
    ASSERT_EQ(RotateSubArray(r.shift, reinterpret_cast<const SubArrayRef *>(&ref), 4), 0);
    Ints picked;
    for (size_t i = 0; i < spaced.size(); i += 2) picked.push_back(spaced[i]);
    EXPECT_EQ(picked, r.result);
    for (size_t i = 1; i < spaced.size(); i += 2) EXPECT_EQ(spaced[i], -1);
  }
  // Reverse with an odd element size and both parities of count.
  std::string odd = "aaabbbccc", even = "aaabbbcccddd";
  ASSERT_EQ(ReverseArray(3, odd.data(), 3), 0);
  ASSERT_EQ(ReverseArray(4, even.data(), 3), 0);
  EXPECT_EQ(odd, "cccbbbaaa");
  EXPECT_EQ(even, "dddcccbbbaaa");
  // The unary plus turns both lambdas into plain function pointers; without it they would have
  // different types and could not share one list. Element sizes 0 and -1 must be refused with a
  // message before any byte moves.
  for (auto call : {+[](void *p) { return RotateArray(1, 2, p, 0); }, +[](void *p) { return ReverseArray(2, p, -1); }}) {
    Ints v{1, 2};
    const std::string out = CaptureDebugOutput([&] { EXPECT_EQ(call(v.data()), kErrArg); });
    EXPECT_NE(out.find("esz="), std::string::npos) << out;
    EXPECT_EQ(v, (Ints{1, 2}));
  }
}

TEST_F(PrimitivesTest, ExchangeElement) {
  Ints v{1, 2, 3};
  int32 buffer = 9, index = 1;
  // The old element lands in buffer and the index is left alone, which tells the caller that the
  // exchange took place.
  ASSERT_EQ(ExchangeArrayElement(v.data(), 4, 4, 3, &index, &buffer), 0);
  EXPECT_EQ(v, (Ints{1, 9, 3}));
  EXPECT_EQ(buffer, 2);
  EXPECT_EQ(index, 1);
  // An index outside 0 to 2 is not an error: the call returns 0 and reports the miss by setting
  // index to -1. Callers therefore have to look at the index and not at the result code.
  for (int32 bad : {-1, 3}) {
    index = bad;
    ASSERT_EQ(ExchangeArrayElement(v.data(), 4, 4, 3, &index, &buffer), 0);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(v, (Ints{1, 9, 3}));
  }
}

TEST_F(PrimitivesTest, ReplaceSubStringTable) {
  ExpectNoLeak("replacing sub-strings", [&] {
    const struct {
      const char *text, *with;
      int32 offset, remove;
      const char *result, *removed;
    } cases[] = {
        {"abcdef", "XY", 1, 3, "aXYef", "bcd"},
        {"abcdef", "", 0, 6, "", "abcdef"},
        {"abcdef", "Z", 4, 9, "abcdZ", "ef"},   // removal cut at the end
        {"abcdef", "Z", 6, 0, "abcdefZ", ""},
        {"abcdef", "Z", 7, 1, "abcdef", ""},    // offset outside: nothing
        {"abcdef", "Z", -1, 1, "abcdef", ""},
        {"", "new", 0, 0, "new", ""},
    };
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.offset));
      // removed starts with old text, so each row shows that the call replaces it, including the
      // rows where the offset lies outside the string and nothing is removed.
      LStrHandle s = Text(c.text), removed = Text("stale");
      // An offset equal to the length is still valid and appends, so 6 works on "abcdef" and 7
      // does not. At offset 4 a removal of 9 bytes is cut to the two that remain, "ef".
      ASSERT_EQ(ReplaceSubString(&s, reinterpret_cast<const uInt8 *>(c.with), int32(strlen(c.with)), c.offset,
                                 c.remove, &removed),
                0);
      EXPECT_EQ(TextOf(s), c.result);
      EXPECT_EQ(TextOf(removed), c.removed);
      // Empty strings are null handles.
      EXPECT_EQ(s == nullptr, !*c.result);
      EXPECT_EQ(removed == nullptr, !*c.removed);
      if (s) DSDisposeHandle(reinterpret_cast<UHandle>(s));
      if (removed) DSDisposeHandle(reinterpret_cast<UHandle>(removed));
    }
  });
}

TEST_F(PrimitivesTest, SearchReplaceTable) {
  ExpectNoLeak("search and replace", [&] {
    const struct {
      const char *text, *search, *with;
      int32 offset;
      bool all;
      const char *result;
      // The position just after the last replacement, counted in the result and not in the
      // original text. "abXab" with both "ab" turned into "123" is "123X123", so it is 7; with the
      // first one alone it is 3. It is -1 when nothing matched.
      int32 out;
    } cases[] = {
        {"abXab", "ab", "1", 0, true, "1X1", 3},
        {"abXab", "ab", "123", 0, true, "123X123", 7},
        {"abXab", "ab", "123", 0, false, "123Xab", 3},
        {"abXab", "ab", "zz", 0, true, "zzXzz", 5},  // equal lengths
        {"abXab", "ab", "", 0, true, "X", 1},
        {"abXab", "ab", "1", 1, true, "abX1", 4},    // search starts at the offset
        {"abXab", "q", "1", 0, true, "abXab", -1},   // nothing found
        {"abXab", "", "--", 2, false, "ab--Xab", 4}, // empty search inserts
        {"abXab", "", "--", 99, false, "abXab--", 7}, // offset clipped to the end
        {"ab", "ab", "", 0, true, "", 0},
        {"", "", "new", 0, false, "new", 3},
        {"aaa", "aa", "b", 0, true, "ba", 1},         // matches do not overlap
    };
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(c.text) + " / " + c.search + " / " + c.with);
      LStrHandle s = Text(c.text);
      // No row expects 99, so a call that leaves the output unwritten is caught.
      int32 out = 99;
      // The search resumes after a match and does not look at the inserted text: in "aaa" the
      // match takes bytes 0 and 1, and the single "a" left cannot match "aa". From offset 1 the
      // first "ab" is already cut, so it stays.
      ASSERT_EQ(SearchReplaceString(&s, reinterpret_cast<const uInt8 *>(c.search), int32(strlen(c.search)),
                                    reinterpret_cast<const uInt8 *>(c.with), int32(strlen(c.with)), c.offset, c.all,
                                    &out),
                0);
      EXPECT_EQ(TextOf(s), c.result);
      EXPECT_EQ(out, c.out);
      EXPECT_EQ(s == nullptr, !*c.result);
      if (s) DSDisposeHandle(reinterpret_cast<UHandle>(s));
    }
  });
}

TEST_F(PrimitivesTest, CountHandlesTable) {
  const Desc strings = Array({-1}, Str());
  const struct {
    const char *what;
    Desc td;
    // count is the number of handles. inside is the expected return value: 1 when some of them sit
    // within an array or a cluster, 0 when the value is itself the one handle or has none.
    int32 count, inside;
  } cases[] = {
      {"a string", Str(), 1, 0},
      {"a number", Scalar(0x0A), 0, 0},
      {"an array of numbers", Array({-1}, Scalar(0x03)), 1, 0},
      {"an array of three strings", strings, 4, 1},
      {"a cluster of a number, a string and an array", Cluster({Scalar(3), Str(), Array({-1}, Scalar(0x0A))}), 2, 1},
      {"a cluster of numbers", Cluster({Scalar(3), Scalar(0x0A)}), 0, 0},
      {"a path and a variant", Cluster({Str(-1, 0x32), Scalar(0x53)}), 2, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    TypedValue value(c.td, true);
    // The array needs elements before there is anything to count inside it. Its middle string is
    // "", a null handle, yet the total is 4: the array and three slots, so null handles are
    // counted too.
    if (TDCode(value.td()) == TypeCode::Array && TDCode(TDPArrayElement(value.td())) == TypeCode::String)
      value.Put(PrimitivesNewStrings({3}, {"a", "", "c"}));
    int32 count = -1;
    EXPECT_EQ(CountHandles(value.td(), value.data(), &count), c.inside);
    EXPECT_EQ(count, c.count);
  }
  // A union counts its selected element only.
  TypedValue u(Union({Scalar(3), Str()}), true);
  // The selector is a 16-bit index at the start of the value, counted from 0: 1 selects the string
  // and its one handle, 0 the number, which has none.
  u.Put<int16>(1);
  int32 count = -1;
  CountHandles(u.td(), u.data(), &count);
  EXPECT_EQ(count, 1);
  u.Put<int16>(0);
  CountHandles(u.td(), u.data(), &count);
  EXPECT_EQ(count, 0);
}

TEST_F(PrimitivesTest, WaveformAppendAndIndex) {
  ExpectNoLeak("waveform arrays", [&] {
    Waveforms destination{5}, source{1, 2};
    ASSERT_EQ(WaveformArrayAppend(&destination.h, source.h, false), 0);
    EXPECT_EQ(destination.Dts(), (std::vector<double>{5, 1, 2}));
    // Different Y handles show that the waveform data was copied, so the two arrays can be freed
    // independently.
    EXPECT_NE(destination.Y(1), source.Y(0));
    // Appending an array to itself doubles it.
    ASSERT_EQ(WaveformArrayAppend(&destination.h, destination.h, false), 0);
    EXPECT_EQ(destination.Dts(), (std::vector<double>{5, 1, 2, 5, 1, 2}));
    // Replace makes a copy of the source.
    ASSERT_EQ(WaveformArrayAppend(&destination.h, source.h, true), 0);
    EXPECT_EQ(destination.Dts(), (std::vector<double>{1, 2}));
    Waveforms picked{};
    // The index counts from 0 and the result is an array of one waveform, again with its own copy
    // of the Y data.
    ASSERT_EQ(WaveformArrayIndex(source.h, &picked.h, 1), 0);
    EXPECT_EQ(picked.Dts(), (std::vector<double>{2}));
    EXPECT_NE(picked.Y(0), source.Y(1));
    // Index 2 is past the two waveforms. The call succeeds with an empty result, and the waveform
    // picked before has to be freed.
    ASSERT_EQ(WaveformArrayIndex(source.h, &picked.h, 2), 0);
    EXPECT_EQ(picked.Dts(), std::vector<double>{});
  });
}

}  // namespace
