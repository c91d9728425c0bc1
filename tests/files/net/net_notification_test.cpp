// Notifications of pending operations: a read that goes pending again
// after part of its bytes is told of the rest, among many idle
// connections, each with a read waiting, only the one that gets bytes
// completes, and the poll handler's queue loses a connection that closes.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "files/net/net_internal.h"
#include "tests/files/net/net_fixture.h"

// Whichever thread callbacks run on, a pending read is told of the bytes
// after each receive that left it waiting, and the next read is told too.
TEST_F(NetTest, PendingReadIsToldOfEachPartAfterGoingPendingAgain) {
  for (int32 callbackThread : {1, 0}) {
    SCOPED_TRACE(callbackThread);
    NCConnID client = 0, server = 0;
    Pair(callbackThread, &client, &server);
    const size_t before = events_.Count();
    char buffer[9] = {};
    int32 count = 9;
    ASSERT_EQ(NCReadConn(server, buffer, &count, -1, NetEvents::Callback, &events_, kNCReadBuffered), kNCErrPending);
    for (int32 part = 1; part <= 2; ++part) {
      Send(client, "abc");
      int32 done = 0, requested = 0;
      ASSERT_TRUE(PumpUntil([&] { return NCReadProgress(server, &done, &requested) == 0 && done == 3 * part; }));
    }
    Send(client, "xyz");
    ASSERT_TRUE(PumpUntil([&] { return events_.Count() == before + 1; }));
    NetEvents::Seen s = events_.At(before);
    EXPECT_EQ(s.event.err, 0);
    EXPECT_EQ(s.event.io.done, 9);
    EXPECT_EQ(std::string(buffer, 9), "abcabcxyz");

    count = 2;
    ASSERT_EQ(NCReadConn(server, buffer, &count, -1, NetEvents::Callback, &events_, kNCReadBuffered), kNCErrPending);
    Send(client, "jk");
    ASSERT_TRUE(PumpUntil([&] { return events_.Count() == before + 2; }));
    s = events_.At(before + 1);
    EXPECT_EQ(s.event.err, 0);
    EXPECT_EQ(std::string(buffer, 2), "jk");
  }
}

// Bytes for one of many connections complete its read and no other; the
// others stay pending, untouched, until they close.
TEST_F(NetTest, ManyIdleConnectionsWithOneActive) {
  constexpr int kPairs = 40;
  std::vector<NCConnID> clients(kPairs), servers(kPairs);
  std::vector<std::string> buffers(kPairs, std::string(4, '\0'));
  for (int i = 0; i < kPairs; ++i) {
    Pair(i % 2, &clients[size_t(i)], &servers[size_t(i)]);
    int32 count = 4;
    ASSERT_EQ(NCReadConn(servers[size_t(i)], buffers[size_t(i)].data(), &count, -1, NetEvents::Callback, &events_,
                         kNCReadStandard),
              kNCErrPending);
  }
  const size_t before = events_.Count();
  int completed = 0;
  for (int active : {kPairs / 2, kPairs / 2 + 1, 0}) {
    SCOPED_TRACE(active);
    Send(clients[size_t(active)], "ping");
    ++completed;
    ASSERT_TRUE(PumpUntil([&] { return events_.Count() == before + size_t(completed); }));
    const NetEvents::Seen s = events_.At(before + size_t(completed) - 1);
    EXPECT_EQ(s.conn, servers[size_t(active)]);
    EXPECT_EQ(s.event.err, 0);
    EXPECT_EQ(buffers[size_t(active)], "ping");
  }
  for (int i = 0; i < kPairs; ++i) {
    int32 done = -1, requested = -1;
    const bool idle = i != kPairs / 2 && i != kPairs / 2 + 1 && i != 0;
    EXPECT_EQ(NCReadProgress(servers[size_t(i)], &done, &requested), idle ? 0 : kErrArg) << i;
    if (idle) {
      EXPECT_EQ(done, 0) << i;
    }
  }
  EXPECT_EQ(events_.Count(), before + size_t(completed));
  for (int i = 0; i < kPairs; ++i) ASSERT_EQ(NCClose(servers[size_t(i)]), 0);
  ASSERT_TRUE(PumpUntil([&] { return events_.Count() == before + size_t(kPairs); }));
  for (size_t i = before + size_t(completed); i < events_.Count(); ++i)
    EXPECT_EQ(events_.At(i).event.err, kNCErrClosed);
}

// A connection whose events wait for the poll handler and that closes
// first leaves the handler's queue: the handler never sees its record,
// which the next connection may already be using.
TEST_F(NetTest, ClosedConnectionLeavesThePollHandlersQueue) {
  NCConnID client = 0, server = 0;
  Pair(0, &client, &server);
  char buffer[4];
  int32 count = 4;
  ASSERT_EQ(NCReadConn(server, buffer, &count, -1, NetEvents::Callback, &events_, kNCReadBuffered), kNCErrPending);
  Send(client, "four");
  const auto queued = [&] {
    ThMutexLock lock(gNC.rights);
    const NCConnRec *c = NCFindConn(server);
    return c && c->queued;
  };
  // This thread runs the poll handler only inside PumpUntil: the record
  // stays queued until then.
  for (int i = 0; i < 10000 && !queued(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(queued());
  const size_t before = events_.Count();
  ASSERT_EQ(NCClose(server), 0);
  ASSERT_EQ(events_.Count(), before + 1);
  EXPECT_EQ(events_.At(before).event.err, kNCErrClosed);
  {
    ThMutexLock lock(gNC.rights);
    EXPECT_EQ(gNC.queuedHead, nullptr);
    EXPECT_EQ(gNC.queuedTail, nullptr);
  }
  EXPECT_TRUE(PumpUntil([] { return true; }));
  EXPECT_EQ(events_.Count(), before + 1);
}
