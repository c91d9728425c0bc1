// Writes that meet other threads' operations on their connection. Writes
// started from two threads at once: each goes out whole, one after the
// other, or is refused with 57 while the other waits for room; the bytes
// of two writes never mix. The messages are larger than the socket
// buffers hold, so that most writes have to wait. A close from another
// thread while a write sends: the write ends with what happened to it and
// the socket is closed once both are done, never left open.
#include <fcntl.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/files/net/net_fixture.h"

namespace {
constexpr int kWriters = 2;
constexpr int kMessages = 8;
constexpr int32 kMessageBytes = 1 << 20;

// Writes the message until it is sent whole, waiting for the callback of
// a write that has to wait and starting again when one is refused as
// busy; false on any other result, or when the callback does not come.
bool WriteWhole(NCConnID conn, const std::string &message, NetEvents *events) {
  for (;;) {
    int32 count = int32(message.size());
    const size_t before = events->Count();
    const MgErr err = NCWriteConn(conn, message.data(), &count, -1, NetEvents::Callback, events);
    if (err == kNCErrBusy) {
      std::this_thread::yield();
      continue;
    }
    if (err == kErrNone) return count == int32(message.size());
    if (err != kNCErrPending) return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (events->Count() == before) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::yield();
    }
    const NCEvt e = events->At(before).event;
    return e.err == kErrNone && e.io.done == int32(message.size());
  }
}
}  // namespace

class NetConcurrentWriteTest : public NetTest {};

TEST_F(NetConcurrentWriteTest, WritesFromTwoThreadsGoOutWholeOneAfterTheOther) {
  NCConnID client = 0, server = 0;
  Pair(1, &client, &server);
  std::atomic<int> failures{0};
  NetEvents events[kWriters];
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([&, w] {
      const std::string message(size_t(kMessageBytes), char('A' + w));
      for (int i = 0; i < kMessages; ++i)
        if (!WriteWhole(client, message, &events[w])) ++failures;
    });
  // The messages as they arrive; a wrong one ends the reading, and the
  // close that follows ends the writes.
  int received[kWriters] = {};
  std::string wrong;
  std::string buffer(size_t(kMessageBytes), '\0');
  for (int i = 0; i < kWriters * kMessages && wrong.empty(); ++i) {
    int32 count = kMessageBytes;
    const MgErr err = NCReadConnWait(server, buffer.data(), &count, 10000, kNCReadBuffered);
    const char first = buffer[0];
    if (err != kErrNone || count != kMessageBytes)
      wrong = "message " + std::to_string(i) + ": error " + std::to_string(err);
    else if (first < 'A' || first >= 'A' + kWriters || buffer.find_first_not_of(first) != std::string::npos)
      wrong = "message " + std::to_string(i) + " mixes two writes";
    else
      ++received[first - 'A'];
  }
  if (!wrong.empty()) (void)NCClose(client);
  for (std::thread &t : writers) t.join();
  EXPECT_EQ(wrong, "");
  EXPECT_EQ(failures.load(), 0);
  for (int w = 0; w < kWriters; ++w) EXPECT_EQ(received[w], kMessages) << "writer " << w;
}

TEST_F(NetConcurrentWriteTest, ACloseDuringAWriteLeavesNoSocketOpen) {
  const std::string message(size_t(kMessageBytes), 'c');
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    NCConnID client = 0, server = 0;
    Pair(1, &client, &server);
    int32 fd = -1;
    ASSERT_EQ(NCGetSocket(client, &fd), 0);
    NetEvents events;
    std::atomic<MgErr> err{-1};
    std::atomic<int32> sent{-1};
    std::thread writer([&] {
      int32 count = int32(message.size());
      err = NCWriteConn(client, message.data(), &count, -1, NetEvents::Callback, &events);
      sent = count;
    });
    ASSERT_EQ(NCClose(client), kErrNone);
    writer.join();
    // Sent whole before the close, ended by it (at once, or pending and
    // then through its callback), or refused as closed.
    switch (err.load()) {
      case kErrNone:
        EXPECT_EQ(sent.load(), kMessageBytes);
        break;
      case kNCErrPending:
        ASSERT_TRUE(PumpUntil([&] { return events.Count() == 1; }));
        EXPECT_EQ(events.At(0).event.err, kNCErrClosed);
        break;
      case kNCErrClosed:
      case kErrArg:  // the id was gone before the write looked
        break;
      default:
        ADD_FAILURE() << "write answered " << err.load();
    }
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);
    EXPECT_EQ(NCIsConnID(client), 0);
  }
}
