// The outcome of a filter event of a remote panel: the server's handlers
// change or discard it, the server sends it back (op 53) instead of
// performing its action, and the client performs the action with the
// server's values, or drops it.
#include <string>
#include <vector>

#include "tests/exec/events/event_remote_fixture.h"
#include "fixtures/flat_builder.h"
#include "tests/support/posted_calls.h"
#include "zr/event_filter.h"
#include "zr/events.h"
#include "zr/window_ops.h"

namespace {

using remotetest::RecordingConnection;
using remotetest::Sent;

std::vector<WEventRec> gWindowGot;
int32 EventRemoteFilterRecordEvent(WEventRec *e, intptr_t) {
  gWindowGot.push_back(*e);
  return 0;
}

// A Key Down? of the panel as a client sends it: the header words in
// order, then character, key value, two words, the seven modifier bytes
// and the count. The client numbered it 7.
flat::Bytes FlatKeyDown(int16 character, int32 seq) {
  flat::Builder b;
  b.I32(0).I32(0).I32(0).I32(kEvLevelPanel).I32(0).I32(0).I32(seq).I32(kEvSrcUI).U32(kEvTypeKeyDown_).U32(0).I32(0);
  return b.U16(uint16_t(character)).U16(0).U16(0).Raw({0, 0, 0, 0, 0, 0, 0}).I32(0).Done();
}
int32 BigEndianAt(const std::vector<uInt8> &b, size_t at) {
  return int32(uInt32(b[at]) << 24 | uInt32(b[at + 1]) << 16 | uInt32(b[at + 2]) << 8 | b[at + 3]);
}
int16 CharacterOf(const std::vector<uInt8> &flat) { return int16(flat[44] << 8 | flat[45]); }

class RemoteFilterTest : public remotetest::RemoteEventTest {
 protected:
  void SetUp() override {
    RemoteEventTest::SetUp();
    ASSERT_EQ(WEventQueueInit(1), kErrNone);
    ASSERT_EQ(WInitWindowSystem(), kErrNone);
    const Rect r = {0, 0, 100, 100};
    window_ = WCreate(kWStyleDocument, nullptr, EventRemoteFilterRecordEvent, &r, 0, false, 0);
    ASSERT_NE(window_, 0);
    vi_.vi()->panelWindow = window_;
    gWindowGot.clear();
  }
  void TearDown() override {
    (void)RunPostedCalls();
    WTermWindowSystem();
    EXPECT_EQ(WEventQueueInit(0), kErrNone);
    vi_.vi()->panelWindow = 0;
    RemoteEventTest::TearDown();
  }
  static std::vector<WEventRec> WindowGot(int32 kind) {
    std::vector<WEventRec> out;
    for (const WEventRec &e : gWindowGot)
      if (e.kind == kind) out.push_back(e);
    return out;
  }
  ConnMessage Message(RemoteConnection *conn, int32 op, uInt32 type, int32 size, int32 discard) {
    ConnMessage msg;
    ConnNewMessage(conn, &msg, op, 0x61, 0x62);
    msg.Set<int16>(kBodySlot, int16(EventOracle::PanelSlot(heap_)));
    msg.Set<uInt32>(kBodyType, type);
    msg.Set<int32>(kBodyLevel, kEvLevelPanel);
    msg.Set<int32>(kBodyFlatSize, size);
    msg.Set<int32>(kBodyDiscard, discard);
    return msg;
  }

  WindHandle window_ = 0;
};

// On the server the last handler's values go back to the client with the
// client's own number for the event; nothing is performed here and the
// queue moves on.
TEST_F(RemoteFilterTest, TheServerSendsTheOutcomeBackInsteadOfActing) {
  for (int32 discard : {0, 1}) {
    SCOPED_TRACE(discard);
    gWindowGot.clear();
    RecordingConnection conn;
    ServeTo(&conn);
    conn.SetReference(0x4343);
    const int32 q = NewQueue();
    ASSERT_EQ(EventOracle::RegisterEvent(q, kEvSrcUI, kEvTypeKeyDown_, kEvLevelPanel, 1, heap_, 0, 0), 0);
    conn.sent.clear();  // the op 51 of the registration

    const flat::Bytes flat = FlatKeyDown('a', 7);
    const int32 n = int32(flat.size());
    const std::string dispatchText = CaptureDebugOutput([&] {
      ASSERT_EQ(ConnReceiveEventOp(&conn, heap_, Message(&conn, kOpRemoteEvent, kEvTypeKeyDown_, n, 0), flat.data(), n),
                kErrNone);
    });
    EXPECT_EQ(dispatchText.find("No filter event for data"), std::string::npos) << "the client keeps the data";
    auto *rec = reinterpret_cast<KeyEventRec *>(EventOracle::GetFrontEvent(q));
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->hdr.m_seq, 7);
    rec->character = 'z';
    EventOracle::DoneProcessingEvent(q, discard, nullptr);
    EXPECT_TRUE(conn.sent.empty()) << "the outcome goes from the user-interface thread";
    const std::string text = CaptureDebugOutput([] { (void)RunPostedCalls(); });
    EXPECT_EQ(text.find("No Matching event found"), std::string::npos) << text;

    ASSERT_EQ(conn.sent.size(), 2u);
    const Sent &outcome = conn.sent[0];
    EXPECT_EQ(outcome.op(), kOpRemoteFilterOutcome);
    EXPECT_EQ(outcome.msg.Get<uInt32>(kBodyType), kEvTypeKeyDown_);
    EXPECT_EQ(outcome.msg.Get<int32>(kBodyDiscard), discard);
    ASSERT_EQ(int32(outcome.data.size()), n);
    EXPECT_EQ(CharacterOf(outcome.data), 'z') << "as the handler left it";
    EXPECT_EQ(BigEndianAt(outcome.data, 24), 7) << "the client's number";
    EXPECT_EQ(BigEndianAt(outcome.data, 8), 0x4343) << "the connection's reference";
    // The handler's panel lock ends there too, after the outcome.
    EXPECT_EQ(conn.sent[1].op(), kOpRemotePanelUnlocked);
    EXPECT_EQ(Queued(q), 0);
    EXPECT_TRUE(gWindowGot.empty()) << "no action on the server";
    EventOracle::DestroyQueue(q, 1);
    (void)vi_.vi()->panelObservers.RemoveAt(0);
  }
}

// On the client the key waits for the server; the outcome performs it
// with the server's character, or drops it, and the panel's input
// resumes only with the server's op 54.
TEST_F(RemoteFilterTest, TheClientActsOnTheOutcomeWithTheServersValues) {
  RecordingConnection conn;
  MakeRemoteCopy(&conn);
  ConnMessage reg = Message(&conn, kOpRemoteRegister, kEvTypeKeyDown_, 0, 0);
  reg.Set<int16>(kBodySlot, 9);
  reg.Set<int32>(kBodyPanelLock, 1);
  ASSERT_EQ(ConnReceiveEventOp(&conn, heap_, reg, nullptr, 0), kErrNone);
  const int32 slot = EventOracle::PanelSlot(heap_);
  ASSERT_NE(slot, 0);

  struct Row {
    int32 discard;
    size_t keysTyped;
  } rows[] = {{0, 1}, {1, 0}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.discard);
    gWindowGot.clear();
    conn.sent.clear();
    WEventRec typed{};
    typed.kind = kEvtKeyDown;
    typed.SetI16(kKeyEvChar, 'a');
    ASSERT_EQ(PushKeyData(heap_, &typed, 0), 0);
    KeyEventRec k{};
    InitEventRec(&k.hdr, heap_, 0, kEvSrcUI, kEvTypeKeyDown_, kEvLevelPanel);
    k.character = 'a';
    EXPECT_EQ(EventOracle::DispatchEvent(EventRef::Adopt(new KeyEvent(k)), slot, -1), 0);
    ASSERT_EQ(conn.sent.size(), 1u);
    ASSERT_EQ(conn.sent[0].op(), kOpRemoteEvent);
    EXPECT_EQ(PanelEventLocks(vi_.vi()), 1);

    // The server's handler typed 'c' instead.
    std::vector<uInt8> back = conn.sent[0].data;
    back[44] = 0;
    back[45] = 'c';
    const int32 n = int32(back.size());
    ASSERT_EQ(ConnReceiveEventOp(&conn, heap_, Message(&conn, kOpRemoteFilterOutcome, kEvTypeKeyDown_, n, r.discard),
                                 back.data(), n),
              kErrNone);
    const std::vector<WEventRec> keys = WindowGot(kEvtKeyDownAfterPanel);
    ASSERT_EQ(keys.size(), r.keysTyped);
    if (!keys.empty()) {
      EXPECT_EQ(keys[0].GetI16(kKeyEvChar), 'c');
    }
    EXPECT_EQ(FilterDataCount(), 0) << "the data are used once";
    EXPECT_EQ(PanelEventLocks(vi_.vi()), 1) << "the server still holds the panel";
    EXPECT_TRUE(WindowGot(kEvtUnlockPanel).empty());

    ConnMessage unlock;
    ConnNewMessage(&conn, &unlock, kOpRemotePanelUnlocked, 0x61, 0x62);
    ASSERT_EQ(ConnReceiveEventOp(&conn, heap_, unlock, nullptr, 0), kErrNone);
    (void)RunPostedCalls();
    EXPECT_EQ(PanelEventLocks(vi_.vi()), 0);
    EXPECT_EQ(WindowGot(kEvtUnlockPanel).size(), 1u);
  }
}

// What a server may send malformed as an outcome: refused whole with 74,
// the client's data stay and nothing is performed.
TEST_F(RemoteFilterTest, MalformedOutcomesAreRefusedWhole) {
  RecordingConnection conn;
  MakeRemoteCopy(&conn);
  WEventRec typed{};
  typed.kind = kEvtKeyDown;
  ASSERT_EQ(PushKeyData(heap_, &typed, 0), 0);
  SetFilterSequence(heap_, 7);
  const flat::Bytes key = FlatKeyDown('c', 7);
  const int32 n = int32(key.size());
  flat::Bytes notify = key;
  notify[32] &= 0x7F;  // the type's filter bit
  struct Row {
    const char *what;
    ConnMessage msg;
    const flat::Bytes *bytes;
    int32 arrived;
  } rows[] = {
      {"a notify type", Message(&conn, kOpRemoteFilterOutcome, kEvTypeKeyDown, n, 0), &notify, n},
      {"no flat event", Message(&conn, kOpRemoteFilterOutcome, kEvTypeKeyDown_, 0, 0), nullptr, 0},
      {"a size word larger than what arrived", Message(&conn, kOpRemoteFilterOutcome, kEvTypeKeyDown_, n + 1, 0),
       &key, n},
      {"a negative size word", Message(&conn, kOpRemoteFilterOutcome, kEvTypeKeyDown_, -n, 0), &key, n},
      {"a flat event one byte short", Message(&conn, kOpRemoteFilterOutcome, kEvTypeKeyDown_, n - 1, 0), &key, n - 1},
      {"a type the flat event does not have", Message(&conn, kOpRemoteFilterOutcome, kEvTypeKeyRepeat_, n, 0), &key,
       n},
  };
  for (Row &r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(ConnReceiveEventOp(&conn, heap_, r.msg, r.bytes ? r.bytes->data() : nullptr, r.arrived), kErrBadData);
    EXPECT_EQ(FilterDataCount(), 1);
    EXPECT_TRUE(gWindowGot.empty());
  }
  ConnMessage source = Message(&conn, kOpRemoteFilterOutcome, kEvTypeKeyDown_, n, 0);
  source.Set<int32>(kBodySource, kEvSrcAutomation);
  EXPECT_EQ(ConnReceiveEventOp(&conn, heap_, source, key.data(), n), kErrBadData);
  // The well-formed outcome is performed.
  EXPECT_EQ(ConnReceiveEventOp(&conn, heap_, Message(&conn, kOpRemoteFilterOutcome, kEvTypeKeyDown_, n, 0), key.data(), n),
            kErrNone);
  EXPECT_EQ(FilterDataCount(), 0);
  EXPECT_EQ(WindowGot(kEvtKeyDownAfterPanel).size(), 1u);
}

}  // namespace
