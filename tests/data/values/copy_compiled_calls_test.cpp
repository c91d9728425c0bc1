// The copy routines as compiled code calls them through the routine
// table: a block written with the code-block builder pushes the arguments
// and calls the slot; the copies left behind are checked against the
// values they were made from.
#include <cstring>
#include <string>
#include <vector>

#include "tests/data/arrays/array_handles.h"
#include "tests/data/data_fixture.h"
#include "tests/support/leak_check.h"
#include "tests/support/slot_call_block.h"
#include "zr/data_copy.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/run_time_routine_table.h"

namespace {

using namespace tdb;
using CopyCompiledCallsTest = DataTest;

int32 Answer(int32 slot, const std::vector<uint32_t> &words) {
  const SlotCallResult r = CallSlotFromCompiledCode(slot, words);
  EXPECT_TRUE(r.ran) << "slot " << slot;
  return int32(r.eax);
}

void Dispose(LStrHandle h) { DSDisposeHandle(reinterpret_cast<UHandle>(h)); }

TEST_F(CopyCompiledCallsTest, ValuesByDescriptorPointerHandleAndOffset) {
  ExpectNoLeak("copying values from compiled code", [&] {
    // A cluster {I32, String}: the number is copied, the string deeply.
    const Bytes cluster = Cluster({Scalar(3), Str()}).Native();
    uInt8 source[8], destination[8] = {};
    Store<int32>(source, 42);
    Store(source + 4, NewLStr("deep"));
    ASSERT_EQ(Answer(kSlotCopyData, {Word(TD(cluster)), Word(source), Word(destination)}), kErrNone);
    EXPECT_EQ(Load<int32>(destination), 42);
    const auto copied = Load<LStrHandle>(destination + 4);
    EXPECT_NE(copied, Load<LStrHandle>(source + 4));
    EXPECT_EQ(TextOf(copied), "deep");
    EXPECT_EQ(Answer(kSlotCopyData, {Word(TD(cluster)), 0, Word(destination)}), kErrArg);

    // The same through the raw descriptor pointer form.
    const Bytes str = Str().Native();
    LStrHandle text = nullptr;
    ASSERT_EQ(Answer(kSlotCopyDataI16Ptr, {Word(TD(str)), Word(source + 4), Word(&text)}), kErrNone);
    EXPECT_EQ(TextOf(text), "deep");
    Dispose(text);

    // By a descriptor at an offset of a descriptor handle, with the flags:
    // bit 0 writes a Boolean as the 16-bit word with the value in bit 15.
    const Bytes boolean = Scalar(0x21).Native();
    UHandle tdHandle = DSNewHClr(6 + boolean.size());
    std::memcpy(*tdHandle + 6, boolean.data(), boolean.size());
    const uInt8 on = 1;
    uInt8 word[2] = {};
    ASSERT_EQ(Answer(kSlotCopyDataAt, {Word(tdHandle), 6, Word(&on), Word(word), 1}), kErrNone);
    EXPECT_EQ(Load<uInt16>(word), 0x8000);
    uInt8 byte = 0;
    ASSERT_EQ(Answer(kSlotCopyDataAt, {Word(tdHandle), 6, Word(&on), Word(&byte), 0}), kErrNone);
    EXPECT_EQ(byte, 1);
    DSDisposeHandle(tdHandle);

    DeflateData(TD(cluster), source, source + 8);
    DeflateData(TD(cluster), destination, destination + 8);
  });
}

TEST_F(CopyCompiledCallsTest, LongStringsSubStringsAndPaths) {
  ExpectNoLeak("copying strings and paths from compiled code", [&] {
    // CopyString always leaves a handle; CopyLStrHandle leaves a null
    // destination null for an empty source.
    LStrHandle d = nullptr;
    ASSERT_EQ(Answer(kSlotCopyLStrHandle, {0, Word(&d)}), kErrNone);
    EXPECT_EQ(d, nullptr);
    ASSERT_EQ(Answer(kSlotCopyString, {0, Word(&d)}), kErrNone);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ((*d)->cnt, 0);
    LStrHandle s = NewLStr("copied");
    ASSERT_EQ(Answer(kSlotCopyLStrHandle, {Word(s), Word(&d)}), kErrNone);
    EXPECT_EQ(TextOf(d), "copied");
    EXPECT_EQ(Answer(kSlotCopyString, {Word(s), 0}), kErrArg);

    // Characters of a sub-string; a stride other than 1 is refused.
    const char chars[] = "abcdef";
    ZRSubStringRef sub{reinterpret_cast<const uInt8 *>(chars) + 3, 3, 1};
    ASSERT_EQ(Answer(kSlotLStrFromSubString, {Word(&sub), Word(&d)}), kErrNone);
    EXPECT_EQ(TextOf(d), "def");
    ZRSubStringRef strided{reinterpret_cast<const uInt8 *>(chars), 2, 2};
    EXPECT_EQ(Answer(kSlotLStrFromSubString, {Word(&strided), Word(&d)}), kErrArg);
    EXPECT_EQ(TextOf(d), "def");
    Dispose(d);
    Dispose(s);

    // A path into a null destination is a copy of it; a null source gives
    // the not-a-path value.
    const std::string text = "/usr/lib/a.vi";
    Path p = nullptr, copy = nullptr;
    ASSERT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()), &p), kErrNone);
    ASSERT_EQ(Answer(kSlotCopyPathHandle, {Word(p), Word(&copy)}), kErrNone);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, p);
    EXPECT_EQ(FPathCmpLexical(copy, p), 0);
    ASSERT_EQ(Answer(kSlotCopyPathHandle, {0, Word(&copy)}), kErrNone);
    EXPECT_FALSE(FIsAPath(copy));
    FDestroyPath(&copy);
    FDestroyPath(&p);
  });
}

TEST_F(CopyCompiledCallsTest, BoundedAndFixedStringsFromAHandle) {
  ExpectNoLeak("bounded and fixed strings from compiled code", [&] {
    LStrHandle source = NewLStr("abcdef");
    const int32 fixed4 = int32(0x80000004);
    // Fixed at 4 (preallocated to 8 bytes, count 4): two characters, the
    // rest cleared, the count kept.
    LStrHandle f = NewLStr("wxyz");
    LStrHandle ab = NewLStr("ab");
    ASSERT_EQ(Answer(kSlotCopyBoundedLStrHandle, {Word(ab), Word(&f), uint32_t(fixed4)}), kErrNone);
    EXPECT_EQ((*f)->cnt, 4);
    EXPECT_EQ(std::memcmp(LStrBuf(*f), "ab\0\0", 4), 0);
    // Bounded at 4: at most four characters, the count is what was copied;
    // a null source copies nothing.
    LStrHandle b = NewLStr("....");
    ASSERT_EQ(Answer(kSlotCopyBoundedLStrHandle, {Word(source), Word(&b), 4}), kErrNone);
    EXPECT_EQ(TextOf(b), "abcd");
    ASSERT_EQ(Answer(kSlotCopyBoundedLStrHandle, {0, Word(&b), 4}), kErrNone);
    EXPECT_EQ(TextOf(b), "");
    // A destination not preallocated for the bound is refused untouched.
    LStrHandle wrong = NewLStr("xy");
    EXPECT_EQ(Answer(kSlotCopyBoundedLStrHandle, {Word(source), Word(&wrong), uint32_t(fixed4)}), kErrArg);
    EXPECT_EQ(TextOf(wrong), "xy");
    for (LStrHandle h : {source, f, ab, b, wrong}) Dispose(h);
  });
}

}  // namespace
