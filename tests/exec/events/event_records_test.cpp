// Event records: their layout against the built-in event types and bytes
// written by hand, modifier flags, the holders' ownership of their data,
// the counted handle and the counted user-event data type.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fixtures/descriptor_builder.h"
#include "tests/support/debug_capture.h"
#include "tests/support/engine_setup.h"
#include "tests/support/live_memory.h"
#include "zr/data_size.h"
#include "zr/event_records.h"
#include "zr/memory.h"
#include "zr/strings.h"

namespace {

// Checks event records both as raw memory and as owners of data. The layout tests compare record
// sizes and bytes with the built-in types, and the ownership tests wrap records in holders, pass
// them around through the counted EventRef and watch what is freed. Those that deal with handles
// read the number of live data-space handles at the start and expect the same number at the end,
// so everything a test allocates must be handed to a holder or released before the last check.
class EventRecordTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureManagerCore(); }

  // Handles live in the data-space zone (the records' texts are handles).
  static int32 HandlesInUse() { return ReadLiveMemory().dsHandles; }
  static LStrHandle NewText(const std::string &text) {
    // The text is preceded by a 4-byte count, so "menu" takes 8 bytes. The caller owns the handle
    // until a record's holder takes it over.
    UHandle h = DSNewHandle(4 + text.size());
    EXPECT_NE(h, nullptr);
    auto s = reinterpret_cast<LStrHandle>(h);
    (**s).cnt = int32(text.size());
    std::memcpy(LStrBuf(*s), text.data(), text.size());
    return s;
  }
  static std::string Text(LStrHandle s) {
    // The length comes from the count, as the text has no terminating zero.
    return std::string(reinterpret_cast<const char *>(LStrBuf(*s)), size_t(LStrLen(*s)));
  }
};

// Pairs a record kind with the size of its C++ struct. Adding or widening a field on one side only
// makes the two differ.
struct LayoutCase {
  EventRecordKind kind;
  size_t size;
};
// Each flat record is laid out as the built-in cluster of its kind.
const LayoutCase kLayouts[] = {
    {kEvRecHeaderOnly, sizeof(EventRec)},
    {kEvRecAppExit, sizeof(AppExitEventRec)},
    {kEvRecValueChange, sizeof(ValueChangeEventRec)},
    {kEvRecMenuSelection, sizeof(MenuSelectionEventRec)},
    {kEvRecMouse, sizeof(MouseEventRec)},
    {kEvRecMousePos, sizeof(MousePosEventRec)},
    {kEvRecKey, sizeof(KeyEventRec)},
    {kEvRecKeyUp, sizeof(KeyUpEventRec)},
    {kEvRecListboxClick, sizeof(ListboxClickEventRec)},
    {kEvRecTreeItem, sizeof(TreeItemEventRec)},
    {kEvRecTreeDrop, sizeof(TreeDropEventRec)},
    {kEvRecPanelResize, sizeof(PanelResizeEventRec)},
    {kEvRecTreeDrag, sizeof(TreeDragEventRec)},
    {kEvRecTreeClick, sizeof(TreeClickEventRec)},
    {kEvRecMenuActivation, sizeof(MenuActivationEventRec)},
    {kEvRecScaleRange, sizeof(ScaleRangeEventRec)},
    {kEvRecPath, sizeof(PathEventRec)},
};

TEST_F(EventRecordTest, FlatRecordsHaveTheSizeOfTheirBuiltInType) {
  for (const LayoutCase &c : kLayouts) {
    SCOPED_TRACE(int(c.kind));
    const TypeDesc *td = EventRecordTD(c.kind);
    ASSERT_NE(td, nullptr);
    EXPECT_EQ(DataSize(td), int32(c.size));
  }
  // These kinds have no built-in flat type, so callers must expect null for them.
  for (EventRecordKind none : {kEvRecString, kEvRecRect, kEvRecUserEvent, kEvRecAutomation, kEvRecRefnumClass}) {
    EXPECT_EQ(EventRecordTD(none), nullptr) << int(none);
  }
}

// Packed without padding, the record takes 61 bytes: 44 for the header, 8 for the three words and
// the modifier pair, 5 flag bytes, and the focus reference at offset 57.
TEST_F(EventRecordTest, AKeyRecordHasItsBytesInPlace) {
  KeyEventRec rec{};
  // The heap is a made-up pointer chosen for its distinct bytes, which must appear in memory as 44
  // 33 22 11.
  InitEventRec(&rec.hdr, reinterpret_cast<ObjHeap>(uintptr_t(0x11223344)), 0x50, kEvSrcUI, kEvTypeKeyDown_,
               kEvLevelControl);
  rec.hdr.m_time = 0x01020304;
  rec.hdr.m_viRefC = 0x0A0B0C0D;
  rec.hdr.m_seq = 9;
  rec.hdr.m_ref = 0x7F;
  rec.character = 0x41;
  rec.vkey = 10;
  rec.keyWord3 = -2;
  rec.mods = EvModifiersFrom(0x80 | 0x2 | 0x1, 7);  // bit 7, bits 1 and 0
  rec.focusRef = 0x12345678;
  const uInt8 expected[] = {
      0x44, 0x33, 0x22, 0x11,  // m_heap
      0x50, 0x00, 0x00, 0x00,  // m_ddo
      0x0D, 0x0C, 0x0B, 0x0A,  // m_viRefC
      0x04, 0x00, 0x00, 0x00,  // m_flags: control level
      0x00, 0x00, 0x00, 0x00,  // m_callback
      0x00, 0x00, 0x00, 0x00,  // m_cbarg
      0x09, 0x00, 0x00, 0x00,  // sequence number
      0x00, 0x00, 0x00, 0x00,  // m_eSource
      0x0A, 0x00, 0x00, 0x80,  // m_eType: Key Down?
      0x04, 0x03, 0x02, 0x01,  // time stamp
      0x7F, 0x00, 0x00, 0x00,  // m_ref
      0x41, 0x00,              // character
      0x0A, 0x00,              // event key value
      0xFE, 0xFF,              // third word
      0x01, 0x00,              // modifier pair: bit 7, bit 5
      0x01, 0x00, 0x00, 0x00, 0x01,  // flags: bits 1, 4, 6, 3, 0
      0x78, 0x56, 0x34, 0x12,  // focus reference
  };
  // The sizes are compared first, since memcmp is given the length of the expected bytes and would
  // miss extra ones at the end of the record.
  ASSERT_EQ(sizeof rec, sizeof expected);
  EXPECT_EQ(std::memcmp(&rec, expected, sizeof expected), 0);
}

// firstBit names the bit of the word that feeds the first byte of the pair; the other flags come
// from fixed bits.
struct ModifierCase {
  uInt32 word;
  int32 firstBit;
  EvModifiers expected;
};
// Bit 7 sets the first pair byte when firstBit is 7 and nothing when it is 11. The five flags
// follow bits 1, 4, 6, 3 and 0 in that order, so bits 4, 6 and 0 give 0, 1, 1, 0, 1.
const ModifierCase kModifiers[] = {
    {0, 7, {{0, 0}, {0, 0, 0, 0, 0}}},
    {1u << 7, 7, {{1, 0}, {0, 0, 0, 0, 0}}},
    {1u << 7, 11, {{0, 0}, {0, 0, 0, 0, 0}}},
    {1u << 11, 11, {{1, 0}, {0, 0, 0, 0, 0}}},
    {1u << 5, 7, {{0, 1}, {0, 0, 0, 0, 0}}},
    {(1u << 1) | (1u << 3), 7, {{0, 0}, {1, 0, 0, 1, 0}}},
    {(1u << 4) | (1u << 6) | 1u, 11, {{0, 0}, {0, 1, 1, 0, 1}}},
};

TEST_F(EventRecordTest, ModifierWordsBecomeFlagBytes) {
  for (const ModifierCase &c : kModifiers) {
    SCOPED_TRACE(c.word);
    const EvModifiers m = EvModifiersFrom(c.word, c.firstBit);
    EXPECT_EQ(std::memcmp(&m, &c.expected, sizeof m), 0);
  }
}

TEST_F(EventRecordTest, ConstructionSetsTheIdentityAndClearsTheRest) {
  alignas(4) EventRec rec;  // packed: aligned here so that the checks may refer to its fields
  // Fills the record with a nonzero pattern, so that a field InitEventRec fails to clear does not
  // pass as 0 by luck.
  std::memset(&rec, 0xA5, sizeof rec);
  ObjHeap heap = reinterpret_cast<ObjHeap>(uintptr_t(0x1000));
  InitEventRec(&rec, heap, 12, kEvSrcUI, kEvTypeMouseDown, kEvLevelPanel);
  EXPECT_EQ(rec.m_heap, heap);
  EXPECT_EQ(rec.m_ddo, 12);
  EXPECT_EQ(rec.m_eSource, kEvSrcUI);
  EXPECT_EQ(rec.m_eType, kEvTypeMouseDown);
  EXPECT_EQ(rec.m_flags, kEvLevelPanel);
  EXPECT_EQ(rec.m_viRefC, 0);
  EXPECT_EQ(rec.m_callback, nullptr);
  EXPECT_EQ(rec.m_cbarg, nullptr);
  EXPECT_EQ(rec.m_seq, 0);
  EXPECT_EQ(rec.m_ref, 0);
}

// A holder that tells when it goes.
class WatchedEvent final : public AbstractEvent {
 public:
  explicit WatchedEvent(int *gone) : gone_(gone) { InitEventRec(&rec_, nullptr, 0, 25, 1000, 0); }
  ~WatchedEvent() override { ++*gone_; }
  // The record is a member of the holder, so the pointer is valid only while some EventRef keeps
  // the holder alive.
  EventRec *Record() override { return &rec_; }
  EventRecordKind Kind() const override { return kEvRecHeaderOnly; }

 private:
  // Points to the test's counter, which must outlive the last reference because the destructor
  // writes to it.
  int *gone_;
  EventRec rec_;
};

TEST_F(EventRecordTest, TheLastCountDestroysTheHolder) {
  int gone = 0;
  // Adopt takes over the count the new holder starts with and adds none, hence the count of 1.
  EventRef a = EventRef::Adopt(new WatchedEvent(&gone));
  ASSERT_TRUE(a);
  EXPECT_EQ(a.Count(), 1);
  {
    EventRef b = a;
    EventRef c;
    c = b;
    EXPECT_EQ(a.Count(), 3);
    EXPECT_EQ(c.get(), a.get());
    // A move passes the count on: c becomes empty and the total stays 3, now held by a, b and d.
    EventRef d = std::move(c);
    EXPECT_FALSE(c);
    EXPECT_EQ(a.Count(), 3);
  }
  // Leaving the block dropped b and d, but a still holds the event.
  EXPECT_EQ(gone, 0);
  EXPECT_EQ(a.Count(), 1);
  a.Reset();
  EXPECT_EQ(gone, 1);
  EXPECT_FALSE(a);
  EXPECT_FALSE(EventRef::Adopt(nullptr));
}

TEST_F(EventRecordTest, HoldersFreeWhatTheirRecordsOwn) {
  const auto td = tdb::Cluster({tdb::Scalar(0x03), tdb::Str()}).Native();
  const int32 before = HandlesInUse();
  {
    ValueChangeEventRec vc{};
    // The record gets an allocated descriptor of its own, since the holder takes ownership and td
    // belongs to the vector.
    vc.td = reinterpret_cast<TypeDesc *>(DSNewPtr(td.size()));
    std::memcpy(vc.td, td.data(), td.size());
    // Each value gets its own string handle; sharing one between old and new would have it freed
    // twice.
    for (UPtr *value : {&vc.oldValue, &vc.newValue}) {
      *value = DSNewPClr(8);
      LStrHandle s = NewText("value");
      // The cluster is an i32 at offset 0 and a 4-byte string handle at offset 4, which makes the
      // 8 bytes allocated above.
      std::memcpy(*value + 4, &s, 4);
    }
    EventRef v = EventRef::Adopt(new ValueChangeEvent(vc));
    StringEventRec st{};
    st.text = NewText("menu");
    EventRef s = EventRef::Adopt(new StringEvent(st));
    TreeDropEventRec drop{};
    drop.text1 = NewText("a");
    drop.text2 = NewText("b");
    EventRef d = EventRef::Adopt(new TreeDropEvent(drop));
    // Shows that the counter does rise, so the equal numbers after the block mean that the handles
    // were really freed.
    EXPECT_GT(HandlesInUse(), before);
  }
  EXPECT_EQ(HandlesInUse(), before);
}

TEST_F(EventRecordTest, ACopiedHolderOwnsCopiesOfTheHandles) {
  const int32 before = HandlesInUse();
  {
    TreeClickEventRec rec{};
    InitEventRec(&rec.hdr, nullptr, 0, kEvSrcUI, kEvTypeTreeDblClick, kEvLevelControl);
    rec.h = 3;
    rec.itemTag = NewText("item 1");
    // The copy needs a text handle of its own: a plain copy of the struct would leave two owners
    // for one handle.
    EventRef copy = EventRef::Adopt(CopyEventHolder<TreeClickEvent>(rec));
    ASSERT_TRUE(copy);
    auto &held = static_cast<TreeClickEvent *>(copy.get())->Rec();
    // Packed fields are copied out before the checks take references.
    const LStrHandle original = rec.itemTag, copied = held.itemTag;
    const int32 h = held.h;
    EXPECT_NE(copied, original);
    EXPECT_EQ(Text(copied), "item 1");
    EXPECT_EQ(h, 3);
    FreeEventRecord(&rec);  // the original goes; the copy stays readable
    EXPECT_EQ(Text(held.itemTag), "item 1");
  }
  EXPECT_EQ(HandlesInUse(), before);
}

TEST_F(EventRecordTest, AUserEventTypeIsFreedWithItsLastCount) {
  const auto td = tdb::Scalar(0x03).Native();
  const int32 before = HandlesInUse();
  UserEventType *t = NewUserEventType(td.data());
  ASSERT_NE(t, nullptr);
  // The type keeps its own descriptor, so the caller's bytes may go away while events still use
  // it.
  EXPECT_NE(t->td, td.data());  // a private copy
  EXPECT_EQ(std::memcmp(t->td, td.data(), td.size()), 0);
  EXPECT_TRUE(UserEventTypeTryRetain(t));
  EXPECT_EQ(t->count.load(), 2);
  // Each successful retain needs its own release; the second release below ends the count taken at
  // creation and frees the type.
  UserEventTypeRelease(t);
  EXPECT_EQ(t->count.load(), 1);
  UserEventTypeRelease(t);
  EXPECT_EQ(HandlesInUse(), before);

  // A holder whose count has fallen to 0 is being freed: no count is taken.
  UserEventType dead{{0}, nullptr};
  // The refusal must also leave the count at 0, or a later release would bring it back to 0 and
  // free the type again.
  EXPECT_FALSE(UserEventTypeTryRetain(&dead));
  EXPECT_EQ(dead.count.load(), 0);
  EXPECT_FALSE(UserEventTypeTryRetain(nullptr));
}

TEST_F(EventRecordTest, AUserEventRecordReleasesItsValueAndItsCount) {
  const auto td = tdb::Str().Native();
  const int32 before = HandlesInUse();
  UserEventType *t = NewUserEventType(td.data());
  ASSERT_NE(t, nullptr);
  UserEventRec rec{};
  InitEventRec(&rec.hdr, nullptr, 0, kEvSrcUserEvent, kEvTypeUserEvent, 0);
  // The value of a string type is just its handle, so 4 bytes are enough.
  rec.data = DSNewPClr(4);
  LStrHandle s = NewText("payload");
  std::memcpy(rec.data, &s, 4);
  // The record needs a count of its own before it stores t, because its holder releases one when
  // it goes. The test's count stays separate, which makes 2.
  ASSERT_TRUE(UserEventTypeTryRetain(t));
  rec.utype = t;
  EventRef e = EventRef::Adopt(new UserEvent(rec));
  EXPECT_EQ(t->count.load(), 2);
  e.Reset();
  EXPECT_EQ(t->count.load(), 1);
  UserEventTypeRelease(t);
  EXPECT_EQ(HandlesInUse(), before);
}

TEST_F(EventRecordTest, TheHeaderGoesToTheDebugLogFieldByField) {
  EventRec rec;
  InitEventRec(&rec, nullptr, 0x24, kEvSrcUserEvent, kEvTypeUserEvent, 0);
  rec.m_ref = 0x99;
  HeaderOnlyEvent holder(rec);
  const std::string log = CaptureDebugOutput([&] { holder.LogHeader(); });
  // The event source is printed in decimal and the other listed fields in hex, so type 1000 reads
  // 0x3E8. Each line is searched for in the whole log, so their order is not checked.
  for (const char *line : {"\t\t\t\tm_heap = 0x0", "\t\t\t\tm_ddo = 0x24", "\t\t\t\tm_viRefC = 0x0",
                           "\t\t\t\tm_flags = 0x0", "\t\t\t\tm_callback = 0x0", "\t\t\t\tm_cbarg = 0x0",
                           "\t\t\t\tm_eSource = 25", "\t\t\t\tm_eType = 0x3E8", "\t\t\t\tm_ref = 0x99"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
}

}  // namespace
