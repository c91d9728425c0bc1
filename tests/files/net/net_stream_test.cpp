// Stream connections on loopback: the read modes and what each keeps for
// the next read, pending reads and their completions, close and peer-close
// behaviour, and the threads callbacks run on.
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "files/net/net_internal.h"
#include "tests/files/net/net_fixture.h"
#include "zr/app.h"
#include "zr/config.h"

namespace {
struct ReadResult {
  MgErr err;
  std::string bytes;
};

ReadResult Read(NCConnID id, int32 request, int32 mode, int32 timeout = 0) {
  std::string buffer(size_t(request), '\0');
  int32 count = request;
  const MgErr err = NCReadConn(id, buffer.data(), &count, timeout, NetEvents::Callback, nullptr, mode);
  buffer.resize(size_t(count));
  return {err, buffer};
}
}  // namespace

class NetStreamTest : public NetTest {
 protected:
  void SetUp() override { Pair(1, &client_, &server_); }
  NCConnID client_ = 0, server_ = 0;
};

// Partial data under each mode with time-out 0: what is handed out at once
// and what stays behind for the next read.
TEST_F(NetStreamTest, ReadModesWithPartialData) {
  struct Case {
    int32 mode;
    MgErr err;
    const char *got;   // handed out by the 10-byte read
    const char *left;  // what a following read finds
  } cases[] = {
      {kNCReadStandard, kNCErrTimedOut, "abcd", ""},
      {kNCReadBuffered, kNCErrTimedOut, "", "abcd"},
      {kNCReadCRLF, kNCErrTimedOut, "", "abcd"},
      {kNCReadImmediate, 0, "abcd", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.mode);
    Send(client_, "abcd");
    WaitReadable(server_);
    const ReadResult r = Read(server_, 10, c.mode);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.bytes, c.got);
    if (*c.left) {
      // The kept bytes come back whole from the read-ahead buffer.
      const ReadResult again = Read(server_, 4, kNCReadBuffered);
      EXPECT_EQ(again.err, 0);
      EXPECT_EQ(again.bytes, c.left);
    }
    EXPECT_EQ(Read(server_, 10, kNCReadImmediate).err, kNCErrTimedOut);  // nothing left over
  }
}

TEST_F(NetStreamTest, CRLFReadStopsAfterTheLineAndKeepsTheRest) {
  Send(client_, "a\r\nb");
  WaitReadable(server_);
  ReadResult r = Read(server_, 100, kNCReadCRLF);
  EXPECT_EQ(r.err, 0);
  EXPECT_EQ(r.bytes, "a\r\n");
  r = Read(server_, 100, kNCReadImmediate);
  EXPECT_EQ(r.err, 0);
  EXPECT_EQ(r.bytes, "b");
}

// A CR at the end of what arrived and its LF in the next packet still end
// the line; two lines in one packet come out one at a time.
TEST_F(NetStreamTest, CRLFSplitAcrossPackets) {
  Send(client_, "xy\r");
  WaitReadable(server_);
  EXPECT_EQ(Read(server_, 100, kNCReadCRLF).err, kNCErrTimedOut);
  Send(client_, "\nz1\r\nz2\r\n");
  WaitReadable(server_);
  ReadResult r = Read(server_, 100, kNCReadCRLF);
  EXPECT_EQ(r.err, 0);
  EXPECT_EQ(r.bytes, "xy\r\n");
  EXPECT_EQ(Read(server_, 100, kNCReadCRLF).bytes, "z1\r\n");
  EXPECT_EQ(Read(server_, 100, kNCReadCRLF).bytes, "z2\r\n");
  // A line longer than the request fills the request.
  Send(client_, "long line\r\n");
  WaitReadable(server_);
  r = Read(server_, 4, kNCReadCRLF);
  EXPECT_EQ(r.err, 0);
  EXPECT_EQ(r.bytes, "long");
}

// Lines that arrive together, read in pieces of every mode: each byte comes
// out once and in order, whether a read takes it from the socket or from
// what earlier reads kept, also across reads that time out and give back
// what they took.
TEST_F(NetStreamTest, KeptBytesComeOutOnceAndInOrder) {
  std::string payload;
  for (int i = 0; i < 120; ++i) payload += "line " + std::to_string(i * 37) + "\r\n";
  Send(client_, payload);
  WaitReadable(server_);
  std::string out;
  const auto take = [&](int32 request, int32 mode, MgErr err) {
    const ReadResult r = Read(server_, request, mode);
    EXPECT_EQ(r.err, err) << "after " << out.size() << " bytes";
    out += r.bytes;
    return r.bytes;
  };
  // The first line comes from the socket; all the rest is kept.
  EXPECT_EQ(take(int32(payload.size()) + 100, kNCReadCRLF, 0), "line 0\r\n");
  // Lines from what is kept, past the point where more were handed out
  // than are left.
  for (int i = 1; i < 80; ++i) EXPECT_EQ(take(4096, kNCReadCRLF, 0), "line " + std::to_string(i * 37) + "\r\n");
  // Asking for more than is left: nothing now, and all of it later.
  EXPECT_EQ(take(int32(payload.size()), kNCReadBuffered, kNCErrTimedOut), "");
  EXPECT_EQ(take(3, kNCReadCRLF, 0), "lin");
  EXPECT_EQ(take(5, kNCReadImmediate, 0), "e 296");
  EXPECT_EQ(take(4, kNCReadBuffered, 0), "0\r\nl");
  while (out.size() < payload.size() && !take(4096, kNCReadCRLF, 0).empty()) {
  }
  EXPECT_EQ(out, payload);
  EXPECT_EQ(Read(server_, 10, kNCReadImmediate).err, kNCErrTimedOut);  // nothing left over
}

TEST_F(NetStreamTest, PeerClosedGives66) {
  ASSERT_EQ(NCClose(client_), 0);
  WaitReadable(server_);
  EXPECT_EQ(Read(server_, 10, kNCReadStandard).err, kNCErrClosed);
  EXPECT_EQ(NCIsConnID(client_), 0);
  EXPECT_EQ(Read(client_, 10, kNCReadStandard).err, kErrArg);  // the id is gone
}

// A pending read completes on the network thread when the bytes come;
// while it is pending a second read is refused; the progress is visible.
TEST_F(NetStreamTest, PendingReadCompletesOnTheNetworkThread) {
  char buffer[6];
  int32 count = 6;
  ASSERT_EQ(NCReadConn(server_, buffer, &count, -1, NetEvents::Callback, &events_, kNCReadBuffered), kNCErrPending);
  int32 second = 1;
  EXPECT_EQ(NCReadConn(server_, buffer, &second, 0, NetEvents::Callback, &events_, kNCReadStandard), kNCErrBusy);
  int32 done = -1, requested = -1;
  EXPECT_EQ(NCReadProgress(server_, &done, &requested), 0);
  EXPECT_EQ(requested, 6);
  Send(client_, "abc");
  Send(client_, "def");
  ASSERT_TRUE(PumpUntil([&] { return events_.Count() == 1; }));
  const NetEvents::Seen s = events_.At(0);
  EXPECT_EQ(s.event.what, kNCEvtRead);
  EXPECT_EQ(s.event.err, 0);
  EXPECT_EQ(s.event.io.done, 6);
  EXPECT_EQ(s.conn, server_);
  EXPECT_EQ(std::string(buffer, 6), "abcdef");
  EXPECT_NE(s.thread, std::this_thread::get_id());
  EXPECT_EQ(NCReadProgress(server_, &done, &requested), kErrArg);  // none pending now
}

TEST_F(NetStreamTest, ClosingCompletesAPendingReadWith66) {
  char buffer[4];
  int32 count = 4;
  ASSERT_EQ(NCReadConn(server_, buffer, &count, -1, NetEvents::Callback, &events_, kNCReadStandard), kNCErrPending);
  ASSERT_EQ(NCClose(server_), 0);
  ASSERT_EQ(events_.Count(), 1u);  // delivered by the close itself
  EXPECT_EQ(events_.At(0).event.what, kNCEvtRead);
  EXPECT_EQ(events_.At(0).event.err, kNCErrClosed);
}

// A time-out fires on the thread that queued the read; a buffered read
// that timed out keeps what it got for the next read.
TEST_F(NetStreamTest, TimedOutBufferedReadKeepsItsBytes) {
  char buffer[10];
  int32 count = 10;
  ASSERT_EQ(NCReadConn(server_, buffer, &count, 50, NetEvents::Callback, &events_, kNCReadBuffered), kNCErrPending);
  Send(client_, "1234");
  ASSERT_TRUE(PumpUntil([&] { return events_.Count() == 1; }));
  const NetEvents::Seen s = events_.At(0);
  EXPECT_EQ(s.event.err, kNCErrTimedOut);
  EXPECT_EQ(s.event.io.done, 0);
  EXPECT_EQ(s.thread, std::this_thread::get_id());
  const ReadResult r = Read(server_, 4, kNCReadBuffered);
  EXPECT_EQ(r.err, 0);
  EXPECT_EQ(r.bytes, "1234");
}

TEST_F(NetStreamTest, WritingToAClosedPeerGivesAnErrorNotASignal) {
  ASSERT_EQ(NCClose(server_), 0);
  const std::string block(4096, 'x');
  MgErr err = 0;
  for (int i = 0; i < 100 && err == 0; ++i) {
    int32 count = int32(block.size());
    err = NCWriteConn(client_, block.data(), &count, 0, NetEvents::Callback, &events_);
  }
  EXPECT_EQ(err, kNCErrClosed);
}

TEST_F(NetStreamTest, WriteThatBlocksCompletesWhenThePeerReads) {
  std::string big(8 << 20, 'w');
  int32 count = int32(big.size());
  const MgErr err = NCWriteConn(client_, big.data(), &count, -1, NetEvents::Callback, &events_);
  ASSERT_EQ(err, kNCErrPending);
  int32 again = 1;
  EXPECT_EQ(NCWriteConn(client_, "x", &again, -1, NetEvents::Callback, &events_), kNCErrBusy);
  std::string sink(1 << 16, '\0');
  size_t received = 0;
  while (received < big.size()) {
    WaitReadable(server_);
    int32 n = int32(sink.size());
    ASSERT_EQ(NCReadConn(server_, sink.data(), &n, 0, NetEvents::Callback, nullptr, kNCReadImmediate), 0);
    received += size_t(n);
  }
  ASSERT_TRUE(PumpUntil([&] { return events_.Count() == 1; }));
  EXPECT_EQ(events_.At(0).event.what, kNCEvtWrite);
  EXPECT_EQ(events_.At(0).event.err, 0);
  EXPECT_EQ(events_.At(0).event.io.done, int32(big.size()));
}

// A write that waits for room its peer never makes ends with 56 when its
// time is up, telling how many bytes went, on the thread that queued it;
// the connection then takes the next write. Guards the time-out of a write
// whose first try filled the send buffer: its block is made only then.
TEST_F(NetStreamTest, WriteThatWaitsTimesOutWithWhatWent) {
  const std::string big(8 << 20, 'w');
  int32 count = int32(big.size());
  ASSERT_EQ(NCWriteConn(client_, big.data(), &count, 50, NetEvents::Callback, &events_), kNCErrPending);
  ASSERT_TRUE(PumpUntil([&] { return events_.Count() == 1; }));
  const NetEvents::Seen s = events_.At(0);
  EXPECT_EQ(s.event.what, kNCEvtWrite);
  EXPECT_EQ(s.event.err, kNCErrTimedOut);
  EXPECT_GT(s.event.io.done, 0);
  EXPECT_LT(s.event.io.done, int32(big.size()));
  EXPECT_EQ(s.thread, std::this_thread::get_id());
  // The send buffer is still full: the next write waits, and times out too.
  count = int32(big.size());
  ASSERT_EQ(NCWriteConn(client_, big.data(), &count, 50, NetEvents::Callback, &events_), kNCErrPending);
  ASSERT_TRUE(PumpUntil([&] { return events_.Count() == 2; }));
  EXPECT_EQ(events_.At(1).event.err, kNCErrTimedOut);
}

// Without the callback-thread flag, events reach the callbacks through
// the poll handler on the thread that started the layer.
TEST_F(NetTest, CallbacksOfOrdinaryConnectionsRunOnThePollThread) {
  NCConnID client = 0, server = 0;
  Pair(0, &client, &server);
  char buffer[3];
  int32 count = 3;
  ASSERT_EQ(NCReadConn(server, buffer, &count, -1, NetEvents::Callback, &events_, kNCReadBuffered), kNCErrPending);
  Send(client, "xyz");
  ASSERT_TRUE(PumpUntil([&] { return events_.Count() == 1; }));
  EXPECT_EQ(events_.At(0).event.err, 0);
  EXPECT_EQ(events_.At(0).thread, std::this_thread::get_id());
}

// Unread bytes on one connection and a pending read on another: nothing
// may spin while they wait.
TEST_F(NetTest, IdleConnectionsUseNoProcessorTime) {
  NCConnID a = 0, b = 0, c = 0, d = 0;
  Pair(1, &a, &b);
  Pair(0, &c, &d);
  Send(a, "unread");
  Send(c, "unread");
  char buffer[4];
  int32 count = 4;
  ASSERT_EQ(NCReadConn(a, buffer, &count, -1, NetEvents::Callback, &events_, kNCReadStandard), kNCErrPending);
  rusage before, after;
  getrusage(RUSAGE_SELF, &before);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  getrusage(RUSAGE_SELF, &after);
  const auto us = [](const rusage &r) {
    return int64_t(r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000000 + r.ru_utime.tv_usec + r.ru_stime.tv_usec;
  };
  EXPECT_LT(us(after) - us(before), 50000);
}

TEST_F(NetTest, ListenerWaits) {
  uInt16 port = 0;
  const NCConnID listener = Listen(1, &port);
  NCConnID got = 0;
  EXPECT_EQ(NCWaitOnListen(listener, 0, NetEvents::Callback, &events_, &got, nullptr), kNCErrTimedOut);
  EXPECT_EQ(NCWaitOnListen(listener, -1, NetEvents::Callback, &events_, &got, nullptr), kNCErrPending);
  EXPECT_EQ(NCWaitOnListen(listener, -1, NetEvents::Callback, &events_, &got, nullptr), kNCErrAddrInUse);
  EXPECT_EQ(NCWaitOnListen(listener, -1, nullptr, &events_, &got, nullptr), kErrArg);
  EXPECT_EQ(NCWaitOnListen(listener, -2, NetEvents::Callback, &events_, &got, nullptr), kErrArg);
  // A connection completes the armed wait with the peer's address.
  const NCAddr remote = Loopback(port);
  NCConnID client = 0;
  const MgErr err = NCConnectAddr(nullptr, &remote, NetEvents::Callback, &events_, -1, &client, 1);
  ASSERT_TRUE(err == 0 || err == kNCErrPending);
  Track(client);
  ASSERT_TRUE(PumpUntil([&] { return events_.Count() == 1u + (err == kNCErrPending); }));
  bool accepted = false;
  for (size_t i = 0; i < events_.Count(); ++i) {
    const NCEvt e = events_.At(i).event;
    if (e.what != kNCEvtAccept) continue;
    accepted = true;
    EXPECT_EQ(e.err, 0);
    EXPECT_EQ(events_.At(i).conn, listener);
    EXPECT_EQ(e.peer.ip.address, 0x7F000001u);
    EXPECT_NE(e.newConnOrCount, 0u);
    Track(e.newConnOrCount);
  }
  EXPECT_TRUE(accepted);
  // An armed wait ends with 66 when the listener closes.
  ASSERT_EQ(NCWaitOnListen(listener, -1, NetEvents::Callback, &events_, &got, nullptr), kNCErrPending);
  const size_t before = events_.Count();
  ASSERT_EQ(NCClose(listener), 0);
  ASSERT_EQ(events_.Count(), before + 1);
  EXPECT_EQ(events_.At(before).event.err, kNCErrClosed);
}

TEST_F(NetTest, AcceptWaitTimesOut) {
  uInt16 port = 0;
  const NCConnID listener = Listen(1, &port);
  NCConnID got = 0;
  // The listen block serves every wait: the second times out as the first.
  for (size_t wait = 0; wait < 2; ++wait) {
    SCOPED_TRACE(wait);
    ASSERT_EQ(NCWaitOnListen(listener, 30, NetEvents::Callback, &events_, &got, nullptr), kNCErrPending);
    ASSERT_TRUE(PumpUntil([&] { return events_.Count() == wait + 1; }));
    EXPECT_EQ(events_.At(wait).event.what, kNCEvtAccept);
    EXPECT_EQ(events_.At(wait).event.err, kNCErrTimedOut);
  }
}

TEST_F(NetTest, ConnectErrors) {
  // A port nobody listens on: bind a listener, learn its port, close it.
  uInt16 port = 0;
  const NCConnID listener = Listen(1, &port);
  ASSERT_EQ(NCClose(listener), 0);
  const NCAddr remote = Loopback(port);
  NCConnID id = 0;
  MgErr err = NCConnectAddr(nullptr, &remote, NetEvents::Callback, &events_, -1, &id, 1);
  if (err == kNCErrPending) {
    ASSERT_TRUE(PumpUntil([&] { return events_.Count() == 1; }));
    EXPECT_EQ(events_.At(0).event.what, kNCEvtConnect);
    err = events_.At(0).event.err;
    EXPECT_EQ(NCIsConnID(id), 0);  // a failed connect closes its connection
  } else {
    EXPECT_EQ(id, 0u);
  }
  EXPECT_EQ(err, kNCErrRefused);
  NCAddr irda{};
  irda.family = kNCFamilyIrda;
  EXPECT_EQ(NCConnectAddr(nullptr, &irda, NetEvents::Callback, &events_, -1, &id, 1), kNCErrNotSupported);
  EXPECT_EQ(NCConnectAddr(nullptr, &remote, NetEvents::Callback, &events_, -5, &id, 1), kErrArg);
}

TEST_F(NetStreamTest, ArgumentsAndStates) {
  int32 value = 1;
  EXPECT_EQ(NCSetNoDelay(client_, 0, &value), 0);
  EXPECT_EQ(NCSetNoDelay(client_, 1, &value), kErrArg);
  char buffer[1];
  int32 count = 1;
  ASSERT_EQ(NCReadConn(client_, buffer, &count, -1, NetEvents::Callback, &events_, 0), kNCErrPending);
  EXPECT_EQ(NCSetNoDelay(client_, 0, &value), kNCErrBusy);
  count = 1;
  EXPECT_EQ(NCReadConn(server_, buffer, &count, 0, NetEvents::Callback, &events_, 4), kErrArg);  // mode
  EXPECT_EQ(NCReadConn(server_, buffer, &count, -2, NetEvents::Callback, &events_, 0), kErrArg);
  count = 0;
  EXPECT_EQ(NCWriteConn(server_, nullptr, &count, 0, NetEvents::Callback, &events_), 0);
  int32 fd = 0;
  EXPECT_EQ(NCGetSocket(server_, &fd), 0);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(NCGetSocket(0x12345678, &fd), kErrArg);
  EXPECT_EQ(fd, -1);
  EXPECT_EQ(NCConnect(), kErrNotSupported);
  EXPECT_EQ(NCConnectTo(), kErrNotSupported);
}

// A socket event as the root window's message carries it marks the
// connection whose socket it names: an error in its high word ends the
// listener's pending wait with an error though the socket itself is sound.
// A socket of no connection is passed over.
TEST_F(NetTest, ASocketEventMessageMarksTheConnectionOfItsSocket) {
  uInt16 port = 0;
  const NCConnID listener = Listen(1, &port);
  NCConnID got = 0;
  ASSERT_EQ(NCWaitOnListen(listener, -1, NetEvents::Callback, &events_, &got, nullptr), kNCErrPending);
  int32 socket = -1;
  ASSERT_EQ(NCGetSocket(listener, &socket), 0);
  NCSocketEvent(uInt32(socket) + 1000, 0x08 | uInt32(ECONNRESET) << 16);
  EXPECT_EQ(events_.Count(), 0u);
  NCSocketEvent(uInt32(socket), 0x08 | uInt32(ECONNRESET) << 16);
  ASSERT_TRUE(PumpUntil([&] { return events_.Count() == 1; }));
  EXPECT_EQ(events_.At(0).event.what, kNCEvtAccept);
  EXPECT_NE(events_.At(0).event.err, 0);
}

// Among several connections the event reaches only the one whose socket
// it names, and the number of a socket closed since names none.
TEST_F(NetTest, ASocketEventMessageReachesOnlyTheConnectionOfItsSocket) {
  constexpr int kListeners = 3;
  NCConnID listeners[kListeners] = {};
  int32 sockets[kListeners] = {};
  for (int i = 0; i < kListeners; ++i) {
    uInt16 port = 0;
    listeners[i] = Listen(1, &port);
    NCConnID got = 0;
    ASSERT_EQ(NCWaitOnListen(listeners[i], -1, NetEvents::Callback, &events_, &got, nullptr), kNCErrPending);
    ASSERT_EQ(NCGetSocket(listeners[i], &sockets[i]), 0);
  }
  ASSERT_EQ(NCClose(listeners[0]), 0);
  ASSERT_TRUE(PumpUntil([&] { return events_.Count() == 1; }));  // the close ends its wait
  EXPECT_EQ(events_.At(0).conn, listeners[0]);
  NCSocketEvent(uInt32(sockets[0]), 0x08 | uInt32(ECONNRESET) << 16);
  NCSocketEvent(uInt32(sockets[2]), 0x08 | uInt32(ECONNRESET) << 16);
  ASSERT_TRUE(PumpUntil([&] { return events_.Count() == 2; }));
  const NetEvents::Seen marked = events_.At(1);
  EXPECT_EQ(marked.conn, listeners[2]);
  EXPECT_EQ(marked.event.what, kNCEvtAccept);
  EXPECT_NE(marked.event.err, 0);
  EXPECT_EQ(events_.Count(), 2u);  // callback-thread events are processed within the call
}

// A listener whose error indicator is on without a stored error reports
// an error to the wait instead of success.
TEST_F(NetTest, ListenerErrorWithoutACodeIsStillAnError) {
  uInt16 port = 0;
  const NCConnID listener = Listen(1, &port);
  {
    ThMutexLock lock(gNC.rights);
    NCConnRec *c = NCFindConn(listener);
    ASSERT_NE(c, nullptr);
    c->events |= kNCEvError;
    c->socketError = 0;
  }
  NCConnID got = 0;
  EXPECT_EQ(NCWaitOnListen(listener, 0, NetEvents::Callback, &events_, &got, nullptr), kErrGeneric);
  // Reported once: the next wait finds nothing.
  EXPECT_EQ(NCWaitOnListen(listener, 0, NetEvents::Callback, &events_, &got, nullptr), kNCErrTimedOut);
}

// With networking turned off in the configuration every operation that
// starts the layer answers 53, and those that only look at connections 1.
// It runs in a child process, which restarts the layer on its own.
namespace {
int WithNetworkingOff() {
  const char *base = getenv("TMPDIR");
  const std::string file = std::string(base && base[0] == '/' ? base : "/tmp") + "/zrnet-" +
                           std::to_string(getpid()) + ".ini";
  FILE *out = fopen(file.c_str(), "w");
  if (!out) return 1;
  fputs("[nettest]\nnetconn=False\n", out);
  fclose(out);
  strcpy(TheAppGlobals()->shortName, "nettest");
  std::string app = "app", pref = "-pref", path = file;
  char *argv[] = {app.data(), pref.data(), path.data()};
  CfgSetPrefsPath(3, argv);
  // Start the layer afresh (the notifier thread of the parent does not
  // exist in this process, so the layer is not shut down first).
  if (NCInit()) return 2;
  gNC.started = 0;
  NCAddr remote{};
  remote.ip.address = 0x7F000001;
  remote.ip.port = 1;
  NCConnID id = 0;
  uInt16 port = 0;
  int32 value = 0;
  char buffer[4];
  int32 count = 4;
  int failed = 0;
  if (NCConnectAddr(nullptr, &remote, NetEvents::Callback, nullptr, -1, &id, 1) != kErrNotSupported) failed = 3;
  if (NCCreateListenerAddr(&remote, &id, 1, &port) != kErrNotSupported) failed = 4;
  if (NCReadConn(1, buffer, &count, 0, NetEvents::Callback, nullptr, 0) != kErrNotSupported) failed = 5;
  if (NCSetNoDelay(1, 0, &value) != kErrArg || NCGetSocket(1, &value) != kErrArg) failed = 6;
  remove(file.c_str());
  return failed;
}
}  // namespace

TEST_F(NetTest, NetworkingTurnedOffAnswers53) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(_exit(WithNetworkingOff()), ::testing::ExitedWithCode(0), "");
}
