// Reads and writes their callers wait for on their own threads: the same
// results as the operations with callbacks, no callback, the pending state
// while they wait, and a close or a peer's close while they wait.
#include <fcntl.h>

#include <atomic>
#include <string>
#include <thread>

#include "tests/files/net/net_fixture.h"

namespace {
struct Outcome {
  MgErr err;
  std::string got;   // what the read handed out
  std::string left;  // what a following read found
  bool operator==(const Outcome &o) const { return err == o.err && got == o.got && left == o.left; }
};

std::ostream &operator<<(std::ostream &out, const Outcome &o) {
  return out << o.err << " '" << o.got << "' '" << o.left << "'";
}
}  // namespace

class NetCallerWaitTest : public NetTest {
 protected:
  void SetUp() override { Pair(1, &client_, &server_); }

  // What is left to read on the server at once.
  std::string Leftover() {
    std::string buffer(64, '\0');
    int32 count = 64;
    const MgErr err = NCReadConn(server_, buffer.data(), &count, 0, NetEvents::Callback, nullptr, kNCReadImmediate);
    EXPECT_TRUE(err == 0 || err == kNCErrTimedOut) << err;
    return buffer.substr(0, size_t(count));
  }
  // Sends part of what a read asks for and reads with a time-out through
  // the callback.
  Outcome ReadWithCallback(int32 mode, int32 timeout) {
    Send(client_, "ab\rd");
    WaitReadable(server_);
    std::string buffer(10, '\0');
    int32 count = 10;
    const size_t before = events_.Count();
    MgErr err = NCReadConn(server_, buffer.data(), &count, timeout, NetEvents::Callback, &events_, mode);
    if (err == kNCErrPending) {
      EXPECT_TRUE(PumpUntil([&] { return events_.Count() == before + 1; }));
      err = events_.At(before).event.err;
      count = events_.At(before).event.io.done;
    }
    return Outcome{err, buffer.substr(0, size_t(count)), Leftover()};
  }
  // The same, waited for on this thread.
  Outcome ReadWaiting(int32 mode, int32 timeout) {
    Send(client_, "ab\rd");
    WaitReadable(server_);
    std::string buffer(10, '\0');
    int32 count = 10;
    const MgErr err = NCReadConnWait(server_, buffer.data(), &count, timeout, mode);
    return Outcome{err, buffer.substr(0, size_t(count)), Leftover()};
  }

  NCConnID client_ = 0, server_ = 0;
};

// Every mode, at once and with a time-out that ends the read, gives what
// the read with a callback gives, and keeps the same bytes for later.
TEST_F(NetCallerWaitTest, ResultsMatchTheReadWithACallback) {
  for (int32 timeout : {0, 30}) {
    for (int32 mode : {kNCReadStandard, kNCReadBuffered, kNCReadCRLF, kNCReadImmediate}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << ", time-out " << timeout);
      const Outcome withCallback = ReadWithCallback(mode, timeout);
      const size_t callbacks = events_.Count();
      const Outcome waiting = ReadWaiting(mode, timeout);
      EXPECT_EQ(waiting, withCallback);
      EXPECT_EQ(events_.Count(), callbacks);  // the waited read made no callback
    }
  }
}

// A waited read gets the bytes that come while it waits; meanwhile the
// connection shows the read pending.
TEST_F(NetCallerWaitTest, WaitedReadGetsWhatComesLater) {
  char buffer[6] = {};
  std::atomic<MgErr> err{-1};
  std::atomic<int32> count{6};
  std::thread reader([&] {
    int32 n = 6;
    err = NCReadConnWait(server_, buffer, &n, -1, kNCReadBuffered);
    count = n;
  });
  int32 done = -1, requested = -1;
  ASSERT_TRUE(PumpUntil([&] { return NCReadProgress(server_, &done, &requested) == 0; }));
  EXPECT_EQ(requested, 6);
  int32 second = 1;
  char one;
  EXPECT_EQ(NCReadConn(server_, &one, &second, 0, NetEvents::Callback, &events_, kNCReadStandard), kNCErrBusy);
  EXPECT_EQ(NCReadConnWait(server_, &one, &second, 0, kNCReadStandard), kNCErrBusy);
  Send(client_, "abc");
  ASSERT_TRUE(PumpUntil([&] { return NCReadProgress(server_, &done, &requested) == 0 && done == 3; }));
  Send(client_, "def");
  reader.join();
  EXPECT_EQ(err.load(), 0);
  EXPECT_EQ(count.load(), 6);
  EXPECT_EQ(std::string(buffer, 6), "abcdef");
  EXPECT_EQ(NCReadProgress(server_, &done, &requested), kErrArg);  // none pending now
  EXPECT_EQ(events_.Count(), 0u);
}

// A close while a read or a write waits ends the wait with 66 and what
// it had done; the socket is closed once the waiter has left it.
TEST_F(NetCallerWaitTest, CloseDuringWait) {
  for (bool write : {false, true}) {
    SCOPED_TRACE(write);
    NCConnID client = 0, server = 0;
    Pair(1, &client, &server);
    int32 fd = -1;
    ASSERT_EQ(NCGetSocket(server, &fd), 0);
    std::string big(8 << 20, 'w');
    std::atomic<MgErr> err{-1};
    std::atomic<int32> count{-1};
    std::thread waiter([&] {
      int32 n = write ? int32(big.size()) : 4;
      err = write ? NCWriteConnWait(server, big.data(), &n, -1) : NCReadConnWait(server, big.data(), &n, -1, 0);
      count = n;
    });
    // Waiting: a second operation of the kind is refused.
    char one = 'x';
    ASSERT_TRUE(PumpUntil([&] {
      int32 n = 1;
      return (write ? NCWriteConn(server, &one, &n, 0, NetEvents::Callback, nullptr)
                    : NCReadConn(server, &one, &n, 0, NetEvents::Callback, nullptr, 0)) == kNCErrBusy;
    }));
    ASSERT_EQ(NCClose(server), 0);
    waiter.join();
    EXPECT_EQ(err.load(), kNCErrClosed);
    if (write)
      EXPECT_GT(count.load(), 0);  // the part sent before the buffers filled
    else
      EXPECT_EQ(count.load(), 0);
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);
    EXPECT_EQ(NCIsConnID(server), 0);
  }
}

// The peer's close ends a waited read with 66; a waited write that the
// peer drains finishes whole.
TEST_F(NetCallerWaitTest, PeerCloseAndDrainingPeer) {
  std::atomic<MgErr> err{-1};
  std::thread reader([&] {
    char buffer[4];
    int32 n = 4;
    err = NCReadConnWait(server_, buffer, &n, -1, kNCReadBuffered);
  });
  int32 done = -1, requested = -1;
  ASSERT_TRUE(PumpUntil([&] { return NCReadProgress(server_, &done, &requested) == 0; }));
  ASSERT_EQ(NCClose(client_), 0);
  reader.join();
  EXPECT_EQ(err.load(), kNCErrClosed);

  NCConnID client = 0, server = 0;
  Pair(1, &client, &server);
  std::string big(8 << 20, 'd');
  std::atomic<int32> sent{0};
  std::thread writer([&] {
    int32 n = int32(big.size());
    err = NCWriteConnWait(client, big.data(), &n, -1);
    sent = n;
  });
  std::string sink(1 << 16, '\0');
  size_t received = 0;
  while (received < big.size()) {
    // A read keeps what the socket gave past its buffer, so the socket can
    // be empty while the connection still holds bytes: it is waited on
    // only once a read finds nothing.
    int32 n = int32(sink.size());
    const MgErr read = NCReadConn(server, sink.data(), &n, 0, NetEvents::Callback, nullptr, kNCReadImmediate);
    if (read == kNCErrTimedOut) {
      WaitReadable(server);
      continue;
    }
    ASSERT_EQ(read, 0);
    received += size_t(n);
  }
  writer.join();
  EXPECT_EQ(err.load(), 0);
  EXPECT_EQ(sent.load(), int32(big.size()));
}

TEST_F(NetCallerWaitTest, ArgumentsAndStates) {
  char buffer[4];
  int32 count = 4;
  EXPECT_EQ(NCReadConnWait(server_, buffer, &count, 0, 4), kErrArg);  // mode
  EXPECT_EQ(NCReadConnWait(server_, buffer, &count, -2, 0), kErrArg);
  EXPECT_EQ(NCReadConnWait(server_, nullptr, &count, 0, 0), kErrArg);
  EXPECT_EQ(NCWriteConnWait(server_, buffer, nullptr, 0), kErrArg);
  EXPECT_EQ(NCReadConnWait(0x12345678, buffer, &count, 0, 0), kErrArg);
  uInt16 port = 0;
  const NCConnID listener = Listen(1, &port);
  EXPECT_EQ(NCReadConnWait(listener, buffer, &count, 0, 0), kErrArg);
  EXPECT_EQ(NCWriteConnWait(listener, buffer, &count, 0), kErrArg);
  count = 0;
  EXPECT_EQ(NCWriteConnWait(server_, nullptr, &count, 0), 0);
  // An operation pending with a callback makes a waited one busy.
  count = 4;
  ASSERT_EQ(NCReadConn(server_, buffer, &count, -1, NetEvents::Callback, &events_, 0), kNCErrPending);
  EXPECT_EQ(NCReadConnWait(server_, buffer, &count, 0, 0), kNCErrBusy);
  // A read that can finish at once does not wait.
  Send(server_, "ok");
  WaitReadable(client_);
  count = 2;
  EXPECT_EQ(NCReadConnWait(client_, buffer, &count, -1, kNCReadBuffered), 0);
  EXPECT_EQ(std::string(buffer, 2), "ok");
}
