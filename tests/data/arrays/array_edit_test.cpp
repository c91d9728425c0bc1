// Inserting and deleting rows, columns and planes of arrays, and copying
// blocks out of them. Arrays of strings show that elements holding
// handles are copied deeply and freed as they go (ExpectNoLeak sees a
// leak, AddressSanitizer a double free).
#include <cstring>
#include <string>
#include <vector>

#include "tests/data/arrays/array_handles.h"
#include "tests/data/data_fixture.h"
#include "tests/support/leak_check.h"
#include "data/arrays/array_edit.h"
#include "zr/memory.h"
#include "zr/strings.h"

namespace {

using namespace tdb;
using ArrayEditTest = DataTest;

// Builds a one-dimensional array as the edit calls expect it: an int32 count, then one 4-byte
// string handle per element. Each string is newly made and belongs to the array, so DeflateData on
// the array frees it; freeing only the outer handle would lose the strings.
UHandle NewStrings(const std::vector<std::string> &texts) {
  UHandle h = DSNewHClr(4 + 4 * texts.size());
  *reinterpret_cast<int32 *>(*h) = int32(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) reinterpret_cast<LStrHandle *>(*h + 4)[i] = NewLStr(texts[i]);
  return h;
}
// Returns the handles the array holds, not copies of their strings. Tests compare them to see
// whether two elements share a string. They stay the array's property and go stale once an edit
// frees those elements.
std::vector<LStrHandle> HandlesOf(UHandle h) {
  const int32 n = *reinterpret_cast<int32 *>(*h);
  return std::vector<LStrHandle>(reinterpret_cast<LStrHandle *>(*h + 4), reinterpret_cast<LStrHandle *>(*h + 4) + n);
}
// Reads the texts in element order. TextOf gives "" for a null handle as well as for an empty
// string, so a text comparison alone cannot tell the two apart.
std::vector<std::string> TextsOf(UHandle h) {
  std::vector<std::string> out;
  for (LStrHandle s : HandlesOf(h)) out.push_back(TextOf(s));
  return out;
}

// A 3 x 4 array of I32 holding 0 to 11, edited in many ways.
TEST_F(ArrayEditTest, TwoDimensionalInsertAndDeleteTable) {
  const Bytes td = Array({-1, -1}, Scalar(0x03)).Native();
  const int32 seven = 7;
  // starts and deltas hold one entry per dimension, rows first. In "a row and a column" the old
  // row 0 1 2 3 becomes 0 7 1 2 3, a whole row of 7 follows, and 4 5 6 7 becomes 4 7 5 6 7. In the
  // two cases with mixed signs the first delta takes effect and the one of opposite sign is
  // ignored.
  const struct {
    const char *what;
    Ints starts, deltas;
    const int32 *fill;
    Ints sizes, values;
  } cases[] = {
      {"two rows at 1", {1, 0}, {2, 0}, nullptr, {5, 4},
       {0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"two rows of a given element", {1, 0}, {2, 0}, &seven, {5, 4},
       {0, 1, 2, 3, 7, 7, 7, 7, 7, 7, 7, 7, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"a column at 2", {0, 2}, {0, 1}, nullptr, {3, 5}, {0, 1, 0, 2, 3, 4, 5, 0, 6, 7, 8, 9, 0, 10, 11}},
      {"a row and a column", {1, 1}, {1, 1}, &seven, {4, 5},
       {0, 7, 1, 2, 3, 7, 7, 7, 7, 7, 4, 7, 5, 6, 7, 8, 7, 9, 10, 11}},
      {"start past the end appends", {9, 0}, {1, 0}, nullptr, {4, 4},
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 0, 0, 0}},
      {"insert ignores a negative delta", {0, 0}, {1, -3}, nullptr, {4, 4},
       {0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"delete ignores a positive delta", {0, 0}, {-1, 2}, nullptr, {2, 4}, {4, 5, 6, 7, 8, 9, 10, 11}},
      {"delete past the end is cut", {1, 0}, {-5, 0}, nullptr, {1, 4}, {0, 1, 2, 3}},
      {"delete the last column", {0, 3}, {0, -1}, nullptr, {3, 3}, {0, 1, 2, 4, 5, 6, 8, 9, 10}},
      {"delete a row and two columns", {2, 1}, {-1, -2}, nullptr, {2, 2}, {0, 3, 4, 7}},
      {"negative start clamps to 0", {-4, 0}, {-1, 0}, nullptr, {2, 4}, {4, 5, 6, 7, 8, 9, 10, 11}},
      {"no delta changes nothing", {1, 1}, {0, 0}, nullptr, {3, 4}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Every case gets a fresh 3 x 4 array, because AdjustArray changes the handle in place and one
    // case must not feed the next.
    UHandle h = NewArray({3, 4}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    ASSERT_EQ(AdjustArray(TD(td), &h, c.starts.data(), c.deltas.data(), c.fill), 0);
    EXPECT_EQ(SizesOf(h, 2), c.sizes);
    EXPECT_EQ(ValuesOf(h, 2), c.values);
    // The block must fit exactly: 8 bytes for the two sizes and 4 per element, so the 5 x 4 result
    // takes 8 + 80 = 88 bytes. This catches a delete that moves the data but keeps the old block
    // size.
    EXPECT_EQ(DSGetHandleSize(h), 8 + 4 * int32(c.values.size()));
    DSDisposeHandle(h);
  }
}

TEST_F(ArrayEditTest, ThreeDimensionalPlaneInsert) {
  const Bytes td = Array({-1, -1, -1}, Scalar(0x03)).Native();
  UHandle h = NewArray({2, 1, 2}, {1, 2, 3, 4});
  // The middle delta is 0, so only the outer and inner dimensions grow. Planes {1, 2} and {3, 4}
  // each get a 0 at the end, and a plane of three zeros lands between them, giving 1 2 0, 0 0 0, 3
  // 4 0.
  const Ints starts{1, 0, 2}, deltas{1, 0, 1};
  ASSERT_EQ(AdjustArray(TD(td), &h, starts.data(), deltas.data(), nullptr), 0);
  EXPECT_EQ(SizesOf(h, 3), (Ints{3, 1, 3}));
  EXPECT_EQ(ValuesOf(h, 3), (Ints{1, 2, 0, 0, 0, 0, 3, 4, 0}));
  DSDisposeHandle(h);
}

TEST_F(ArrayEditTest, NullHandleIsCreatedAndObsoleteCallIsWarned) {
  const Bytes td = Array({-1}, Scalar(0x03)).Native();
  UHandle h = nullptr;
  const Ints start{0}, delta{3};
  const std::string out = CaptureDebugOutput([&] {
    // The pointer value -1 marks the obsolete call form. It is no address to read from: the call
    // still succeeds, prints the warning, and fills the three new elements with zeros as a null
    // pointer would.
    EXPECT_EQ(AdjustArray(TD(td), &h, start.data(), delta.data(), reinterpret_cast<const void *>(-1)), 0);
  });
  EXPECT_NE(out.find("AdjustArray: obsolete form of call!"), std::string::npos) << out;
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(ValuesOf(h, 1), (Ints{0, 0, 0}));
  DSDisposeHandle(h);
  // A delete on a null handle leaves an empty array.
  const Ints remove{-1};
  // The handle was just disposed, so it must be null again before the next call, or AdjustArray
  // would take the freed block for an existing array.
  h = nullptr;
  ASSERT_EQ(AdjustArray(TD(td), &h, start.data(), remove.data(), nullptr), 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(SizesOf(h, 1), (Ints{0}));
  DSDisposeHandle(h);
}

TEST_F(ArrayEditTest, StringElementsAreCopiedDefaultedAndFreed) {
  ExpectNoLeak("string elements", [&] {
    const Bytes td = Array({-1}, Str()).Native();
    UHandle h = NewStrings({"a", "b", "c"});
    LStrHandle x = NewLStr("x");
    const Ints at1{1}, two{2};
    // The fill argument is the address of an element, which for strings means the address of a
    // handle. Both new elements need copies of their own: sharing x would free it twice, once with
    // the array and once at the end of this test.
    ASSERT_EQ(AdjustArray(TD(td), &h, at1.data(), two.data(), &x), 0);
    EXPECT_EQ(TextsOf(h), (std::vector<std::string>{"a", "x", "x", "b", "c"}));
    const std::vector<LStrHandle> handles = HandlesOf(h);
    EXPECT_NE(handles[1], x);
    EXPECT_NE(handles[1], handles[2]);
    // Without an element the new ones get the type's default: empty text.
    const Ints at0{0}, one{1};
    ASSERT_EQ(AdjustArray(TD(td), &h, at0.data(), one.data(), nullptr), 0);
    EXPECT_EQ(TextsOf(h), (std::vector<std::string>{"", "a", "x", "x", "b", "c"}));
    // An element of the array itself as the default.
    const Ints at6{6};
    // The address skips the count and element 0, so it points at "a" inside the block being
    // edited. Growing may move that block, so the fill value must survive the move for the last
    // text to come out as "a".
    ASSERT_EQ(AdjustArray(TD(td), &h, at6.data(), one.data(), *h + 4 + 4), 0);
    EXPECT_EQ(TextsOf(h), (std::vector<std::string>{"", "a", "x", "x", "b", "c", "a"}));
    const Ints dropOne{-1};
    ASSERT_EQ(AdjustArray(TD(td), &h, at6.data(), dropOne.data(), nullptr), 0);
    // Deleting frees the removed strings.
    const Ints at2{2}, minus3{-3};
    // Elements 2 to 4, the texts x, x and b, are removed, and "c" moves down to index 2. If their
    // strings were not freed here, nothing would point to them any more and the leak check would
    // report them.
    ASSERT_EQ(AdjustArray(TD(td), &h, at2.data(), minus3.data(), nullptr), 0);
    EXPECT_EQ(TextsOf(h), (std::vector<std::string>{"", "a", "c"}));
    // Frees the remaining strings together with the array. The string x was only copied from, so
    // it is still the test's own and needs its separate disposal.
    DeflateData(TD(td), &h, &h + 1);
    DSDisposeHandle(reinterpret_cast<UHandle>(x));
  });
}

TEST_F(ArrayEditTest, LimitsLeaveTheArrayUnchanged) {
  // The element count must fit in 30 bits.
  const Bytes td2 = Array({-1, -1}, Scalar(0x01)).Native();
  UHandle h = NewArray({1, 1}, {5});
  // Both sizes become 0x10001. Their product is above 2^32 and would wrap to 131073 in 32 bits, a
  // harmless looking count, so the check must not rely on a 32-bit product.
  const Ints starts{0, 0}, huge{0x10000, 0x10000};
  EXPECT_EQ(AdjustArray(TD(td2), &h, starts.data(), huge.data(), nullptr), kErrMemFull);
  EXPECT_EQ(SizesOf(h, 2), (Ints{1, 1}));
  EXPECT_EQ(DSGetHandleSize(h), 12);
  // Here the size itself overflows: 1 + 0x7FFFFFFF does not fit in an int32. It must be refused
  // before a negative size reaches the count check.
  const Ints wraps{0x7FFFFFFF, 0};
  EXPECT_EQ(AdjustArray(TD(td2), &h, starts.data(), wraps.data(), nullptr), kErrMemFull);
  EXPECT_EQ(SizesOf(h, 2), (Ints{1, 1}));
  DSDisposeHandle(h);
  // A bounded array keeps its preallocated handle and refuses to pass its
  // capacity.
  const Bytes bounded = Array({4}, Scalar(0x03)).Native();
  // Room for four elements is allocated while the size word says two, the shape of a bounded array
  // that is partly filled. Adding three would make five and is refused; adding two reaches the
  // capacity exactly. The block stays at 4 + 4 * 4 = 20 bytes.
  h = NewArray({2}, {1, 2, 0, 0});
  const Ints at{1}, two{2}, three{3};
  EXPECT_EQ(AdjustArray(TD(bounded), &h, at.data(), three.data(), nullptr), kErrMemFull);
  EXPECT_EQ(ValuesOf(h, 1), (Ints{1, 2}));
  ASSERT_EQ(AdjustArray(TD(bounded), &h, at.data(), two.data(), nullptr), 0);
  EXPECT_EQ(ValuesOf(h, 1), (Ints{1, 0, 0, 2}));
  EXPECT_EQ(DSGetHandleSize(h), 20);
  DSDisposeHandle(h);
}

// Handles whose size words claim more elements than their blocks hold (or
// negative sizes) are refused before anything is read or moved.
TEST_F(ArrayEditTest, HandlesThatClaimMoreThanTheyHoldAreRefused) {
  const Bytes td = Array({-1, -1}, Scalar(0x03)).Native();
  const Ints starts{0, 0}, remove{-1, 0}, add{1, 0};
  // The blocks hold two elements each. The last pair claims 32767 * 32767 = 1073676289 elements,
  // just under 2^30, so the element limit alone would let it pass and only a comparison with the
  // block size refuses it.
  for (const Ints &sizes : {Ints{2, 100}, Ints{-1, 2}, Ints{0x7FFF, 0x7FFF}}) {
    SCOPED_TRACE(::testing::PrintToString(sizes));
    UHandle h = NewArray(sizes, {1, 2});
    EXPECT_EQ(AdjustArray(TD(td), &h, starts.data(), remove.data(), nullptr), kErrArg);
    EXPECT_EQ(AdjustArray(TD(td), &h, starts.data(), add.data(), nullptr), kErrArg);
    EXPECT_EQ(SizesOf(h, 2), sizes);
    UHandle good = NewArray({1, 1}, {0});
    // The bad handle is tried as source and as target, since a copy reads through one and writes
    // through the other.
    EXPECT_EQ(ArrayBlockCopy(TD(td), h, starts.data(), good), kErrArg);
    EXPECT_EQ(ArrayBlockCopy(TD(td), good, starts.data(), h), kErrArg);
    DSDisposeHandle(good);
    DSDisposeHandle(h);
  }
}

TEST_F(ArrayEditTest, BlockCopyTable) {
  const Bytes td = Array({-1, -1}, Scalar(0x03)).Native();
  const struct {
    Ints starts, blockSizes;
    MgErr err;
    Ints values;
  } cases[] = {
      {{1, 1}, {2, 2}, 0, {4, 5, 7, 8}},
      {{0, 0}, {3, 3}, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {{2, 0}, {1, 3}, 0, {6, 7, 8}},
      {{0, 2}, {3, 1}, 0, {2, 5, 8}},
      {{0, 0}, {0, 2}, 0, {}},
      {{2, 2}, {2, 1}, kErrArg, {0, 0}},  // would read past the source
      {{-1, 0}, {1, 1}, kErrArg, {0}},
  };
  UHandle source = NewArray({3, 3}, {0, 1, 2, 3, 4, 5, 6, 7, 8});
  for (const auto &c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.starts));
    // The block's own size words tell ArrayBlockCopy how much to copy, so they are set beforehand.
    // Starting at {1, 1}, a 2 x 2 block takes 4 5 from row 1 and 7 8 from row 2. In refused cases
    // the zeros must remain.
    UHandle block = NewArray(c.blockSizes, Ints(size_t(c.blockSizes[0] * c.blockSizes[1]), 0));
    EXPECT_EQ(ArrayBlockCopy(TD(td), source, c.starts.data(), block), c.err);
    EXPECT_EQ(ValuesOf(block, 2), c.values);
    DSDisposeHandle(block);
  }
  const Ints origin{0, 0};
  // A null handle on either side is no error: the call returns 0.
  EXPECT_EQ(ArrayBlockCopy(TD(td), source, origin.data(), nullptr), 0);
  EXPECT_EQ(ArrayBlockCopy(TD(td), nullptr, origin.data(), source), 0);
  DSDisposeHandle(source);
}

TEST_F(ArrayEditTest, BlockCopyOfStringsIsDeep) {
  ExpectNoLeak("block copy of strings", [&] {
    const Bytes td = Array({-1}, Str()).Native();
    UHandle source = NewStrings({"a", "b", "c", "d"});
    // The target starts with strings of its own. The copy must free or reuse "old", otherwise the
    // leak check finds it.
    UHandle block = NewStrings({"old", ""});
    const Ints start{1};
    ASSERT_EQ(ArrayBlockCopy(TD(td), source, start.data(), block), 0);
    EXPECT_EQ(TextsOf(block), (std::vector<std::string>{"b", "c"}));
    EXPECT_NE(HandlesOf(block)[0], HandlesOf(source)[1]);
    DeflateData(TD(td), &source, &source + 1);
    DeflateData(TD(td), &block, &block + 1);
  });
}

}  // namespace
