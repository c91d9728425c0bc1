// The variant object: contents with conversion, attributes, copies,
// comparison, and the routines of compiled code over variant slots.
#include <cstring>
#include <string>
#include <vector>

#include "data/type_heap/type_heap.h"
#include "tests/data/variants/variant_test_support.h"
#include "tests/support/leak_check.h"
#include "zr/data_copy.h"
#include "zr/data_size.h"
#include "zr/run_time_routine_table.h"
#include "zr/typed_data.h"

namespace {

using namespace tdb;
using namespace variant_test;
using VariantTest = DataTest;

// A variant owned by the test.
struct Owned {
  // The member is public because a variant-typed value is passed as the address of a variant
  // pointer, so tests hand over &v.v.
  ZrVariant *v = ZrVariantNew();
  // The 1 goes with objects made by ZrVariantNew; objects that live on the stack are destroyed
  // with 0 instead, as at the end of the array-build test.
  ~Owned() { ZrVariantDestroy(v, 1); }
  ZrVariant *operator->() { return v; }
};

const Bytes kI16 = Scalar(0x02).Native(), kI32 = Scalar(0x03).Native(), kDBL = Scalar(0x0A).Native();
const Bytes kString = Str().Native(), kVariant = Scalar(0x53).Native();

// Starting at -1 makes a read that succeeds without writing show up as a wrong number. The check
// is EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
int32 ReadI32(const ZrVariant *v) {
  int32 out = -1;
  EXPECT_EQ(v->GetContents(&out, TD(kI32)), 0);
  return out;
}

// The third argument of SetContents decides about the attributes: 1 keeps them, 0 drops them. Void
// contents need no data, so null is passed.
TEST_F(VariantTest, VoidContentsEmptyTheValueAndKeepAttributesOnlyWhenAsked) {
  Owned v;
  const int32 seven = 7;
  ASSERT_EQ(v->SetContents(&seven, TD(kI32), 0), 0);
  ASSERT_EQ(v->SetAttribute(Chars("k"), 1, TD(kI32), &seven, nullptr), 0);
  EXPECT_EQ(v->SetContents(nullptr, BuiltinTD(kBuiltinVoid), 1), 0);
  EXPECT_EQ(v->type, nullptr);
  EXPECT_EQ(v->data, nullptr);
  // The stored type is null, yet GetTD still delivers a descriptor, the void one, so a caller can
  // read a type code without testing for null first.
  EXPECT_EQ(TDCode(v->GetTD()), TypeCode::Void);
  EXPECT_FALSE(v->IsEmpty());  // the attribute stayed
  // Unlike void contents set with the keep flag, SetEmpty drops the attributes too.
  EXPECT_EQ(v->SetEmpty(), 0);
  EXPECT_TRUE(v->IsEmpty());
  EXPECT_EQ(ZrVariantIsDefault(v.v), 1);
  // No variant at all counts as the default, just like an empty one; the slot routines rely on
  // this equivalence when they store an empty variant as null.
  EXPECT_EQ(ZrVariantIsDefault(nullptr), 1);
}

TEST_F(VariantTest, SameTypeTwiceReusesTheTypeCopyAndTheDataBlock) {
  Owned v;
  LStrHandle first = NewLStr("first"), second = NewLStr("second value");
  ASSERT_EQ(v->SetContents(&first, TD(kString), 0), 0);
  // The block at data holds only the string handle, not the characters, so its size is the same
  // for "first" and for the longer "second value", and it can be reused.
  const UPtr type = v->type, data = v->data;
  ASSERT_EQ(v->SetContents(&second, TD(kString), 0), 0);
  EXPECT_EQ(v->type, type);
  EXPECT_EQ(v->data, data);
  EXPECT_EQ(Text(*reinterpret_cast<LStrHandle *>(v->data)), "second value");
  // The value is a copy: the caller's handles stay the caller's.
  EXPECT_NE(*reinterpret_cast<LStrHandle *>(v->data), second);
  // Both handles can go while the variant is still alive, because it owns separate copies; its
  // destructor frees only those.
  DSDisposeHandle(reinterpret_cast<UHandle>(first));
  DSDisposeHandle(reinterpret_cast<UHandle>(second));
}

// Stored types lose their size constraints and sub-type codes.
TEST_F(VariantTest, ConstrainedAndSubTypesAreStoredUnconstrained) {
  {
    Owned v;
    const char text[] = "abcdef";
    // The reference starts at the second character and covers 3, so "abcdef" yields "bcd". The
    // variant must turn this view into a string handle of its own, which the last check of the
    // block reads.
    const ZRSubStringRef sub{reinterpret_cast<const uInt8 *>(text) + 1, 3, 1};
    ASSERT_EQ(v->SetContents(&sub, TD(Str(-1, 0x3F).Native()), 0), 0);
    EXPECT_EQ(TDGetU16(v->type, 2), TypeCode::String);  // code 0x30, flags 0
    // The string's size bound follows the two 16-bit words of size and code, at byte 4; -1 there
    // means unbounded.
    EXPECT_EQ(TDGetI32(v->type, 4), -1);
    EXPECT_EQ(Text(*reinterpret_cast<LStrHandle *>(v->data)), "bcd");
  }
  {
    Owned v;
    // Both levels carry a bound, 2 elements and 4 characters, so the test shows that the
    // constraint is removed from the element type as well as from the array itself.
    const Bytes bounded = Array({FixedBound(2)}, Str(4)).Native();
    TypedValue value(Array({FixedBound(2)}, Str(4)), true);
    ASSERT_EQ(v->SetContents(value.data(), TD(bounded), 0), 0);
    // In an array descriptor the first dimension's bound sits at byte 6. The element is a string
    // descriptor again, with its bound at byte 4.
    EXPECT_EQ(TDGetI32(v->type, 6), -1);
    EXPECT_EQ(TDGetI32(TDPArrayElement(v->type), 4), -1);
    UHandle array = *reinterpret_cast<UHandle *>(v->data);
    // Only the type loses the bound. The 2 elements are still there, now counted by the first word
    // of the array's block.
    EXPECT_EQ(*reinterpret_cast<int32 *>(*array), 2);
  }
}

TEST_F(VariantTest, GetContentsCopiesConvertsRefusesOrLooksIntoANestedVariant) {
  Owned v;
  const double twoAndHalf = 2.5;
  ASSERT_EQ(v->SetContents(&twoAndHalf, TD(kDBL), 0), 0);
  double same = 0;
  EXPECT_EQ(v->GetContents(&same, TD(kDBL)), 0);
  EXPECT_EQ(same, 2.5);
  // The stored value is still the double 2.5; the conversion happens on the way out, and 2.5 lies
  // halfway between 2 and 3, so the even one is delivered.
  EXPECT_EQ(ReadI32(v.v), 2);  // to nearest, ties to even
  LStrHandle text = nullptr;
  // A number is not turned into text. The refusal comes before any write, so the destination slot
  // keeps its null.
  EXPECT_EQ(v->GetContents(&text, TD(kString)), kErrVariantConvert);
  EXPECT_EQ(text, nullptr);  // untouched
  // A null destination asks only whether the contents could be delivered as that type. The type
  // itself is required, so leaving out both is an argument error.
  EXPECT_EQ(v->GetContents(nullptr, TD(kI32)), 0);
  EXPECT_EQ(v->GetContents(nullptr, nullptr), kErrArg);

  // A variant holding a variant that holds the I16 7.
  Owned inner, outer;
  const int16 seven = 7;
  ASSERT_EQ(inner->SetContents(&seven, TD(kI16), 0), 0);
  // A value of variant type is a pointer to a variant, so the data argument is the address of
  // inner's pointer. The outer variant takes a copy of inner.
  ASSERT_EQ(outer->SetContents(&inner.v, TD(kVariant), 0), 0);
  // Two steps happen in one call: the outer contents are a variant, so the request goes to the
  // inner one, and its I16 7 is then widened to I32.
  EXPECT_EQ(ReadI32(outer.v), 7);
}

TEST_F(VariantTest, AttributesSortByBytesAndReplaceByName) {
  Owned v;
  const int32 one = 1, two = 2;
  // Preset to true so that the first insertion has to write false; an untouched flag would fail
  // the check.
  bool replaced = true;
  // The insertion order is unsorted on purpose. The name with byte 0xE9 must come last, which
  // holds only if bytes are compared as unsigned: as a signed char it would be negative and come
  // first.
  for (const char *name : {"b", "a", "ab", "A", "\xE9", "B"}) {
    ASSERT_EQ(v->SetAttribute(Chars(name), Len(name), TD(kI32), &one, &replaced), 0) << name;
    EXPECT_FALSE(replaced);
  }
  // Capitals sort before small letters because 0x41 is less than 0x61, and a name sorts before a
  // longer one that it begins, so "a" precedes "ab".
  EXPECT_EQ(Names(v.v), (std::vector<std::string>{"A", "B", "a", "ab", "b", "\xE9"}));
  ASSERT_EQ(v->SetAttribute(Chars("a"), 1, TD(kI32), &two, &replaced), 0);
  EXPECT_TRUE(replaced);
  // The count stays at six because setting "a" again overwrote its value in place of adding a
  // second entry.
  EXPECT_EQ(Names(v.v).size(), 6u);
  int32 out = 0;
  EXPECT_EQ(v->GetAttribute(Chars("a"), 1, TD(kI32), &out), 0);
  EXPECT_EQ(out, 2);
  // "A" still has the value 1: names differ by case, so replacing "a" did not reach it.
  EXPECT_EQ(v->GetAttribute(Chars("A"), 1, TD(kI32), &out), 0);
  EXPECT_EQ(out, 1);
  // A missing name gives minus the insertion index, minus one. In A, B, a, ab, b, 0xE9 the name
  // "aa" belongs at index 3, hence -3 - 1 = -4. The extra one keeps a miss at index 0 distinct
  // from a hit there.
  EXPECT_EQ(v->GetAttributeIndex(Chars("aa"), 2), -4);  // would go between "a" and "ab"
  EXPECT_EQ(v->GetAttribute(Chars("zz"), 2, TD(kI32), &out), kErrAttrNotFound);
  // Without a destination only the type is checked.
  EXPECT_EQ(v->GetAttribute(Chars("b"), 1, TD(kI32), nullptr), 0);
  EXPECT_EQ(v->GetAttribute(Chars("b"), 1, TD(kString), nullptr), kErrVariantConvert);
  ExpectSoundList(v.v);
}

TEST_F(VariantTest, BadAttributeArgumentsAreRefused) {
  Owned v;
  const int32 one = 1;
  bool replaced = true;
  // The flag is cleared even when the call is refused, so a caller never reads a stale true.
  EXPECT_EQ(v->SetAttribute(Chars(""), 0, TD(kI32), &one, &replaced), kErrArg);
  EXPECT_FALSE(replaced);
  EXPECT_EQ(v->SetAttribute(Chars("x"), 1, nullptr, &one, nullptr), kErrArg);
  // An attribute needs a value: null data is refused here, whereas SetContents accepts null data
  // for void contents.
  EXPECT_EQ(v->SetAttribute(Chars("x"), 1, TD(kI32), nullptr, nullptr), kErrArg);
  EXPECT_EQ(v->GetAttribute(Chars("x"), 1, nullptr, nullptr), kErrArg);
  // An empty name is a bad argument, while a proper name that is not in the list is reported as
  // not found.
  EXPECT_EQ(v->DeleteAttribute(Chars(""), 0), kErrArg);
  EXPECT_EQ(v->DeleteAttribute(Chars("x"), 1), kErrAttrNotFound);
  // The name would go in at index 0 of an empty list, and -0 - 1 is -1.
  EXPECT_EQ(v->GetAttributeIndex(Chars("x"), 1), -1);
  // None of the refused calls may leave an allocated, empty list behind.
  EXPECT_EQ(v->attributes, nullptr);
}

TEST_F(VariantTest, DeletingEveryAttributeFreesTheList) {
  Owned v;
  const int32 one = 1;
  for (const char *name : {"b", "a", "c"}) ASSERT_EQ(v->SetAttribute(Chars(name), 1, TD(kI32), &one, nullptr), 0);
  // Taking out the middle entry first makes the later one move up, so the order of the remaining
  // names is checked too.
  EXPECT_EQ(v->DeleteAttribute(Chars("b"), 1), 0);
  EXPECT_EQ(Names(v.v), (std::vector<std::string>{"a", "c"}));
  ExpectSoundList(v.v);
  EXPECT_EQ(v->DeleteAttribute(Chars("a"), 1), 0);
  EXPECT_EQ(v->DeleteAttribute(Chars("c"), 1), 0);
  // With the last attribute gone the list handle is null, not a block with a count of 0. IsEmpty
  // then reports true, as the variant never had contents.
  EXPECT_EQ(v->attributes, nullptr);
  EXPECT_TRUE(v->IsEmpty());
}

TEST_F(VariantTest, AVariantValuedAttributeIsACopyOfThatVariant) {
  Owned v, value;
  const int32 five = 5;
  ASSERT_EQ(value->SetContents(&five, TD(kI32), 0), 0);
  ASSERT_EQ(v->SetAttribute(Chars("v"), 1, TD(kVariant), &value.v, nullptr), 0);
  // The list block begins with a 4-byte count, so the first attribute record is at offset 4. The
  // pointer is borrowed from the list and is valid only as long as the list keeps that entry.
  const ZrVariant *stored = reinterpret_cast<ZrVariantAttr *>(*v->attributes + 4)->value;
  EXPECT_NE(stored, value.v);
  EXPECT_EQ(TDCode(stored->GetTD()), TypeCode::I32);  // not a variant in a variant
  ZrVariant *out = nullptr;
  // Reading into a null slot makes a new variant there, which belongs to the caller; hence the
  // destroy at the end.
  ASSERT_EQ(v->GetAttribute(Chars("v"), 1, TD(kVariant), &out), 0);
  EXPECT_EQ(ZrVariantCompare(out, value.v), 0);
  ZrVariantDestroy(out, 1);
}

// Shrinking the arrays frees their surplus elements, and emptying them
// frees the arrays: the test runs under ExpectNoLeak. The value that is
// dropped holds a string, so a lost value keeps a handle live, which the
// check counts in every build (the value objects themselves are counted
// only where the allocator reports its live bytes).
TEST_F(VariantTest, NamesAndValuesComeOutInListOrderAndArraysShrink) {
  // The variant is declared inside the lambda so that its destructor has run by the time the live
  // handles are counted.
  ExpectNoLeak("attribute names and values", [&] {
    Owned v;
    const int32 one = 1;
    LStrHandle two = NewLStr("two");
    ASSERT_EQ(v->SetAttribute(Chars("y"), 1, TD(kString), &two, nullptr), 0);
    // The attribute has its own copy, so the source string can go at once. The "two" read back
    // further down can therefore only come from that copy.
    DSDisposeHandle(reinterpret_cast<UHandle>(two));
    ASSERT_EQ(v->SetAttribute(Chars("x"), 1, TD(kI32), &one, nullptr), 0);
    UHandle names = nullptr, values = nullptr;
    ASSERT_EQ(v->GetAttributeNamesAndValues(&names, &values), 0);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(*reinterpret_cast<int32 *>(*names), 2);
    // Both arrays have the same shape, a 4-byte count followed by 4-byte pointers, and the value
    // at an index belongs to the name at the same index.
    LStrHandle *nameArray = reinterpret_cast<LStrHandle *>(*names + 4);
    ZrVariant **valueArray = reinterpret_cast<ZrVariant **>(*values + 4);
    // "x" comes first although "y" was added first: the arrays follow the sorted list, not the
    // order of insertion.
    EXPECT_EQ(Text(nameArray[0]), "x");
    EXPECT_EQ(Text(nameArray[1]), "y");
    EXPECT_EQ(ReadI32(valueArray[0]), 1);
    // The type is asserted before the data is read as a string handle; with any other type the
    // cast below would treat foreign bytes as a handle.
    ASSERT_EQ(TDCode(valueArray[1]->GetTD()), TypeCode::String);
    EXPECT_EQ(Text(*reinterpret_cast<LStrHandle *>(valueArray[1]->data)), "two");
    // Fewer attributes: the surplus name and value are freed; none at all
    // frees the arrays.
    ASSERT_EQ(v->DeleteAttribute(Chars("y"), 1), 0);
    // The handles from the first call go in again and are resized. Element pointers taken earlier
    // may no longer be valid, so the counts are read through the handles afresh.
    ASSERT_EQ(v->GetAttributeNamesAndValues(&names, &values), 0);
    EXPECT_EQ(*reinterpret_cast<int32 *>(*names), 1);
    EXPECT_EQ(*reinterpret_cast<int32 *>(*values), 1);
    ASSERT_EQ(v->RemoveAllAttributes(), 0);
    ASSERT_EQ(v->GetAttributeNamesAndValues(&names, &values), 0);
    EXPECT_EQ(names, nullptr);
    EXPECT_EQ(values, nullptr);
  });
}

TEST_F(VariantTest, CompareOrdersTypedBeforeEmptyThenByAttributes) {
  Owned typed, empty, other, tagged;
  const int32 one = 1, two = 2;
  ASSERT_EQ(typed->SetContents(&one, TD(kI32), 0), 0);
  // Contents sort before no contents: the empty variant is the greater one, and swapping the
  // arguments flips the sign.
  EXPECT_EQ(ZrVariantCompare(empty.v, typed.v), 1);
  EXPECT_EQ(ZrVariantCompare(typed.v, empty.v), -1);
  // A null pointer compares like an empty variant, both against an empty one and against a typed
  // one.
  EXPECT_EQ(ZrVariantCompare(empty.v, nullptr), 0);
  EXPECT_EQ(ZrVariantCompare(nullptr, typed.v), 1);
  ASSERT_EQ(other->SetContents(&two, TD(kI32), 0), 0);
  EXPECT_NE(ZrVariantCompare(typed.v, other.v), 0);
  // The same number 1 in another type is still a difference: comparison does not convert, it tells
  // I16 and I32 apart.
  const int16 small = 1;
  ASSERT_EQ(other->SetContents(&small, TD(kI16), 0), 0);
  EXPECT_NE(ZrVariantCompare(typed.v, other.v), 0);  // by the descriptors' bytes
  // Which of the two types is the smaller is left open; the test only demands that swapping the
  // arguments reverses the answer.
  EXPECT_EQ(-ZrVariantCompare(typed.v, other.v) > 0, ZrVariantCompare(other.v, typed.v) > 0);
  ASSERT_EQ(tagged->SetAttribute(Chars("t"), 1, TD(kI32), &one, nullptr), 0);
  // Neither variant has contents here, so only the attribute can tell them apart. Once the other
  // gets an equal attribute, in a list of its own, they compare equal.
  EXPECT_NE(ZrVariantCompare(empty.v, tagged.v), 0);
  ASSERT_EQ(empty->SetAttribute(Chars("t"), 1, TD(kI32), &one, nullptr), 0);
  EXPECT_EQ(ZrVariantCompare(empty.v, tagged.v), 0);
}

TEST_F(VariantTest, CopyFromCopiesValueAndAttributesDeeply) {
  Owned source;
  LStrHandle text = NewLStr("text");
  ASSERT_EQ(source->SetContents(&text, TD(kString), 0), 0);
  ASSERT_EQ(source->SetAttribute(Chars("n"), 1, TD(kString), &text, nullptr), 0);
  // The slot has to start as null or as a variant the caller owns, because the copy routine works
  // on what it finds there.
  ZrVariant *copy = nullptr;
  ASSERT_EQ(ZrVariantCopy(source.v, &copy), 0);
  EXPECT_EQ(ZrVariantCompare(copy, source.v), 0);
  // Equal by comparison but with different handles: that is what shows the copy to be deep, for
  // the list as well as for the string in the contents.
  EXPECT_NE(copy->attributes, source->attributes);
  EXPECT_NE(*reinterpret_cast<LStrHandle *>(copy->data), *reinterpret_cast<LStrHandle *>(source->data));
  // A null source clears the slot.
  EXPECT_EQ(ZrVariantCopy(nullptr, &copy), 0);
  EXPECT_EQ(copy, nullptr);
  // A null source is a legal way to say "nothing", but there must be a slot to write to.
  EXPECT_EQ(ZrVariantCopy(source.v, nullptr), kErrArg);
  DSDisposeHandle(reinterpret_cast<UHandle>(text));
}

// Copying from a variant that lives in the target's own attribute list:
// the old list must outlive the copy of the value and of its attributes.
TEST_F(VariantTest, CopyingFromAnOwnAttributeValue) {
  Owned v, child;
  const int32 one = 1, two = 2;
  ASSERT_EQ(child->SetContents(&two, TD(kI32), 0), 0);
  ASSERT_EQ(child->SetAttribute(Chars("inner"), 5, TD(kI32), &one, nullptr), 0);
  ASSERT_EQ(v->SetAttribute(Chars("child"), 5, TD(kVariant), &child.v, nullptr), 0);
  // This pointer goes into the very list that CopyFrom is about to replace. It must not be used
  // after that call, so the results are compared with child, which lives outside.
  const ZrVariant *stored = reinterpret_cast<ZrVariantAttr *>(*v->attributes + 4)->value;
  ASSERT_EQ(v->CopyFrom(stored), 0);
  EXPECT_EQ(ZrVariantCompare(v.v, child.v), 0);
  // The target ends up with the child's attributes only; its own "child" entry went with the old
  // list.
  EXPECT_EQ(Names(v.v), std::vector<std::string>{"inner"});
  // The same for the value alone, with the attributes dropped.
  ASSERT_EQ(v->SetAttribute(Chars("child"), 5, TD(kVariant), &child.v, nullptr), 0);
  // Fetched again because the earlier pointer belonged to a list that has since been replaced.
  stored = reinterpret_cast<ZrVariantAttr *>(*v->attributes + 4)->value;
  // Both the data and the type pointer lead into the attribute list that the 0 tells the call to
  // drop, so the value must be copied before the list is freed.
  ASSERT_EQ(v->SetContents(stored->data, stored->type, 0), 0);
  EXPECT_EQ(v->attributes, nullptr);
  EXPECT_EQ(ReadI32(v.v), 2);
  // A variant holding the source as its value.
  ZrVariant *holder = nullptr;
  const TypeDesc *variantBase = TD(kVariant);
  ASSERT_EQ(DataToZrVariant(&child.v, &variantBase, 0, &holder), 0);
  // Source and destination overlap: the source is the variant inside holder, and holder's slot is
  // the one being overwritten. Releasing the old holder before copying would destroy the source.
  ASSERT_EQ(ZrVariantCopy(*reinterpret_cast<ZrVariant **>(holder->data), &holder), 0);
  EXPECT_EQ(ZrVariantCompare(holder, child.v), 0);
  ZrVariantDispose(&holder);
}

TEST_F(VariantTest, MemSizeCountsObjectTypeAndFlatSizes) {
  Owned v;
  // An empty variant counts only its object, 24 bytes; no variant counts nothing.
  EXPECT_EQ(v->MemSize(), 24);
  EXPECT_EQ(ZrVariantMemSize(nullptr), 0);
  const int32 one = 1;
  ASSERT_EQ(v->SetContents(&one, TD(kI32), 0), 0);
  // The I32 descriptor takes 4 bytes, its size and code words, and the value another 4, which
  // makes 32.
  EXPECT_EQ(v->MemSize(), 24 + 4 + 4);
  LStrHandle text = NewLStr("abc");
  ASSERT_EQ(v->SetContents(&text, TD(kString), 0), 0);
  // The string descriptor takes 8 bytes, and flat text is a 4-byte length plus its 3 characters,
  // which makes 39.
  EXPECT_EQ(v->MemSize(), 24 + 8 + 4 + 3);
  // The list {count, name "a", variant {length, I32 type, value, no
  // attributes}} flattens to 4 + 5 + 16 bytes.
  ASSERT_EQ(v->SetContents(&one, TD(kI32), 0), 0);
  ASSERT_EQ(v->SetAttribute(Chars("a"), 1, TD(kI32), &one, nullptr), 0);
  EXPECT_EQ(v->MemSize(), 24 + 4 + 4 + 25);
  DSDisposeHandle(reinterpret_cast<UHandle>(text));
}

// Data with no type, or a list handle whose block is gone: every method
// refuses with 1 and a warning, and nothing is touched.
TEST_F(VariantTest, AnInsaneVariantIsRefusedNotUsed) {
  ZrVariant v;
  ZrVariantInit(&v);
  uInt8 stray[4] = {};
  // Data without a type is the broken state. The variant is deliberately not destroyed in this
  // test, since the block is a local array that it does not own.
  v.data = stray;
  const int32 one = 1;
  const std::string log = CaptureDebugOutput([&] {
    EXPECT_EQ(v.SetContents(&one, TD(kI32), 0), kErrArg);
    // On a sound variant a null destination is accepted, so this error can only come from the
    // sanity check.
    EXPECT_EQ(v.GetContents(nullptr, TD(kI32)), kErrArg);
    EXPECT_EQ(v.SetAttribute(Chars("a"), 1, TD(kI32), &one, nullptr), kErrArg);
    EXPECT_EQ(v.RemoveAllAttributes(), kErrArg);
    UHandle names = nullptr;
    EXPECT_EQ(v.GetAttributeNamesAndValues(&names, nullptr), kErrArg);
  });
  EXPECT_NE(log.find("Insane ZrVariant"), std::string::npos);
  // Refused calls must neither free nor replace the pointer they found.
  EXPECT_EQ(v.data, stray);
  ZrVariant gone;
  ZrVariantInit(&gone);
  UPtr nothing = nullptr;
  // The handle itself is not null, but the block pointer it leads to is, so testing the handle
  // alone would not notice the damage.
  gone.attributes = &nothing;
  EXPECT_FALSE(gone.IsSane());
  EXPECT_EQ(gone.DeleteAttribute(Chars("a"), 1), kErrArg);
}

TEST_F(VariantTest, ArrayBuildCopiesEachObjectsValue) {
  // The builder takes the variant objects themselves, one after the other in memory, not an array
  // of pointers to them.
  ZrVariant objects[3];
  for (int32 i = 0; i < 3; ++i) {
    ZrVariantInit(&objects[i]);
    const int32 value = 10 * (i + 1);
    ASSERT_EQ(objects[i].SetContents(&value, TD(kI32), 0), 0);
  }
  UHandle array = nullptr;
  // Zero objects succeed and create no array; the slot stays null.
  EXPECT_EQ(ZrVariantArrayBuild(objects, 0, &array), 0);
  EXPECT_EQ(array, nullptr);
  EXPECT_EQ(CaptureDebugOutput([&] { EXPECT_EQ(ZrVariantArrayBuild(objects, 3, nullptr), kErrArg); })
                .find("garray is null") != std::string::npos,
            true);
  ASSERT_EQ(ZrVariantArrayBuild(objects, 3, &array), 0);
  const int32 *words = reinterpret_cast<const int32 *>(*array);
  EXPECT_EQ(words[0], 3);
  // Word 0 is the count, so object i lands in word i + 1: 10 in word 1 and 30 in word 3.
  EXPECT_EQ(words[1], 10);
  EXPECT_EQ(words[3], 30);
  // An object of another type is converted into the first one's type.
  const double half = 41.5;
  ASSERT_EQ(objects[1].SetContents(&half, TD(kDBL), 0), 0);
  // The array of three is passed in again and shrinks to two. Its block may move, so the word
  // pointer is taken anew afterwards.
  ASSERT_EQ(ZrVariantArrayBuild(objects, 2, &array), 0);
  words = reinterpret_cast<const int32 *>(*array);
  EXPECT_EQ(words[0], 2);
  // 41.5 lies halfway between 41 and 42 and goes to the even 42.
  EXPECT_EQ(words[2], 42);
  DSDisposeHandle(array);
  // The 0 releases what each object holds but not the object, which is on the stack.
  for (ZrVariant &o : objects) ZrVariantDestroy(&o, 0);
}

// The routines of compiled code keep slots normalised.
TEST_F(VariantTest, DataToZrVariantDropsAttributesAndNormalisesTheSlot) {
  const TypeDesc *base = TD(kI32);
  ZrVariant *slot = nullptr;
  const int32 nine = 9;
  // A null slot is a valid target: the routine creates the variant in it.
  ASSERT_EQ(DataToZrVariant(&nine, &base, 0, &slot), 0);
  ASSERT_EQ(slot->SetAttribute(Chars("a"), 1, TD(kI32), &nine, nullptr), 0);
  ASSERT_EQ(DataToZrVariant(&nine, &base, 0, &slot), 0);
  EXPECT_EQ(slot->attributes, nullptr);
  EXPECT_EQ(ReadI32(slot), 9);
  const TypeDesc *voidBase = BuiltinTD(kBuiltinVoid);
  ASSERT_EQ(DataToZrVariant(nullptr, &voidBase, 0, &slot), 0);
  // Normalised means that a variant with neither contents nor attributes is not kept as an object:
  // its slot becomes null.
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(DataToZrVariant(&nine, &base, 0, nullptr), kErrArg);
}

TEST_F(VariantTest, ZrVariantToDataConvertsOrResetsTheDestination) {
  const TypeDesc *base = TD(kI32);
  Owned v;
  const double d = 3.0;
  ASSERT_EQ(v->SetContents(&d, TD(kDBL), 0), 0);
  int32 out = 0;
  EXPECT_EQ(ZrVariantToData(v.v, &out, &base, 0), 0);
  EXPECT_EQ(out, 3);
  const TypeDesc *stringBase = TD(kString);
  LStrHandle text = NewLStr("keep?");
  // GetContents leaves the destination alone when it cannot convert; this routine resets it, so
  // that the code after a failed conversion reads a default and not an old value.
  EXPECT_EQ(ZrVariantToData(v.v, &text, &stringBase, 0), kErrVariantConvert);
  EXPECT_EQ(Text(text), "");  // reset to the default
  DSDisposeHandle(reinterpret_cast<UHandle>(text));
  // A nonzero start makes the reset to 0 visible.
  out = 5;
  EXPECT_EQ(ZrVariantToData(nullptr, &out, &base, 0), kErrVariantConvert);
  EXPECT_EQ(out, 0);
  // Into a variant type only a variant that holds a variant delivers; the
  // destination slot is normalised either way.
  const TypeDesc *variantBase = TD(kVariant);
  ZrVariant *dest = nullptr;
  // The contents are a double, not a variant. The routine does not wrap them up for the caller but
  // refuses.
  EXPECT_EQ(ZrVariantToData(v.v, &dest, &variantBase, 0), kErrVariantConvert);
  EXPECT_EQ(dest, nullptr);
  Owned outer, emptyInner;
  ASSERT_EQ(outer->SetContents(&v.v, TD(kVariant), 0), 0);
  EXPECT_EQ(ZrVariantToData(outer.v, &dest, &variantBase, 0), 0);
  ASSERT_NE(dest, nullptr);
  EXPECT_EQ(ZrVariantCompare(dest, v.v), 0);
  ASSERT_EQ(outer->SetContents(&emptyInner.v, TD(kVariant), 0), 0);
  EXPECT_EQ(ZrVariantToData(outer.v, &dest, &variantBase, 0), 0);
  // The call succeeds, yet the slot changes from the earlier copy to null, since the delivered
  // variant is empty.
  EXPECT_EQ(dest, nullptr);
}

TEST_F(VariantTest, AttributeRoutinesReportFoundAndNormalise) {
  ZrVariant *slot = nullptr;
  LStrHandle name = NewLStr("k"), empty = NewLStr("");
  const TypeDesc *base = TD(kI32);
  const int32 four = 4;
  // 9 is neither of the two answers, so each check also shows that the flag was written.
  uInt8 flag = 9;
  // The first set creates the variant in the null slot. The flag tells whether an attribute was
  // replaced: 0 for this new one, 1 when the same name is set again.
  ASSERT_EQ(ZrVariantSetAttr(&slot, name, &four, &base, 0, &flag), 0);
  EXPECT_EQ(flag, 0);
  ASSERT_EQ(ZrVariantSetAttr(&slot, name, &four, &base, 0, &flag), 0);
  EXPECT_EQ(flag, 1);
  int32 out = 0;
  EXPECT_EQ(ZrVariantGetAttr(&slot, name, &out, &base, 0, &flag), 0);
  EXPECT_EQ(out, 4);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(ZrVariantGetAttr(&slot, name, nullptr, &base, 0, &flag), 0);
  // The empty name means something different to each routine: reading finds nothing, setting is an
  // argument error, and deleting removes all attributes.
  EXPECT_EQ(ZrVariantGetAttr(&slot, empty, nullptr, &base, 0, &flag), kErrAttrNotFound);
  EXPECT_EQ(flag, 0);

  // A variant-typed value (no type base) from an empty slot: a fresh empty
  // variant is stored, and the value slot stays null.
  ZrVariant *valueSlot = nullptr;
  LStrHandle other = NewLStr("v");
  // A null type base says that the value is a variant slot, and the flag pointer may be null when
  // the caller does not need the answer.
  ASSERT_EQ(ZrVariantSetAttr(&slot, other, &valueSlot, nullptr, 0, nullptr), 0);
  EXPECT_EQ(valueSlot, nullptr);
  ZrVariant *read = nullptr;
  EXPECT_EQ(ZrVariantGetAttr(&slot, other, &read, nullptr, 0, &flag), 0);
  EXPECT_EQ(read, nullptr);  // the empty copy was normalised away
  // The address of a null slot is a valid value, but a null address is not.
  EXPECT_EQ(ZrVariantSetAttr(&slot, other, nullptr, nullptr, 0, &flag), kErrArg);

  // The empty name removes everything; the slot then holds nothing.
  EXPECT_EQ(ZrVariantDeleteAttr(&slot, empty, &flag), 0);
  EXPECT_EQ(flag, 1);
  // The variant never had contents, so losing its last attribute leaves it empty and the slot is
  // normalised to null.
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(ZrVariantDeleteAttr(&slot, name, &flag), kErrAttrNotFound);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(ZrVariantGetAttr(&slot, name, &out, &base, 0, &flag), kErrAttrNotFound);
  // A failed set on a new target leaves no target behind.
  EXPECT_EQ(ZrVariantSetAttr(&slot, empty, &four, &base, 0, &flag), kErrArg);
  EXPECT_EQ(slot, nullptr);
  // The routines only read the name handles, so the test still owns all three.
  for (LStrHandle h : {name, empty, other}) DSDisposeHandle(reinterpret_cast<UHandle>(h));
}

TEST_F(VariantTest, AttrListOfNoVariantIsEmptyAndEmptyValuesAreNull) {
  UHandle names = nullptr, values = nullptr;
  // With no variant and no arrays to begin with, none are created.
  ASSERT_EQ(ZrVariantGetAttrList(nullptr, &names, &values), 0);
  EXPECT_EQ(names, nullptr);
  Owned v, emptyValue;
  ASSERT_EQ(v->SetAttribute(Chars("e"), 1, TD(kVariant), &emptyValue.v, nullptr), 0);
  ASSERT_EQ(ZrVariantGetAttrList(v.v, &names, &values), 0);
  ASSERT_NE(values, nullptr);
  // An attribute whose value is an empty variant keeps its place in the array, but the element is
  // null, so users of the array must expect null entries.
  EXPECT_EQ(reinterpret_cast<ZrVariant **>(*values + 4)[0], nullptr);
  ASSERT_EQ(ZrVariantGetAttrList(nullptr, &names, &values), 0);
  // Arrays that already exist are kept and cut to a count of 0, where GetAttributeNamesAndValues
  // frees them. That is why the test disposes of both here.
  EXPECT_EQ(*reinterpret_cast<int32 *>(*names), 0);
  EXPECT_EQ(*reinterpret_cast<int32 *>(*values), 0);
  DSDisposeHandle(names);
  DSDisposeHandle(values);
}

TEST_F(VariantTest, SlotRoutinesAndTheRoutineTable) {
  // The second pointer is needed because InitSlot only overwrites the slot; without it the object
  // could not be destroyed afterwards.
  ZrVariant *made = ZrVariantNew();
  ZrVariant *slot = made;
  EXPECT_EQ(ZrVariantInitSlot(&slot), 0);  // forgets, does not free
  EXPECT_EQ(slot, nullptr);
  ZrVariantDestroy(made, 1);
  slot = ZrVariantNew();
  // Dispose, in contrast, destroys the variant and clears the slot, and it accepts a null slot
  // address.
  EXPECT_EQ(ZrVariantDispose(&slot), 0);
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(ZrVariantDispose(nullptr), 0);
  EXPECT_EQ(ZrVariantRelease(ZrVariantNew()), 0);
  EXPECT_EQ(ObjRefToZrVariant(0, nullptr, &slot), kErrObjRefInvalid);

  // Routines are looked up in the table by number, so each pair pins one routine to its index;
  // inserting an entry ahead of them would shift the indices and fail here.
  const struct {
    int32 slot;
    void *routine;
  } kSlots[] = {{529, reinterpret_cast<void *>(ZrVariantCompare)},
                {530, reinterpret_cast<void *>(ZrVariantCopy)},
                {535, reinterpret_cast<void *>(ZrVariantToData)},
                {539, reinterpret_cast<void *>(ZrVariantGetAttrList)},
                {688, reinterpret_cast<void *>(ZrVariantArrayBuild)},
                {699, reinterpret_cast<void *>(ObjRefToZrVariant)}};
  // A mismatch does not stop the loop, and the index is printed with it, so one run shows every
  // entry that has moved.
  for (const auto &entry : kSlots) EXPECT_EQ(RunTimeRoutineTable()[entry.slot], entry.routine) << entry.slot;
}

}  // namespace
