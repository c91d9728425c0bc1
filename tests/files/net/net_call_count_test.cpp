// What a stream read costs in socket calls once a connection is in use: a
// read that waits after the socket was found empty makes no receive before
// its bytes come and changes nothing the notifier watches; the receive
// that gets them is the only one; bytes past the reader's buffer that the
// same receive brought serve the next read without another.
#include <atomic>
#include <string>
#include <thread>

#include "platform/net/socket.h"
#include "tests/files/net/net_fixture.h"

namespace {
struct Calls {
  uint32_t receives, waits, watches;
  static Calls Now() {
    return {platform::SockCallCount(platform::kSockCallReceive), platform::SockCallCount(platform::kSockCallWait),
            platform::SockCallCount(platform::kSockCallWatch)};
  }
  Calls Since(const Calls &before) const {
    return {receives - before.receives, waits - before.waits, watches - before.watches};
  }
};

// Reads `n` bytes with a callback: its first result.
MgErr StartRead(NCConnID conn, std::string *buffer, int32 n, NetEvents *events) {
  buffer->assign(size_t(n), '\0');
  int32 count = n;
  return NCReadConn(conn, buffer->data(), &count, -1, NetEvents::Callback, events, kNCReadBuffered);
}
}  // namespace

// Whichever thread callbacks run on: after a first read that waited (which
// turns read notifications on for good), each read waits with no call at
// all and completes with one receive.
TEST_F(NetTest, ReadThatWaitsAfterTheSocketEmptiedMakesOneReceive) {
  for (int32 callbackThread : {1, 0}) {
    SCOPED_TRACE(callbackThread);
    NCConnID client = 0, server = 0;
    Pair(callbackThread, &client, &server);
    std::string buffer;
    for (int trip = 0; trip < 4; ++trip) {
      SCOPED_TRACE(trip);
      const std::string bytes = "trip" + std::to_string(trip);
      const size_t before = events_.Count();
      const Calls start = Calls::Now();
      ASSERT_EQ(StartRead(server, &buffer, int32(bytes.size()), &events_), kNCErrPending);
      if (trip > 0) {
        const Calls waiting = Calls::Now().Since(start);
        EXPECT_EQ(waiting.receives, 0u);
        EXPECT_EQ(waiting.watches, 0u);
      }
      Send(client, bytes);
      ASSERT_TRUE(PumpUntil([&] { return events_.Count() == before + 1; }));
      const NetEvents::Seen seen = events_.At(before);
      EXPECT_EQ(seen.event.err, 0);
      EXPECT_EQ(std::string(buffer.data(), size_t(seen.event.io.done)), bytes);
      if (trip > 0) {
        const Calls tripCalls = Calls::Now().Since(start);
        EXPECT_EQ(tripCalls.receives, 1u);
        EXPECT_EQ(tripCalls.watches, 0u);
      }
    }
  }
}

// A read its caller waits for, on a socket found empty, waits for the
// socket first and then receives once.
TEST_F(NetTest, WaitedReadAfterTheSocketEmptiedWaitsThenReceivesOnce) {
  NCConnID client = 0, server = 0;
  Pair(1, &client, &server);
  for (int trip = 0; trip < 3; ++trip) {
    SCOPED_TRACE(trip);
    const std::string bytes = "wait" + std::to_string(trip);
    const Calls start = Calls::Now();
    // The bytes go out once the reader waits on the socket.
    std::thread sender([&] {
      while (Calls::Now().Since(start).waits == 0) std::this_thread::yield();
      int32 count = int32(bytes.size());
      (void)NCWriteConn(client, bytes.data(), &count, -1, nullptr, nullptr);
    });
    std::string buffer(bytes.size(), '\0');
    int32 count = int32(bytes.size());
    EXPECT_EQ(NCReadConnWait(server, buffer.data(), &count, -1, kNCReadBuffered), 0);
    sender.join();
    EXPECT_EQ(buffer, bytes);
    const Calls used = Calls::Now().Since(start);
    EXPECT_EQ(used.waits, 1u);
    // The first read finds the socket empty by a receive.
    EXPECT_EQ(used.receives, trip > 0 ? 1u : 2u);
    EXPECT_EQ(used.watches, 0u);
  }
}

// One receive takes what came beyond the buffer too: the next reads get
// it, in order, without a receive, and the one after waits without one.
TEST_F(NetTest, BytesPastTheBufferServeTheNextReadsWithoutAReceive) {
  NCConnID client = 0, server = 0;
  Pair(1, &client, &server);
  Send(client, "abcdefghij");
  WaitReadable(server);
  std::string buffer;
  const Calls start = Calls::Now();
  for (const char *expected : {"abcd", "efgh"}) {
    int32 count = 4;
    buffer.assign(4, '\0');
    ASSERT_EQ(NCReadConn(server, buffer.data(), &count, -1, NetEvents::Callback, &events_, kNCReadBuffered), 0);
    EXPECT_EQ(buffer, expected);
  }
  EXPECT_EQ(Calls::Now().Since(start).receives, 1u);
  // Two are left: a read of four takes them and waits for the rest.
  const size_t before = events_.Count();
  ASSERT_EQ(StartRead(server, &buffer, 4, &events_), kNCErrPending);
  EXPECT_EQ(Calls::Now().Since(start).receives, 1u);
  Send(client, "kl");
  ASSERT_TRUE(PumpUntil([&] { return events_.Count() == before + 1; }));
  EXPECT_EQ(events_.At(before).event.err, 0);
  EXPECT_EQ(buffer, "ijkl");
}
