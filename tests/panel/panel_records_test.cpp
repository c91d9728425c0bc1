// The records of decorations and controls read back from stored objects:
// each object is written big-endian by hand, converted to machine order by
// its class, and every field is read through its record.
#include <cstring>
#include <vector>

#include "tests/panel/panel_fixture.h"

namespace {
using namespace paneltest;

// A stored object written word by word, big-endian.
class StoredObject {
 public:
  // Shifts of 24, 16, 8 and 0 put the high byte first whatever the host's own order: 300 (0x12C)
  // goes in as 00 00 01 2C. The counter has to be signed, since it ends the loop at -8.
  StoredObject &W32(uInt32 v) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes_.push_back(uInt8(v >> shift));
    return *this;
  }
  // Returns the object itself so that calls chain; the order of the calls is the layout of the
  // stored bytes, with no padding added between fields.
  StoredObject &W16(uInt16 v) {
    bytes_.push_back(uInt8(v >> 8));
    bytes_.push_back(uInt8(v));
    return *this;
  }
  // The Part fields: flags 0x88, owner 0, part id and index, delegate 0,
  // resize mode 0, bounds (1, 2, 3, 4).
  StoredObject &Part(uInt16 partId, uInt16 partIndex) {
    // Two words and eight half words, 24 bytes, so whatever a test appends next lands at offset
    // 24, or at 40 once Control() has added its 16.
    return W32(0x88).W32(0).W16(partId).W16(partIndex).W16(0).W16(0).W16(1).W16(2).W16(3).W16(4);
  }
  // The control fields after the Part: no parts list, no help strings,
  // range flags 0x20, type id 7.
  StoredObject &Control() { return W32(0).W32(0).W16(0x20).W16(0).W32(7); }
  const std::vector<uInt8> &bytes() const { return bytes_; }

 private:
  // Bytes in stored order; their number also becomes the size of the heap object.
  std::vector<uInt8> bytes_;
};

using PanelRecordsTest = PanelHeapTest;

// The object of the class holding the stored bytes, converted to machine order.
int32 ConvertStored(ObjHeap heap, int32 classId, const StoredObject &stored) {
  // The object is made exactly as long as the stored bytes, so a test that leaves out a trailing
  // field also makes a shorter object.
  const int32 size = int32(stored.bytes().size());
  const int32 object = NewObject(heap, size, classId);
  EXPECT_NE(object, 0);
  // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded above
  // and the copy skipped here.
  if (object == 0) return 0;
  // The raw bytes must be in place before the conversion, which reorders them inside the object
  // according to the class given to NewObject.
  memcpy(PanelRecord<uInt8>(heap, object), stored.bytes().data(), size_t(size));
  EXPECT_EQ(oStandardize(heap, object, 0), kErrNone);
  return object;
}

// Only the part id and index vary between objects; the other values repeat the constants written
// by StoredObject::Part, so the two must change together.
void ExpectStoredPart(const PanelPart &p, int16 partId, int16 partIndex) {
  EXPECT_EQ(p.flags, 0x88u);
  EXPECT_EQ(p.partId, partId);
  EXPECT_EQ(p.partIndex, partIndex);
  EXPECT_EQ(p.bounds.top, 1);
  EXPECT_EQ(p.bounds.left, 2);
  EXPECT_EQ(p.bounds.bottom, 3);
  EXPECT_EQ(p.bounds.right, 4);
}

// Expects part index 0 and the constants of StoredObject::Control, so a control stored with
// another index needs ExpectStoredPart instead.
void ExpectStoredControl(const PanelDDO &d, int16 partId) {
  ExpectStoredPart(d.grouper.part, partId, 0);
  // Stored as a half word followed by a zero half word: swapped as one 32-bit word on a
  // little-endian machine, it would read back as 0.
  EXPECT_EQ(d.rangeFlags, 0x20);
  EXPECT_EQ(d.typeId, 7);
}

TEST_F(PanelRecordsTest, MultiPictureDecorations) {
  ObjHeap heap = MakePanelHeap();
  StoredObject multi;
  // The cosmetic fields take offsets 24 to 35. A tag of four different bytes shows a missed swap:
  // 0x0A0B0C0D would read as 0x0D0C0B0A.
  multi.Part(kPartBooleanButton, 0).W32(0x0A0B0C0D).W32(0xFF0000).W32(0x01000000);
  // Count and current are separate half words at 36 and 38; converting them as one word would
  // exchange 3 and 2. The three images follow at 40, 44 and 48.
  multi.W16(3).W16(2).W32(0x110).W32(0x220).W32(0x330);
  const int32 m = ConvertStored(heap, kClassMultiCosmetic, multi);
  const PanelMultiCosmetic *mc = PanelRecord<PanelMultiCosmetic>(heap, m);
  ExpectStoredPart(mc->cosmetic.part, kPartBooleanButton, 0);
  EXPECT_EQ(mc->cosmetic.imageTag, 0x0A0B0C0D);
  EXPECT_EQ(mc->cosmetic.colors[0], 0xFF0000u);
  EXPECT_EQ(mc->cosmetic.colors[1], 0x01000000u);
  EXPECT_EQ(mc->count, 3);
  EXPECT_EQ(mc->current, 2);
  EXPECT_EQ(mc->images[0], 0x110);
  EXPECT_EQ((&mc->images[0])[1], 0x220);
  EXPECT_EQ((&mc->images[0])[2], 0x330);

  StoredObject big;
  big.Part(kPartBooleanButton, 1).W32(0).W32(0x00FF00).W32(0x0000FF);
  big.W16(2).W16(1);
  // Each big picture takes 20 bytes: 8 of bounds, then the image and two words at 8, 12 and 16
  // within it. The first starts at 40, the second at 60.
  big.W16(10).W16(20).W16(30).W16(40).W32(0x440).W32(5).W32(6);
  big.W16(11).W16(21).W16(31).W16(41).W32(0x550).W32(7).W32(8);
  const int32 b = ConvertStored(heap, kClassBigMultiCosmetic, big);
  const PanelBigMultiCosmetic *bc = PanelRecord<PanelBigMultiCosmetic>(heap, b);
  ExpectStoredPart(bc->cosmetic.part, kPartBooleanButton, 1);
  EXPECT_EQ(bc->cosmetic.colors[0], 0x00FF00u);
  EXPECT_EQ(bc->count, 2);
  EXPECT_EQ(bc->current, 1);
  const PanelBigPicture &first = bc->pictures[0];
  // Checking the second picture proves both the 20-byte stride and that the conversion goes on
  // past the first entry.
  const PanelBigPicture &second = (&bc->pictures[0])[1];
  EXPECT_EQ(first.bounds.top, 10);
  EXPECT_EQ(first.bounds.left, 20);
  EXPECT_EQ(first.bounds.bottom, 30);
  EXPECT_EQ(first.bounds.right, 40);
  EXPECT_EQ(first.image, 0x440);
  EXPECT_EQ(first.word12, 5);
  EXPECT_EQ(first.word16, 6);
  EXPECT_EQ(second.bounds.right, 41);
  EXPECT_EQ(second.image, 0x550);
  EXPECT_EQ(second.word16, 8);
}

TEST_F(PanelRecordsTest, NumericLabelAndTypeDefinition) {
  ObjHeap heap = MakePanelHeap();
  StoredObject label;
  // After the cosmetic's 36 bytes come the text record word at 36 and the format word at 40, 44
  // bytes in all.
  label.Part(kPartNumericText, 0).W32(0x1234).W32(0xB3B3B3).W32(0).W32(0x0BADF00D).W32(0x40302010);
  const int32 l = ConvertStored(heap, kClassNumericLabel, label);
  const PanelNumericLabel *nl = PanelRecord<PanelNumericLabel>(heap, l);
  ExpectStoredPart(nl->label.cosmetic.part, kPartNumericText, 0);
  EXPECT_EQ(nl->label.cosmetic.imageTag, 0x1234);
  EXPECT_EQ(nl->label.cosmetic.colors[0], 0xB3B3B3u);
  // The text record and format words hold what a stored object carries
  // for them: only their being zero or not means something.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(nl->format), 0x40302010u);

  StoredObject typeDef;
  // The three words sit at 40, 44 and 48; the zero in the last must read back as a null
  // definition.
  typeDef.Part(0, 0).Control().W32(0).W32(2).W32(0);
  const int32 t = ConvertStored(heap, kClassTypeDefinition, typeDef);
  const PanelTypeDefinition *td = PanelRecord<PanelTypeDefinition>(heap, t);
  ExpectStoredControl(td->ddo, 0);
  EXPECT_EQ(td->strictness, 2);
  EXPECT_EQ(td->definition, nullptr);
}

TEST_F(PanelRecordsTest, NumericFamilyRecords) {
  ObjHeap heap = MakePanelHeap();
  StoredObject knob;
  // Each class adds its fields after those of the one it extends: Numeric ends at 52, Slide at 60
  // and Knob at 68, which puts the last two words at 60 and 64.
  knob.Part(0, 0).Control().W32(0).W32(300).W32(12);  // Numeric: word 40, place 300/12
  knob.W32(0).W32(1);                                 // Slide: image link, active thumb 1
  knob.W32(0x60).W32(0x64);                           // Knob
  const int32 k = ConvertStored(heap, kClassKnob, knob);
  const PanelKnob *kr = PanelRecord<PanelKnob>(heap, k);
  ExpectStoredControl(kr->slide.numeric.ddo, 0);
  EXPECT_EQ(kr->slide.numeric.priv.dsOffset, 300);
  EXPECT_EQ(kr->slide.numeric.priv.tdOffset, 12);
  EXPECT_EQ(kr->slide.activeThumb, 1);
  EXPECT_EQ(kr->word60, 0x60);
  EXPECT_EQ(kr->word64, 0x64);

  StoredObject box;
  // Shares the Numeric's first 52 bytes, then continues with its own word where a Slide has its
  // image link.
  box.Part(0, 0).Control().W32(0).W32(400).W32(16).W32(0x52);
  const int32 c = ConvertStored(heap, kClassColorBox, box);
  const PanelColorBox *cb = PanelRecord<PanelColorBox>(heap, c);
  ExpectStoredControl(cb->numeric.ddo, 0);
  EXPECT_EQ(cb->numeric.priv.dsOffset, 400);
  EXPECT_EQ(cb->numeric.priv.tdOffset, 16);
  EXPECT_EQ(cb->word52, 0x52);
}

TEST_F(PanelRecordsTest, TextPathAndTabStripRecords) {
  ObjHeap heap = MakePanelHeap();
  StoredObject combo;
  // Four words at 40 to 52 push the data-space and type-map offsets to 56 and 60, against 44 and
  // 48 in a Numeric.
  combo.Part(0, 0).Control().W32(0x40).W32(0x44).W32(0x48).W32(0x52).W32(500).W32(20);
  const int32 c = ConvertStored(heap, kClassComboBox, combo);
  const PanelComboBox *cb = PanelRecord<PanelComboBox>(heap, c);
  ExpectStoredControl(cb->ddo, 0);
  EXPECT_EQ(cb->word40, 0x40);
  EXPECT_EQ(cb->word52, 0x52);
  EXPECT_EQ(cb->priv.dsOffset, 500);
  EXPECT_EQ(cb->priv.tdOffset, 20);

  StoredObject path;
  path.Part(kPartStringText, 3).Control().W32(600).W32(24);
  const int32 p = ConvertStored(heap, kClassPath, path);
  const PanelPath *pr = PanelRecord<PanelPath>(heap, p);
  // The part index is 3 here, so the Part is checked directly; the path's two offsets follow the
  // control fields at once, at 40 and 44.
  ExpectStoredPart(pr->ddo.grouper.part, kPartStringText, 3);
  EXPECT_EQ(pr->priv.dsOffset, 600);
  EXPECT_EQ(pr->priv.tdOffset, 24);

  StoredObject tabs;
  tabs.Part(kPartTabPageSelector, 0).Control().W32(22).W32(700).W32(28);
  // The strip's bounds are four half words from 52, in the order top, left, bottom, right, with
  // two more half words at 60 and 62.
  tabs.W16(5).W16(6).W16(27).W16(106).W16(0xFFFF).W16(9);
  const int32 t = ConvertStored(heap, kClassTabArray, tabs);
  const PanelTabArray *ta = PanelRecord<PanelTabArray>(heap, t);
  ExpectStoredControl(ta->ddo, kPartTabPageSelector);
  EXPECT_EQ(ta->stripThickness, 22);
  EXPECT_EQ(ta->priv.dsOffset, 700);
  EXPECT_EQ(ta->priv.tdOffset, 28);
  EXPECT_EQ(ta->strip.top, 5);
  EXPECT_EQ(ta->strip.left, 6);
  EXPECT_EQ(ta->strip.bottom, 27);
  EXPECT_EQ(ta->strip.right, 106);
  // The stored 0xFFFF reads as -1 because the field is signed.
  EXPECT_EQ(ta->word60, -1);
  EXPECT_EQ(ta->word62, 9);
}

}  // namespace
