// Stored objects brought to machine order through their classes'
// converters and the parent chain, when a heap image is loaded with
// oStandardize: one "Knob" whose every byte differs, checked against bytes
// written by hand; the rows whose fields depend on the object's length;
// objects shorter than their class (fields outside are left alone) and
// counts that reach past the object (the load is refused with 74, nothing
// beyond the object touched). Expected bytes come from the field lists
// below, typed from the format, never from the engine's layouts.
#include <string>
#include <vector>

#include "fixtures/heap_image_builder.h"
#include "tests/objheap/objheap_fixture.h"
#include "tests/objheap/heap/stored_fields.h"
#include "zr/obj_class.h"

namespace {
using namespace heaptest;

using ObjStandardizeTest = ObjHeapTest;

// "GrouperObject" and "DataDisplayObject" fields, shared by every data
// display class.
const Fields kDisplayFields = Span(0, 4, 2) + Span(8, 2, 8) + Span(24, 4, 2) + Span(32, 2, 2) + Span(36, 4, 1);
const Fields kNumericFields = kDisplayFields + Span(40, 2, 1) + Span(44, 4, 2);
const Fields kSlideFields = kNumericFields + Span(52, 4, 2);
const Fields kBaseListboxFields = kDisplayFields + Span(40, 4, 5) + Span(60, 2, 2) + Span(64, 4, 2) + Span(72, 4, 3);

ObjHeap HandleOf(const Bytes &image) {
  UHandle h = AZNewHandle(image.size());
  if (h) memcpy(*h, image.data(), image.size());
  return reinterpret_cast<ObjHeap>(h);
}
Bytes ObjectBytes(ObjHeap heap, uint32_t object, size_t n) { return Bytes(At(heap, int32(object)), At(heap, int32(object)) + n); }

// A 'FPHP' image of one object of the class followed by a guard object
// (class "GenericObject", converted by no one).
struct OneObject {
  Bytes image;
  uint32_t object, guard;
};
const Bytes kGuardBody = Distinct(16, 0xA0);
OneObject ImageOf(uint32_t classId, const Bytes &body) {
  heapimg::Builder b("FPHP");
  OneObject one;
  one.object = b.Object(classId, 0x11223344, body);
  one.guard = b.Object(6, 0, kGuardBody);
  one.image = b.Build();
  return one;
}

// Loads an image of one object stored as stored: the load's result is
// expected, the guard keeps its bytes, and the object holds machine when the
// load succeeds; a refused image is no heap.
void ExpectLoadOf(uint32_t classId, const Bytes &stored, MgErr expected, const Bytes &machine) {
  const OneObject one = ImageOf(classId, stored);
  ObjHeap heap = HandleOf(one.image);
  ASSERT_NE(heap, nullptr);
  const MgErr err = ObjHeapLoadImage(heap, oStandardize);
  EXPECT_EQ(err, expected);
  EXPECT_EQ(ObjectBytes(heap, one.guard, 16), kGuardBody);
  if (err == kErrNone) {
    EXPECT_EQ(ObjectBytes(heap, one.object, machine.size()), machine);
    EXPECT_EQ(DisposeObjHeap(heap), kErrNone);
  } else {
    EXPECT_FALSE(IsObjHeap(heap));
    EXPECT_EQ(AZDisposeHandle(reinterpret_cast<UHandle>(heap)), kErrNone);
  }
}

TEST_F(ObjStandardizeTest, AStoredKnobConvertsThroughItsParentChain) {
  const OneObject one = ImageOf(89, Distinct(68));
  ObjHeap heap = HandleOf(one.image);
  ASSERT_EQ(ObjHeapLoadImage(heap, oStandardize), kErrNone);
  Adopt(heap);
  // Written by hand: "GrouperObject" i32 0, 4, 24 and i16 8 to 22;
  // "DataDisplayObject" i32 28, 36 and i16 32, 34; "Numeric" i16 40 and
  // i32 44, 48 (42 and 43 belong to no field); "Slide" i32 52, 56; "Knob"
  // i32 60 and, the object being longer than 64 bytes, 64.
  const Bytes expected = {
      0x04, 0x03, 0x02, 0x01, 0x08, 0x07, 0x06, 0x05, 0x0A, 0x09, 0x0C, 0x0B, 0x0E, 0x0D, 0x10, 0x0F,  // 0
      0x12, 0x11, 0x14, 0x13, 0x16, 0x15, 0x18, 0x17, 0x1C, 0x1B, 0x1A, 0x19, 0x20, 0x1F, 0x1E, 0x1D,  // 16
      0x22, 0x21, 0x24, 0x23, 0x28, 0x27, 0x26, 0x25, 0x2A, 0x29, 0x2B, 0x2C, 0x30, 0x2F, 0x2E, 0x2D,  // 32
      0x34, 0x33, 0x32, 0x31, 0x38, 0x37, 0x36, 0x35, 0x3C, 0x3B, 0x3A, 0x39, 0x40, 0x3F, 0x3E, 0x3D,  // 48
      0x44, 0x43, 0x42, 0x41,                                                                          // 64
  };
  EXPECT_EQ(ObjectBytes(heap, one.object, 68), expected);
  EXPECT_EQ(GetObjSize(heap, int32(one.object)), 68);
  EXPECT_EQ(Word(heap, int32(one.object) - 8), 0x11223344u);
  EXPECT_EQ(Word(heap, int32(one.object) - 4), 89u);
  EXPECT_EQ(ObjectBytes(heap, one.guard, 16), kGuardBody);
  EXPECT_TRUE(HeapIsSound(heap));
}

// Fields that exist only in objects long enough to hold them.
TEST_F(ObjStandardizeTest, FieldsThatDependOnTheObjectsLength) {
  struct Row {
    const char *what;
    uint32_t classId;
    size_t length;
    Fields fields;
  };
  const Row rows[] = {
      {"Picture of 60", 95, 60, kDisplayFields + Span(40, 4, 1)},
      {"Picture of 62", 95, 62, kDisplayFields + Span(40, 4, 1)},
      {"Picture of 64", 95, 64, kDisplayFields + Span(40, 4, 1) + Span(60, 4, 1) + Span(44, 2, 8)},
      {"Tree Control of 88", 231, 88, kBaseListboxFields + Span(84, 4, 1)},
      {"Tree Control of 92", 231, 92, kBaseListboxFields + Span(84, 4, 2)},
      {"Tree Control of 96", 231, 96, kBaseListboxFields + Span(92, 4, 1)},
      {"Tree Control of 100", 231, 100, kBaseListboxFields + Span(92, 4, 2)},
      {"Knob of 58", 89, 58, kNumericFields + Span(52, 4, 1)},
      {"Knob of 60", 89, 60, kSlideFields},
      {"Knob of 62", 89, 62, kSlideFields},
      {"Knob of 64", 89, 64, kSlideFields + Span(60, 4, 1)},
      {"Knob of 66", 89, 66, kSlideFields + Span(60, 4, 1)},
      {"Knob of 68", 89, 68, kSlideFields + Span(60, 4, 2)},
      {"Knob of 72", 89, 72, kSlideFields + Span(60, 4, 2)},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    const Bytes body = Distinct(row.length);
    ExpectLoadOf(row.classId, body, kErrNone, Reversed(body, row.fields));
  }
}

// Objects shorter than their class load with the fields they hold
// converted; counts that reach past the object refuse the heap, and the
// guard after the object keeps its bytes either way.
TEST_F(ObjStandardizeTest, ShortObjectsAndCountsPastTheEnd) {
  struct Row {
    const char *what;
    uint32_t classId;
    Bytes body;
    MgErr expected;
    Fields fields;  // converted fields when the load succeeds
  };
  const Row rows[] = {
      {"Knob of 2", 89, Distinct(2), kErrNone, {}},
      {"List of 2", 7, Distinct(2), kErrNone, {}},
      {"CLStrObject of 2", 193, Distinct(2), kErrNone, {}},
      {"Connector Pane without its count byte", 127, Distinct(14), kErrNone, Span(0, 4, 1) + Span(4, 2, 4)},
      {"BigMultiLabel without its count", 14, Distinct(48), kErrNone,
       Span(0, 4, 2) + Span(8, 2, 8) + Span(24, 4, 3) + Span(40, 4, 1)},
      {"List holding its count", 7, With(Bytes(8), 0, {0, 0, 0, 1}), kErrNone, Span(0, 4, 2)},
      {"BigMultiCosmetic with one entry", 12, With(Distinct(60), 36, {0, 1}), kErrNone,
       Span(0, 4, 2) + Span(8, 2, 8) + Span(24, 4, 3) + Span(36, 2, 2) + Span(40, 2, 4) + Span(48, 4, 3)},
      {"List counting past its end", 7, With(Bytes(8), 0, {0, 0, 0, 2}), kErrBadData, {}},
      {"CrossList of a huge count", 124, With(Bytes(8), 0, {0x7F, 0xFF, 0xFF, 0xFF}), kErrBadData, {}},
      {"List of a negative count", 7, With(Bytes(8), 0, {0xFF, 0xFF, 0xFF, 0xFF}), kErrBadData, {}},
      {"CLStrObject string past the end", 193, With(Bytes(12), 0, {0, 0, 0, 1, 0, 0, 0, 9}), kErrBadData, {}},
      {"CLStrObject counting more strings than fit", 193, With(Bytes(12), 0, {0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0}),
       kErrBadData, {}},
      {"CLStrObject string of negative length", 193, With(Bytes(12), 0, {0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFC}),
       kErrBadData, {}},
      {"BigMultiLabel counting past its end", 14, With(Distinct(68), 48, {0, 2}), kErrBadData, {}},
      {"BigMultiLabel of a negative count", 14, With(Distinct(68), 48, {0xFF, 0xFF}), kErrBadData, {}},
      {"MultiCosmetic counting past its end", 11, With(Distinct(44), 36, {0, 2}), kErrBadData, {}},
      {"BigMultiCosmetic counting past its end", 12, With(Distinct(60), 36, {0, 2}), kErrBadData, {}},
      {"Connector Pane counting past its end", 127, With(Distinct(32), 15, {2}), kErrBadData, {}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    ExpectLoadOf(row.classId, row.body, row.expected, Reversed(row.body, row.fields));
  }
}

// "DataObject" and its kin hold a type descriptor as their data: it is
// converted as a descriptor, bounded by the object, and a damaged one
// refuses the heap.
TEST_F(ObjStandardizeTest, ObjectsHoldingTypeDescriptors) {
  struct Row {
    const char *what;
    uint32_t classId;
    Bytes stored;
    MgErr expected;
    Bytes machine;
  };
  const Row rows[] = {
      {"DataObject holding an I32", 8, {0x00, 0x04, 0x00, 0x03}, kErrNone, {0x04, 0x00, 0x03, 0x00}},
      {"TypeDescriptor holding a cluster of one I32", 131,
       {0x00, 0x0A, 0x00, 0x50, 0x00, 0x01, 0x00, 0x04, 0x00, 0x03}, kErrNone,
       {0x0A, 0x00, 0x50, 0x00, 0x01, 0x00, 0x04, 0x00, 0x03, 0x00}},
      {"size word of 0", 8, {0x00, 0x00, 0x00, 0x03}, kErrBadData, {}},
      {"size past the object", 131, {0x00, 0x40, 0x00, 0x03}, kErrBadData, {}},
      {"cluster element past its parent", 8, {0x00, 0x08, 0x00, 0x50, 0x00, 0x01, 0x00, 0x04}, kErrBadData, {}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    ExpectLoadOf(row.classId, row.stored, row.expected, row.machine);
  }
}

// Objects are converted towards machine order only: asked for the other
// direction, a class with fields refuses and leaves the object alone.
TEST_F(ObjStandardizeTest, ObjectsAreNotConvertedTowardsStoredOrder) {
  ObjHeap heap = MakeHeap(200);
  const int32 knob = NewObject(heap, 68, 89);
  const int32 part = NewObject(heap, 24, 201);
  ASSERT_TRUE(knob && part);
  memcpy(At(heap, knob), Distinct(68).data(), 68);
  EXPECT_EQ(oStandardize(heap, knob, 1), kErrArg);
  EXPECT_EQ(ObjectBytes(heap, uint32_t(knob), 68), Distinct(68));
  EXPECT_EQ(oStandardize(heap, part, 1), kErrNone);
  // A heap stored with oStandardize stops at the first such object, before
  // any header word is touched.
  const Bytes before(At(heap, 0), At(heap, 0) + HandleSize(heap));
  EXPECT_EQ(StandardizeObjHeap(heap, oStandardize, 1), kErrArg);
  EXPECT_EQ(Bytes(At(heap, 0), At(heap, 0) + HandleSize(heap)), before);
}

}  // namespace
