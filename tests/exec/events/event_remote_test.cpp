// Events of remote panels: the body each op carries, registrations
// mirrored from server to client, events of a remote copy forwarded to the
// server (held while the panel is locked), and the end of a lock.
#include <string>

#include "tests/exec/events/event_remote_fixture.h"
#include "zr/panel_windows.h"
#include "zr/server.h"
#include "zr/subpanel_heaps.h"

namespace {

using remotetest::RecordingConnection;
using remotetest::Sent;

// These tests play both ends of the remote panel protocol in one engine. A recording connection
// takes the peer's place: messages sent to it collect in its sent list, and messages from the peer
// are built by hand and passed to ConnReceiveEventOp. ServeTo makes the fixture's panel the
// server's side and MakeRemoteCopy the client's, which decides whether registrations go out or
// events are forwarded. Events are dispatched by slot and a slot comes with a registration, so a
// test registers first and dispatches afterwards.
class RemoteEventsTest : public remotetest::RemoteEventTest {
 protected:
  // The EventRef adopts the new event, so a caller can hand the result straight to DispatchEvent
  // and has nothing to delete. Fields a test does not care about stay zero because the record is
  // value-initialised.
  static EventRef Key(ObjHeap heap, int16 character, uInt32 type = kEvTypeKeyDown) {
    KeyEventRec r{};
    InitEventRec(&r.hdr, heap, 0, kEvSrcUI, type, kEvLevelPanel);
    r.character = character;
    return EventRef::Adopt(new KeyEvent(r));
  }
  // Eleven words of four bytes put the character at bytes 44 and 45, so 46 is the shortest usable
  // size. For 'a' the bytes are 0x00 0x61, giving 97. Shorter data gives -1, which equals no key
  // used here and fails the expectation instead of reading past the end.
  static int16 CharacterOf(const Sent &s) {
    // The key's character follows the eleven header words, big-endian.
    return s.data.size() >= 46 ? int16(s.data[44] << 8 | s.data[45]) : -1;
  }
  // An op 51 as the server sends it, received by this engine.
  MgErr ReceiveRegistration(RemoteConnection *conn, int32 serverSlot, int32 control, uInt32 type, int32 level,
                            int32 panelLock) {
    ConnMessage msg;
    // The identifiers 0x61 and 0x62 are the owner and the VI reference. They differ from the 0x51
    // and 0x52 of the served panels, and a key forwarded by the client is expected to carry 0x62
    // again.
    ConnNewMessage(conn, &msg, kOpRemoteRegister, 0x61, 0x62);
    msg.Set<int16>(kBodySlot, int16(serverSlot));
    msg.Set<int32>(kBodyControl, control);
    msg.Set<int32>(kBodySource, kEvSrcUI);
    msg.Set<uInt32>(kBodyType, type);
    msg.Set<int32>(kBodyLevel, level);
    msg.Set<int32>(kBodyRef, 0x99);
    msg.Set<int32>(kBodyPanelLock, panelLock);
    // The null pointer and zero size say that no flat event follows the message.
    return ConnReceiveEventOp(conn, heap_, msg, nullptr, 0);
  }
  // No body field is set, because op 54 uses none. The heap argument tells which panel is
  // unlocked.
  MgErr ReceiveUnlock(RemoteConnection *conn) {
    ConnMessage msg;
    ConnNewMessage(conn, &msg, kOpRemotePanelUnlocked, 0x61, 0x62);
    return ConnReceiveEventOp(conn, heap_, msg, nullptr, 0);
  }
};

// Every field of the body, per op: what the op sets and the cleared words
// of the fields it does not use.
TEST_F(RemoteEventsTest, EachOpFillsItsFieldsOfTheBody) {
  RecordingConnection conn;
  // Serving has to start before the registration, since a panel that is not yet served mirrors
  // nothing and op 51 would be missing from the list.
  ServeTo(&conn, {0x51, 0x52});
  const int32 q = NewQueue();
  ASSERT_EQ(EventOracle::RegisterEvent(q, kEvSrcUI, kEvTypeMouseDown_, kEvLevelControl, 1, heap_, control_, 0x77), 0);
  // The slot is read while the registration still exists. After the last registration of a control
  // is gone ControlSlot gives 0, yet op 52 must still name the old slot.
  const int32 slot = EventOracle::ControlSlot(heap_, control_);
  ASSERT_EQ(EventOracle::UnregisterEvent(q, kEvSrcUI, kEvTypeMouseDown_, kEvLevelControl, heap_, control_, 0x77), 0);
  MouseEventRec m{};
  InitEventRec(&m.hdr, heap_, control_, kEvSrcUI, kEvTypeMouseDown_, kEvLevelControl);
  MouseEvent mouse(m);
  // The last argument is the outcome of the filter, and its 1 is what the discard word of op 53
  // must show.
  SendFilterOutcome(&conn, vi_.vi(), &mouse, 1);
  // The unlock needs a lock to undo. Taking the lock sends nothing, so the four messages are the
  // registration, its removal, the filter outcome and the unlock.
  EventOracle::LockPanelForEvent(heap_);
  EventOracle::UnlockPanelForEvent(heap_, 0);
  ASSERT_EQ(conn.sent.size(), 4u);

  // The flat mouse event is the 44 header bytes plus 17 bytes of its own data, 61 in all. Changing
  // the flat form of the event changes this sum.
  const int32 mouseSize = 44 + 4 + 4 + 2 + 7;
  struct Expect {
    int32 op, slot, control, source;
    uInt32 type;
    int32 level, ref, flatSize, discard, panelLock;
  } expect[] = {
      {51, slot, control_, 0, kEvTypeMouseDown_, kEvLevelControl, 0x77, 0, 0, 1},
      {52, slot, control_, 0, kEvTypeMouseDown_, kEvLevelControl, 0x77, 0, 0, 0},
      {53, 0, control_, 0, kEvTypeMouseDown_, 0, 0, mouseSize, 1, 0},
      {54, 0, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE("op " + std::to_string(expect[i].op));
    const ConnMessage &msg = conn.sent[i].msg;
    EXPECT_EQ(msg.Get<int32>(kMsgOp), expect[i].op);
    // Numbers start at 0 for a new connection and rise by one per message, so each equals the
    // message's position in the list.
    EXPECT_EQ(msg.Get<uInt32>(kMsgNumber), uInt32(i));
    EXPECT_EQ(msg.Get<int32>(kMsgOwner), 0x51);
    EXPECT_EQ(msg.Get<int32>(kMsgViRefS), 0x52);
    EXPECT_EQ(msg.Get<int16>(kBodySlot), expect[i].slot);
    EXPECT_EQ(msg.Get<int32>(kBodyControl), expect[i].control);
    EXPECT_EQ(msg.Get<int32>(kBodySource), expect[i].source);
    EXPECT_EQ(msg.Get<uInt32>(kBodyType), expect[i].type);
    EXPECT_EQ(msg.Get<int32>(kBodyLevel), expect[i].level);
    EXPECT_EQ(msg.Get<int32>(kBodyRef), expect[i].ref);
    EXPECT_EQ(msg.Get<int32>(kBodyFlatSize), expect[i].flatSize);
    // The size announced in the body must agree with the bytes that really went along: 61 for op
    // 53 and none for the other three.
    EXPECT_EQ(int32(conn.sent[i].data.size()), expect[i].flatSize);
    EXPECT_EQ(msg.Get<int32>(kBodyDiscard), expect[i].discard);
    EXPECT_EQ(msg.Get<int32>(kBodyPanelLock), expect[i].panelLock);
    // The bytes after the last field must be zero up to the end of the message. The assertion
    // stops at the first one that is not and prints its offset.
    for (int32 at = kBodyPanelLock + 4; at < kConnMessageSize; ++at) ASSERT_EQ(msg.bytes[at], 0) << at;
  }
  // The panel's unlock went to the client instead of the window.
  EXPECT_EQ(PanelEventLocks(vi_.vi()), 0);
}

// The two registrations cover two different reasons for silence. The first is made while the panel
// is neither served nor a copy, the second after it has become a client's copy, whose own
// registrations stay local.
TEST_F(RemoteEventsTest, RegistrationsOfAPanelNotServedOrOfARemoteCopyAreNotMirrored) {
  RecordingConnection conn;
  const int32 q = NewQueue();
  ASSERT_EQ(EventOracle::RegisterEvent(q, kEvSrcUI, kEvTypeKeyDown, kEvLevelPanel, 0, heap_, 0, 0), 0);
  MakeRemoteCopy(&conn);
  ASSERT_EQ(EventOracle::RegisterEvent(q, kEvSrcUI, kEvTypeKeyUp, kEvLevelPanel, 0, heap_, 0, 0), 0);
  EXPECT_TRUE(conn.sent.empty());
}

// A client taking control gets every handler of every registration of the
// panel's slots, and none of another panel's.
TEST_F(RemoteEventsTest, ResendRegistrationsSendsEveryHandlerOfThePanel) {
  RecordingConnection conn;
  const int32 q1 = NewQueue(), q2 = NewQueue();
  ObjHeap other = MakePanelHeap();
  ASSERT_EQ(EventOracle::RegisterEvent(q1, kEvSrcUI, kEvTypeKeyDown, kEvLevelPanel, 1, heap_, 0, 0), 0);
  ASSERT_EQ(EventOracle::RegisterEvent(q2, kEvSrcUI, kEvTypeKeyDown, kEvLevelPanel, 0, heap_, 0, 0), 0);
  ASSERT_EQ(EventOracle::RegisterEvent(q1, kEvSrcUI, kEvTypeValueChange, kEvLevelControl, 0, heap_, control_, 0), 0);
  ASSERT_EQ(EventOracle::RegisterEvent(q1, kEvSrcUI, kEvTypeKeyDown, kEvLevelPanel, 0, other, 0, 0), 0);
  // The panel is served only after the registrations are made, so none of them is mirrored on the
  // way and the messages counted below come from ResendRegistrations alone.
  ServeTo(&conn, {0x51, 0x52});
  EventOracle::ResendRegistrations(&conn, heap_);
  // Two queues hold Key Down on the panel and one holds Value Change on the control, which makes
  // three. One message per slot and event type would give two, and counting the other panel would
  // give four.
  ASSERT_EQ(conn.sent.size(), 3u);
  const int32 panelSlot = EventOracle::PanelSlot(heap_), controlSlot = EventOracle::ControlSlot(heap_, control_);
  int32 locks = 0, onPanel = 0, onControl = 0;
  for (const Sent &s : conn.sent) {
    EXPECT_EQ(s.op(), kOpRemoteRegister);
    EXPECT_EQ(s.msg.Get<int32>(kMsgViRefS), 0x52);
    const RemoteRegistration w = ReadRemoteRegistration(s.msg);
    // Control 0 stands for the panel itself. Both Key Down handlers share the panel's slot, so two
    // messages with the same slot are expected.
    if (w.slot == panelSlot && w.control == 0 && w.type == kEvTypeKeyDown) ++onPanel;
    if (w.slot == controlSlot && w.control == control_ && w.type == kEvTypeValueChange) ++onControl;
    // Of the three handlers sent, one was registered with a panel lock. A sum of 1 shows that the
    // flag stays with its own handler and is not spread to the other handler of the same event.
    locks += w.panelLock;
  }
  EXPECT_EQ(onPanel, 2);
  EXPECT_EQ(onControl, 1);
  EXPECT_EQ(locks, 1);
}

TEST_F(RemoteEventsTest, TheClientMirrorsRegistrationsAndRefusesThoseItCannotHold) {
  RecordingConnection conn;
  MakeRemoteCopy(&conn);
  ASSERT_EQ(ReceiveRegistration(&conn, 9, 0, kEvTypeKeyDown, kEvLevelPanel, 1), kErrNone);
  ASSERT_EQ(ReceiveRegistration(&conn, 10, control_, kEvTypeValueChange, kEvLevelControl, 0), kErrNone);
  // The client's slots are its own numbers, given when the registrations arrive, and need not
  // equal the server's 9 and 10. The connection keeps the mapping, which forwarding needs to
  // address the server.
  const int32 panelSlot = EventOracle::PanelSlot(heap_), controlSlot = EventOracle::ControlSlot(heap_, control_);
  ASSERT_NE(panelSlot, 0);
  EXPECT_TRUE(EventOracle::IsEventRegistered(panelSlot, kEvSrcUI, kEvTypeKeyDown, kEvLevelPanel, 0));
  EXPECT_TRUE(EventOracle::IsEventRegistered(controlSlot, kEvSrcUI, kEvTypeValueChange, kEvLevelControl, 0));
  EXPECT_EQ(conn.ServerSlot(panelSlot), 9);
  EXPECT_EQ(conn.ServerSlot(controlSlot), 10);
  EXPECT_TRUE(conn.sent.empty());  // nothing echoed back

  // This control is made without the annex that registrations are stored in, so the second refusal
  // below is due to the control and not to the event.
  const int32 bare = Control(heap_, false);
  // An application event belongs to no panel, hence the null heap. RegisterRemote reports a
  // refusal with 1, where a registration that succeeds gives 0.
  RemoteRegistration words{1, 0, kEvSrcUI, kEvTypeAppExit, kEvLevelApp, 0, 0};
  std::string out = CaptureDebugOutput([&] { EXPECT_EQ(EventOracle::RegisterRemote(&conn, words, nullptr, 0), 1); });
  EXPECT_NE(out.find("Remotely Registering for App Event"), std::string::npos);
  words = {2, bare, kEvSrcUI, kEvTypeKeyDown, kEvLevelControl, 0, 0};
  out = CaptureDebugOutput([&] { EXPECT_EQ(EventOracle::RegisterRemote(&conn, words, heap_, bare), 1); });
  EXPECT_NE(out.find("DDO does not have an annex for events"), std::string::npos);

  // Op 52 removes the mirror; a second one finds no slot.
  ConnMessage msg;
  // The source is not set: the cleared word already reads as kEvSrcUI, which is 0. The slot is
  // given as the server's 10, and the control's local registration must still be found.
  ConnNewMessage(&conn, &msg, kOpRemoteUnregister, 0x61, 0x62);
  msg.Set<int16>(kBodySlot, 10);
  msg.Set<int32>(kBodyControl, control_);
  msg.Set<uInt32>(kBodyType, kEvTypeValueChange);
  msg.Set<int32>(kBodyLevel, kEvLevelControl);
  EXPECT_EQ(ConnReceiveEventOp(&conn, heap_, msg, nullptr, 0), kErrNone);
  // The mirrored registration was the control's only one, so its slot goes away with it.
  EXPECT_EQ(EventOracle::ControlSlot(heap_, control_), 0);
  out = CaptureDebugOutput([&] {
    EXPECT_EQ(EventOracle::UnregisterRemote(conn.EventQueue(), kEvSrcUI, kEvTypeValueChange, heap_, control_,
                                            kEvLevelControl),
              1);
  });
  EXPECT_NE(out.find("Unregistering for event not registered for"), std::string::npos);
}

// Two quick keys on a client panel whose Key Down handler locks it: the
// first goes at once, the second waits for the server's op 54.
TEST_F(RemoteEventsTest, TheSecondKeyOnALockedPanelIsSentOnlyAfterTheUnlock) {
  RecordingConnection conn;
  MakeRemoteCopy(&conn);
  // The reference has to be set before the first key is dispatched, because it is written into the
  // flat event when the event is forwarded.
  conn.SetReference(0x4242);
  ASSERT_EQ(ReceiveRegistration(&conn, 9, 0, kEvTypeKeyDown, kEvLevelPanel, 1), kErrNone);
  const int32 slot = EventOracle::PanelSlot(heap_);

  EXPECT_EQ(EventOracle::DispatchEvent(Key(heap_, 'a'), slot, -1), 0);  // no local queue takes it
  ASSERT_EQ(conn.sent.size(), 1u);
  EXPECT_EQ(conn.sent[0].op(), kOpRemoteEvent);
  EXPECT_EQ(conn.sent[0].msg.Get<int16>(kBodySlot), 9);  // the server's slot
  EXPECT_EQ(conn.sent[0].msg.Get<int32>(kMsgViRefS), 0x62);
  EXPECT_EQ(CharacterOf(conn.sent[0]), 'a');
  // The event carried the connection's reference as its VI reference.
  EXPECT_EQ(conn.sent[0].data[8] << 24 | conn.sent[0].data[9] << 16 | conn.sent[0].data[10] << 8 | conn.sent[0].data[11],
            0x4242);
  // The registration asked for a panel lock, so forwarding the key locks the client's copy until
  // the server answers.
  EXPECT_EQ(PanelEventLocks(vi_.vi()), 1);

  // The held key adds its own lock although it has not left yet. Over the whole test the locks go
  // 1, 2, 1, 0 while the messages sent go 1, 1, 2, 2.
  EXPECT_EQ(EventOracle::DispatchEvent(Key(heap_, 'b'), slot, -1), 0);
  EXPECT_EQ(conn.sent.size(), 1u);
  EXPECT_EQ(QueuedRemoteMsgCount(heap_), 1);
  EXPECT_EQ(PanelEventLocks(vi_.vi()), 2);

  // One unlock removes the first key's lock and lets the held key go. The lock that remains is
  // that of 'b', and it waits for an unlock of its own.
  ASSERT_EQ(ReceiveUnlock(&conn), kErrNone);
  ASSERT_EQ(conn.sent.size(), 2u);
  EXPECT_EQ(CharacterOf(conn.sent[1]), 'b');
  EXPECT_EQ(QueuedRemoteMsgCount(heap_), 0);
  EXPECT_EQ(PanelEventLocks(vi_.vi()), 1);
  // With nothing held, the second unlock just brings the count to zero and sends no message.
  ASSERT_EQ(ReceiveUnlock(&conn), kErrNone);
  EXPECT_EQ(conn.sent.size(), 2u);
  EXPECT_EQ(PanelEventLocks(vi_.vi()), 0);
}

// The registration asks for a lock, but an event that cannot be flattened never reaches the
// server. No op 54 would come back for it, so a lock taken here would stay on the panel for good.
TEST_F(RemoteEventsTest, AnEventWithoutFlatFormSendsNothingAndLocksNothing) {
  RecordingConnection conn;
  MakeRemoteCopy(&conn);
  ASSERT_EQ(ReceiveRegistration(&conn, 4, 0, kEvTypeAppRect, kEvLevelPanel, 1), kErrNone);
  RectEventRec r{};
  InitEventRec(&r.hdr, heap_, 0, kEvSrcUI, kEvTypeAppRect, kEvLevelPanel);
  EXPECT_EQ(EventOracle::DispatchEvent(EventRef::Adopt(new RectEvent(r)), EventOracle::PanelSlot(heap_), -1), 0);
  EXPECT_TRUE(conn.sent.empty());
  EXPECT_EQ(QueuedRemoteMsgCount(heap_), 0);
  EXPECT_EQ(PanelEventLocks(vi_.vi()), 0);
}

TEST_F(RemoteEventsTest, AClientConnectionNotOperatingThePanelForwardsNothing) {
  RecordingConnection conn;
  MakeRemoteCopy(&conn);
  ASSERT_EQ(ReceiveRegistration(&conn, 9, 0, kEvTypeKeyDown, kEvLevelPanel, 0), kErrNone);
  // The state changes after the registration has arrived, so the dispatch still finds the mirrored
  // handler and it is the connection's state that stops the event.
  conn.SetState(1);
  const std::string out = CaptureDebugOutput(
      [&] { EXPECT_EQ(EventOracle::DispatchEvent(Key(heap_, 'a'), EventOracle::PanelSlot(heap_), -1), 0); });
  EXPECT_NE(out.find("Remote client incorrectly registered"), std::string::npos);
  EXPECT_TRUE(conn.sent.empty());
}

// A Value Change forwarded from the client reaches the server's queue with
// the client's old value and the server control's own current value.
TEST_F(RemoteEventsTest, AForwardedValueChangeCarriesTheOldValue) {
  RecordingConnection client;
  MakeRemoteCopy(&client);
  ASSERT_EQ(ReceiveRegistration(&client, 1, control_, kEvTypeValueChange, kEvLevelControl, 0), kErrNone);
  const TypeDesc *td = nullptr;
  ASSERT_NE(evo::ControlCurrentValue(heap_, control_, &td), nullptr);
  ValueChangeEventRec r{};
  InitEventRec(&r.hdr, heap_, control_, kEvSrcUI, kEvTypeValueChange, kEvLevelControl);
  const int32 oldValue = 5, newValue = 6;
  r.oldValue = DSNewPtr(4);
  r.newValue = DSNewPtr(4);
  std::memcpy(r.oldValue, &oldValue, 4);
  std::memcpy(r.newValue, &newValue, 4);
  // The record gets its own copy of the type descriptor, TDSize bytes long, instead of the pointer
  // that came from the control.
  r.td = reinterpret_cast<TypeDesc *>(DSNewPtr(size_t(TDSize(td))));
  std::memcpy(r.td, td, size_t(TDSize(td)));
  (void)EventOracle::DispatchEvent(EventRef::Adopt(new ValueChangeEvent(r)),
                                   EventOracle::ControlSlot(heap_, control_), -1);
  ASSERT_EQ(client.sent.size(), 1u);
  // The message and its bytes are copied out here, because the connection is closed before they
  // are received on the other side.
  const Sent forwarded = client.sent[0];

  // The same panel now on the server's side, its control holding 42.
  client.Close();
  // Restarting the oracle clears the slots and registrations of the client half, so the server
  // half below begins with none. The connection is closed first, while the oracle still has the
  // queue it registered with.
  EventOracle::Uninit();
  ASSERT_EQ(EventOracle::Init(), kErrNone);
  // The flag and the observer made the panel a client's copy. Both have to go before it can be
  // served.
  vi_.vi()->viFlags2 &= ~kVI2RemoteCopy;
  (void)vi_.vi()->panelObservers.RemoveAt(0);
  RecordingConnection server;
  ServeTo(&server);
  // 42 differs from the client's old value 5 and new value 6. Finding 42 as the new value
  // therefore shows that it was read from the server's control and not taken from the message.
  SetValue(42);
  const int32 q = NewQueue();
  ASSERT_EQ(EventOracle::RegisterEvent(q, kEvSrcUI, kEvTypeValueChange, kEvLevelControl, 0, heap_, control_, 0), 0);
  ConnMessage msg = forwarded.msg;
  // The forwarded message names slot 1, the number given in the registration above. The server
  // half has assigned its own slot, so the message is redirected to that one.
  msg.Set<int16>(kBodySlot, int16(EventOracle::ControlSlot(heap_, control_)));
  ASSERT_EQ(ConnReceiveEventOp(&server, heap_, msg, forwarded.data.data(), int32(forwarded.data.size())), kErrNone);
  EventRec *got = EventOracle::GetFrontEvent(q);
  ASSERT_NE(got, nullptr);
  auto *vc = reinterpret_cast<ValueChangeEventRec *>(got);
  EXPECT_EQ(*reinterpret_cast<int32 *>(vc->oldValue), 5);
  EXPECT_EQ(*reinterpret_cast<int32 *>(vc->newValue), 42);
  // The record is read before this call, which finishes it. Its value pointers must not be used
  // afterwards.
  EventOracle::DoneProcessingEvent(q, 0, nullptr);
}

TEST_F(RemoteEventsTest, QueuedMessagesOfAHeapAreDroppedWithIt) {
  RecordingConnection conn;
  MakeRemoteCopy(&conn);
  ASSERT_EQ(ReceiveRegistration(&conn, 9, 0, kEvTypeKeyDown, kEvLevelPanel, 0), kErrNone);
  // The lock is taken by hand because the registration asks for none. A locked panel holds both
  // keys back, so neither is sent at once.
  EventOracle::LockPanelForEvent(heap_);
  for (int16 c : {'x', 'y'}) (void)EventOracle::DispatchEvent(Key(heap_, c), EventOracle::PanelSlot(heap_), -1);
  EXPECT_EQ(QueuedRemoteMsgCount(heap_), 2);
  DropRemoteMsgs(heap_);
  EXPECT_EQ(QueuedRemoteMsgCount(heap_), 0);
  // Nothing is left to send, so the result is 0. The check of the sent list at the end shows that
  // dropping the messages did not send them either.
  EXPECT_EQ(EventOracle::SendQueuedMsg(heap_), 0);
  const std::string out = CaptureDebugOutput([] { EXPECT_EQ(EventOracle::SendQueuedMsg(nullptr), 0); });
  EXPECT_NE(out.find("EventOracle::SendQueuedMsg called with NULL heap"), std::string::npos);
  EXPECT_TRUE(conn.sent.empty());
}

// The panel's tracking and its VI's mouse-tracking buffer come with the
// first Mouse Enter or Mouse Leave registration, of the panel or of a
// control, and stay for the next; other events need neither.
TEST_F(RemoteEventsTest, MouseEnterAndLeaveMakeSureOfTheTrackingBuffer) {
  RecordingConnection conn;
  MakeRemoteCopy(&conn);
  struct Row {
    uInt32 type;
    bool onControl;
    bool tracks;
  } rows[] = {
      {kEvTypeMouseMove, false, false}, {kEvTypeKeyDown, true, false}, {kEvTypeMouseEnter, false, true},
      {kEvTypeMouseLeave, false, true}, {kEvTypeMouseLeave, true, true},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(std::to_string(r.type) + (r.onControl ? " on the control" : " on the panel"));
    // Each row starts without a buffer and with tracking off, so its result cannot come from an
    // earlier row. The registrations of earlier rows do remain.
    DisposeMouseTrackBuffer(vi_.vi());
    vi_.vi()->panelMouseTracking = false;
    for (int32 time = 0; time < 2; ++time) {
      // On the first pass this is null. On the second it is the buffer just made, and a
      // registration that replaced it would lose what had been tracked so far.
      const UPtr before = vi_.vi()->mouseTrackBuffer;
      ASSERT_EQ(ReceiveRegistration(&conn, 3 + time, r.onControl ? control_ : 0, r.type,
                                    r.onControl ? kEvLevelControl : kEvLevelPanel, 0),
                kErrNone);
      EXPECT_EQ(vi_.vi()->mouseTrackBuffer != nullptr, r.tracks);
      EXPECT_EQ(PanelMouseTrackingOn(heap_), r.tracks);
      if (!r.tracks) continue;
      if (time == 1) {
        EXPECT_EQ(vi_.vi()->mouseTrackBuffer, before) << "made once";
      } else {
        EXPECT_EQ(reinterpret_cast<const int32 *>(vi_.vi()->mouseTrackBuffer)[1], 0);
      }
      vi_.vi()->mouseTrackBuffer[kMouseTrackBufferSize - 1] = 0x5A;  // its last byte is its own
    }
  }
}

// A client taking control of a panel also gets the registrations of the
// panels shown in its subpanels, nested ones included, each under the
// identifiers of its own VI; a subpanel of another panel is not sent.
TEST_F(RemoteEventsTest, ResendRegistrationsIncludesThePanelsOfItsSubpanels) {
  RecordingConnection conn;
  TestVI sub, nested, elsewhere;
  ObjHeap otherHost = MakePanelHeap();
  SubPanelSetInsertedHeap(heap_, 0x100, sub.fp());
  SubPanelSetInsertedHeap(sub.fp(), 0x200, nested.fp());
  // The same control number 0x100 is used under another host panel. A search that looked at the
  // control alone and not at its heap would wrongly send this panel's registration too.
  SubPanelSetInsertedHeap(otherHost, 0x100, elsewhere.fp());
  const int32 q = NewQueue();
  struct Row {
    ObjHeap heap;
    uInt32 type;
    VI *vi;
    RemoteVIIds ids;
    bool sent;
  } rows[] = {
      {heap_, kEvTypeKeyDown, vi_.vi(), {0x51, 0x52}, true},
      {sub.fp(), kEvTypeMouseDown, sub.vi(), {0x71, 0x72}, true},
      {nested.fp(), kEvTypeKeyUp, nested.vi(), {0x81, 0x82}, true},
      {elsewhere.fp(), kEvTypeMouseUp, elsewhere.vi(), {0x91, 0x92}, false},
  };
  for (const Row &r : rows) ASSERT_EQ(EventOracle::RegisterEvent(q, kEvSrcUI, r.type, kEvLevelPanel, 0, r.heap, 0, 0), 0);
  ServeTo(&conn, rows[0].ids);
  // The panel outside the tree gets identifiers as well, so its absence from the messages is due
  // to its place and not to missing identifiers.
  for (const Row &r : rows) conn.SetVIIds(r.vi, r.ids);

  EventOracle::ResendRegistrations(&conn, heap_);
  ASSERT_EQ(conn.sent.size(), 3u);
  for (const Row &r : rows) {
    SCOPED_TRACE(r.ids.viRefS);
    const int32 slot = EventOracle::PanelSlot(r.heap);
    int32 found = 0;
    for (const Sent &s : conn.sent) {
      // Each heap has its own slot, so the slot is enough to tell which panel a message belongs
      // to.
      if (ReadRemoteRegistration(s.msg).slot != slot) continue;
      ++found;
      EXPECT_EQ(ReadRemoteRegistration(s.msg).type, r.type);
      EXPECT_EQ(s.msg.Get<int32>(kMsgOwner), r.ids.owner);
      EXPECT_EQ(s.msg.Get<int32>(kMsgViRefS), r.ids.viRefS);
    }
    EXPECT_EQ(found, r.sent ? 1 : 0);
  }
  // The links name the heaps of VIs that are about to leave scope, so they are removed while those
  // heaps still exist.
  for (ObjHeap h : {sub.fp(), nested.fp(), elsewhere.fp()}) SubPanelForgetHeap(h);
}

// Closing a client connection takes the registrations mirrored under it
// and the server's slots recorded with it; the panel's own registrations
// stay. A connection that goes without being closed does the same.
TEST_F(RemoteEventsTest, ClosingTheConnectionTakesTheMirroredRegistrations) {
  RecordingConnection conn;
  MakeRemoteCopy(&conn);
  ASSERT_EQ(ReceiveRegistration(&conn, 9, 0, kEvTypeKeyDown, kEvLevelPanel, 0), kErrNone);
  ASSERT_EQ(ReceiveRegistration(&conn, 10, control_, kEvTypeValueChange, kEvLevelControl, 0), kErrNone);
  const int32 local = NewQueue();
  // The local Key Up handler shares the panel's slot with the mirrored Key Down handler. Closing
  // must therefore remove handlers one by one and not the slot as a whole.
  ASSERT_EQ(EventOracle::RegisterEvent(local, kEvSrcUI, kEvTypeKeyUp, kEvLevelPanel, 0, heap_, 0, 0), 0);
  const int32 panelSlot = EventOracle::PanelSlot(heap_), controlSlot = EventOracle::ControlSlot(heap_, control_);
  ASSERT_NE(conn.EventQueue(), 0);

  conn.Close();
  EXPECT_EQ(conn.State(), 0);
  EXPECT_EQ(conn.EventQueue(), 0);
  EXPECT_EQ(conn.ServerSlot(panelSlot), 0);
  EXPECT_EQ(conn.ServerSlot(controlSlot), 0);
  EXPECT_FALSE(EventOracle::IsEventRegistered(panelSlot, kEvSrcUI, kEvTypeKeyDown, kEvLevelPanel, 0));
  // The control had just the mirrored registration and loses its slot. The panel keeps the same
  // slot number, since the local handler still uses it.
  EXPECT_EQ(EventOracle::ControlSlot(heap_, control_), 0);
  EXPECT_EQ(EventOracle::PanelSlot(heap_), panelSlot);
  EXPECT_TRUE(EventOracle::IsEventRegistered(panelSlot, kEvSrcUI, kEvTypeKeyUp, kEvLevelPanel, 0));

  {
    RecordingConnection gone;
    ASSERT_EQ(ReceiveRegistration(&gone, 4, control_, kEvTypeValueChange, kEvLevelControl, 0), kErrNone);
    ASSERT_NE(EventOracle::ControlSlot(heap_, control_), 0);
  }
  // The connection left scope without a call to Close, so its destructor has to remove the
  // mirrored registration.
  EXPECT_EQ(EventOracle::ControlSlot(heap_, control_), 0);
}

// A disposed panel heap takes the messages held for its server and its
// subpanel links with it; another panel's stay.
TEST_F(RemoteEventsTest, DisposingAPanelHeapDropsItsHeldMessagesAndSubpanelLinks) {
  RecordingConnection conn;
  ObjHeap doomed = paneltest::NewPanelHeap();
  for (ObjHeap h : {doomed, heap_}) {
    ConnMessage msg;
    ConnNewMessage(&conn, &msg, kOpRemoteEvent, 0, 0);
    // Each message needs a block of its own, since a dropped record frees the one it holds. A
    // shared block would be freed twice.
    msg.Set<uInt32>(kBodyFlatEvent, uInt32(uintptr_t(DSNewPClr(8))));  // owned by the record
    msg.Set<int32>(kBodyFlatSize, 8);
    QueueRemoteMsg(h, msg);
  }
  SubPanelSetInsertedHeap(heap_, 0x100, doomed);
  DisposePanelHeap(doomed);
  EXPECT_EQ(QueuedRemoteMsgCount(doomed), 0);
  EXPECT_EQ(QueuedRemoteMsgCount(heap_), 1);
  // The link is stored under the surviving host, with the disposed heap as the inserted one.
  // Disposal must therefore search the links of other panels too, or the host would keep a
  // dangling heap.
  EXPECT_EQ(SubPanelInsertedHeap(heap_, 0x100), nullptr);
}

}  // namespace
