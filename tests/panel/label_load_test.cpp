// Sub-resources of labels and scales on load: the ids each object's reads
// take after its load id (a numeric text display's text record then its
// strings; a multi-label's item texts then its text record), and stored
// blocks whose counts and lengths do not fit refused with load errors.
#include <string>

#include "tests/panel/panel_load_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/text_record.h"

namespace {
using namespace paneltest;

using LabelLoadTest = PanelLoadTest;

// A stored long string {u32 big-endian length, bytes}.
Bytes LongString(const std::string &text) {
  Bytes b(4, 0);
  PutBig32(b, 0, uint32_t(text.size()));
  b.insert(b.end(), text.begin(), text.end());
  return b;
}
// A stored table of item texts {u32 big-endian count, Pascal strings}.
Bytes ItemTable(const std::vector<std::string> &items) {
  Bytes b(4, 0);
  PutBig32(b, 0, uint32_t(items.size()));
  for (const std::string &item : items) {
    b.push_back(uint8_t(item.size()));
    b.insert(b.end(), item.begin(), item.end());
  }
  return b;
}
// The bytes of a sub-resource block (an AZ handle) after skip.
std::string TextOf(UHandle h, int32 skip) {
  return std::string(reinterpret_cast<const char *>(*h) + skip, size_t(AZGetHandleSize(h) - skip));
}
// The text a loaded text record holds.
std::string RecordOf(UHandle h) {
  LStrHandle text = TGetText(h);
  return std::string(reinterpret_cast<const char *>((**text).str), size_t((**text).cnt));
}

constexpr int32 kNumericLabelSize = 44;
constexpr int32 kStringsAt = 40;

TEST_F(LabelLoadTest, SubResourcesTakeTheIdsAfterTheObjectsLoadIdInReadingOrder) {
  // Decoys under the neighbouring ids: a read under the wrong id gets them.
  GiveFile(RsrcBuilder()
               .Add("TRec", 11, StoredTextRec("numeric text"))
               .Add("STRG", 11, LongString("decoy"))
               .Add("STRG", 12, LongString("1.5"))
               .Add("TRec", 12, StoredTextRec("decoy"))
               .Add("CPST", 21, ItemTable({"off", "on"}))
               .Add("TRec", 21, StoredTextRec("decoy"))
               .Add("TRec", 22, StoredTextRec("ring text"))
               .Add("TRec", 31, StoredTextRec("plain text")));
  const int32 numeric = Place(heap(), kClassNumeric, 52, panel());
  const int32 display = Place(heap(), kClassNumericLabel, kNumericLabelSize, numeric, kPartNumericText);
  ASSERT_EQ(LoadOne(heap(), display, 10), kErrNone);
  EXPECT_EQ(CurCustomPictId(), 12);
  EXPECT_EQ(RecordOf(PanelRecord<PanelLabel>(heap(), display)->text), "numeric text");
  UHandle strings = *PanelRecord<UHandle>(heap(), display + kStringsAt);
  ASSERT_NE(strings, nullptr);
  EXPECT_EQ(*reinterpret_cast<uInt32 *>(*strings), 3u);  // the length in machine order
  EXPECT_EQ(TextOf(strings, 4), "1.5");

  const int32 ring = Place(heap(), kClassRing, 68, panel());
  const int32 items = Place(heap(), kClassMultiLabel, sizeof(PanelMultiLabel), ring, kPartMultiLabel);
  PanelRecord<PanelMultiLabel>(heap(), items)->items = reinterpret_cast<UHandle>(0x4);  // a table was stored
  ASSERT_EQ(LoadOne(heap(), items, 20), kErrNone);
  EXPECT_EQ(CurCustomPictId(), 22);
  EXPECT_EQ(RecordOf(PanelRecord<PanelLabel>(heap(), items)->text), "ring text");
  UHandle table = PanelRecord<PanelMultiLabel>(heap(), items)->items;
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(*reinterpret_cast<uInt32 *>(*table), 2u);
  EXPECT_EQ(TextOf(table, 4), std::string("\x03off\x02on"));

  // Without a stored table the text record comes first.
  const int32 plain = Place(heap(), kClassMultiLabel, sizeof(PanelMultiLabel), ring, kPartBooleanText);
  ASSERT_EQ(LoadOne(heap(), plain, 30), kErrNone);
  EXPECT_EQ(CurCustomPictId(), 31);
  EXPECT_EQ(PanelRecord<PanelMultiLabel>(heap(), plain)->items, nullptr);
  EXPECT_EQ(RecordOf(PanelRecord<PanelLabel>(heap(), plain)->text), "plain text");

  for (int32 label : {display, items, plain}) {
    EXPECT_EQ(oUnload(heap(), label), 0);
    EXPECT_EQ(PanelRecord<PanelLabel>(heap(), label)->text, nullptr);
  }
  EXPECT_EQ(*PanelRecord<UHandle>(heap(), display + kStringsAt), nullptr);
  EXPECT_EQ(PanelRecord<PanelMultiLabel>(heap(), items)->items, nullptr);
}

TEST_F(LabelLoadTest, ALabelWithoutOwnerLoadsWithoutItsText) {
  GiveFile(RsrcBuilder().Add("TRec", 41, StoredTextRec("text")).Add("STRG", 42, LongString("x")));
  const int32 label = Place(heap(), kClassSelLabel, 48, 0, kPartLabel);
  const int32 display = Place(heap(), kClassNumericLabel, kNumericLabelSize, 0, kPartNumericText);
  for (int32 object : {label, display}) {
    PanelRecord<PanelLabel>(heap(), object)->text = reinterpret_cast<UHandle>(0x99);  // stored garbage
    const std::string out = CaptureDebugOutput([&] { EXPECT_EQ(LoadOne(heap(), object, 40), kErrNone); });
    EXPECT_NE(out.find("LabelMeth::Load - Label has no owner - label load aborted."), std::string::npos) << out;
    EXPECT_EQ(PanelRecord<PanelLabel>(heap(), object)->text, nullptr);
    EXPECT_EQ(CurCustomPictId(), 40);
  }
}

TEST_F(LabelLoadTest, StoredBlocksThatDoNotFitAreLoadErrors) {
  Bytes longLength = LongString("abc");
  PutBig32(longLength, 0, 100);
  Bytes overCounted = ItemTable({"a"});
  PutBig32(overCounted, 0, 3);
  Bytes cutString = ItemTable({"abcdef"});
  cutString.pop_back();
  Bytes hugeCount = ItemTable({});
  PutBig32(hugeCount, 0, 0xFFFFFFFF);
  GiveFile(RsrcBuilder()
               .Add("TRec", 1, StoredTextRec("t"))
               .Add("STRG", 2, Bytes{0, 0, 1})  // shorter than its length word
               .Add("TRec", 11, StoredTextRec("t"))
               .Add("STRG", 12, longLength)
               .Add("CPST", 21, overCounted)
               .Add("CPST", 31, cutString)
               .Add("CPST", 41, hugeCount)
               .Add("CPST", 51, ItemTable({"ok"})));  // TRec 52 is missing
  const int32 numeric = Place(heap(), kClassNumeric, 52, panel());
  const int32 ring = Place(heap(), kClassRing, 68, panel());
  struct Case {
    int32 classId, size, owner, loadId;
    MgErr expected;
  };
  const Case cases[] = {
      {kClassNumericLabel, kNumericLabelSize, numeric, 0, kErrGeneric},
      {kClassNumericLabel, kNumericLabelSize, numeric, 10, kErrBadData},
      {kClassMultiLabel, 48, ring, 20, kErrBadData},
      {kClassMultiLabel, 48, ring, 30, kErrBadData},
      {kClassMultiLabel, 48, ring, 40, kErrBadData},
      {kClassMultiLabel, 48, ring, 50, kErrNoSuchRes},
      {kClassSelLabel, 48, ring, 60, kErrNoSuchRes},
  };
  for (const Case &c : cases) {
    const int32 object = Place(heap(), c.classId, c.size, c.owner, kPartLabel);
    if (c.classId == kClassMultiLabel)
      PanelRecord<PanelMultiLabel>(heap(), object)->items = reinterpret_cast<UHandle>(1);  // a table was stored
    EXPECT_EQ(LoadOne(heap(), object, c.loadId), c.expected) << c.loadId;
    // What the failed Load made is released by its Unload.
    EXPECT_EQ(oUnload(heap(), object), 0);
    EXPECT_EQ(PanelRecord<PanelLabel>(heap(), object)->text, nullptr);
  }
}

TEST_F(LabelLoadTest, ScalesReadTheirTextListFromTheVersionThatStoredIt) {
  GiveCode(false);
  GiveFile(RsrcBuilder().Add("STRG", 6, LongString("%.2f")).Add("STRG", 8, Bytes{0, 0}));
  const int32 slide = Place(heap(), kClassSlide, 60, panel());
  const int32 scale = Place(heap(), kClassScale, sizeof(PanelScale), slide, kPartSlideScale);
  PanelRecord<PanelScale>(heap(), scale)->priv = {0, 50};
  PanelRecord<PanelScale>(heap(), scale)->format = reinterpret_cast<UHandle>(0x77);
  SetMutationVersion(0x06502043);
  ASSERT_EQ(LoadOne(heap(), scale, 5), kErrNone);
  EXPECT_EQ(PanelRecord<PanelScale>(heap(), scale)->priv.dsOffset, 348);
  EXPECT_EQ(PanelRecord<PanelScale>(heap(), scale)->format, nullptr);
  EXPECT_EQ(CurCustomPictId(), 5);

  SetMutationVersion(0x06502044);
  ASSERT_EQ(LoadOne(heap(), scale, 5), kErrNone);
  UHandle texts = PanelRecord<PanelScale>(heap(), scale)->format;
  ASSERT_NE(texts, nullptr);
  EXPECT_EQ(TextOf(texts, 4), "%.2f");
  EXPECT_EQ(oUnload(heap(), scale), 0);
  EXPECT_EQ(PanelRecord<PanelScale>(heap(), scale)->format, nullptr);
  // A text list shorter than 4 bytes.
  EXPECT_EQ(LoadOne(heap(), scale, 7), kErrGeneric);
}

}  // namespace
