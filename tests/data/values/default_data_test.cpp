// Default data: inflate, the default test, deflate, shrink and reset, over
// every type code. The tests that make handles run under ExpectNoLeak,
// which checks that every handle made is freed.
#include <cstring>
#include <string>
#include <vector>

#include "tests/data/data_fixture.h"
#include "tests/support/leak_check.h"
#include "zr/data_size.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/typed_data.h"
#include "zr/variant.h"

namespace {

using namespace tdb;
using DefaultDataTest = DataTest;

// A value block for a descriptor, with its bytes easy to reach.
class Value {
 public:
  // All bytes start as 0xAB, so a slot must be inflated or Put before a walk reads it as a handle.
  // The one byte beyond DataSize is a guard against overruns. There is no destructor that frees
  // handles: each test deflates or disposes what it stored.
  explicit Value(const Desc &d) : td_(d.Native()), data_(size_t(DataSize(td_.data())) + 1, 0xAB) {}
  const TypeDesc *td() const { return td_.data(); }
  uInt8 *data() { return data_.data(); }
  // Points at the guard byte, so it is both the exclusive end for the walks and the place to check
  // that the guard is intact.
  uInt8 *end() { return data_.data() + data_.size() - 1; }
  template <typename T>
  T At(int32 offset) const {
    // Copied bytewise because an offset may be unaligned, such as the payload at offset 2 of a
    // union.
    T v;
    std::memcpy(&v, data_.data() + offset, sizeof v);
    return v;
  }
  template <typename T>
  void Put(int32 offset, T v) {
    std::memcpy(data_.data() + offset, &v, sizeof v);
  }

 private:
  Bytes td_;
  std::vector<uInt8> data_;
};

// Reads the index-th 32-bit word of a handle's block: word 0 is the count or first dimension size,
// and the elements or further sizes follow.
int32 Word(UHandle h, int32 index) {
  int32 v;
  std::memcpy(&v, *h + 4 * index, 4);
  return v;
}

// A variant holding a string value.
ZrVariant *StringVariant(const std::string &text) {
  ZrVariant *v = ZrVariantNew();
  const Bytes td = Str().Native();
  v->type = DSNewPtr(td.size());
  std::memcpy(v->type, td.data(), td.size());
  // The data block is one 4-byte slot holding the string handle, so the string is reached only
  // through the variant and must be released with it.
  v->data = DSNewPClr(4);
  UHandle s = StringHandle(text);
  std::memcpy(v->data, &s, 4);
  return v;
}

TEST_F(DefaultDataTest, VariablePartsInflateToNull) {
  Value v(Cluster({Scalar(3), Str(), Array({-1}, Scalar(0x0A))}));
  // Inflating leaves strings and arrays without a bound as null handles and allocates nothing, so
  // this test has nothing to deflate.
  ASSERT_EQ(InflateDefData(v.td(), v.data()), kErrNone);
  EXPECT_EQ(v.At<int32>(0), 0);
  EXPECT_EQ(v.At<UHandle>(4), nullptr);
  EXPECT_EQ(v.At<UHandle>(8), nullptr);
  EXPECT_EQ(v.end()[0], 0xAB);  // nothing past DataSize written
  EXPECT_EQ(IsDefaultDefaultValue(v.td(), v.data()), 1);
}

TEST_F(DefaultDataTest, FixedAndBoundedArraysArePreallocated) {
  ExpectNoLeak("fixed and bounded arrays", [&] {
    Value fixed(Array({FixedBound(3)}, Scalar(3)));
    ASSERT_EQ(InflateDefData(fixed.td(), fixed.data()), kErrNone);
    UHandle h = fixed.At<UHandle>(0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Word(h, 0), 3);
    // The block is a 4-byte count plus three 4-byte numbers, 16 bytes.
    EXPECT_EQ(DSGetHandleSize(h), 16);
    EXPECT_EQ(Word(h, 1) | Word(h, 2) | Word(h, 3), 0);
    // A fixed array holds its count of 3 from the start, so it is not the all-zero default even
    // though its elements are zero.
    EXPECT_EQ(IsDefaultDefaultValue(fixed.td(), fixed.data()), 0);
    DeflateData(fixed.td(), fixed.data(), fixed.end());
    EXPECT_EQ(fixed.At<UHandle>(0), nullptr);

    Value bounded(Array({5}, Scalar(0x0A)));
    ASSERT_EQ(InflateDefData(bounded.td(), bounded.data()), kErrNone);
    h = bounded.At<UHandle>(0);
    ASSERT_NE(h, nullptr);
    // A bounded array reserves room for five doubles, 4 + 5 * 8 bytes, but its count starts at 0.
    // That is why it still passes the default test.
    EXPECT_EQ(Word(h, 0), 0);
    EXPECT_EQ(DSGetHandleSize(h), 4 + 40);
    EXPECT_EQ(IsDefaultDefaultValue(bounded.td(), bounded.data()), 1);
    DeflateData(bounded.td(), bounded.data(), bounded.end());

    // Fixed strings inside a fixed array are inflated too.
    Value strings(Array({FixedBound(2)}, Str(FixedBound(3))));
    ASSERT_EQ(InflateDefData(strings.td(), strings.data()), kErrNone);
    h = strings.At<UHandle>(0);
    UHandle s;
    // Offset 8 skips the count and the first element, so this checks that the second string was
    // inflated as well.
    std::memcpy(&s, *h + 8, 4);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Word(s, 0), 3);
    // The result counts whole blocks: 12 bytes for the array (4 + 2 * 4) and 7 for each string (4
    // + 3), 26 in total.
    EXPECT_EQ(DeflateData(strings.td(), strings.data(), strings.end()), 12 + 2 * 7);

    // More than 29 bits of elements is out of memory.
    Value huge(Array({FixedBound(1 << 15), FixedBound(1 << 15)}, Scalar(5)));
    // 2^15 times 2^15 is 2^30 elements, above the limit. The slot is left null, not at its 0xAB
    // fill, so nothing needs freeing after the failure.
    EXPECT_EQ(InflateDefData(huge.td(), huge.data()), kErrMemFull);
    EXPECT_EQ(huge.At<UHandle>(0), nullptr);
  });
}

TEST_F(DefaultDataTest, StringsDeflateByKeepOrDispose) {
  ExpectNoLeak("strings", [&] {
    Value v(Str());
    v.Put(0, StringHandle("0123456789"));
    EXPECT_EQ(IsDefaultDefaultValue(v.td(), v.data()), 0);
    // The block shrinks from 14 bytes to the 4 of the count, so 10 are given back and the handle
    // itself survives.
    EXPECT_EQ(DeflateSubData(v.td(), v.data(), v.end()), 10);
    UHandle h = v.At<UHandle>(0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(DSGetHandleSize(h), 4);
    EXPECT_EQ(Word(h, 0), 0);
    EXPECT_EQ(IsDefaultDefaultValue(v.td(), v.data()), 1);
    // The block is grown back to 14 bytes with its count still 0. The next result of 14 shows that
    // deflate counts the block size and not the text length.
    EXPECT_EQ(DSSetHandleSize(h, 14), kErrNone);
    EXPECT_EQ(DeflateData(v.td(), v.data(), v.end()), 14);
    EXPECT_EQ(v.At<UHandle>(0), nullptr);

    // Bounded strings keep their storage with count 0; fixed ones stay.
    Value bounded(Str(6));
    ASSERT_EQ(InflateDefData(bounded.td(), bounded.data()), kErrNone);
    // These bytes are a little-endian count of 4. Deflating puts it back to 0 but returns 0 bytes,
    // because the reserved 4 + 6 stay allocated.
    std::memcpy(*bounded.At<UHandle>(0), "\x04\0\0\0", 4);
    EXPECT_EQ(DeflateSubData(bounded.td(), bounded.data(), bounded.end()), 0);
    EXPECT_EQ(Word(bounded.At<UHandle>(0), 0), 0);
    EXPECT_EQ(DSGetHandleSize(bounded.At<UHandle>(0)), 10);
    DeflateData(bounded.td(), bounded.data(), bounded.end());
  });
}

TEST_F(DefaultDataTest, ResetReusesOrMakesHandles) {
  ExpectNoLeak("reset", [&] {
    Value v(Str());
    // The slot must be a real null first, because the 0xAB fill would be taken for a handle. Reset
    // then makes an empty 4-byte string, whereas inflate would leave the null.
    v.Put<UHandle>(0, nullptr);
    ASSERT_EQ(ResetToDefaultData(v.td(), v.data()), kErrNone);
    UHandle h = v.At<UHandle>(0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(DSGetHandleSize(h), 4);
    EXPECT_EQ(Word(h, 0), 0);
    DeflateData(v.td(), v.data(), v.end());

    Value fixed(Str(FixedBound(4)));
    ASSERT_EQ(InflateDefData(fixed.td(), fixed.data()), kErrNone);
    std::memcpy(*fixed.At<UHandle>(0), "\x04\0\0\0abcd", 8);
    UHandle same = fixed.At<UHandle>(0);
    ASSERT_EQ(ResetToDefaultData(fixed.td(), fixed.data()), kErrNone);
    // A preallocated string is reset in place: the same handle, the count still 4 and the
    // characters cleared.
    EXPECT_EQ(fixed.At<UHandle>(0), same);
    EXPECT_EQ(std::memcmp(*same, "\x04\0\0\0\0\0\0\0", 8), 0);
    DeflateData(fixed.td(), fixed.data(), fixed.end());
  });
}

Desc TwoWayUnion() {
  // Each of the three alternatives starts with the 16-bit selector, so their own data begins at
  // offset 2. Only alternative 1 owns a handle.
  return Union({Cluster({Scalar(2), Scalar(3)}), Cluster({Scalar(2), Str()}), Cluster({Scalar(2), Scalar(0x0A)})});
}

TEST_F(DefaultDataTest, UnionSelectorPicksTheAlternative) {
  ExpectNoLeak("unions", [&] {
    Value v(TwoWayUnion());
    ASSERT_EQ(InflateDefData(v.td(), v.data()), kErrNone);
    EXPECT_EQ(IsDefaultDefaultValue(v.td(), v.data()), 1);
    // Selector 1: the string alternative owns a handle.
    v.Put<int16>(0, 1);
    v.Put(2, StringHandle("abc"));
    // The 7 bytes are the block of "abc", a 4-byte count and three characters. They are found only
    // because selector 1 picks the string alternative.
    EXPECT_EQ(DeflateData(v.td(), v.data(), v.end()), 7);
    EXPECT_EQ(v.At<UHandle>(2), nullptr);
    // This relies on the selector still being 1 after the deflate. Reset must free the string
    // before it clears the selector, or the leak check would fail.
    v.Put(2, StringHandle("abc"));
    // Reset deflates the alternative and starts again as the first.
    ASSERT_EQ(ResetToDefaultData(v.td(), v.data()), kErrNone);
    EXPECT_EQ(v.At<int16>(0), 0);
    EXPECT_EQ(v.At<int32>(2), 0);
    // A selector out of range: reset refuses, deflate touches nothing.
    for (int16 bad : {int16(5), int16(-1)}) {
      v.Put<int16>(0, bad);
      v.Put<int32>(2, 0x11223344);
      EXPECT_EQ(ResetToDefaultData(v.td(), v.data()), kErrArg);
      EXPECT_EQ(DeflateData(v.td(), v.data(), v.end()), 0);
      EXPECT_EQ(v.At<int32>(2), 0x11223344);
    }
  });
}

// A first alternative that starts with a preallocated string would move
// the selector: the default stays zero, so deflating finds every handle.
TEST_F(DefaultDataTest, UnionWhoseFirstAlternativeStartsWithAHandleDefaultsToZero) {
  ExpectNoLeak("union with a handle first", [&] {
    Value v(Union({Cluster({Str(FixedBound(6)), Scalar(3)}), Cluster({Scalar(2), Scalar(3)})}));
    // Inflating still succeeds, but the fixed string is not preallocated, because its handle would
    // share offset 0 with the selector.
    ASSERT_EQ(InflateDefData(v.td(), v.data()), kErrNone);
    EXPECT_EQ(v.At<int16>(0), 0);
    EXPECT_EQ(v.At<UHandle>(0), nullptr);
    EXPECT_EQ(DeflateData(v.td(), v.data(), v.end()), 0);
  });
}

TEST_F(DefaultDataTest, RefnumDefaults) {
  // Whether the cookie matters depends on the refnum: Refnum(3) is default even with 0x1234, the
  // carrying and string kinds only with 0, and the generic ones not even with 0.
  struct Case {
    Desc desc;
    int32 cookie, isDefault;
  } cases[] = {
      {Refnum(3), 0x1234, 1},           {RefnumCarrying(1, Scalar(3)), 0x1234, 0},
      {RefnumCarrying(1, Scalar(3)), 0, 1}, {RefnumString(14, "x"), 0, 1},
      {RefnumString(14, "x"), 7, 0},    {RefnumGeneric(26, "g", nullptr), 0, 0},
      {RefnumGeneric(28, "g", nullptr), 0, 0},
  };
  for (Case &c : cases) {
    Value v(c.desc);
    v.Put<int32>(0, c.cookie);
    EXPECT_EQ(IsDefaultDefaultValue(v.td(), v.data()), c.isDefault) << c.cookie;
  }
  // Deflating a generic-class refnum clears its cookie.
  Value g(RefnumGeneric(26, "g", nullptr));
  g.Put<int32>(0, 99);
  DeflateData(g.td(), g.data(), g.end());
  EXPECT_EQ(g.At<int32>(0), 0);
}

TEST_F(DefaultDataTest, PathsAndRawHandles) {
  ExpectNoLeak("paths and raw handles", [&] {
    Value v(Cluster({Str(-1, 0x32), Handle(0)}));
    ASSERT_EQ(InflateDefData(v.td(), v.data()), kErrNone);
    // Unlike strings, paths and raw handles inflate to real, empty objects, which still count as
    // default.
    Path p = v.At<Path>(0);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(FIsEmptyPath(p));
    EXPECT_EQ(AZGetHandleSize(v.At<UHandle>(4)), 0);
    EXPECT_EQ(IsDefaultDefaultValue(v.td(), v.data()), 1);
    Path full = nullptr;
    ASSERT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>("/a/bc"), 5, &full), kErrNone);
    // The slot's old path is destroyed before it is replaced. From then on v owns full, and the
    // later deflate frees it.
    FDestroyPath(&p);
    v.Put(0, full);
    EXPECT_EQ(AZSetHandleSize(v.At<UHandle>(4), 9), kErrNone);
    EXPECT_EQ(IsDefaultDefaultValue(v.td(), v.data()), 0);
    // Keeping: the same handles, emptied.
    EXPECT_GT(DeflateSubData(v.td(), v.data(), v.end()), 9);
    EXPECT_EQ(v.At<Path>(0), full);
    EXPECT_TRUE(FIsEmptyPath(full));
    EXPECT_EQ(AZGetHandleSize(v.At<UHandle>(4)), 0);
    // The raw handle has no bytes left to count by now, yet it is still disposed and its slot set
    // to null.
    EXPECT_EQ(DeflateData(v.td(), v.data(), v.end()), 4);
    EXPECT_EQ(v.At<Path>(0), nullptr);
    EXPECT_EQ(v.At<UHandle>(4), nullptr);
  });
}

TEST_F(DefaultDataTest, VariantsAreReleased) {
  ExpectNoLeak("variants", [&] {
    Value v(Cluster({Scalar(0x53), Array({-1}, Scalar(0x53))}));
    ASSERT_EQ(InflateDefData(v.td(), v.data()), kErrNone);
    EXPECT_EQ(IsDefaultDefaultValue(v.td(), v.data()), 1);
    v.Put(0, StringVariant("inside"));
    EXPECT_EQ(IsDefaultDefaultValue(v.td(), v.data()), 0);
    UHandle array = nullptr;
    const Bytes var = Scalar(0x53).Native();
    ASSERT_EQ(VectorSetCount(TD(var), &array, 2), kErrNone);
    ZrVariant *second = StringVariant("second");
    // Offset 8 is the second element. The first is not filled in, so deflating has to pass over an
    // element without a variant and still release the one after it.
    std::memcpy(*array + 8, &second, 4);
    v.Put(4, array);
    EXPECT_GT(DeflateData(v.td(), v.data(), v.end()), 0);
    EXPECT_EQ(v.At<ZrVariant *>(0), nullptr);
    EXPECT_EQ(v.At<UHandle>(4), nullptr);
    // An empty variant object counts as default.
    ZrVariant *empty = ZrVariantNew();
    v.Put(0, empty);
    EXPECT_EQ(IsDefaultDefaultValue(v.td(), v.data()), 1);
    // Reset frees the empty object and leaves null, not a new variant, so no deflate follows.
    ASSERT_EQ(ResetToDefaultData(v.td(), v.data()), kErrNone);
    EXPECT_EQ(v.At<ZrVariant *>(0), nullptr);
  });
}

TEST_F(DefaultDataTest, DeflateStopsAtTheEnd) {
  ExpectNoLeak("deflate to an end", [&] {
    Value v(Cluster({Str(), Str()}));
    UHandle first = StringHandle("one"), second = StringHandle("two");
    v.Put(0, first);
    v.Put(4, second);
    // The end lies just behind the first 4-byte slot, so only "one" is freed, 4 + 3 bytes, and the
    // second handle stays valid.
    EXPECT_EQ(DeflateData(v.td(), v.data(), v.data() + 4), 7);
    EXPECT_EQ(v.At<UHandle>(0), nullptr);
    EXPECT_EQ(v.At<UHandle>(4), second);
    // An empty range, a null value and a null base each free nothing and return 0.
    EXPECT_EQ(DeflateData(v.td(), v.data(), v.data()), 0);
    EXPECT_EQ(DeflateData(v.td(), nullptr, v.end()), 0);
    EXPECT_EQ(DeflateSubData_Old(nullptr, 0, v.td(), v.end()), 0);
    DSDisposeHandle(second);
  });
}

TEST_F(DefaultDataTest, InflatingWhatIsMissingKeepsWhatExists) {
  ExpectNoLeak("inflating what is missing", [&] {
    Value v(Cluster({Str(FixedBound(2)), Str(-1, 0x32), Array({FixedBound(2)}, Str(3))}));
    UHandle mine = StringHandle("hi");
    // "hi" has exactly the fixed length of 2, and its handle must survive. The other two slots are
    // set to null because only null counts as missing; the 0xAB fill would look like an existing
    // handle.
    v.Put(0, mine);
    v.Put<Path>(4, nullptr);
    v.Put<UHandle>(8, nullptr);
    ASSERT_EQ(InflateMissingDefData(v.td(), v.data()), kErrNone);
    EXPECT_EQ(v.At<UHandle>(0), mine);
    EXPECT_NE(v.At<Path>(4), nullptr);
    UHandle array = v.At<UHandle>(8);
    ASSERT_NE(array, nullptr);
    // An existing array: its counted elements get what they miss.
    UHandle s;
    std::memcpy(&s, *array + 4, 4);
    DSDisposeHandle(s);
    // Clearing the slot turns the disposed string into a missing one; otherwise the walk would
    // meet a handle that is already freed.
    std::memset(*array + 4, 0, 4);
    // The 12 bytes of the value are moved to offset 4 of a 16-byte handle to try the forms that
    // take a base and an offset.
    UHandle base = DSNewHClr(16);
    std::memcpy(*base + 4, v.data(), 12);
    ASSERT_EQ(InflateMissingDefDataAt(base, 4, v.td()), kErrNone);
    std::memcpy(&s, *array + 4, 4);
    EXPECT_NE(s, nullptr);
    // base and v now hold the same handles. They are freed through base, so v must not be deflated
    // afterwards.
    EXPECT_GT(DeflateDataAt(base, 4, v.td()), 0);
    DSDisposeHandle(base);
  });
}

TEST_F(DefaultDataTest, ShrinkGivesBackVariableParts) {
  ExpectNoLeak("shrink", [&] {
    // The slots are, in order, a variable string at 0, a bounded string at 4, a variable array at
    // 8, a fixed array at 12 and a string with flag 0x20 at 16.
    Value v(Cluster({Str(), Str(4), Array({-1}, Str()), Array({FixedBound(2)}, Str()), Str().Flags(0x20)}));
    ASSERT_EQ(InflateDefData(v.td(), v.data()), kErrNone);
    v.Put(0, StringHandle("long enough"));
    UHandle strings = nullptr;
    const Bytes str = Str().Native();
    ASSERT_EQ(VectorSetCount(TD(str), &strings, 1), kErrNone);
    UHandle inner = StringHandle("x");
    // The array takes over the string, so the later shrink has to free both: 8 bytes for the array
    // and 5 for "x".
    std::memcpy(*strings + 4, &inner, 4);
    v.Put(8, strings);
    UHandle fixedArray = v.At<UHandle>(12);
    UHandle element = StringHandle("yz");
    std::memcpy(*fixedArray + 4, &element, 4);
    UHandle own = StringHandle("kept: own default");
    v.Put(16, own);
    // With keep set strings stay, and arrays keep their handles.
    EXPECT_EQ(ShrinkData(v.td(), v.data(), v.end(), true), 0);
    EXPECT_NE(v.At<UHandle>(0), nullptr);
    EXPECT_EQ(v.At<UHandle>(8), strings);
    // Without it: the variable string (15 bytes), the variable array with
    // its string (8 + 5) and the string in the fixed array (6).
    EXPECT_EQ(ShrinkData(v.td(), v.data(), v.end(), false), 15 + 13 + 6);
    EXPECT_EQ(v.At<UHandle>(0), nullptr);
    EXPECT_EQ(v.At<UHandle>(8), nullptr);
    // Read again from the array, as the local still holds the handle that the shrink freed.
    std::memcpy(&element, *fixedArray + 4, 4);
    EXPECT_EQ(element, nullptr);
    EXPECT_NE(v.At<UHandle>(4), nullptr);   // bounded: left alone
    EXPECT_EQ(v.At<UHandle>(12), fixedArray);
    EXPECT_EQ(v.At<UHandle>(16), own);      // flag 0x20: left alone
    DeflateData(v.td(), v.data(), v.end());
  });
}

TEST_F(DefaultDataTest, ResettingArrays) {
  ExpectNoLeak("resetting arrays", [&] {
    // The first dimension is fixed at 2 and the second bounded at 3, so there is room for six
    // elements behind two 4-byte sizes.
    const Desc fixedDesc = Array({FixedBound(2), 3}, Str());
    const Bytes fixed = fixedDesc.Native();
    UHandle h = nullptr;
    // A preallocated array can't be reset from a null handle: the call fails with a debug message
    // and leaves the making of the block to inflate.
    std::string out = CaptureDebugOutput([&] { EXPECT_EQ(ResetToDefaultArrayData(TD(fixed), &h), kErrArg); });
    EXPECT_NE(out.find("ResetToDefaultArrayData?"), std::string::npos);
    Value v(fixedDesc);
    ASSERT_EQ(InflateDefData(v.td(), v.data()), kErrNone);
    // h is a copy of the slot in v. The reset has to work in place, since the final deflate goes
    // through v and would not see a new handle.
    h = v.At<UHandle>(0);
    EXPECT_EQ(Word(h, 0), 2);
    EXPECT_EQ(Word(h, 1), 0);
    // Sets the second dimension to its full size of 3, so the reset has something to put back to
    // 0.
    std::memcpy(*h + 4, "\x03\0\0\0", 4);
    ASSERT_EQ(ResetToDefaultArrayData(TD(fixed), &h), kErrNone);
    EXPECT_EQ(Word(h, 1), 0);
    // Each of the six capacity elements now holds an empty string.
    for (int32 i = 0; i < 6; ++i) {
      UHandle s;
      // The elements start at offset 8, behind the two sizes. All six are checked although the
      // sizes 2 and 0 count none of them.
      std::memcpy(&s, *h + 8 + 4 * i, 4);
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(Word(s, 0), 0);
    }
    // This must free strings in the whole capacity, not only the counted elements, or the leak
    // check would fail.
    DeflateData(v.td(), v.data(), v.end());
    h = nullptr;
    // A variable array goes back to null.
    const Bytes variable = Array({-1}, Scalar(3)).Native();
    const Bytes i32 = Scalar(3).Native();
    ASSERT_EQ(VectorSetCount(TD(i32), &h, 4), kErrNone);
    ASSERT_EQ(ResetToDefaultArrayData(TD(variable), &h), kErrNone);
    EXPECT_EQ(h, nullptr);
  });
}

TEST_F(DefaultDataTest, ElementRanges) {
  ExpectNoLeak("element ranges", [&] {
    const Bytes array = Array({-1}, Str()).Native();
    const Bytes str = Str().Native();
    UHandle h = nullptr;
    ASSERT_EQ(VectorSetCount(TD(str), &h, 3), kErrNone);
    for (int32 i = 0; i < 3; ++i) {
      UHandle s = StringHandle("abc");
      std::memcpy(*h + 4 + 4 * i, &s, 4);
    }
    // Starting from index 1 frees the last two strings, 2 * 7 bytes. The second call then counts
    // only the first, so freed elements are not counted twice.
    EXPECT_EQ(DeflateArrayEltsFrom(TD(array), h, 1), 14);
    EXPECT_EQ(DeflateArrayElts(TD(array), h), 7);
    // Overwrites the count with -1, which is refused with a message and a result of 0. The strings
    // are already gone, so nothing is lost.
    std::memcpy(*h, "\xFF\xFF\xFF\xFF", 4);
    std::string out = CaptureDebugOutput([&] { EXPECT_EQ(DeflateArrayElts(TD(array), h), 0); });
    EXPECT_NE(out.find("allocated array too large, ne=-1"), std::string::npos);
    // The element walks leave the array's own handle alone, so it is disposed here.
    DSDisposeHandle(h);
  });
}

TEST_F(DefaultDataTest, TypesWithoutDataWarn) {
  // These types hold no data. Inflate and reset fail with kErrArg, while the default test answers
  // 1 and the freeing walks return 0; each of them leaves a message with its own name.
  for (const Desc &d : {Function(0, {}, {}), Scalar(0xF2)}) {
    Value v(d);
    std::string out = CaptureDebugOutput([&] { EXPECT_EQ(InflateDefData(v.td(), v.data()), kErrArg); });
    EXPECT_NE(out.find("InflateDefDataHelp?"), std::string::npos);
    out = CaptureDebugOutput([&] { EXPECT_EQ(IsDefaultDefaultValue(v.td(), v.data()), 1); });
    EXPECT_NE(out.find("IsDefaultDefaultValue?"), std::string::npos);
    out = CaptureDebugOutput([&] { EXPECT_EQ(DeflateData(v.td(), v.data(), v.end()), 0); });
    EXPECT_NE(out.find("DeflateDataHelp?"), std::string::npos);
    out = CaptureDebugOutput([&] { EXPECT_EQ(ShrinkData(v.td(), v.data(), v.end(), false), 0); });
    EXPECT_NE(out.find("ShrinkData?"), std::string::npos);
    out = CaptureDebugOutput([&] { EXPECT_EQ(ResetToDefaultData(v.td(), v.data()), kErrArg); });
    EXPECT_NE(out.find("ResetToDefaultData?"), std::string::npos);
  }
  // An external object of kind 2 is refused in the same way, but the message names the kind and
  // not just the walk.
  Value ext(ExtObject(2));
  std::string out = CaptureDebugOutput([&] { EXPECT_EQ(InflateDefData(ext.td(), ext.data()), kErrArg); });
  EXPECT_NE(out.find("InflateDefDataHelp extdatakind=0x2"), std::string::npos);
  out = CaptureDebugOutput([&] { EXPECT_EQ(IsDefaultDefaultValue(ext.td(), ext.data()), 1); });
  EXPECT_NE(out.find("IsDefaultDefaultValue extdatakind=0x2"), std::string::npos);
  out = CaptureDebugOutput([&] { ShrinkData(ext.td(), ext.data(), ext.data() + 1, false); });
  EXPECT_NE(out.find("ShrinkData extdatakind=0x2"), std::string::npos);
}

// Every type code that holds data, in one cluster, through every walk.
Desc EveryCode() {
  std::vector<Desc> all;
  for (uint8_t code = 0x00; code <= 0x0E; ++code) all.push_back(Scalar(code));
  for (uint8_t code : {0x15, 0x16, 0x17}) all.push_back(Enum(code, {"a", "b"}));
  for (uint8_t code = 0x19; code <= 0x1E; ++code) all.push_back(Unit(code, {{3, 1}}));
  for (uint8_t code : {0x20, 0x21, 0x34, 0x35, 0x53, 0x71, 0x72, 0x80, 0x81}) all.push_back(Scalar(code));
  // Each type with a bound appears as variable (-1), bounded (5) and fixed (3), as the walks treat
  // these differently: null, reserved with count 0, or full size.
  for (int32_t bound : {-1, 5, FixedBound(3)}) {
    all.push_back(Str(bound));
    all.push_back(Str(bound, 0x33));
    all.push_back(DAQ(bound, 1));
    all.push_back(Array({bound}, Cluster({Scalar(3), Str()})));
  }
  all.push_back(Str(-1, 0x32));
  all.push_back(Str(-1, 0x3F));
  all.push_back(Handle(0));
  all.push_back(Array({-1, FixedBound(2)}, Scalar(0x0A)));
  all.push_back(Array({FixedBound(2), FixedBound(2)}, Str(-1, 0x32)));
  all.push_back(Array({-1}, Scalar(3), 0x41));
  all.push_back(Array({-1, -1}, Scalar(3), 0x4F));
  all.push_back(TwoWayUnion());
  all.push_back(Measure(6, Cluster({Scalar(3), Scalar(3), Scalar(3), Scalar(3)})));
  all.push_back(Measure(3, Cluster({Scalar(0x0A), Array({-1}, Scalar(0x0A)).Name("Y")})));
  all.push_back(FixedBytes(6));
  all.push_back(Wrap(0x61, Scalar(0x0A)));
  all.push_back(Wrap(0x62, Str()));
  all.push_back(Wrap(0x83, Str()));
  all.push_back(Opaque(5, 1));
  all.push_back(Optional({}));
  all.push_back(Optional({Str(FixedBound(2))}));
  all.push_back(Refnum(3));
  all.push_back(RefnumCarrying(1, Str()));
  all.push_back(RefnumString(14, "named"));
  all.push_back(ExtObject(1));
  all.push_back(NamedType(0, "t.ctl", Cluster({Str(2), Str(-1, 0x32)}).Name("inner")));
  return Cluster(all);
}

TEST_F(DefaultDataTest, EveryCodeThroughEveryWalk) {
  ExpectNoLeak("every code", [&] {
    const Desc desc = EveryCode();
    const Bytes td = desc.Native();
    // The descriptor is validated first, so a later failure points to a walk and not to a
    // malformed cluster.
    ASSERT_EQ(TDValidate(td.data(), int32(td.size()), false), kErrNone);
    Value v(desc);
    ASSERT_EQ(InflateDefData(v.td(), v.data()), kErrNone);
    // Fixed strings and arrays hold their sizes: not the default test's zero.
    EXPECT_EQ(IsDefaultDefaultValue(v.td(), v.data()), 0);
    // The walks run one after another on the same value, so each must leave it in a state that the
    // next accepts.
    ASSERT_EQ(ResetToDefaultData(v.td(), v.data()), kErrNone);
    ASSERT_EQ(InflateMissingDefData(v.td(), v.data()), kErrNone);
    EXPECT_GE(DeflateSubData(v.td(), v.data(), v.end()), 0);
    EXPECT_GE(ShrinkData(v.td(), v.data(), v.end(), false), 0);
    // The shrink has turned variable parts into null, and this reset makes them again, so the
    // final deflate meets both remade and preallocated handles.
    ASSERT_EQ(ResetToDefaultData(v.td(), v.data()), kErrNone);
    EXPECT_GT(DeflateData(v.td(), v.data(), v.end()), 0);
    // Disposed: every handle is null again, which is the default.
    EXPECT_EQ(IsDefaultDefaultValue(v.td(), v.data()), 1);
    // A second deflate returns 0 because the first one cleared the slots it freed.
    EXPECT_EQ(DeflateData(v.td(), v.data(), v.end()), 0);
    // The guard byte must have survived all of the walks, not only the first inflate.
    EXPECT_EQ(v.end()[0], 0xAB);
  });
}

}  // namespace
