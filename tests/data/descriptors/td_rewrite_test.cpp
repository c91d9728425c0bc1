// Rewriting descriptors: the canonical form, copies without names, names
// in a type table, the two stored forms and automation refnums.
#include <cstring>
#include <string>
#include <vector>

#include "data/descriptors/td_internal.h"
#include "fixtures/flat_builder.h"
#include "tests/data/type_heap/type_heap_fixture.h"
#include "zr/memory.h"

namespace {

using namespace tdb;
using TDRewriteTest = DataTest;

// The stored (big-endian) bytes with every 16-bit word exchanged.
Bytes HalfSwapped(Bytes stored) {
  // Stops before an unpaired last byte. Exchanging the bytes of each 16-bit word turns 12 34 56 78
  // into 34 12 78 56: words become little-endian, but a 32-bit value still has its high half
  // first.
  for (size_t i = 0; i + 1 < stored.size(); i += 2) std::swap(stored[i], stored[i + 1]);
  return stored;
}

// The length goes over in 16-bit words, not bytes, hence the division.
int32 Detect(const Bytes &halfSwapped) { return TDStoredFormDetect(halfSwapped.data(), int32(halfSwapped.size() / 2)); }

// Two types that differ just in per-use data must become byte-identical. The instance number
// becomes 0, the function's own flags 0x21 go, and terminal flags keep the bits of 0x1100: 0x1101
// becomes 0x1100 and 0x0002 becomes 0. No size changes, so it works in place.
TEST_F(TDRewriteTest, CanonicalFormClearsInstancesAndTerminalFlags) {
  Bytes td = Cluster({Scalar(0x03), NamedType(0x12345678, "x.ctl", Scalar(0x0A))}).Native();
  Bytes expected = Cluster({Scalar(0x03), NamedType(0, "x.ctl", Scalar(0x0A))}).Native();
  TDClearTransient(td.data());
  EXPECT_EQ(td, expected);
  Bytes fn = Function(7, {0x1101, 0x0002}, {Scalar(0x03), Scalar(0x0A)}).Flags(0x21).Native();
  TDClearTransient(fn.data());
  EXPECT_EQ(fn, Function(7, {0x1100, 0x0000}, {Scalar(0x03), Scalar(0x0A)}).Native());
}

TEST_F(TDRewriteTest, StripForCompare) {
  const Bytes ew = Enum(0x16, {"a", "b", "c"}).Name("mode").Native();
  // The 0xEE filling makes bytes that were never written stand out in the comparisons below.
  std::vector<uInt8> out(64, 0xEE);
  // With a null output the call only measures, so a caller can size its buffer first. The next
  // line must report the same 4 bytes when it really writes.
  EXPECT_EQ(TDStripForCompare(ew.data(), nullptr, false), 4);
  ASSERT_EQ(TDStripForCompare(ew.data(), out.data(), false), 4);
  // Without the items an enum falls back to its plain number, 0x16 to 0x06, so enums of one size
  // compare equal whatever their items; passing true keeps the items.
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), Scalar(0x06).Native());
  const Bytes kept = Enum(0x16, {"a", "b", "c"}).Native();
  ASSERT_EQ(TDStripForCompare(ew.data(), out.data(), true), int32(kept.size()));
  EXPECT_EQ(Bytes(out.begin(), out.begin() + kept.size()), kept);
  // Names go at every depth.
  const Bytes named = Cluster({Scalar(0x03).Name("n"), Array({-1}, Str().Name("s")).Name("a")}).Name("c").Native();
  const Bytes plain = Cluster({Scalar(0x03), Array({-1}, Str())}).Native();
  ASSERT_EQ(TDStripForCompare(named.data(), out.data(), true), int32(plain.size()));
  EXPECT_EQ(Bytes(out.begin(), out.begin() + plain.size()), plain);
}

TEST_F(TDRewriteTest, CopyStripNames) {
  const Bytes named = Cluster({Scalar(0x03).Name("n")}).Name("c").Native();
  const Bytes withoutOwn = Cluster({Scalar(0x03).Name("n")}).Native();
  std::vector<uInt8> out(64, 0xEE);
  // The flag drops the outermost name and no other: "c" goes while the element keeps "n".
  ASSERT_EQ(TDCopyStripNames(named.data(), out.data(), true), int32(withoutOwn.size()));
  EXPECT_EQ(Bytes(out.begin(), out.begin() + withoutOwn.size()), withoutOwn);
  ASSERT_EQ(TDCopyStripNames(named.data(), out.data(), false), int32(named.size()));
  EXPECT_EQ(Bytes(out.begin(), out.begin() + named.size()), named);
  // A named type keeps its own name; its inner type never keeps one.
  const Bytes wrapped = NamedType(0, "t.ctl", Scalar(0x03).Name("inner")).Name("outer").Native();
  const Bytes expected = NamedType(0, "t.ctl", Scalar(0x03)).Name("outer").Native();
  ASSERT_EQ(TDCopyStripNames(wrapped.data(), out.data(), false), int32(expected.size()));
  EXPECT_EQ(Bytes(out.begin(), out.begin() + expected.size()), expected);
  // In place.
  Bytes same = named;
  // Source and destination are the same block, which works because the result is never longer
  // here. The vector keeps its old length, so only the returned number of bytes may be compared.
  EXPECT_EQ(TDCopyStripNames(same.data(), same.data(), true), int32(withoutOwn.size()));
  EXPECT_EQ(Bytes(same.begin(), same.begin() + withoutOwn.size()), withoutOwn);
}

// The result is the padded length. "ab" takes 3 bytes and gets a zero, making 4; "abc" already
// fills 4 with its length byte, so out[3] is its last character and no pad is added.
TEST_F(TDRewriteTest, PadNameToEven) {
  uInt8 out[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(TDPadNameToEven(out, reinterpret_cast<const uInt8 *>("\002ab")), 4);
  EXPECT_EQ(out[3], 0);
  EXPECT_EQ(TDPadNameToEven(out, reinterpret_cast<const uInt8 *>("\003abc")), 4);
  EXPECT_EQ(out[3], 'c');
}

TEST_F(TDRewriteTest, NamesInATypeTable) {
  EnsureTypeManager();
  TestVI vi;
  const Bytes td = Scalar(0x03).Native();
  const TypeID id = NewTypeIDForTD(vi.fp(), td.data());
  ASSERT_NE(id, 0);
  ASSERT_EQ(TDSetNameInTypeTable(vi.fp(), id, reinterpret_cast<const uInt8 *>("\005count")), 0);
  EXPECT_EQ(vi.TDBytes(id), Scalar(0x03).Name("count").Native());
  // A zero-length name removes the name: the entry must go back to the original bytes, with no
  // flag and no empty name left behind.
  ASSERT_EQ(TDSetNameInTypeTable(vi.fp(), id, reinterpret_cast<const uInt8 *>("\000")), 0);
  EXPECT_EQ(vi.TDBytes(id), td);
}

TEST_F(TDRewriteTest, StoredFormOfTheFirstDescriptor) {
  // Results are 1 for the old form, 2 for the current one, 0 when nothing in the descriptor tells
  // them apart, 3 when both fit and 4 when neither does. A string without its 4-byte bound, or a
  // Boolean with code 0x20, marks the old form.
  EXPECT_EQ(Detect(HalfSwapped(Desc(0x30).Stored())), 1);
  EXPECT_EQ(Detect(HalfSwapped(Str().Stored())), 2);
  EXPECT_EQ(Detect(HalfSwapped(Cluster({Scalar(0x03), Scalar(0x21)}).Stored())), 2);
  // The two strings are in different forms; the first one found decides.
  EXPECT_EQ(Detect(HalfSwapped(Cluster({Desc(0x30), Str()}).Stored())), 1);
  EXPECT_EQ(Detect(HalfSwapped(Cluster({Scalar(0x03)}).Stored())), 0);
  EXPECT_EQ(Detect(HalfSwapped(Scalar(0x20).Stored())), 1);
  EXPECT_EQ(Detect(HalfSwapped(Str().Name("abc").Stored())), 2);
  EXPECT_EQ(Detect(HalfSwapped(Desc(0x30).Name("abcdefg").Stored())), 1);
  // Named strings whose name fits both layouts could be either; one that
  // fits neither is malformed.
  const Bytes both = {12, 0, 0x30, 0x40, 6, 0, 0, 0, 0, 2, 0, 0};
  const Bytes neither = {14, 0, 0x30, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Detect(both), 3);
  EXPECT_EQ(Detect(neither), 4);
  const Bytes tooShort = {8, 0, 0x30, 0};
  // The descriptor claims 8 bytes but just two words, 4 bytes, are handed over, so it is refused
  // and not read past the end.
  EXPECT_EQ(TDStoredFormDetect(tooShort.data(), 2), 4);
}

TEST_F(TDRewriteTest, StringBoundsComeAndGo) {
  const Desc current = Cluster({Str(), Scalar(0x21), Str(-1, 0x32).Name("p")});
  const Bytes td = current.Native();
  // The path counts along with the string, since both carry a bound.
  EXPECT_EQ(TDCountStrings(td.data()), 2);
  const Bytes old = Cluster({Desc(0x30), Scalar(0x21), Desc(0x32).Name("p")}).Native();
  UHandle list = DSNewHandle(4 + td.size());
  const int32 words = int32(td.size() / 2);
  std::memcpy(*list, &words, 4);
  std::memcpy(*list + 4, td.data(), td.size());
  // The handle goes in by address because the list changes size. The Boolean keeps code 0x21: this
  // step touches bounds alone.
  ASSERT_EQ(TDListShrinkStrings(&list, false), 0);
  int32 after;
  std::memcpy(&after, *list, 4);
  // Two strings lose 4 bytes each, 8 bytes or 4 words: the list shrinks from 14 words to 10. The
  // leading count has to follow, because readers find the end of the list by it.
  EXPECT_EQ(after, words - 4);
  EXPECT_EQ(Bytes(*list + 4, *list + 4 + old.size()), old);
  ASSERT_EQ(TDListShrinkStrings(&list, true), 0);
  EXPECT_EQ(Bytes(*list + 4, *list + 4 + td.size()), td);
  // A list whose descriptors overrun it is refused.
  const int32 lie = 2;
  std::memcpy(*list, &lie, 4);
  EXPECT_EQ(TDListShrinkStrings(&list, false), 74);
  DSDisposeHandle(list);
}

// A list handle {i32 length in words, descriptors} from half-swapped bytes.
UHandle ListOf(const Bytes &halfSwapped) {
  UHandle h = DSNewHandle(4 + halfSwapped.size());
  const int32 words = int32(halfSwapped.size() / 2);
  std::memcpy(*h, &words, 4);
  std::memcpy(*h + 4, halfSwapped.data(), halfSwapped.size());
  return h;
}
// Includes the leading word count, so a wrong count fails the comparison even when the descriptors
// match.
Bytes ListBytes(UHandle h) { return Bytes(*h, *h + DSGetHandleSize(h)); }

// Types and default data have to change together: a Boolean is one byte in the current flat data
// and the 16-bit value 0x8000 in the old, so data read with the wrong form would be misaligned
// from there on.
TEST_F(TDRewriteTest, StoredFormConversion) {
  const Desc current = Cluster({Scalar(0x21), Str().Name("s")});
  const Desc old = Cluster({Scalar(0x20), Desc(0x30).Name("s")});
  UHandle list = ListOf(HalfSwapped(current.Stored()));
  UHandle defaults = nullptr;
  const auto flatCurrent = flat::Builder().U8(1).Str("abc").Done();
  const auto flatOld = flat::Builder().U16(0x8000).Str("abc").Done();
  ASSERT_EQ(DSNewHandleFromPtr(flatCurrent.data(), &defaults, int32(flatCurrent.size())), 0);
  UHandle oldList = nullptr, oldDefaults = nullptr;
  // The last argument is the target: true for the old form, false for the current one. The inputs
  // stay intact, as the comparison with list after the round trip needs.
  ASSERT_EQ(TDStoredFormConvert(list, &oldList, defaults, &oldDefaults, true), 0);
  UHandle expected = ListOf(HalfSwapped(old.Stored()));
  EXPECT_EQ(ListBytes(oldList), ListBytes(expected));
  DSDisposeHandle(expected);
  int32 words;
  std::memcpy(&words, *oldList, 4);
  // One string loses its 4-byte bound, which is 2 words. Exchanging the Boolean code changes no
  // length.
  EXPECT_EQ(words, int32(current.Stored().size() / 2) - 2);
  EXPECT_EQ(Bytes(*oldDefaults, *oldDefaults + DSGetHandleSize(oldDefaults)), flatOld);
  // And back again.
  UHandle back = nullptr, backDefaults = nullptr;
  ASSERT_EQ(TDStoredFormConvert(oldList, &back, oldDefaults, &backDefaults, false), 0);
  EXPECT_EQ(ListBytes(back), ListBytes(list));
  EXPECT_EQ(Bytes(*backDefaults, *backDefaults + DSGetHandleSize(backDefaults)), flatCurrent);
  // A list already in the target form, and default data without types.
  UHandle none = nullptr;
  // 1 means there was nothing to convert, which differs from 0 for a result made; callers must not
  // take it that an output handle exists.
  EXPECT_EQ(TDStoredFormConvert(list, &none, nullptr, nullptr, false), 1);
  EXPECT_EQ(TDStoredFormConvert(oldList, &none, nullptr, nullptr, true), 1);
  EXPECT_EQ(TDStoredFormConvert(nullptr, &none, defaults, &none, true), 1);
  // A list whose form cannot be told is copied as it is.
  UHandle plain = ListOf(HalfSwapped(Scalar(0x03).Stored())), copy = nullptr;
  ASSERT_EQ(TDStoredFormConvert(plain, &copy, nullptr, nullptr, true), 0);
  EXPECT_EQ(ListBytes(copy), ListBytes(plain));
  // Each result is a handle of its own beside its input, so inputs and outputs are both released
  // here.
  for (UHandle h : {list, defaults, oldList, oldDefaults, back, backDefaults, plain, copy}) DSDisposeHandle(h);
}

TEST_F(TDRewriteTest, AutomationRefnums) {
  const Desc td = Cluster({RefnumString(7, "Excel.Application.Workbook"), RefnumString(7, ""),
                           Array({-1}, RefnumString(7, "Word.Application.Document"))});
  const Bytes native = td.Native(), stored = td.Stored();
  // Three refnums of kind 7 are present but two are counted, and the one called "short" below is
  // not counted either, so the kind alone does not qualify: the text matters too. The third sits
  // inside an array, so the search goes into elements.
  EXPECT_EQ(TDCountAutoRefnums(native.data()), 2);
  EXPECT_EQ(TDFindAutoRefnum(native.data(), false), 1);
  // The second argument tells that the bytes are in stored, big-endian order; both orders must
  // give the same answer.
  EXPECT_EQ(TDFindAutoRefnum(stored.data(), true), 1);
  const Bytes none = Cluster({RefnumString(7, "short"), Scalar(0x03)}).Native();
  EXPECT_EQ(TDFindAutoRefnum(none.data(), false), 0);
  EXPECT_EQ(TDCountAutoRefnums(none.data()), 0);
}

TEST_F(TDRewriteTest, PadBytesAfterNames) {
  Bytes four = Scalar(0x03).Name("abcd").Native();
  // "abcd" takes 5 bytes with its length, so the last byte of the descriptor is padding and can be
  // changed without touching the name.
  four.back() = 0x41;
  EXPECT_EQ(SetPadBytesToNULL(four.data()), 1);
  EXPECT_EQ(four, Scalar(0x03).Name("abcd").Native());
  // A second pass finds nothing to clear and returns 0, so the result tells whether the bytes were
  // modified.
  EXPECT_EQ(SetPadBytesToNULL(four.data()), 0);
  Bytes three = Scalar(0x03).Name("abc").Native();
  EXPECT_EQ(SetPadBytesToNULL(three.data()), 0);
  // Nested names count too.
  Bytes nested = Cluster({Scalar(0x03).Name("ab")}).Native();
  // The pad byte is 6 bytes of cluster header and count, 4 of element header and 3 of length and
  // text further on, at offset 13.
  nested[6 + 4 + 3] = 0x7F;
  EXPECT_EQ(SetPadBytesToNULL(nested.data()), 1);
  // A name that overruns its descriptor is reported and left alone.
  Bytes bad = Scalar(0x03).Name("abcd").Native();
  // Byte 4 is the length of the name. At 9 the name would take 10 bytes from offset 4 and end at
  // 14 in a 10-byte descriptor, so there is no pad byte to trust.
  bad[4] = 9;
  const std::string text = CaptureDebugOutput([&] { EXPECT_EQ(SetPadBytesToNULL(bad.data()), 0); });
  EXPECT_NE(text.find("SetPadBytesToNULL: tdSize = 10, strStart = 4, strSize = 10"), std::string::npos);
}

TEST_F(TDRewriteTest, BooleanCodes) {
  Bytes td = Cluster({Scalar(0x21), Array({-1}, Scalar(0x21).Name("b"))}).Native();
  // Two Booleans are changed, one of them a named array element, yet the result is 1: it is a flag
  // for "something changed" and not a count. Names and sizes stay as they were.
  EXPECT_EQ(TDSetBooleanCode(td.data(), 0x20), 1);
  EXPECT_EQ(td, Cluster({Scalar(0x20), Array({-1}, Scalar(0x20).Name("b"))}).Native());
  Bytes none = Scalar(0x03).Native();
  EXPECT_EQ(TDSetBooleanCode(none.data(), 0x20), 0);
}

}  // namespace
