// Creating, growing and shrinking array and string handles. Tests whose
// resizing frees handles run under ExpectNoLeak, which sees a lost one.
#include <cstring>
#include <string>
#include <vector>

#include "tests/data/data_fixture.h"
#include "tests/support/leak_check.h"
#include "zr/data_size.h"
#include "zr/memory.h"
#include "zr/typed_data.h"

namespace {

using namespace tdb;
using ArrayResizeTest = DataTest;

// Reads the 4-byte word at the given index, counted from the start of the block, so index 0 is the
// first size word. There is no bounds check; the caller must know the block is large enough.
int32 ArrayResizeWord(UHandle h, int32 index) {
  int32 v;
  std::memcpy(&v, *h + 4 * index, 4);
  return v;
}

// Makes a handle of plain words, used as the count or dimension argument of the resizers. The
// resizers only read it, so each test disposes of it itself.
UHandle Words(std::vector<int32_t> words) {
  UHandle h = DSNewHandle(words.size() * 4);
  std::memcpy(*h, words.data(), words.size() * 4);
  return h;
}

// Fetches an element handle from a one-dimensional array, past its single size word. The array
// still owns the string, so callers must not dispose of it.
UHandle StringAt(UHandle array, int32 index) {
  UHandle s;
  std::memcpy(&s, *array + 4 + 4 * index, 4);
  return s;
}

TEST_F(ArrayResizeTest, NullEmptyAndHeaderOnlyHandles) {
  const Bytes dbl = Scalar(0x0A).Native();
  UHandle h = nullptr;
  // On a null handle, count 0 creates nothing, while -1 asks for a block that holds only the
  // cleared header.
  EXPECT_EQ(SetArraySizeFromTDPtr(TD(dbl), 1, &h, 0), kErrNone);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(SetArraySizeFromTDPtr(TD(dbl), 1, &h, -1), kErrNone);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(DSGetHandleSize(h), 4);
  // Count 0 on an existing handle keeps it, header cleared.
  ASSERT_EQ(SetArraySizeFromTDPtr(TD(dbl), 1, &h, 3), kErrNone);
  EXPECT_EQ(DSGetHandleSize(h), 4 + 24);
  // Dirties the size word so that the check below shows the call clears it, and does not just find
  // an old zero.
  std::memset(*h, 0x7F, 4);
  UHandle same = h;
  EXPECT_EQ(SetArraySizeFromTDPtr(TD(dbl), 1, &h, 0), kErrNone);
  EXPECT_EQ(h, same);
  EXPECT_EQ(DSGetHandleSize(h), 4);
  EXPECT_EQ(ArrayResizeWord(h, 0), 0);
  EXPECT_EQ(SetArraySizeFromTDPtr(TD(dbl), 1, &h, -2), kErrMemFull);
  DSDisposeHandle(h);
}

TEST_F(ArrayResizeTest, ShrinkingFreesDroppedStrings) {
  ExpectNoLeak("shrinking an array of strings", [&] {
    const Bytes str = Str().Native();
    UHandle h = nullptr;
    ASSERT_EQ(VectorSetCount(TD(str), &h, 5), kErrNone);
    for (int32 i = 0; i < 5; ++i) {
      UHandle s = StringHandle("element " + std::to_string(i));
      // Storing the handle gives the string to the array; nothing else keeps track of it from here
      // on.
      std::memcpy(*h + 4 + 4 * i, &s, 4);
    }
    ASSERT_EQ(VectorSetCount(TD(str), &h, 2), kErrNone);
    EXPECT_EQ(ArrayResizeWord(h, 0), 2);
    EXPECT_EQ(DSGetHandleSize(h), 4 + 8);
    EXPECT_EQ(DSCheckHandle(StringAt(h, 1)), kErrNone);
    // The three dropped strings are freed by the shrink (else the leak
    // check finds them), the two kept ones with the array.
    const Bytes array = Array({-1}, Str()).Native();
    // DeflateData returns the bytes it freed: 12 for the array block with two handles, and 4 + 9
    // for each kept string, as "element 0" has nine characters.
    EXPECT_EQ(DeflateData(TD(array), &h, &h + 1), 4 + 8 + 2 * (4 + 9));
    EXPECT_EQ(h, nullptr);
  });
}

TEST_F(ArrayResizeTest, GrowingFixedStringsPreallocatesThem) {
  const Bytes fixed = Str(FixedBound(8)).Native();
  UHandle h = nullptr;
  ASSERT_EQ(VectorSetCount(TD(fixed), &h, 2), kErrNone);
  // Growing in a second step shows that elements added to an existing array are filled too. Each
  // string gets 4 + 8 = 12 bytes, and its length word already says 8.
  ASSERT_EQ(VectorSetCount(TD(fixed), &h, 4), kErrNone);
  for (int32 i = 0; i < 4; ++i) {
    UHandle s = StringAt(h, i);
    ASSERT_NE(s, nullptr) << i;
    EXPECT_EQ(DSGetHandleSize(s), 12);
    EXPECT_EQ(ArrayResizeWord(s, 0), 8);
  }
  const Bytes array = Array({-1}, Str(FixedBound(8))).Native();
  DeflateData(TD(array), &h, &h + 1);
}

TEST_F(ArrayResizeTest, NewElementsInflatedOnRequest) {
  // Paths are no size constraint, so only the inflating form fills them.
  Bytes block = Cluster({Scalar(3), Str(-1, 0x32)}).Native();
  TypeDesc *base = block.data();
  UHandle h = nullptr;
  // These calls take the address of a pointer to the descriptor bytes plus an offset into them, so
  // block must outlive base.
  ASSERT_EQ(SetArraySzAndInflateNewElt(&base, 0, 1, &h, 3), kErrNone);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(DSGetHandleSize(h), 4 + 3 * 8);
  for (int32 i = 0; i < 3; ++i) {
    UHandle path;
    std::memcpy(&path, *h + 4 + 8 * i + 4, 4);
    EXPECT_NE(path, nullptr) << i;
  }
  // DeflateData goes by the size word to find the elements, so the count is stored before it is
  // asked to free the three paths.
  std::memcpy(*h, "\x03\0\0\0", 4);
  const Bytes array = Array({-1}, Cluster({Scalar(3), Str(-1, 0x32)})).Native();
  DeflateData(TD(array), &h, &h + 1);
  // SetArraySize leaves them cleared.
  ASSERT_EQ(SetArraySize(&base, 0, 1, &h, 2), kErrNone);
  UHandle path;
  std::memcpy(&path, *h + 4 + 4, 4);
  EXPECT_EQ(path, nullptr);
  // A plain dispose is enough here, because the paths were left null and the block owns nothing.
  DSDisposeHandle(h);
}

// An element whose default cannot be made (an external object of kind 2)
// makes growth fail; what was filled is freed and the old size restored.
TEST_F(ArrayResizeTest, FailedDefaultFillUndoesTheGrowth) {
  ExpectNoLeak("failed default fill", [&] {
    // The path comes before the part that fails, so a path has already been made when the error
    // occurs. Undoing the growth must free it, or the leak check reports it.
    Bytes block = Cluster({Str(-1, 0x32), ExtObject(2)}).Native();
    TypeDesc *base = block.data();
    UHandle h = nullptr;
    CaptureDebugOutput([&] { EXPECT_EQ(SetArraySzAndInflateNewElt(&base, 0, 1, &h, 3), kErrArg); });
    EXPECT_EQ(h, nullptr);
    // The plain resizer makes no defaults for this element type, so it succeeds where the
    // inflating form fails. It supplies the one-element array whose size must survive the next
    // failure.
    ASSERT_EQ(SetArraySize(&base, 0, 1, &h, 1), kErrNone);
    const int32 size = DSGetHandleSize(h);
    CaptureDebugOutput([&] { EXPECT_EQ(SetArraySzAndInflateNewElt(&base, 0, 1, &h, 4), kErrArg); });
    EXPECT_EQ(DSGetHandleSize(h), size);
    // Fixed parts are filled by the plain resizer, with the same undoing.
    const Bytes constrained = Cluster({Str(FixedBound(2)), ExtObject(2)}).Native();
    CaptureDebugOutput([&] { EXPECT_EQ(SetArraySizeFromTDPtr(TD(constrained), 1, &h, 3), kErrArg); });
    EXPECT_EQ(DSGetHandleSize(h), size);
    UHandle fresh = nullptr;
    CaptureDebugOutput([&] { EXPECT_EQ(SetArraySizeFromTDPtr(TD(constrained), 1, &fresh, 2), kErrArg); });
    EXPECT_EQ(fresh, nullptr);
    DSDisposeHandle(h);
  });
}

TEST_F(ArrayResizeTest, ArraysOfArraysAreRefused) {
  // The array type is wrapped in a name, so the refusal has to look through the name to the type
  // inside.
  const Bytes nested = NamedType(0, "a", Array({-1}, Scalar(3))).Native();
  UHandle h = nullptr;
  std::string out = CaptureDebugOutput([&] { EXPECT_EQ(SetArraySizeFromTDPtr(TD(nested), 1, &h, 2), kErrArg); });
  EXPECT_NE(out.find("array element cannot be an array"), std::string::npos);
}

TEST_F(ArrayResizeTest, ByteLimit) {
  const Bytes i32 = Scalar(3).Native();
  UHandle h = nullptr;
  // 0x10000000 elements of 4 bytes make 2^30 bytes, which is already refused. All three resizers
  // must leave the null handle null.
  EXPECT_EQ(SetArraySizeFromTDPtr(TD(i32), 1, &h, 0x10000000), kErrMemFull);
  EXPECT_EQ(FlatHandleResize(4, 4, &h, 0x10000000), kErrMemFull);
  UHandle count = Words({0x10000000});
  EXPECT_EQ(FlatVectorResize(4, 4, &h, count), kErrMemFull);
  EXPECT_EQ(h, nullptr);
  DSDisposeHandle(count);
}

// Arrays of void have elements of size 0: the byte limit must not divide
// by that size.
TEST_F(ArrayResizeTest, ElementSizeZeroHasNoByteLimit) {
  const Bytes v = Scalar(0).Native();
  UHandle h = nullptr;
  ASSERT_EQ(VectorSetCount(TD(v), &h, 1000000), kErrNone);
  EXPECT_EQ(DSGetHandleSize(h), 4);
  EXPECT_EQ(ArrayResizeWord(h, 0), 1000000);
  // This resizer sizes the block without storing a count; the FlatVectorResize call after it
  // writes the 5 into the header.
  ASSERT_EQ(FlatHandleResize(0, 4, &h, 7), kErrNone);
  UHandle count = Words({5});
  ASSERT_EQ(FlatVectorResize(0, 4, &h, count), kErrNone);
  EXPECT_EQ(ArrayResizeWord(h, 0), 5);
  DSDisposeHandle(h);
  h = nullptr;
  EXPECT_EQ(FlatHandleResize(0, 0, &h, 3), kErrNone);
  DSDisposeHandle(h);
  DSDisposeHandle(count);
}

TEST_F(ArrayResizeTest, CapacityRounding) {
  struct Case {
    int32 count, size, rounded;
  } cases[] = {{5, 200, 8}, {5, 5000, 5}, {1, 1, 32}, {0, 4, 0}, {33, 8, 64}, {9, 9, 16}, {129, 129, 132},
               {32, 1, 32}, {4097, 4097, 4097}};
  // The rounding step shrinks as elements grow: 5 elements of 200 bytes become 8, but 5 of 5000
  // bytes stay 5. Counts already on a step, such as 32 of size 1, are kept, and 0 stays 0.
  for (const Case &c : cases) EXPECT_EQ(RoundUpArrayEltNum(c.count, c.size), c.rounded) << c.count << " " << c.size;
  // Rounding 0x7FFFFFF0 up to a multiple of 32 would give 0x80000000, which overflows an int32.
  // The count comes back unrounded and a message is printed.
  std::string out = CaptureDebugOutput([] { EXPECT_EQ(RoundUpArrayEltNum(0x7FFFFFF0, 1), 0x7FFFFFF0); });
  EXPECT_NE(out.find("Algorithm Error in RoundUpArrayEltNum"), std::string::npos);
}

TEST_F(ArrayResizeTest, FlatVectorGrowsByCapacityAndDisposesAtZero) {
  ExpectNoLeak("flat vector resize", [&] {
    UHandle h = nullptr;
    UHandle count = Words({33});
    ASSERT_EQ(FlatVectorResize(1, 4, &h, count), kErrNone);
    // The block has room for the rounded capacity of 64 one-byte elements, while the size word
    // holds the true count of 33.
    EXPECT_EQ(DSGetHandleSize(h), 4 + 64);
    EXPECT_EQ(ArrayResizeWord(h, 0), 33);
    std::memset(*h + 4, 'x', 33);
    // Shrinking clears what lies past the kept bytes.
    ArrayResizeWord(count, 0);
    // Writes 10 into the count handle, low byte first. The capacity drops to 32, so bytes 10 to 31
    // stay in the block although they no longer count; they held 'x' and must now read 0.
    std::memcpy(*count, "\x0A\0\0\0", 4);
    ASSERT_EQ(FlatVectorResize(1, 4, &h, count), kErrNone);
    EXPECT_EQ(DSGetHandleSize(h), 4 + 32);
    EXPECT_EQ((*h)[4 + 9], 'x');
    EXPECT_EQ((*h)[4 + 10], 0);
    // This variant takes the count as a number instead of a handle. Count 0 disposes of the block
    // and nulls the caller's handle.
    ASSERT_EQ(FlatVectorResize1x4(&h, 0), kErrNone);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(FlatVectorResize(1, 4, &h, nullptr), kErrNone);
    EXPECT_EQ(h, nullptr);
    // The smaller of two counts wins; a missing one counts as 0.
    UHandle other = Words({20});
    ASSERT_EQ(FlatVectorResize2(2, 4, &h, count, other), kErrNone);
    EXPECT_EQ(ArrayResizeWord(h, 0), 10);
    ASSERT_EQ(FlatVectorResize2(2, 4, &h, other, nullptr), kErrNone);
    EXPECT_EQ(h, nullptr);
    // The count must fit in the header.
    EXPECT_EQ(FlatVectorResize(1, 2, &h, count), kErrArg);
    DSDisposeHandle(count);
    DSDisposeHandle(other);
  });
}

TEST_F(ArrayResizeTest, FlatArraysCopyTheirSizes) {
  ExpectNoLeak("flat array resize", [&] {
    UHandle h = nullptr;
    // One size is 0, so there are no elements, yet the handle is created to keep the 7. Only a
    // missing dimension handle disposes of the array, further down.
    UHandle dims = Words({0, 7});
    ASSERT_EQ(FlatArrayResize(4, 8, 2, &h, dims), kErrNone);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(ArrayResizeWord(h, 0), 0);
    EXPECT_EQ(ArrayResizeWord(h, 1), 7);
    UHandle grown = Words({3, 7});
    ASSERT_EQ(FlatArrayResize(4, 8, 2, &h, grown), kErrNone);
    // 3 * 7 = 21 elements are rounded up to a capacity of 32, after 8 bytes for the two sizes.
    EXPECT_EQ(DSGetHandleSize(h), 8 + 4 * 32);
    EXPECT_EQ(ArrayResizeWord(h, 0), 3);
    UHandle small = Words({5, 2});
    // The smaller size is taken in each dimension separately: {3, 7} and {5, 2} give {3, 2}, which
    // is neither of the two inputs.
    ASSERT_EQ(FlatArrayResize2(4, 8, 2, &h, grown, small), kErrNone);
    EXPECT_EQ(ArrayResizeWord(h, 0), 3);
    EXPECT_EQ(ArrayResizeWord(h, 1), 2);
    ASSERT_EQ(FlatArrayResize(4, 8, 2, &h, nullptr), kErrNone);
    EXPECT_EQ(h, nullptr);
    UHandle huge = Words({65536, 65536});
    // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits and would then pass for an empty array.
    EXPECT_EQ(FlatArrayResize(4, 8, 2, &h, huge), kErrMemFull);
    for (UHandle d : {dims, grown, small, huge}) DSDisposeHandle(d);
  });
}

TEST_F(ArrayResizeTest, FlatHandleWritesNoCount) {
  ExpectNoLeak("flat handle resize", [&] {
    UHandle h = nullptr;
    ASSERT_EQ(FlatHandleResize(2, 0, &h, 3), kErrNone);
    EXPECT_EQ(DSGetHandleSize(h), 6);  // no header: exact
    // A negative count gives an empty block that still exists, while 0 disposes of the handle.
    // With a header, as in the last call of this test, -3 is an error instead.
    ASSERT_EQ(FlatHandleResize(2, 0, &h, -1), kErrNone);
    EXPECT_EQ(DSGetHandleSize(h), 0);
    ASSERT_EQ(FlatHandleResize(2, 0, &h, 0), kErrNone);
    EXPECT_EQ(h, nullptr);
    ASSERT_EQ(FlatHandleResize(2, 4, &h, 5), kErrNone);
    EXPECT_EQ(DSGetHandleSize(h), 4 + 2 * 32);
    // The caller has to store the count: the block is sized for 32 elements but its header stays
    // 0.
    EXPECT_EQ(ArrayResizeWord(h, 0), 0);
    EXPECT_EQ(FlatHandleResize(2, 4, &h, -3), kErrMemFull);
    DSDisposeHandle(h);
  });
}

TEST_F(ArrayResizeTest, DimensionsFromAHandle) {
  const Bytes i16 = Scalar(2).Native();
  UHandle h = nullptr;
  UHandle dims = Words({3, 0});
  ASSERT_EQ(ArraySetDimsFromHandle(TD(i16), 2, &h, dims), kErrNone);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(ArrayResizeWord(h, 0), 3);
  EXPECT_EQ(ArrayResizeWord(h, 1), 0);
  UHandle grown = Words({2, 3});
  ASSERT_EQ(ArraySetDimsFromHandle(TD(i16), 2, &h, grown), kErrNone);
  // Two sizes plus 2 * 3 elements of 2 bytes, 20 bytes in all. Unlike the flat resizers, this one
  // adds no spare capacity.
  EXPECT_EQ(DSGetHandleSize(h), 8 + 12);
  // An element count that overflows is refused, not taken for "empty".
  UHandle huge = Words({65536, 65536});
  EXPECT_EQ(ArraySetDimsFromHandle(TD(i16), 2, &h, huge), kErrMemFull);
  // The refused call must not have written its sizes: the second one is still 3.
  EXPECT_EQ(ArrayResizeWord(h, 1), 3);
  // A missing dimension handle empties the array down to its cleared header and keeps the handle,
  // where FlatArrayResize would dispose of it.
  ASSERT_EQ(ArraySetDimsFromHandle(TD(i16), 2, &h, nullptr), kErrNone);
  EXPECT_EQ(DSGetHandleSize(h), 8);
  EXPECT_EQ(ArrayResizeWord(h, 0), 0);
  for (UHandle d : {h, dims, grown, huge}) DSDisposeHandle(d);
}

TEST_F(ArrayResizeTest, NumericArrays) {
  UHandle h = nullptr;
  for (int32 code : {0, 31, 0x12, 0x100}) EXPECT_EQ(NumericArrayResize(code, 1, &h, 4), kErrArg) << code;
  EXPECT_EQ(NumericArrayResize(3, 0, &h, 4), kErrArg);
  // Count 0 on a null handle still creates the header here, unlike SetArraySizeFromTDPtr, which
  // leaves the handle null.
  ASSERT_EQ(NumericArrayResize(0x0A, 1, &h, 0), kErrNone);
  EXPECT_EQ(DSGetHandleSize(h), 4);
  ASSERT_EQ(NumericArrayResize(0x0A, 1, &h, 3), kErrNone);
  EXPECT_EQ(DSGetHandleSize(h), 4 + 24);
  // Enums and floats with unit are sized as their numbers.
  ASSERT_EQ(NumericArrayResize(0x16, 1, &h, 5), kErrNone);
  EXPECT_EQ(DSGetHandleSize(h), 4 + 10);
  // The second argument is the number of dimensions and sets the header to 8 bytes; the last one
  // is the total element count, here a single element of 20 bytes.
  ASSERT_EQ(NumericArrayResize(0x1E, 2, &h, 1), kErrNone);
  EXPECT_EQ(DSGetHandleSize(h), 8 + 20);
  DSDisposeHandle(h);
}

TEST_F(ArrayResizeTest, VectorResizeStoresTheCount) {
  const Bytes u8 = Scalar(5).Native();
  UHandle h = nullptr;
  UHandle count = Words({4});
  ASSERT_EQ(VectorResize(TD(u8), &h, count), kErrNone);
  EXPECT_EQ(ArrayResizeWord(h, 0), 4);
  // Exactly 4 + 4 bytes; FlatVectorResize would have rounded the same count up to 32 elements. A
  // null count then leaves an empty array, not a null handle.
  EXPECT_EQ(DSGetHandleSize(h), 8);
  ASSERT_EQ(VectorResize(TD(u8), &h, nullptr), kErrNone);
  EXPECT_EQ(ArrayResizeWord(h, 0), 0);
  EXPECT_EQ(DSGetHandleSize(h), 4);
  DSDisposeHandle(h);
  DSDisposeHandle(count);
}

TEST_F(ArrayResizeTest, ClusterElementHandles) {
  const Bytes c = Cluster({Scalar(3), Array({-1}, Scalar(0x0A)), Str()}).Native();
  UHandle array = DSNewHClr(4);
  // The element number picks the cluster member whose type sets the element size: 5 numbers of 8
  // bytes for member 1, and 10 single bytes for the string at member 2. The handle is passed by
  // value, so it must be resized in place.
  ASSERT_EQ(CINSetArraySize(TD(c), array, 1, 5), kErrNone);
  EXPECT_EQ(DSGetHandleSize(array), 4 + 40);
  UHandle text = DSNewHClr(4);
  ASSERT_EQ(CINSetArraySize(TD(c), text, 2, 10), kErrNone);
  EXPECT_EQ(DSGetHandleSize(text), 14);
  // Member 0 is a plain number and has nothing to resize. Index 3 is one past the last member, the
  // closest value the range check has to refuse.
  std::string out = CaptureDebugOutput([&] { EXPECT_EQ(CINSetArraySize(TD(c), text, 0, 1), kErrArg); });
  EXPECT_NE(out.find("CINSetArraySize: non-array detected, type=0x3"), std::string::npos);
  out = CaptureDebugOutput([&] { EXPECT_EQ(CINSetArraySize(TD(c), text, 3, 1), kErrArg); });
  EXPECT_NE(out.find("CINSetArraySize: elmtNum 3 out of range 0 <= elmtNum < 3"), std::string::npos);
  // A new handle could not reach the caller: a null handle is refused.
  EXPECT_EQ(CINSetArraySize(TD(c), nullptr, 1, 5), kErrArg);
  DSDisposeHandle(array);
  DSDisposeHandle(text);
}

}  // namespace
