// The producers of the execution engine: Value Change along the path of a
// changed control, key events of a panel and its focus control (withheld
// by a registered filter), both key maps and whether a panel wants events.
#include <cstring>
#include <string>
#include <vector>

#include "fixtures/descriptor_builder.h"
#include "tests/data/type_heap/type_heap_fixture.h"
#include "tests/exec/events/event_oracle_fixture.h"
#include "zr/data_size.h"
#include "zr/events.h"
#include "zr/fpdco.h"
#include "zr/graph_scales.h"
#include "zr/panel_core.h"

namespace {

// Calls the engine's event producers directly and checks what they put into event queues. Most
// tests register a queue for chosen event types, levels and objects, call a producer such as
// GenerateEvent, GenerateKeyEvents, PanelWindowProc or GenerateScaleEvents, and then compare the
// queued records with a table of expected ones. The registration has to come before the call,
// since a producer raises events just for what is registered at that moment. Drain empties a queue
// between table rows, so a record left from one row cannot be counted in the next. The key maps
// and FPHeapWantsEvents are checked by their return values alone.
class EventProducerTest : public EventOracleTest {
 protected:
  static void SetUpTestSuite() {
    EventOracleTest::SetUpTestSuite();
    EnsureTypeManager();
  }
  // The events a queue holds, oldest first, taken and finished.
  static std::vector<EventRec> Drain(int32 q, std::vector<std::vector<uInt8>> *values = nullptr) {
    // Only the common EventRec part of each record is copied here. Anything behind it, such as the
    // values of a Value Change, must be read before DoneProcessingEvent, because the record
    // belongs to the queue.
    std::vector<EventRec> out;
    while (EventOracle::QueueInfo(q).queued > 0) {
      EventRec *rec = EventOracle::GetFrontEvent(q);
      // Leaves the loop when the queue reports events but hands none out; otherwise the loop would
      // never end.
      if (!rec) break;
      out.push_back(*rec);
      if (values && rec->m_eType == kEvTypeValueChange) {
        auto *vc = reinterpret_cast<ValueChangeEventRec *>(rec);
        // The value pointers carry no length of their own, so the size comes from the record's
        // type descriptor, for example 8 bytes for a cluster of two i32.
        const int32 size = DataSize(vc->td);
        // New value first, then old: event i has its values at 2 * i and 2 * i + 1. This holds as
        // long as the queue delivers nothing but Value Change events, since other types add no
        // entries.
        values->emplace_back(vc->newValue, vc->newValue + size);
        values->emplace_back(vc->oldValue, vc->oldValue + size);
      }
      EventOracle::DoneProcessingEvent(q, 0, nullptr);
    }
    return out;
  }
};

// ---- Value Change

// A panel showing a cluster of two i32 elements, wired to a data space
// holding {11, 22}.
class ValueChangeTest : public EventProducerTest {
 protected:
  void SetUp() override {
    // The base fixture is set up first; the heap, objects and data space below are built on top of
    // it.
    EventProducerTest::SetUp();
    heap_ = vi_.fp();
    panel_ = NewObject(heap_, sizeof(PanelFrontPanel), kClassFrontPanel);
    ASSERT_NE(panel_, 0);
    *PanelRecord<int32>(heap_, (*heap_)->root + kHdrExtTopObject) = panel_;
    cluster_ = Ddo(kClassCluster, sizeof(PanelCluster), panel_,
                   tdb::Cluster({tdb::Scalar(0x03), tdb::Scalar(0x03)}));
    first_ = Ddo(kClassNumeric, sizeof(PanelNumeric), cluster_, tdb::Scalar(0x03));
    second_ = Ddo(kClassNumeric, sizeof(PanelNumeric), cluster_, tdb::Scalar(0x03));
    // The element list is filled through a local variable whose address goes to ObjListInsert, and
    // is stored in the cluster only when both inserts are done. The order, first_ then second_,
    // follows the cluster's type.
    int32 elements = NewObject(heap_, 4, paneltest::kListClass);
    for (int32 e : {first_, second_}) ASSERT_EQ(ObjListInsert(heap_, &elements, e, 0x7FFFFFFF), kErrNone);
    PanelRecord<PanelCluster>(heap_, cluster_)->elements = elements;
    // The data controller ties the display to its data: it shows cluster_, and its index 0 selects
    // the single entry of the controller table set up in the data space below.
    const int32 dco = paneltest::Place(heap_, kClassFrontPanelDataController, sizeof(PanelFPDCO), 0);
    PanelRecord<PanelFPDCO>(heap_, dco)->display = cluster_;
    PanelRecord<PanelFPDCO>(heap_, dco)->index = 0;
    int32 controllers = NewObject(heap_, 4, paneltest::kListClass);
    ASSERT_EQ(ObjListInsert(heap_, &controllers, dco, 0x7FFFFFFF), kErrNone);
    PanelRecord<PanelFrontPanel>(heap_, panel_)->cluster.elements = controllers;

    // Room for the cluster at its offset: 336 + 8 = 344 bytes, cleared.
    ds_ = DSNewHClr(kValueAt + 8);
    ASSERT_NE(ds_, nullptr);
    controller_.dataOffset = kValueAt;
    controller_.dataSize = 8;
    DSField<int32>(*ds_, ZR_DS_CONTROLLER_COUNT) = 1;
    // The data space keeps the address of a fixture member, so controller_ must stay in place for
    // as long as the data space is used.
    DSField<FPDCO *>(*ds_, ZR_DS_CONTROLLERS) = &controller_;
    const int32 values[] = {11, 22};
    // The two elements lie back to back: 11 at offset 336 and 22 at 340. An event for second_ must
    // therefore read 4 bytes into the cluster.
    std::memcpy(*ds_ + kValueAt, values, sizeof values);
    PanelRecord<PanelFrontPanel>(heap_, panel_)->dataSpace = ds_;
  }
  void TearDown() override {
    // The base teardown runs while the data space still exists; the handle is disposed of
    // afterwards.
    EventProducerTest::TearDown();
    (void)DSDisposeHandle(ds_);
  }

  // Makes a control under its owner, gives it a type ID for the descriptor and adds an annex part.
  // The type ID is what lets an event's value be measured and located.
  int32 Ddo(int32 classId, int32 size, int32 owner, const tdb::Desc &type) {
    const int32 object = paneltest::Place(heap_, classId, size, owner);
    const auto td = type.Native();
    PanelRecord<PanelDDO>(heap_, object)->typeId = NewTypeIDForTD(heap_, td.data());
    paneltest::Place(heap_, kClassAnnex, sizeof(PanelAnnex), object, kPartAnnex);
    return object;
  }

  // Byte offset of the cluster's value. The allocation, the controller entry and the initial write
  // all use it and must agree.
  static constexpr int32 kValueAt = 336;
  TestVI vi_;
  ObjHeap heap_ = nullptr;
  int32 panel_ = 0, cluster_ = 0, first_ = 0, second_ = 0;
  UHandle ds_ = nullptr;
  FPDCO controller_{};
};

// Gives the integers as bytes in the machine's own order, to match the raw copies Drain makes;
// {11, 22} becomes 8 bytes.
std::vector<uInt8> I32Bytes(std::initializer_list<int32> values) {
  std::vector<uInt8> out;
  for (int32 v : values) {
    const auto *b = reinterpret_cast<const uInt8 *>(&v);
    out.insert(out.end(), b, b + 4);
  }
  return out;
}

// The path runs from the outside in, but events are raised from the inside out: panel, cluster_,
// second_ gives second_ and then cluster_.
TEST_F(ValueChangeTest, TheChangedElementThenItsClusterStoppingAtASubpanel) {
  const uInt32 kDDO = FourCharTag("DDO "), kSubpanel = FourCharTag("SUBP");
  const int32 q = NewQueue();
  // first_ is deliberately left out, so that a change to it shows that the cluster's event does
  // not depend on a registration for the element.
  for (int32 object : {cluster_, second_}) {
    ASSERT_EQ(EventOracle::RegisterEvent(q, kEvSrcUI, kEvTypeValueChange, kEvLevelControl, 0, heap_, object, 0), 0);
  }
  // In the subpanel row the entry beyond the SUBP tag raises nothing although second_ is
  // registered. In the LABL row the same object is skipped because of its tag, so the tag decides
  // as well as the object.
  struct Case {
    const char *name;
    std::vector<EvObjPathEntry> path;
    std::vector<int32> raised;  // the objects, in order
    int32 across;
  } cases[] = {
      {"an element of a cluster", {{panel_, 0, 0, 0}, {cluster_, kDDO, 0, 0}, {second_, kDDO, 0, 0}},
       {second_, cluster_}, 0},
      {"an element nobody registered", {{panel_, 0, 0, 0}, {cluster_, kDDO, 0, 0}, {first_, kDDO, 0, 0}},
       {cluster_}, 0},
      {"a path through a subpanel", {{cluster_, kDDO, 0, 0}, {0, kSubpanel, 0, 0}, {second_, kDDO, 0, 0}},
       {cluster_}, 1},
      {"an entry that is not a control", {{cluster_, kDDO, 0, 0}, {second_, FourCharTag("LABL"), 0, 0}},
       {cluster_}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    GenerateEvent(heap_, c.path.data(), int32(c.path.size()), c.across);
    std::vector<std::vector<uInt8>> values;
    const std::vector<EventRec> got = Drain(q, &values);
    ASSERT_EQ(got.size(), c.raised.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].m_ddo, c.raised[i]);
      EXPECT_EQ(got[i].m_heap, heap_);
      EXPECT_EQ(got[i].m_flags, kEvLevelControl);
      // Edits keep no backups yet: the old value is the current one.
      const auto expected = c.raised[i] == cluster_ ? I32Bytes({11, 22}) : I32Bytes({22});
      // The cluster event carries the whole 8-byte value even when one element changed, while the
      // element event carries just its own 4 bytes.
      EXPECT_EQ(values[2 * i], expected);
      EXPECT_EQ(values[2 * i + 1], expected);
    }
  }
}

TEST_F(ValueChangeTest, NothingIsBuiltWhenNobodyIsRegistered) {
  const int32 q = NewQueue();
  // The queue is registered for the very control in the path, but for Key Down, so only the event
  // type keeps the Value Change from being raised.
  ASSERT_EQ(EventOracle::RegisterEvent(q, kEvSrcUI, kEvTypeKeyDown, kEvLevelControl, 0, heap_, second_, 0), 0);
  MemStatRec before{}, after{};
  // Measured after the queue and its registration exist, so that their own memory does not count
  // towards the difference.
  ASSERT_EQ(DSMemStats(&before), kErrNone);
  const EvObjPathEntry path[] = {{cluster_, FourCharTag("DDO "), 0, 0}, {second_, FourCharTag("DDO "), 0, 0}};
  GenerateEvent(heap_, path, 2, 0);
  ASSERT_EQ(DSMemStats(&after), kErrNone);
  EXPECT_EQ(after.totAllocSize, before.totAllocSize);
  EXPECT_EQ(EventOracle::QueueInfo(q).queued, 0);
}

// ---- keys

enum Reg : unsigned {
  // Single bits, so that one row can combine the registrations it makes and those it expects to
  // fire with |.
  kPanelFilter = 1,
  kPanelDown = 2,
  kCtlFilter = 4,
  kCtlDown = 8,
  kPanelUp = 16,
  kCtlUp = 32,
};
struct RegSpec {
  Reg reg;
  uInt32 type;
  bool control;
};
// The position in this table is also the index into the test's queue array, whose size and loops
// use 6. A new entry needs those changed too.
const RegSpec kRegs[] = {
    {kPanelFilter, kEvTypeKeyDown_, false}, {kPanelDown, kEvTypeKeyDown, false}, {kCtlFilter, kEvTypeKeyDown_, true},
    {kCtlDown, kEvTypeKeyDown, true},       {kPanelUp, kEvTypeKeyUp, false},     {kCtlUp, kEvTypeKeyUp, true},
};

// A result of 1 means that a filter took the key and the notify events after it were held back; 0
// means that no filter withheld it.
struct KeyCase {
  const char *name;
  unsigned regs;
  int32 kind;
  int16 code;
  int32 result;
  unsigned raised;  // the registrations that received an event
};
// The stages run panel filter, panel notify, control filter, control notify, and the kind tells
// where to start. Kind 6 starts at the beginning, 60 resumes after the panel filter and raises
// both notifies, and 58 resumes after the control filter and raises the control notify alone.
const KeyCase kKeyCases[] = {
    {"a panel filter withholds the key", kPanelFilter | kPanelDown | kCtlDown, 6, 0, 1, kPanelFilter},
    {"re-posted after the panel filter", kPanelFilter | kPanelDown | kCtlDown, 60, 0, 0, kPanelDown | kCtlDown},
    {"a control filter withholds the key after the panel notify", kPanelDown | kCtlFilter | kCtlDown, 6, 0, 1,
     kPanelDown | kCtlFilter},
    {"re-posted after the control filter", kPanelFilter | kPanelDown | kCtlFilter | kCtlDown, 58, 0, 0, kCtlDown},
    {"a code without event key value raises nothing on the panel", kPanelFilter | kPanelDown | kCtlDown, 6, 30, 0,
     kCtlDown},
    {"code 55 raises nothing on the panel", kPanelDown | kCtlDown, 6, 55, 0, kCtlDown},
    {"key up on both levels", kPanelUp | kCtlUp | kPanelDown, 8, 0, 0, kPanelUp | kCtlUp},
    {"nothing registered for the key", kPanelUp | kCtlUp, 6, 0, 0, 0},
};

TEST_F(EventProducerTest, KeyEventsOfAPanelAndItsFocusControl) {
  for (const KeyCase &c : kKeyCases) {
    SCOPED_TRACE(c.name);
    // A fresh heap for each row keeps one row's registrations from matching the next row's key.
    ObjHeap heap = MakePanelHeap();
    const int32 focus = Control(heap);
    int32 queue[6] = {};
    for (int i = 0; i < 6; ++i) {
      if (!(c.regs & kRegs[i].reg)) continue;
      // Each registration gets its own queue, so the queue that fills up tells which registration
      // fired. An entry of 0 marks one not made in this row.
      queue[i] = NewQueue();
      const int32 level = kRegs[i].control ? kEvLevelControl : kEvLevelPanel;
      ASSERT_EQ(EventOracle::RegisterEvent(queue[i], kEvSrcUI, kRegs[i].type, level, 0, heap,
                                           kRegs[i].control ? focus : 0, 0),
                0);
    }
    WEventRec key{};
    key.kind = c.kind;
    key.SetI16(kKeyEvChar, 'a');
    key.SetI16(kKeyEvCode, c.code);
    EXPECT_EQ(GenerateKeyEvents(&key, heap, focus), c.result);
    for (int i = 0; i < 6; ++i) {
      if (!queue[i]) continue;
      const std::vector<EventRec> got = Drain(queue[i]);
      EXPECT_EQ(got.size(), (c.raised & kRegs[i].reg) ? 1u : 0u) << "registration " << kRegs[i].reg;
      // Panel events name no control, so their m_ddo is 0 even though a focus control was passed.
      for (const EventRec &r : got) EXPECT_EQ(r.m_ddo, kRegs[i].control ? focus : 0);
      EventOracle::DestroyQueue(queue[i], 1);
    }
  }
}

// Code 29 turns character 0x0041 into 0x4100 and has event key value 37; the other two codes leave
// the character as it is.
TEST_F(EventProducerTest, AKeyRecordCarriesTheKeyAndItsEventValue) {
  ObjHeap heap = MakePanelHeap();
  const int32 q = NewQueue();
  ASSERT_EQ(EventOracle::RegisterEvent(q, kEvSrcUI, kEvTypeKeyDown, kEvLevelPanel, 0, heap, 0, 0), 0);
  struct Case {
    int16 code;
    int16 character;
    int16 storedCharacter;  // byte-swapped for code 29
    int16 vkey;
  } cases[] = {{29, 0x0041, 0x4100, 37}, {14, 0x001B, 0x001B, 22}, {0, 0x0061, 0x0061, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    WEventRec key{};
    key.kind = kEvtKeyDown;
    key.SetI16(kKeyEvChar, c.character);
    key.SetI16(kKeyEvCode, c.code);
    key.SetI16(kKeyEvWord3, 7);
    // With bit 7 set, the first byte of the modifier pair must come out as 1.
    key.SetI32(kKeyEvModifiers, 1 << 7);
    ASSERT_EQ(GenerateKeyEvents(&key, heap, 0), 0);
    ASSERT_EQ(EventOracle::QueueInfo(q).queued, 1);
    const auto *rec = reinterpret_cast<const KeyEventRec *>(EventOracle::GetFrontEvent(q));
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->character, c.storedCharacter);
    EXPECT_EQ(rec->vkey, c.vkey);
    EXPECT_EQ(rec->keyWord3, 7);
    EXPECT_EQ(rec->mods.pair[0], 1);
    EXPECT_EQ(int32(rec->focusRef), 0);  // a packed field: copied, not referenced
    // The record is read in place, so it is finished only after the last check. This also empties
    // the queue for the next row's count of 1.
    EventOracle::DoneProcessingEvent(q, 0, nullptr);
  }
}

// Engine key codes 0 to 55 and their event key values.
const int32 kKeyValues[56] = {
    0,  9,  1,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 0,
    0,  37, 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  21, 2,  3,  4,  5,  6,  7,  8,  23, 24, 0,
};
// Event key values 0 to 37 and the engine key codes they re-post.
const int32 kKeyCodes[38] = {27, 2,  46, 47, 48, 49, 50, 51, 52, 1,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                             12, 13, 45, 14, 53, 54, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 29};

// The maps undo each other for values 1 to 37, for example code 1 to value 9 and back. Value 0 is
// ambiguous: codes 0, 27 and 55 all give it, and it goes back to 27, which is also the answer for
// values out of range.
TEST_F(EventProducerTest, BothKeyMaps) {
  for (int32 code = 0; code < 56; ++code) EXPECT_EQ(EventKeyValue(code), kKeyValues[code]) << code;
  for (int32 outside : {-1, 56, 1000}) EXPECT_EQ(EventKeyValue(outside), 0) << outside;
  for (int32 value = 0; value < 38; ++value) EXPECT_EQ(EngineKeyCode(value), kKeyCodes[value]) << value;
  for (int32 outside : {-1, 38, 1000}) EXPECT_EQ(EngineKeyCode(outside), 27) << outside;
}

TEST_F(EventProducerTest, OnlyTheRunningVIsPanelWantsEvents) {
  TestVI running;
  struct Case {
    int32 execState;
    int32 wants;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {8, 1}, {0x11, 0}};
  // The same VI is stepped through the states, so the answer must follow its current execState: 2,
  // 3, 4 and 8 want events, while 0, 1 and 0x11 do not.
  for (const Case &c : cases) {
    running.vi()->execState = c.execState;
    EXPECT_EQ(FPHeapWantsEvents(running.fp()), c.wants) << c.execState;
  }
  // A heap of another kind, though its VI runs.
  ObjHeap types = MakePanelHeap(kObjHeapTypes);
  *PanelRecord<int32>(types, (*types)->root + kHdrExtOwnerVI) = int32(uintptr_t(running.vi()));
  // State 2 would make a panel heap want events, so the 0 that follows can only come from the
  // heap's kind.
  running.vi()->execState = 2;
  EXPECT_EQ(FPHeapWantsEvents(types), 0);
  EXPECT_EQ(FPHeapWantsEvents(nullptr), 0);
}

// The panel window's entry and leave notices become Mouse Enter and Mouse
// Leave of the panel, only while its VI runs and only for what is
// registered.
TEST_F(EventProducerTest, TheMouseEnteringAndLeavingThePanelWindow) {
  TestVI running;
  const int32 q = NewQueue();
  ASSERT_EQ(EventOracle::RegisterEvent(q, kEvSrcUI, kEvTypeMouseEnter, kEvLevelPanel, 0, running.fp(), 0, 0), 0);
  WEventRec notice{};
  const struct {
    const char *name;
    int32 execState;
    int32 kind;
    std::vector<uInt32> raised;
  } cases[] = {
      {"entering while the VI runs", 2, kEvtMouseEntered, {kEvTypeMouseEnter}},
      {"leaving, which nobody registered", 2, kEvtMouseLeft, {}},
      {"entering while the VI is idle", 0, kEvtMouseEntered, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    running.vi()->execState = c.execState;
    notice.kind = c.kind;
    // The heap travels as the window procedure's integer argument, and the procedure returns 0
    // whether or not an event is raised.
    EXPECT_EQ(PanelWindowProc(&notice, reinterpret_cast<intptr_t>(running.fp())), 0);
    std::vector<uInt32> raised;
    for (const EventRec &rec : Drain(q)) {
      raised.push_back(rec.m_eType);
      EXPECT_EQ(rec.m_heap, running.fp());
    }
    EXPECT_EQ(raised, c.raised);
  }
  // The same notice raised nothing above. Adding this registration shows that its absence was the
  // reason.
  ASSERT_EQ(EventOracle::RegisterEvent(q, kEvSrcUI, kEvTypeMouseLeave, kEvLevelPanel, 0, running.fp(), 0, 0), 0);
  running.vi()->execState = 2;
  notice.kind = kEvtMouseLeft;
  (void)PanelWindowProc(&notice, reinterpret_cast<intptr_t>(running.fp()));
  const std::vector<EventRec> left = Drain(q);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].m_eType, kEvTypeMouseLeave);
  running.vi()->execState = 0;
  EventOracle::DestroyQueue(q, 1);
}

// Only the scales whose minimum or maximum moved raise an event, each
// carrying its new range.
TEST_F(EventProducerTest, ScaleRangeEventsForTheScalesThatMoved) {
  ObjHeap heap = MakePanelHeap();
  const int32 graph = Control(heap);
  for (int32 scale = 0; scale < 4; ++scale) {
    SetGraphScaleRange(heap, graph, scale, ScaleRangeValues{0, 10, 1, 0.5, 0});
  }
  ScaleRangeValues saved[4];
  // The last scale is included here: 0 to 3 fills all four entries of saved, which the check of
  // saved[3] confirms. GenerateScaleEvents below is given 4 and stops before scale 4.
  SnapshotScaleRanges(heap, graph, 0, 3, saved);
  EXPECT_EQ(saved[3].max, 10);
  SetGraphScaleRange(heap, graph, 1, ScaleRangeValues{0, 20, 2, 1, 0});   // maximum moved
  SetGraphScaleRange(heap, graph, 2, ScaleRangeValues{-5, 10, 1, 0.5, -5});  // minimum moved
  SetGraphScaleRange(heap, graph, 3, ScaleRangeValues{0, 10, 5, 1, 2});  // only the ticks moved
  SetGraphScaleRange(heap, graph, 4, ScaleRangeValues{1, 2, 1, 1, 1});   // outside the range asked

  GenerateScaleEvents(heap, graph, saved, 0, 4);  // nobody registered: nothing is built
  const int32 q = NewQueue();
  ASSERT_EQ(EventOracle::RegisterEvent(q, kEvSrcUI, kEvTypeScaleRange, kEvLevelControl, 0, heap, graph, 0), 0);
  // The earlier call found no registration and is not made up for later, so the queue starts
  // empty.
  EXPECT_EQ(Queued(q), 0);
  GenerateScaleEvents(heap, graph, saved, 0, 4);
  struct Expected {
    int16 scale;
    double range[5];
  } expected[] = {{1, {0, 20, 2, 1, 0}}, {2, {-5, 10, 1, 0.5, -5}}};
  ASSERT_EQ(Queued(q), 2);
  for (const Expected &e : expected) {
    SCOPED_TRACE(e.scale);
    auto *rec = reinterpret_cast<ScaleRangeEventRec *>(EventOracle::GetFrontEvent(q));
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->hdr.m_eType, kEvTypeScaleRange);
    EXPECT_EQ(rec->hdr.m_flags, kEvLevelControl);
    EXPECT_EQ(rec->hdr.m_ddo, graph);
    EXPECT_EQ(int32(rec->scaleId), int32(e.scale));
    // The range is copied out with memcpy because the record is packed and its doubles need not be
    // aligned.
    double range[5];
    std::memcpy(range, rec->range, sizeof range);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(range[k], e.range[k]) << k;
    EventOracle::DoneProcessingEvent(q, 0, nullptr);
  }
  // One scale asked by itself carries the caller's word.
  GenerateScaleEvent(heap, graph, 3, 77);
  auto *rec = reinterpret_cast<ScaleRangeEventRec *>(EventOracle::GetFrontEvent(q));
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(int32(rec->word), 77);
  EventOracle::DoneProcessingEvent(q, 0, nullptr);
  DropGraphScales(heap);
  ScaleRangeValues gone;
  // After the drop a lookup fails, even for scale 1, which had a range until then.
  EXPECT_FALSE(GraphScaleRange(heap, graph, 1, &gone));
}

}  // namespace
