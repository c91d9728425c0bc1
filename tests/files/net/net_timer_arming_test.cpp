// Operations whose time-out cannot be armed. Each of the five that wait
// with a time-out (connect, accept wait, stream read, stream write,
// datagram read) must fail at once with the error that kept its timer off,
// rather than stay pending with nothing to end it: nothing is left queued,
// no callback ever runs, and the connection goes on working (a connect's
// half-made connection is closed). The timer is kept off by spoiling the
// block the operation is timed with: without a handler, and no memory to
// make one, arming answers 2; with a handler the occurrence layer no
// longer knows, it answers the layer's 1; with an occurrence the layer no
// longer knows, whose handler the layer then runs at once on the arming
// thread (which holds the rights lock), it answers the layer's 69.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "files/net/net_internal.h"
#include "manager/memory/memory_fault.h"
#include "tests/files/net/net_fixture.h"

namespace {
enum class Spoil { kNoHandler, kDeadHandler, kDeadOccurrence };

MgErr SpoiledError(Spoil how) {
  switch (how) {
    case Spoil::kNoHandler:
      return kErrMemFull;
    case Spoil::kDeadHandler:
      return kErrArg;
    case Spoil::kDeadOccurrence:
      break;
  }
  return kErrOccurGone;
}

const char *SpoilName(Spoil how) {
  switch (how) {
    case Spoil::kNoHandler:
      return "WithoutHandler";
    case Spoil::kDeadHandler:
      return "WithDeadHandler";
    case Spoil::kDeadOccurrence:
      break;
  }
  return "WithDeadOccurrence";
}

// Spoils the block's handler while it lives, then gives it back its own;
// or deallocates the block's occurrence, which the block must mend by
// itself.
class SpoiledHandler {
 public:
  SpoiledHandler(NCParamBlock *pb, Spoil how) : pb_(pb), how_(how) {
    if (how == Spoil::kDeadOccurrence) {
      EXPECT_EQ(DeallocOccur(pb->occ), kErrNone);
      return;
    }
    OccurHdlr spoiled = 0;
    if (how == Spoil::kDeadHandler) {
      spoiled = AllocOccurHdlr(0, NCParamBlockCallback, nullptr);
      EXPECT_NE(spoiled, 0u);
      EXPECT_EQ(DeallocOccurHdlr(spoiled), kErrNone);
    }
    ThMutexLock rights(gNC.rights);
    ThMutexLock freeList(gNC.freeList);
    own_ = pb_->hdlr;
    pb_->hdlr = spoiled;
  }
  ~SpoiledHandler() {
    if (how_ == Spoil::kDeadOccurrence) return;
    ThMutexLock rights(gNC.rights);
    ThMutexLock freeList(gNC.freeList);
    pb_->hdlr = own_;
  }
  SpoiledHandler(const SpoiledHandler &) = delete;
  SpoiledHandler &operator=(const SpoiledHandler &) = delete;

 private:
  NCParamBlock *pb_;
  Spoil how_;
  OccurHdlr own_ = 0;
};

bool OnFreeList(const NCParamBlock *pb) {
  ThMutexLock lock(gNC.freeList);
  for (const NCParamBlock *free = gNC.freeBlocks; free; free = free->link)
    if (free == pb) return true;
  return false;
}

int32 LiveConnections() {
  ThMutexLock lock(gNC.rights);
  int32 count = 0;
  EXPECT_EQ(MCJarSize(gNC.conns, &count), kErrNone);
  return count;
}

// What a start answered: its error, and the connection id or byte count
// it handed back.
struct Started {
  MgErr err;
  int32 out;
};
}  // namespace

class NetTimerArmingTest;

struct TimedOperation {
  const char *name;
  // The block the next start is timed with.
  NCParamBlock *(NetTimerArmingTest::*block)();
  Started (NetTimerArmingTest::*start)(int32 timeout);
  int32 what;           // the event it completes as
  bool ownBlock;        // the block stays with the connection (a listener's)
  bool sendsFirst;      // bytes went before the operation had to wait
  int32 retryTimeout;   // the start that follows, with the handler back
  MgErr retryEnd;       // and how it ends, through its callback
};

class NetTimerArmingTest : public NetTest,
                           public ::testing::WithParamInterface<std::tuple<TimedOperation, Spoil>> {
 public:
  void SetUp() override {
    Pair(1, &client_, &server_);
    listener_ = Listen(1, &port_);
    const NCAddr local = Loopback(0);
    ASSERT_EQ(NCConnectAddr(&local, nullptr, NetEvents::Callback, &events_, -1, &datagram_, 1), kErrNone);
    Track(datagram_);
    // Connects go to a plain socket that listens, whose kernel finishes
    // the handshakes: the layer gets no record for their other ends.
    peer_ = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(peer_, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    ASSERT_EQ(bind(peer_, reinterpret_cast<sockaddr *>(&a), size), 0);
    ASSERT_EQ(listen(peer_, 4), 0);
    ASSERT_EQ(getsockname(peer_, reinterpret_cast<sockaddr *>(&a), &size), 0);
    peerPort_ = ntohs(a.sin_port);
  }
  void TearDown() override {
    NetTest::TearDown();
    if (peer_ >= 0) close(peer_);
  }

  // The steps of the table's rows, public for the table.
  // The first block on the free list, which the next operation takes.
  NCParamBlock *NextFreeBlock() {
    ThMutexLock lock(gNC.rights);
    NCParamBlock *pb = nullptr;
    EXPECT_EQ(NCNewParamBlock(nullptr, -1, &pb), kErrNone);
    NCReleaseParamBlock(pb);
    return pb;
  }
  NCParamBlock *ListenBlock() {
    ThMutexLock lock(gNC.rights);
    return NCFindConn(listener_)->pbRead;
  }

  Started Connect(int32 timeout) {
    const NCAddr remote = Loopback(peerPort_);
    NCConnID id = 0;
    const MgErr err = NCConnectAddr(nullptr, &remote, NetEvents::Callback, &events_, timeout, &id, 1);
    if (id) Track(id);
    return {err, int32(id)};
  }
  Started WaitOnListen(int32 timeout) {
    NCConnID got = 0;
    return {NCWaitOnListen(listener_, timeout, NetEvents::Callback, &events_, &got, nullptr), int32(got)};
  }
  Started ReadStream(int32 timeout) {
    int32 count = int32(sizeof buffer_);
    return {NCReadConn(client_, buffer_, &count, timeout, NetEvents::Callback, &events_, kNCReadBuffered), count};
  }
  Started WriteStream(int32 timeout) {
    // More than the socket buffers hold: the write has to wait for room.
    int32 count = int32(big_.size());
    return {NCWriteConn(client_, big_.data(), &count, timeout, NetEvents::Callback, &events_), count};
  }
  Started ReadDatagram(int32 timeout) {
    int32 count = int32(sizeof buffer_);
    NCAddr from{};
    return {NCReadFrom(datagram_, buffer_, &count, timeout, NetEvents::Callback, &events_, &from), count};
  }

  NCConnID client_ = 0, server_ = 0, listener_ = 0, datagram_ = 0;
  uInt16 port_ = 0;
  int peer_ = -1;
  uInt16 peerPort_ = 0;
  char buffer_[16] = {};
  const std::string big_ = std::string(8 << 20, 'w');
};

TEST_P(NetTimerArmingTest, AStartThatCannotBeTimedFailsAndLeavesNothingPending) {
  const TimedOperation &op = std::get<0>(GetParam());
  const Spoil how = std::get<1>(GetParam());
  const int32 connections = LiveConnections();
  NCParamBlock *pb = (this->*op.block)();
  {
    SpoiledHandler spoiled(pb, how);
    // A block without a handler makes one when it is timed: here the
    // memory for it is refused.
    if (how == Spoil::kNoHandler) MemFaultArm(1, 1 << 30);
    const Started started = (this->*op.start)(50);
    if (how == Spoil::kNoHandler) {
      EXPECT_TRUE(MemFaultDisarm());
    }
    EXPECT_EQ(started.err, SpoiledError(how));
    if (op.sendsFirst) {
      EXPECT_GT(started.out, 0);  // what went is told
    } else {
      EXPECT_EQ(started.out, 0);
    }
    EXPECT_FALSE(pb->timerArmed);
    EXPECT_EQ(pb->callback, nullptr);
    if (!op.ownBlock) {
      EXPECT_TRUE(OnFreeList(pb));
    }
  }
  // Well past the time-out nothing has called back, and no connection was
  // left behind (a failed connect closes the one it made).
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
  ASSERT_TRUE(PumpUntil([&] { return std::chrono::steady_clock::now() > until; }));
  EXPECT_EQ(events_.Count(), 0u);
  EXPECT_EQ(LiveConnections(), connections);
  // The connection takes the same operation again, which is not refused
  // as one already pending, and ends through its callback as it should.
  ASSERT_EQ((this->*op.start)(op.retryTimeout).err, kNCErrPending);
  ASSERT_TRUE(PumpUntil([&] { return events_.Count() == 1; }));
  EXPECT_EQ(events_.At(0).event.what, op.what);
  EXPECT_EQ(events_.At(0).event.err, op.retryEnd);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, NetTimerArmingTest,
    ::testing::Combine(
        ::testing::Values(
            TimedOperation{"Connect", &NetTimerArmingTest::NextFreeBlock, &NetTimerArmingTest::Connect, kNCEvtConnect,
                           false, false, 5000, kErrNone},
            TimedOperation{"WaitOnListen", &NetTimerArmingTest::ListenBlock, &NetTimerArmingTest::WaitOnListen,
                           kNCEvtAccept, true, false, 30, kNCErrTimedOut},
            TimedOperation{"ReadStream", &NetTimerArmingTest::NextFreeBlock, &NetTimerArmingTest::ReadStream,
                           kNCEvtRead, false, false, 30, kNCErrTimedOut},
            TimedOperation{"WriteStream", &NetTimerArmingTest::NextFreeBlock, &NetTimerArmingTest::WriteStream,
                           kNCEvtWrite, false, true, 30, kNCErrTimedOut},
            TimedOperation{"ReadDatagram", &NetTimerArmingTest::NextFreeBlock, &NetTimerArmingTest::ReadDatagram,
                           kNCEvtReadFrom, false, false, 30, kNCErrTimedOut}),
        ::testing::Values(Spoil::kNoHandler, Spoil::kDeadHandler, Spoil::kDeadOccurrence)),
    [](const ::testing::TestParamInfo<std::tuple<TimedOperation, Spoil>> &info) {
      return std::string(std::get<0>(info.param).name) + SpoilName(std::get<1>(info.param));
    });

// A read that ends after its time-out fired, but before the time-out's
// handler ran, leaves its block able to time the next operation, also when
// memory is short as it ends: ending it must make nothing for the block,
// or the block would be left unable to arm a time-out ever after.
class NetLateEndTest : public NetTest {};

TEST_F(NetLateEndTest, ABlockTimesTheNextReadAfterAReadEndedPastItsTimeOutWithMemoryShort) {
  NCConnID client = 0, server = 0, other = 0, otherServer = 0;
  Pair(1, &client, &server);
  Pair(1, &other, &otherServer);
  char buffer[16];
  int32 count = int32(sizeof buffer);
  ASSERT_EQ(NCReadConn(client, buffer, &count, 20, NetEvents::Callback, &events_, kNCReadBuffered), kNCErrPending);
  // The time-out's handler runs when this thread services its occurrences:
  // once the timer has queued it, the read ends by a close, made with
  // every allocation refused.
  const int32 list = ThThreadGetIndex(nullptr);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!OccurPendingFor(list) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(OccurPendingFor(list));
  MemFaultArm(1, 1 << 30);
  const MgErr closed = NCClose(client);
  (void)MemFaultDisarm();
  EXPECT_EQ(closed, kErrNone);
  EXPECT_EQ(ServiceMyOccurrences(), kErrNone);
  ASSERT_EQ(events_.Count(), 1u);
  EXPECT_EQ(events_.At(0).event.what, kNCEvtRead);
  EXPECT_EQ(events_.At(0).event.err, kNCErrClosed);
  // The next timed read, on another connection, takes the same block and
  // times out through its callback.
  count = int32(sizeof buffer);
  ASSERT_EQ(NCReadConn(other, buffer, &count, 20, NetEvents::Callback, &events_, kNCReadBuffered), kNCErrPending);
  ASSERT_TRUE(PumpUntil([&] { return events_.Count() == 2; }));
  EXPECT_EQ(events_.At(1).event.what, kNCEvtRead);
  EXPECT_EQ(events_.At(1).event.err, kNCErrTimedOut);
  EXPECT_EQ(events_.At(1).conn, other);
}
