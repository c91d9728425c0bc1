// The flat forms of events for remote panels: each of kinds 0 to 15
// against bytes written by hand from the format (header words, then the
// kind's fields, big-endian), rebuilt by the receiving side, and the
// events that have no flat form.
#include <cstdint>
#include <functional>

#include "fixtures/flat_builder.h"
#include "tests/exec/events/event_remote_fixture.h"
#include "zr/data_size.h"

namespace {

using remotetest::Text;
using remotetest::TextOf;

// Checks both directions of the remote event format. Each row of the case table pairs an event
// built in memory with its expected bytes; the test flattens the event, compares, rebuilds it from
// those bytes and flattens the result again. Value changes have a test of their own, because
// rebuilding one also reads the receiving control's type and current value. The remaining tests
// cover events that must give no bytes, calls that must rebuild nothing, and header words that
// must not survive the trip.
constexpr uInt32 kTime = 0x01020304;

// The header as a producer leaves it, with fixed words where the engine
// would put a time stamp or a reference.
void Header(EventRec *h, uInt32 type, int32 level) {
  // The null heap and control 0x11 belong to no object of the fixture, so a rebuilt event that
  // names the fixture's heap and control can only have got them from the receiver's arguments.
  InitEventRec(h, nullptr, 0x11, kEvSrcUI, type, level);
  // These three are set after InitEventRec so that they override whatever it leaves there. With
  // fixed values the expected bytes are the same on each run.
  h->m_seq = 0x21;
  h->m_time = kTime;
  h->m_ref = 0x31;
}
// The header is eleven 32-bit words, 44 bytes: heap, control, VI reference, level, procedure, its
// argument, sequence, source, type, time and reference. Done is not called here, so a case can
// append its own fields to the returned builder.
flat::Builder FlatHeader(uInt32 type, int32 level) {
  flat::Builder b;
  // The words must mirror what Header sets: 0x11 in the second, 0x21 in the seventh, kTime in the
  // tenth and 0x31 in the last. Changing a value in one function without the other breaks each
  // golden comparison.
  b.I32(0).I32(0x11).I32(0).I32(level).I32(0).I32(0).I32(0x21).I32(kEvSrcUI).U32(type).U32(kTime).I32(0x31);
  return b;
}
// Two groups of two and five flags flatten to seven consecutive bytes with no padding between the
// groups. The uneven pattern makes a shifted or reordered copy visible.
EvModifiers Mods() { return EvModifiers{{1, 0}, {0, 1, 0, 1, 1}}; }
flat::Builder &FlatMods(flat::Builder &b) { return b.Raw({1, 0, 0, 1, 0, 1, 1}); }

// One row of the round trip. The members are functions rather than stored values because events
// are created with new and handed to the caller, so each run needs a fresh one.
struct FlatCase {
  const char *name;
  int32 kind;
  uInt32 type;
  // The caller owns the returned event; the test puts it straight into a unique_ptr.
  std::function<AbstractEvent *()> make;
  std::function<flat::Bytes()> golden;
  std::function<void(AbstractEvent *original, AbstractEvent *rebuilt)> same;  // the kind's fields agree
};

// The cast is unchecked, so H must be the class the row's make creates, and for a rebuilt event
// the class EventFromRemote picks for the same type. The result refers to the record inside the
// event and lives no longer than the event does.
template <typename H>
auto &RecOf(AbstractEvent *e) {
  return static_cast<H *>(e)->Rec();
}

// Rows follow the order of kinds and skip 2, the value change. A new row needs field values that
// differ from one another, otherwise two swapped fields would still produce the expected bytes.
std::vector<FlatCase> Cases() {
  std::vector<FlatCase> c;
  // The 44 header bytes are the whole form here. The comparison function is empty because the test
  // checks the header words itself for each row.
  c.push_back({"header only (Panel Close?)", 0, kEvTypePanelClose_,
               [] {
                 EventRec r;
                 Header(&r, kEvTypePanelClose_, kEvLevelPanel);
                 return new HeaderOnlyEvent(r);
               },
               [] { return FlatHeader(kEvTypePanelClose_, kEvLevelPanel).Done(); }, [](AbstractEvent *, AbstractEvent *) {}});
  c.push_back({"application exit", 1, kEvTypeAppExit,
               [] {
                 // Payload records are value-initialised because Header fills only the header
                 // part; a field the row does not set is then zero instead of indeterminate, and
                 // its flat bytes stay predictable.
                 AppExitEventRec r{};
                 Header(&r.hdr, kEvTypeAppExit, kEvLevelApp);
                 r.shellFlag = 1;
                 return new AppExitEvent(r);
               },
               [] { return FlatHeader(kEvTypeAppExit, kEvLevelApp).U8(1).Done(); },
               [](AbstractEvent *a, AbstractEvent *b) {
                 // The unary plus turns the field into a promoted temporary. EXPECT_EQ takes its
                 // arguments by reference, so this keeps it from binding to the record's field,
                 // and a byte-sized value is printed as a number on failure.
                 EXPECT_EQ(+RecOf<AppExitEvent>(b).shellFlag, +RecOf<AppExitEvent>(a).shellFlag);
               }});
  c.push_back({"menu selection", 3, kEvTypeMenuSelUser,
               [] {
                 MenuSelectionEventRec r{};
                 Header(&r.hdr, kEvTypeMenuSelUser, kEvLevelPanel);
                 r.menuRef = 0x0A0B0C0D;
                 // The row does not dispose of the two texts: their handles go into the event
                 // along with the record.
                 r.itemTag = Text("Open");
                 r.itemPath = Text("File:Open");
                 return new MenuSelectionEvent(r);
               },
               [] { return FlatHeader(kEvTypeMenuSelUser, kEvLevelPanel).I32(0x0A0B0C0D).Str("Open").Str("File:Open").Done(); },
               [](AbstractEvent *a, AbstractEvent *b) {
                 auto &x = RecOf<MenuSelectionEvent>(a), &y = RecOf<MenuSelectionEvent>(b);
                 EXPECT_EQ(+y.menuRef, +x.menuRef);
                 // Texts are compared by content, since the rebuilt event holds handles of its own
                 // and comparing handles would compare addresses.
                 EXPECT_EQ(TextOf(y.itemTag), "Open");
                 EXPECT_EQ(TextOf(y.itemPath), "File:Open");
               }});
  c.push_back({"mouse", 4, kEvTypeMouseDown_,
               [] {
                 MouseEventRec r{};
                 Header(&r.hdr, kEvTypeMouseDown_, kEvLevelControl);
                 // A negative coordinate shows that the sign survives the 32-bit field: -5 travels
                 // as FF FF FF FB.
                 r.h = -5;
                 r.v = 300;
                 r.button = 2;
                 r.mods = Mods();
                 return new MouseEvent(r);
               },
               [] {
                 flat::Builder b = FlatHeader(kEvTypeMouseDown_, kEvLevelControl);
                 // The mouse body is 4 + 4 + 2 + 7 = 17 bytes, horizontal before vertical, which
                 // makes 61 bytes with the header. The button takes two bytes although the
                 // coordinates take four.
                 b.I32(-5).I32(300).U16(2);
                 return FlatMods(b).Done();
               },
               [](AbstractEvent *a, AbstractEvent *b) {
                 auto &x = RecOf<MouseEvent>(a), &y = RecOf<MouseEvent>(b);
                 EXPECT_EQ(+y.h, +x.h);
                 EXPECT_EQ(+y.v, +x.v);
                 EXPECT_EQ(+y.button, +x.button);
                 EXPECT_EQ(std::memcmp(&y.mods, &x.mods, sizeof x.mods), 0);
               }});
  c.push_back({"mouse position", 5, kEvTypeMouseMove,
               [] {
                 MousePosEventRec r{};
                 Header(&r.hdr, kEvTypeMouseMove, kEvLevelPanel);
                 r.h = 12;
                 r.v = -7;
                 return new MousePosEvent(r);
               },
               [] { return FlatHeader(kEvTypeMouseMove, kEvLevelPanel).I32(12).I32(-7).Done(); },
               [](AbstractEvent *a, AbstractEvent *b) {
                 EXPECT_EQ(+RecOf<MousePosEvent>(b).h, +RecOf<MousePosEvent>(a).h);
                 EXPECT_EQ(+RecOf<MousePosEvent>(b).v, +RecOf<MousePosEvent>(a).v);
               }});
  c.push_back({"key", 6, kEvTypeKeyDown_,
               [] {
                 KeyEventRec r{};
                 Header(&r.hdr, kEvTypeKeyDown_, kEvLevelControl);
                 r.character = 0x61;
                 r.vkey = 12;
                 r.keyWord3 = 0x1234;
                 r.mods = Mods();
                 r.focusRef = 0x55;
                 return new KeyEvent(r);
               },
               [] {
                 flat::Builder b = FlatHeader(kEvTypeKeyDown_, kEvLevelControl);
                 // Three 16-bit words, seven modifier bytes and a 32-bit focus reference also make
                 // 17 bytes. The character comes before the virtual key, and 0x61 and 12 differ so
                 // that an exchange shows.
                 b.U16(0x61).U16(12).U16(0x1234);
                 return FlatMods(b).I32(0x55).Done();
               },
               [](AbstractEvent *a, AbstractEvent *b) {
                 auto &x = RecOf<KeyEvent>(a), &y = RecOf<KeyEvent>(b);
                 EXPECT_EQ(+y.character, +x.character);
                 EXPECT_EQ(+y.vkey, +x.vkey);
                 EXPECT_EQ(+y.keyWord3, +x.keyWord3);
                 EXPECT_EQ(+y.focusRef, +x.focusRef);
                 EXPECT_EQ(std::memcmp(&y.mods, &x.mods, sizeof x.mods), 0);
               }});
  // Key up has neither the virtual key nor the third key word of the other key events, so its body
  // is 2 + 7 + 4 = 13 bytes. Reading it with the key layout would run past its end.
  c.push_back({"key up", 7, kEvTypeKeyUp,
               [] {
                 KeyUpEventRec r{};
                 Header(&r.hdr, kEvTypeKeyUp, kEvLevelPanel);
                 r.character = 0x41;
                 r.mods = Mods();
                 r.focusRef = 0x66;
                 return new KeyUpEvent(r);
               },
               [] {
                 flat::Builder b = FlatHeader(kEvTypeKeyUp, kEvLevelPanel);
                 b.U16(0x41);
                 return FlatMods(b).I32(0x66).Done();
               },
               [](AbstractEvent *a, AbstractEvent *b) {
                 EXPECT_EQ(+RecOf<KeyUpEvent>(b).character, +RecOf<KeyUpEvent>(a).character);
                 EXPECT_EQ(+RecOf<KeyUpEvent>(b).focusRef, +RecOf<KeyUpEvent>(a).focusRef);
               }});
  c.push_back({"listbox click", 8, kEvTypeListboxDblClick,
               [] {
                 ListboxClickEventRec r{};
                 Header(&r.hdr, kEvTypeListboxDblClick, kEvLevelControl);
                 r.h = 1;
                 r.v = 2;
                 r.button = 1;
                 r.mods = Mods();
                 r.item = 3;
                 return new ListboxClickEvent(r);
               },
               [] {
                 flat::Builder b = FlatHeader(kEvTypeListboxDblClick, kEvLevelControl);
                 // The form is the mouse body followed by the item number, so the item starts 17
                 // bytes after the header.
                 b.I32(1).I32(2).U16(1);
                 return FlatMods(b).I32(3).Done();
               },
               [](AbstractEvent *a, AbstractEvent *b) {
                 // Only the field that sets this kind apart is compared here. The coordinates,
                 // button and modifiers are still covered, because the test flattens the rebuilt
                 // event and compares those bytes with the golden ones.
                 EXPECT_EQ(+RecOf<ListboxClickEvent>(b).item, +RecOf<ListboxClickEvent>(a).item);
               }});
  c.push_back({"tree item", 9, kEvTypeTreeItemOpen_,
               [] {
                 TreeItemEventRec r{};
                 Header(&r.hdr, kEvTypeTreeItemOpen_, kEvLevelControl);
                 r.itemTag = Text("node");
                 return new TreeItemEvent(r);
               },
               [] { return FlatHeader(kEvTypeTreeItemOpen_, kEvLevelControl).Str("node").Done(); },
               [](AbstractEvent *, AbstractEvent *b) { EXPECT_EQ(TextOf(RecOf<TreeItemEvent>(b).itemTag), "node"); }});
  c.push_back({"tree drop", 10, kEvTypeTreeDrop_,
               [] {
                 TreeDropEventRec r{};
                 Header(&r.hdr, kEvTypeTreeDrop_, kEvLevelControl);
                 r.text1 = Text("a");
                 r.text2 = Text("bc");
                 r.flag = 1;
                 // The single flag and these five flatten as six consecutive bytes after the
                 // texts: 1, then 0 1 0 0 1.
                 const uInt8 f[5] = {0, 1, 0, 0, 1};
                 std::memcpy(r.flags, f, 5);
                 return new TreeDropEvent(r);
               },
               [] { return FlatHeader(kEvTypeTreeDrop_, kEvLevelControl).Str("a").Str("bc").Raw({1, 0, 1, 0, 0, 1}).Done(); },
               [](AbstractEvent *, AbstractEvent *b) {
                 auto &y = RecOf<TreeDropEvent>(b);
                 EXPECT_EQ(TextOf(y.text1), "a");
                 EXPECT_EQ(TextOf(y.text2), "bc");
                 EXPECT_EQ(+y.flag, 1);
                 // The last of the five flags is set, so a copy that stops early fails here.
                 EXPECT_EQ(y.flags[4], 1);
               }});
  c.push_back({"panel resize", 11, kEvTypePanelResize,
               [] {
                 PanelResizeEventRec r{};
                 Header(&r.hdr, kEvTypePanelResize, kEvLevelPanel);
                 // Bounds are 16-bit. 700 needs both bytes, which exposes a wrong byte order, and
                 // -8 must come back signed; it travels as FF F8.
                 const int16 o[4] = {1, 2, 3, 4}, n[4] = {5, 6, 700, -8};
                 std::memcpy(r.oldBounds, o, sizeof o);
                 std::memcpy(r.newBounds, n, sizeof n);
                 r.panelState = 1;
                 r.sizeAction = 2;
                 return new PanelResizeEvent(r);
               },
               [] {
                 // Old bounds come before new ones, eight 16-bit words in all, then two 32-bit
                 // fields. The body is 16 + 8 = 24 bytes.
                 return FlatHeader(kEvTypePanelResize, kEvLevelPanel)
                     .U16(1).U16(2).U16(3).U16(4).U16(5).U16(6).U16(700).U16(uint16_t(-8))
                     .I32(1).I32(2).Done();
               },
               [](AbstractEvent *a, AbstractEvent *b) {
                 auto &x = RecOf<PanelResizeEvent>(a), &y = RecOf<PanelResizeEvent>(b);
                 EXPECT_EQ(std::memcmp(y.newBounds, x.newBounds, sizeof x.newBounds), 0);
                 EXPECT_EQ(+y.sizeAction, 2);
               }});
  c.push_back({"tree drag", 12, kEvTypeTreeDrag,
               [] {
                 TreeDragEventRec r{};
                 // The drag record embeds a whole drop record, so the header sits one level
                 // deeper. The flat form follows the same nesting: the drop's fields first, then
                 // one byte for the drag flag.
                 Header(&r.drop.hdr, kEvTypeTreeDrag, kEvLevelControl);
                 // The second text is left null on purpose. A null handle still takes up a text
                 // field in the flat form, otherwise the flags behind it would be read from the
                 // wrong place.
                 r.drop.text1 = Text("x");
                 r.dragFlag = 1;
                 return new TreeDragEvent(r);
               },
               [] { return FlatHeader(kEvTypeTreeDrag, kEvLevelControl).Str("x").Str("").Raw({0, 0, 0, 0, 0, 0, 1}).Done(); },
               [](AbstractEvent *, AbstractEvent *b) {
                 EXPECT_EQ(TextOf(RecOf<TreeDragEvent>(b).drop.text1), "x");
                 EXPECT_EQ(+RecOf<TreeDragEvent>(b).dragFlag, 1);
               }});
  c.push_back({"tree click", 13, kEvTypeTreeDblClick,
               [] {
                 TreeClickEventRec r{};
                 Header(&r.hdr, kEvTypeTreeDblClick, kEvLevelControl);
                 r.h = 9;
                 r.v = 8;
                 r.button = 1;
                 r.mods = Mods();
                 r.itemTag = Text("leaf");
                 return new TreeClickEvent(r);
               },
               [] {
                 flat::Builder b = FlatHeader(kEvTypeTreeDblClick, kEvLevelControl);
                 // The mouse body comes first and the tag last, so the part of variable length
                 // does not move the fixed fields.
                 b.I32(9).I32(8).U16(1);
                 return FlatMods(b).Str("leaf").Done();
               },
               [](AbstractEvent *, AbstractEvent *b) { EXPECT_EQ(TextOf(RecOf<TreeClickEvent>(b).itemTag), "leaf"); }});
  c.push_back({"menu activation", 14, kEvTypeMenuActivation_,
               [] {
                 MenuActivationEventRec r{};
                 Header(&r.hdr, kEvTypeMenuActivation_, kEvLevelPanel);
                 r.menuRef = 0x77;
                 return new MenuActivationEvent(r);
               },
               [] { return FlatHeader(kEvTypeMenuActivation_, kEvLevelPanel).I32(0x77).Done(); },
               [](AbstractEvent *, AbstractEvent *b) { EXPECT_EQ(+RecOf<MenuActivationEvent>(b).menuRef, 0x77); }});
  c.push_back({"scale range", 15, kEvTypeScaleRange,
               [] {
                 ScaleRangeEventRec r{};
                 Header(&r.hdr, kEvTypeScaleRange, kEvLevelControl);
                 r.scaleId = 2;
                 r.word = 9;
                 r.graphRef = 0x44;
                 // The five values are exactly representable in binary, so they can be compared
                 // bit by bit after the trip.
                 const double range[5] = {0, 10, 1, 0.5, -2.25};
                 std::memcpy(r.range, range, sizeof range);
                 return new ScaleRangeEvent(r);
               },
               [] {
                 return FlatHeader(kEvTypeScaleRange, kEvLevelControl)
                     .U16(2).I32(9).I32(0x44).F64(0).F64(10).F64(1).F64(0.5).F64(-2.25).Done();
               },
               [](AbstractEvent *a, AbstractEvent *b) {
                 // 40 is five doubles of 8 bytes each. The comparison covers the whole range
                 // array, unlike the checks that sample a single element.
                 EXPECT_EQ(std::memcmp(RecOf<ScaleRangeEvent>(b).range, RecOf<ScaleRangeEvent>(a).range, 40), 0);
                 EXPECT_EQ(+RecOf<ScaleRangeEvent>(b).graphRef, 0x44);
               }});
  return c;
}

// Copies the block into a vector and releases it, so callers have nothing to free. An event
// without a flat form comes back as an empty vector, which cannot be mistaken for a valid form
// because the header alone takes 44 bytes.
flat::Bytes Flatten(AbstractEvent *e) {
  int32 size = -1;
  UPtr block = FlattenEventForRemote(e, &size);
  if (!block) return {};
  flat::Bytes out(block, block + size);
  (void)DSDisposePtr(block);
  return out;
}

class RemoteFlatTest : public remotetest::RemoteEventTest {};

// The golden bytes, not the flattened ones, are fed to the receiver, so a matching mistake in
// writer and reader cannot cancel out.
TEST_F(RemoteFlatTest, EachKindFlattensToItsFormAndIsRebuiltWithThisEnginesHeapAndControl) {
  for (const FlatCase &c : Cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RemoteFlatKind(kEvSrcUI, c.type), c.kind);
    std::unique_ptr<AbstractEvent> original(c.make());
    const flat::Bytes golden = c.golden();
    // This is fatal because the later steps compare against the same golden bytes and would only
    // repeat the failure.
    ASSERT_EQ(Flatten(original.get()), golden);
    std::unique_ptr<AbstractEvent> rebuilt(
        EventFromRemote(heap_, control_, 0, c.type, golden.data(), int32(golden.size())));
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(int32(rebuilt->Kind()), c.kind);
    const EventRec *r = rebuilt->Record();
    // The bytes carry a zero heap and control 0x11; both must be replaced by what the caller
    // passed.
    EXPECT_EQ(r->m_heap, heap_);
    EXPECT_EQ(r->m_ddo, control_);
    EXPECT_EQ(r->m_eType, c.type);
    EXPECT_EQ(r->m_flags, original->Flags());
    EXPECT_EQ(r->m_seq, 0x21);
    EXPECT_EQ(r->m_time, kTime);
    c.same(original.get(), rebuilt.get());
    // Flattened again, only the header's control word differs.
    flat::Bytes again = Flatten(rebuilt.get());
    ASSERT_EQ(again.size(), golden.size());
    // The flat heap word has room for only the low 32 bits of the address, so on a 64-bit build
    // 0x7F0012345678 would travel as 0x12345678. The expected value is truncated the same way.
    const uInt32 heapWord = uInt32(uintptr_t(heap_));
    const flat::Bytes expectHeader = flat::Builder().U32(heapWord).I32(control_).Done();
    EXPECT_TRUE(std::equal(expectHeader.begin(), expectHeader.end(), again.begin()));
    // From byte 8 on, past the heap and control words, the second flattening must repeat the
    // golden bytes. This also covers fields that a row's comparison function leaves out.
    EXPECT_TRUE(std::equal(golden.begin() + 8, golden.end(), again.begin() + 8));
  }
}

// The old value travels after the record; the receiver's new value is its
// own control's current value.
TEST_F(RemoteFlatTest, ValueChangeCarriesTheOldValueAndTakesTheNewFromTheControl) {
  EXPECT_EQ(RemoteFlatKind(kEvSrcUI, kEvTypeValueChange), 2);
  const TypeDesc *td = nullptr;
  // The call also fills in the control's type descriptor, which the test needs below to build a
  // matching record.
  ASSERT_NE(evo::ControlCurrentValue(heap_, control_, &td), nullptr);
  ValueChangeEventRec r{};
  Header(&r.hdr, kEvTypeValueChange, kEvLevelControl);
  // 5 and 6 differ from each other and from the fixture's 7 and the later 42, so a wrong result
  // shows which source it was taken from.
  const int32 oldValue = 5, newValue = 6;
  r.oldValue = DSNewPtr(4);
  r.newValue = DSNewPtr(4);
  std::memcpy(r.oldValue, &oldValue, 4);
  std::memcpy(r.newValue, &newValue, 4);
  // The record gets its own copy of the descriptor, TDSize bytes long, so that it does not point
  // into the control's own type data.
  r.td = reinterpret_cast<TypeDesc *>(DSNewPtr(size_t(TDSize(td))));
  std::memcpy(r.td, td, size_t(TDSize(td)));
  std::unique_ptr<AbstractEvent> original(new ValueChangeEvent(r));
  // The record's three pointers travel as 32-bit words, followed by the old value: 44 + 12 + 4 =
  // 60 bytes. The new value 6 appears nowhere in them. The pointers are read from r, which still
  // holds the same addresses as the event.
  const flat::Bytes golden = FlatHeader(kEvTypeValueChange, kEvLevelControl)
                                 .U32(uInt32(uintptr_t(r.oldValue)))
                                 .U32(uInt32(uintptr_t(r.newValue)))
                                 .U32(uInt32(uintptr_t(r.td)))
                                 .I32(5)
                                 .Done();
  ASSERT_EQ(Flatten(original.get()), golden);

  SetValue(42);  // the server's control holds its own value
  std::unique_ptr<AbstractEvent> rebuilt(
      EventFromRemote(heap_, control_, 0, kEvTypeValueChange, golden.data(), int32(golden.size())));
  ASSERT_NE(rebuilt, nullptr);
  auto &vc = static_cast<ValueChangeEvent *>(rebuilt.get())->Rec();
  ASSERT_NE(vc.oldValue, nullptr);
  ASSERT_NE(vc.newValue, nullptr);
  ASSERT_NE(vc.td, nullptr);
  EXPECT_NE(vc.oldValue, r.oldValue);  // blocks of this engine, not the peer's words
  EXPECT_EQ(*reinterpret_cast<int32 *>(vc.oldValue), 5);
  // Had the receiver used anything sent by the peer, 42 could not appear here; it exists only in
  // the fixture's data space.
  EXPECT_EQ(*reinterpret_cast<int32 *>(vc.newValue), 42);
  EXPECT_EQ(DataSize(vc.td), 4);

  // The peer's words for the blocks are never used, whatever they hold.
  const flat::Bytes wild =
      FlatHeader(kEvTypeValueChange, kEvLevelControl).U32(0xDEADBEEF).U32(0x10).U32(0xFFFFFFF0).I32(9).Done();
  std::unique_ptr<AbstractEvent> again(
      EventFromRemote(heap_, control_, 0, kEvTypeValueChange, wild.data(), int32(wild.size())));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(*reinterpret_cast<int32 *>(static_cast<ValueChangeEvent *>(again.get())->Rec().oldValue), 9);
}

TEST_F(RemoteFlatTest, ValueChangeWithoutAControlValueGivesNothing) {
  const flat::Bytes bytes = FlatHeader(kEvTypeValueChange, kEvLevelControl).U32(0).U32(0).U32(0).I32(5).Done();
  // A non-null marker that is never dereferenced. If the call inside the lambda did not run, the
  // null check below would fail instead of passing by accident.
  AbstractEvent *got = reinterpret_cast<AbstractEvent *>(1);
  const std::string out = CaptureDebugOutput(
      [&] { got = EventFromRemote(heap_, panel_, 0, kEvTypeValueChange, bytes.data(), int32(bytes.size())); });
  EXPECT_EQ(got, nullptr);
  EXPECT_NE(out.find("GenerateEvent: Couldn't get old/new value change data!"), std::string::npos);
}

TEST_F(RemoteFlatTest, EventsWithoutFlatFormAreNotFlattened) {
  // The rows fail for different reasons: the source is not the UI, the type has no kind, or the
  // type has a kind that the event object does not match.
  struct NoForm {
    const char *name;
    int32 source;
    uInt32 type;
  } cases[] = {
      {"user event", kEvSrcUserEvent, kEvTypeUserEvent},
      {"automation event with a panel type's number", kEvSrcAutomation, kEvTypeKeyUp},
      {"application string event", kEvSrcUI, kEvTypeAppString},
      {"application event without data", kEvSrcUI, kEvTypeAppNoData},
      {"timeout", kEvSrcUI, kEvTypeTimeout},
      {"a key type in a holder of another kind", kEvSrcUI, kEvTypeKeyDown},
  };
  for (const NoForm &c : cases) {
    SCOPED_TRACE(c.name);
    EventRec r;
    InitEventRec(&r, heap_, 0, c.source, c.type, kEvLevelPanel);
    // The holder contains a bare header. In the last row the type calls for a key body, so
    // flattening by type alone would read key fields that this object does not have.
    HeaderOnlyEvent e(r);
    // Starting from -1 shows that the function writes the size as 0 even when it returns no block.
    int32 size = -1;
    EXPECT_EQ(FlattenEventForRemote(&e, &size), nullptr);
    EXPECT_EQ(size, 0);
  }
  EXPECT_EQ(RemoteFlatKind(kEvSrcUI, kEvTypeAppString), -1);
  // Key Up has kind 7 when its source is the UI, so the source has to take part in the lookup and
  // not just the type number.
  EXPECT_EQ(RemoteFlatKind(kEvSrcAutomation, kEvTypeKeyUp), -1);
}

TEST_F(RemoteFlatTest, TheSkipFlagAndTypesWithoutFormRebuildNothing) {
  const flat::Bytes bytes = FlatHeader(kEvTypeMouseEnter, kEvLevelPanel).Done();
  // The skip flag is the only difference from the successful call at the end of this test, so the
  // null result cannot come from the bytes.
  EXPECT_EQ(EventFromRemote(heap_, 0, 1, kEvTypeMouseEnter, bytes.data(), int32(bytes.size())), nullptr);
  // A well-formed header is not enough either: this type has no kind, and so no body layout to
  // rebuild from.
  const flat::Bytes app = FlatHeader(kEvTypeAppNoData, kEvLevelApp).Done();
  EXPECT_EQ(EventFromRemote(heap_, 0, 0, kEvTypeAppNoData, app.data(), int32(app.size())), nullptr);
  std::unique_ptr<AbstractEvent> plain(EventFromRemote(heap_, 0, 0, kEvTypeMouseEnter, bytes.data(), int32(bytes.size())));
  EXPECT_NE(plain, nullptr);
}

}  // namespace

namespace {

// The header's procedure is called when an event structure finishes the
// event: a peer's words for it must never become one.
TEST_F(RemoteFlatTest, APeersProcedureAndArgumentWordsAreCleared) {
  flat::Builder b;
  // The first three words stand for heap, control and VI reference, and the two after the level
  // for the procedure and its argument. Each is non-zero, so a word that was copied instead of
  // replaced is caught below.
  b.I32(0x1000).I32(0x2000).I32(0x3000).I32(kEvLevelPanel).U32(0x41414141).U32(0x42424242).I32(0).I32(kEvSrcUI)
      .U32(kEvTypeMouseEnter).U32(0).I32(0);
  const flat::Bytes bytes = b.Done();
  std::unique_ptr<AbstractEvent> e(EventFromRemote(heap_, 0, 0, kEvTypeMouseEnter, bytes.data(), int32(bytes.size())));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Record()->m_callback, nullptr);
  EXPECT_EQ(e->Record()->m_cbarg, nullptr);
  EXPECT_EQ(e->Record()->m_heap, heap_);
  // The caller passed control 0, and that wins over the 0x2000 in the bytes.
  EXPECT_EQ(e->Record()->m_ddo, 0);
  EXPECT_EQ(e->Record()->m_viRefC, 0);
}

}  // namespace
