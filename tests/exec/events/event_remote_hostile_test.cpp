// Remote event bodies a peer may send malformed: each row must give no
// event and no message handled, without a crash or a sanitizer report.
#include <climits>
#include <cstdint>
#include <string>

#include "fixtures/flat_builder.h"
#include "tests/exec/events/event_remote_fixture.h"
#include "tests/support/live_memory.h"

namespace {

// Feeds damaged event bodies, event messages and registrations to the receiving side and checks
// that each is refused without leaving anything behind. Flat bodies go straight to
// EventFromRemote, while messages and registrations go through ConnReceiveEventOp on a connection
// set up as the serving or the operating side. Counts of live handles are taken around each call
// to show that partial work is undone. Both message tests finish with a well-formed record that
// must be accepted, so the refusals cannot come from a broken setup.
flat::Builder EventRemoteHostileHeader(uInt32 type, int32 level, int32 source = kEvSrcUI) {
  flat::Builder b;
  b.I32(0).I32(0).I32(0).I32(level).I32(0).I32(0).I32(0).I32(source).U32(type).U32(0).I32(0);
  return b;
}
// A well-formed key event of 44 + 17 = 61 bytes, used as the starting point for damaged ones. Its
// layout must stay valid, or the rows cut from it would be refused for the wrong reason.
flat::Bytes KeyDown() {
  return EventRemoteHostileHeader(kEvTypeKeyDown, kEvLevelPanel).U16(0x61).U16(0).U16(0).Raw({0, 0, 0, 0, 0, 0, 0}).I32(0).Done();
}
// Works on its own copy and returns it. The drop must not exceed the size, because the unsigned
// subtraction would wrap to a huge length.
flat::Bytes Cut(flat::Bytes b, size_t drop) {
  b.resize(b.size() - drop);
  return b;
}
flat::Bytes Plus(flat::Bytes b, std::initializer_list<uint8_t> more) {
  b.insert(b.end(), more);
  return b;
}

class RemoteHostileTest : public remotetest::RemoteEventTest {};

TEST_F(RemoteHostileTest, MalformedFlatEventsGiveNoEvent) {
  // Most rows break a single length or field. The scale range, for example, has four doubles where
  // five are due, 8 bytes short, and half an old value is 2 bytes where the control's type needs
  // 4. The tree drop announces 67108864 bytes of text with only six left, after its first text has
  // already been read.
  struct Row {
    const char *what;
    uInt32 type;
    bool control;  // the panel's control, not 0
    flat::Bytes bytes;
  } rows[] = {
      {"nothing", kEvTypeMouseEnter, false, {}},
      {"a header one byte short", kEvTypeMouseEnter, false, Cut(EventRemoteHostileHeader(kEvTypeMouseEnter, 2).Done(), 1)},
      {"a header and a stray byte", kEvTypeMouseEnter, false, Plus(EventRemoteHostileHeader(kEvTypeMouseEnter, 2).Done(), {0})},
      {"a key one byte short", kEvTypeKeyDown, false, Cut(KeyDown(), 1)},
      {"a key and a stray byte", kEvTypeKeyDown, false, Plus(KeyDown(), {7})},
      {"a key whose header names Key Up", kEvTypeKeyDown, false,
       EventRemoteHostileHeader(kEvTypeKeyUp, 2).U16(0x61).U16(0).U16(0).Raw({0, 0, 0, 0, 0, 0, 0}).I32(0).Done()},
      {"a key of source 1", kEvTypeKeyDown, false,
       EventRemoteHostileHeader(kEvTypeKeyDown, 2, kEvSrcAutomation).U16(0x61).U16(0).U16(0).Raw({0, 0, 0, 0, 0, 0, 0}).I32(0).Done()},
      {"a menu item tag of 2^31-1 bytes", kEvTypeMenuSelUser, false,
       EventRemoteHostileHeader(kEvTypeMenuSelUser, 2).I32(1).I32(0x7FFFFFFF).Raw({'a', 'b'}).Done()},
      {"a menu item tag of negative length", kEvTypeMenuSelUser, false,
       EventRemoteHostileHeader(kEvTypeMenuSelUser, 2).I32(1).I32(-1).Str("x").Done()},
      {"a menu item path one byte past the end", kEvTypeMenuSelUser, false,
       Cut(EventRemoteHostileHeader(kEvTypeMenuSelUser, 2).I32(1).Str("File").Str("File:Open").Done(), 1)},
      {"a tree drop whose second text is 64 MiB", kEvTypeTreeDrop_, false,
       EventRemoteHostileHeader(kEvTypeTreeDrop_, 4).Str("a").I32(0x4000000).Raw({1, 0, 0, 0, 0, 0}).Done()},
      {"a scale range without its last double", kEvTypeScaleRange, false,
       EventRemoteHostileHeader(kEvTypeScaleRange, 4).U16(1).I32(0).I32(0).F64(0).F64(1).F64(2).F64(3).Done()},
      {"a value change without its old value", kEvTypeValueChange, true,
       EventRemoteHostileHeader(kEvTypeValueChange, 4).U32(0).U32(0).U32(0).Done()},
      {"a value change with half an old value", kEvTypeValueChange, true,
       EventRemoteHostileHeader(kEvTypeValueChange, 4).U32(0).U32(0).U32(0).U16(5).Done()},
      {"a value change with bytes after its old value", kEvTypeValueChange, true,
       EventRemoteHostileHeader(kEvTypeValueChange, 4).U32(0).U32(0).U32(0).I32(5).I32(6).Done()},
      {"a value change for no control", kEvTypeValueChange, false,
       EventRemoteHostileHeader(kEvTypeValueChange, 4).U32(0).U32(0).U32(0).I32(5).Done()},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    // An empty body is passed as a null pointer with size 0, so the size has to be checked before
    // the data is touched.
    const uInt8 *data = r.bytes.empty() ? nullptr : r.bytes.data();
    const LiveMemory before = ReadLiveMemory();
    AbstractEvent *e = EventFromRemote(heap_, r.control ? control_ : 0, 0, r.type, data, int32(r.bytes.size()));
    EXPECT_EQ(e, nullptr);
    // Does nothing when the result is null as expected. If an event was made after all, freeing it
    // keeps the handle count below from reporting a second failure for the same cause.
    delete e;
    // What a refused body made is given back (a text read before the one
    // cut short included). Heap bytes also count the warnings' own texts.
    EXPECT_EQ(ReadLiveMemory().dsHandles, before.dsHandles);
  }
  // A negative size is refused before any byte is read.
  const flat::Bytes key = KeyDown();
  // The data is a complete key event, so the size of -61 is the only thing wrong with the call.
  EXPECT_EQ(EventFromRemote(heap_, 0, 0, kEvTypeKeyDown, key.data(), -int32(key.size())), nullptr);
}

// The record's own words are checked against the message before its flat
// event is read: a malformed op 55 is refused with 74 and reaches no queue.
TEST_F(RemoteHostileTest, MalformedEventMessagesAreRefusedWhole) {
  remotetest::RecordingConnection conn;
  ServeTo(&conn);
  const int32 q = NewQueue();
  // Without this registration a wrongly accepted key would have no queue to land in, and the
  // empty-queue check would prove nothing.
  ASSERT_EQ(EventOracle::RegisterEvent(q, kEvSrcUI, kEvTypeKeyDown, kEvLevelPanel, 0, heap_, 0, 0), 0);
  // The real slot goes into each message, so that a row is refused for its altered word and not
  // for an unknown slot.
  const int32 slot = EventOracle::PanelSlot(heap_);
  const flat::Bytes key = KeyDown();
  // Builds a record that is correct except for the three words given. The ids 0x51 and 0x52 are
  // those ServeTo assigns by default and have to match them.
  auto message = [&](int32 control, int32 source, int32 size) {
    ConnMessage msg;
    ConnNewMessage(&conn, &msg, kOpRemoteEvent, 0x51, 0x52);
    msg.Set<int16>(kBodySlot, int16(slot));
    msg.Set<int32>(kBodyControl, control);
    msg.Set<int32>(kBodySource, source);
    msg.Set<uInt32>(kBodyType, kEvTypeKeyDown);
    msg.Set<int32>(kBodyLevel, kEvLevelPanel);
    msg.Set<uInt32>(kBodyFlatEvent, 0xDEADBEEF);  // the peer's address: never used
    msg.Set<int32>(kBodyFlatSize, size);
    return msg;
  };
  const int32 n = int32(key.size());
  // The size word and the number of bytes that arrive are separate, so they can contradict each
  // other. Both extremes of the signed range are included because negating -2^31 overflows, and -1
  // read as unsigned is 2^32-1. A control word of control_ + 1 lies within the heap's range but is
  // not the start of an object, so a range check alone would let it through.
  struct Row {
    const char *what;
    ConnMessage msg;
    int32 arrived;
  } rows[] = {
      {"a size word larger than what arrived", message(0, 0, n + 1), n},
      {"a size word smaller than what arrived", message(0, 0, n - 1), n},
      {"a negative size word", message(0, 0, -n), n},
      {"a size word of 2^31-1", message(0, 0, 0x7FFFFFFF), n},
      {"a size word of -2^31", message(0, 0, INT32_MIN), n},
      {"a size word of 2^32-1 with nothing arrived", message(0, 0, -1), 0},
      {"a size word of 0 with nothing arrived", message(0, 0, 0), 0},
      {"a control that is no object of the panel", message(0x7FFF0000, 0, n), n},
      {"a control word inside an object", message(control_ + 1, 0, n), n},
      {"source 25", message(0, kEvSrcUserEvent, n), n},
  };
  for (Row &r : rows) {
    SCOPED_TRACE(r.what);
    const LiveMemory before = ReadLiveMemory();
    // Rows where nothing arrived pass a null pointer, so the record's size word is all that claims
    // there is data.
    EXPECT_EQ(ConnReceiveEventOp(&conn, heap_, r.msg, r.arrived ? key.data() : nullptr, r.arrived), kErrBadData);
    EXPECT_EQ(Queued(q), 0);
    EXPECT_EQ(ReadLiveMemory().dsHandles, before.dsHandles);
  }
  // The well-formed message is taken.
  EXPECT_EQ(ConnReceiveEventOp(&conn, heap_, message(0, 0, n), key.data(), n), kErrNone);
  // Exactly one event must be queued: the refused rows added none, and this one is delivered once.
  EXPECT_EQ(Queued(q), 1);
}

// The client side: registrations a server mirrors here (op 51, op 52)
// for objects that are not controls of the panel with an annex are
// refused with 74 and mirror nothing; ops that are not event ops, and a
// record without connection or panel, are refused with 1.
TEST_F(RemoteHostileTest, MalformedRegistrationsAndOpsAreRefused) {
  remotetest::RecordingConnection conn;
  MakeRemoteCopy(&conn);
  // The ids match those MakeRemoteCopy assigns by default. Slot 9 is the server's number for the
  // registration, not one from this side.
  auto record = [&](int32 op, int32 control) {
    ConnMessage msg;
    ConnNewMessage(&conn, &msg, op, 0x61, 0x62);
    msg.Set<int16>(kBodySlot, 9);
    msg.Set<int32>(kBodyControl, control);
    msg.Set<int32>(kBodySource, kEvSrcUI);
    msg.Set<uInt32>(kBodyType, kEvTypeKeyDown);
    msg.Set<int32>(kBodyLevel, kEvLevelControl);
    return msg;
  };
  const flat::Bytes key = KeyDown();
  // Connection and heap are part of the row because each must be tried as null while the record
  // itself stays valid.
  struct Row {
    const char *what;
    RemoteConnection *conn;
    ObjHeap heap;
    ConnMessage msg;
    MgErr err;
  } rows[] = {
      {"a registration for no object of the panel", &conn, heap_, record(kOpRemoteRegister, 0x7FFF0000), kErrBadData},
      {"a registration for a word inside an object", &conn, heap_, record(kOpRemoteRegister, control_ + 1), kErrBadData},
      {"a registration for an object without annex", &conn, heap_, record(kOpRemoteRegister, panel_), kErrBadData},
      {"a registration for a negative object", &conn, heap_, record(kOpRemoteRegister, INT32_MIN), kErrBadData},
      {"an unregistration for no object of the panel", &conn, heap_, record(kOpRemoteUnregister, 0x7FFF0000),
       kErrBadData},
      {"op 50", &conn, heap_, record(50, control_), kErrArg},
      {"op 56", &conn, heap_, record(56, control_), kErrArg},
      {"op 0", &conn, heap_, record(0, control_), kErrArg},
      {"op -1", &conn, heap_, record(-1, control_), kErrArg},
      {"no connection", nullptr, heap_, record(kOpRemoteRegister, control_), kErrArg},
      {"no panel", &conn, nullptr, record(kOpRemoteRegister, control_), kErrArg},
  };
  for (Row &r : rows) {
    SCOPED_TRACE(r.what);
    const LiveMemory before = ReadLiveMemory();
    EXPECT_EQ(ConnReceiveEventOp(r.conn, r.heap, r.msg, key.data(), int32(key.size())), r.err);
    // This looks at the test's own connection, also for the row that passes none. A zero queue
    // means that no mirrored registration has created one.
    EXPECT_EQ(conn.EventQueue(), 0);  // nothing mirrored
    EXPECT_EQ(ReadLiveMemory().dsHandles, before.dsHandles);
  }
  // The well-formed registration is mirrored under the server's slot.
  EXPECT_EQ(ConnReceiveEventOp(&conn, heap_, record(kOpRemoteRegister, control_), nullptr, 0), kErrNone);
  // The lookup goes from this side's slot for the control to the server's, and must give the 9
  // carried in the record.
  EXPECT_EQ(conn.ServerSlot(EventOracle::ControlSlot(heap_, control_)), 9);
  // The mirrored registration is taken down while the connection still exists, since conn is a
  // local that ends with this test.
  DisposeRemoteRegistrations(&conn);
}

}  // namespace
