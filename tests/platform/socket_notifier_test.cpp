// The socket notifier on its epoll set: a notification is reported once
// and then stays off until it is turned on again, a kept one is reported
// on each arrival with no call between, a socket with nothing on is never
// reported, removal and a reused descriptor, and how readiness maps to
// notifications with the socket's error.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/net/socket.h"
#include "platform/net/socket_deadline.h"
#include "platform/net/socket_notifier.h"

namespace {
struct Seen {
  uint32_t token;
  unsigned notes;
  int error;
};

// What the notifier reported, in order.
std::mutex gMutex;
std::condition_variable gChanged;
std::vector<Seen> gSeen;

void SocketNotifierRecord(uint32_t token, unsigned notes, int error) {
  std::lock_guard<std::mutex> lock(gMutex);
  gSeen.push_back(Seen{token, notes, error});
  gChanged.notify_all();
}

class SocketNotifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gSeen.clear();
    ASSERT_TRUE(platform::SockNotifierStart(SocketNotifierRecord));
  }
  void TearDown() override {
    platform::SockNotifierStop();
    for (int fd : fds_) close(fd);
  }
  // A connected pair of stream sockets; [0] is the one registered.
  void Pair(int out[2]) {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, out), 0);
    fds_.push_back(out[0]);
    fds_.push_back(out[1]);
  }
  // The reports once there are n (all there are after 10 s).
  static std::vector<Seen> WaitForReports(size_t n) {
    std::unique_lock<std::mutex> lock(gMutex);
    gChanged.wait_for(lock, std::chrono::seconds(10), [n] { return gSeen.size() >= n; });
    return gSeen;
  }
  // The reports after a pause long enough for any pending one to arrive:
  // for checking that nothing more is reported.
  static std::vector<Seen> ReportsAfterAPause() {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::lock_guard<std::mutex> lock(gMutex);
    return gSeen;
  }
  static void Put(int fd) { ASSERT_EQ(write(fd, "x", 1), 1); }
  // A loopback TCP listener and its port.
  int Listener(uint16_t *port) {
    const int fd = platform::SockOpen(true);
    EXPECT_GE(fd, 0);
    fds_.push_back(fd);
    EXPECT_EQ(platform::SockBind(fd, 0x7F000001, 0), 0);
    EXPECT_EQ(platform::SockListen(fd, 4), 0);
    EXPECT_EQ(platform::SockLocalPort(fd, port), 0);
    return fd;
  }
  // A TCP socket connecting to the port (or already connected).
  int Connecting(uint16_t port) {
    const int fd = platform::SockOpen(true);
    EXPECT_GE(fd, 0);
    fds_.push_back(fd);
    const int r = platform::SockConnect(fd, 0x7F000001, port);
    EXPECT_TRUE(r == 0 || r == -EINPROGRESS) << r;
    return fd;
  }

  std::vector<int> fds_;
};

// Bytes nobody reads are reported once per turning on: not before read is
// turned on, once after, not again for more bytes, and once more when
// read is turned on again (the bytes are still there).
TEST_F(SocketNotifierTest, ReadIsOneShotUntilTurnedOnAgain) {
  int s[2];
  Pair(s);
  ASSERT_TRUE(platform::SockNotifyAdd(s[0], 7, 0));
  Put(s[1]);
  EXPECT_EQ(ReportsAfterAPause().size(), 0u);
  ASSERT_TRUE(platform::SockNotifyEnable(s[0], platform::kSockNoteRead));
  std::vector<Seen> seen = WaitForReports(1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].token, 7u);
  EXPECT_EQ(seen[0].notes, unsigned(platform::kSockNoteRead));
  EXPECT_EQ(seen[0].error, 0);
  Put(s[1]);
  EXPECT_EQ(ReportsAfterAPause().size(), 1u);
  ASSERT_TRUE(platform::SockNotifyEnable(s[0], platform::kSockNoteRead));
  seen = WaitForReports(2);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].notes, unsigned(platform::kSockNoteRead));
  EXPECT_EQ(ReportsAfterAPause().size(), 2u);
}

// A kept read is reported for each arrival after the socket was emptied,
// with no call to the notifier between; keeping it again changes nothing.
TEST_F(SocketNotifierTest, KeptReadIsReportedForEachArrival) {
  int s[2];
  Pair(s);
  ASSERT_TRUE(platform::SockNotifyAdd(s[0], 5, 0));
  const uint32_t watches = platform::SockCallCount(platform::kSockCallWatch);
  ASSERT_TRUE(platform::SockNotifyKeep(s[0], platform::kSockNoteRead));
  EXPECT_EQ(platform::SockCallCount(platform::kSockCallWatch), watches + 1);
  char sink[8];
  for (size_t arrival = 1; arrival <= 3; ++arrival) {
    SCOPED_TRACE(arrival);
    Put(s[1]);
    const std::vector<Seen> seen = WaitForReports(arrival);
    ASSERT_EQ(seen.size(), arrival);
    EXPECT_EQ(seen.back().token, 5u);
    EXPECT_EQ(seen.back().notes, unsigned(platform::kSockNoteRead));
    ASSERT_EQ(recv(s[0], sink, sizeof sink, 0), 1);
    ASSERT_TRUE(platform::SockNotifyKeep(s[0], platform::kSockNoteRead));
  }
  EXPECT_EQ(ReportsAfterAPause().size(), 3u);
  EXPECT_EQ(platform::SockCallCount(platform::kSockCallWatch), watches + 1);
}

// When one kind fires, the kinds still on stay armed.
TEST_F(SocketNotifierTest, KindsStillOnStayArmedAfterAnother) {
  int s[2];
  Pair(s);
  // Fill the send buffer so that write waits.
  std::vector<char> block(1 << 16, 'f');
  while (send(s[0], block.data(), block.size(), MSG_DONTWAIT) > 0) {
  }
  ASSERT_TRUE(platform::SockNotifyAdd(s[0], 3, platform::kSockNoteRead | platform::kSockNoteWrite));
  Put(s[1]);
  std::vector<Seen> seen = WaitForReports(1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].notes, unsigned(platform::kSockNoteRead));
  // Draining the peer makes the socket writable: write is still on.
  while (recv(s[1], block.data(), block.size(), MSG_DONTWAIT) > 0) {
  }
  seen = WaitForReports(2);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].notes, unsigned(platform::kSockNoteWrite));
}

// Of many registered sockets, each with read on, only the one that gets
// bytes is reported, with its own token.
TEST_F(SocketNotifierTest, ManyIdleSocketsOneActive) {
  constexpr int kSockets = 200;
  std::vector<int> peers;
  for (int i = 0; i < kSockets; ++i) {
    int s[2];
    Pair(s);
    ASSERT_TRUE(platform::SockNotifyAdd(s[0], uint32_t(1000 + i), platform::kSockNoteRead));
    peers.push_back(s[1]);
  }
  for (int active : {kSockets / 2, 0, kSockets - 1}) {
    SCOPED_TRACE(active);
    const size_t before = ReportsAfterAPause().size();
    Put(peers[size_t(active)]);
    std::vector<Seen> seen = WaitForReports(before + 1);
    EXPECT_EQ(ReportsAfterAPause().size(), before + 1);
    ASSERT_EQ(seen.size(), before + 1);
    EXPECT_EQ(seen.back().token, uint32_t(1000 + active));
  }
}

// A removed socket is not reported and has no token; its descriptor
// registered again reports under the new token, which it then has.
TEST_F(SocketNotifierTest, RemovedSocketIsSilentAndItsNumberReused) {
  int s[2];
  Pair(s);
  uint32_t token = 0;
  EXPECT_FALSE(platform::SockNotifyToken(s[0], &token));
  ASSERT_TRUE(platform::SockNotifyAdd(s[0], 1, platform::kSockNoteRead));
  ASSERT_TRUE(platform::SockNotifyToken(s[0], &token));
  EXPECT_EQ(token, 1u);
  platform::SockNotifyRemove(s[0]);
  EXPECT_FALSE(platform::SockNotifyEnable(s[0], platform::kSockNoteRead));
  EXPECT_FALSE(platform::SockNotifyToken(s[0], &token));
  Put(s[1]);
  EXPECT_EQ(ReportsAfterAPause().size(), 0u);
  ASSERT_TRUE(platform::SockNotifyAdd(s[0], 2, platform::kSockNoteRead));
  ASSERT_TRUE(platform::SockNotifyToken(s[0], &token));
  EXPECT_EQ(token, 2u);
  std::vector<Seen> seen = WaitForReports(1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].token, 2u);
}

// A listener reports accept, and a connect reports connect with its
// outcome: no error when it is answered, the refusal when not.
TEST_F(SocketNotifierTest, AcceptAndConnectOutcomes) {
  uint16_t port = 0;
  const int listener = Listener(&port);
  ASSERT_TRUE(platform::SockNotifyAdd(listener, 10, platform::kSockNoteAccept));
  const int client = Connecting(port);
  ASSERT_TRUE(platform::SockNotifyAdd(client, 11, platform::kSockNoteConnect));
  std::vector<Seen> seen = WaitForReports(2);
  ASSERT_EQ(seen.size(), 2u);
  for (const Seen &s : seen) {
    EXPECT_EQ(s.error, 0);
    EXPECT_EQ(s.notes, s.token == 10 ? unsigned(platform::kSockNoteAccept) : unsigned(platform::kSockNoteConnect));
  }

  uint16_t closedPort = 0;
  const int gone = Listener(&closedPort);
  platform::SockClose(gone);
  fds_.pop_back();
  const int refused = platform::SockOpen(true);
  fds_.push_back(refused);
  const int r = platform::SockConnect(refused, 0x7F000001, closedPort);
  if (r != -EINPROGRESS) {
    EXPECT_EQ(r, -ECONNREFUSED);  // refused at once: nothing to report
    return;
  }
  ASSERT_TRUE(platform::SockNotifyAdd(refused, 12, platform::kSockNoteConnect));
  seen = WaitForReports(3);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[2].token, 12u);
  EXPECT_EQ(seen[2].notes, unsigned(platform::kSockNoteConnect));
  EXPECT_EQ(seen[2].error, ECONNREFUSED);
}

// A connection reset while a write waits reports the write, once, with
// the socket's error.
TEST_F(SocketNotifierTest, ResetReportsWhatIsOnWithTheError) {
  uint16_t port = 0;
  const int listener = Listener(&port);
  const int client = Connecting(port);
  ASSERT_EQ(platform::SockFinishConnect(client, platform::SockDeadline(10000)), 0);
  uint32_t ip = 0;
  uint16_t peerPort = 0;
  int accepted = -1;
  for (int i = 0; i < 1000 && accepted < 0; ++i) {
    accepted = platform::SockAccept(listener, &ip, &peerPort);
    if (accepted < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_GE(accepted, 0);
  // The client fills its buffers, so its write waits; the peer closes
  // with those bytes unread, which resets the connection.
  std::vector<char> block(1 << 16, 'r');
  while (platform::SockSend(client, block.data(), block.size()) > 0) {
  }
  ASSERT_TRUE(platform::SockNotifyAdd(client, 20, platform::kSockNoteWrite));
  close(accepted);
  std::vector<Seen> seen = WaitForReports(1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].token, 20u);
  EXPECT_EQ(seen[0].notes, unsigned(platform::kSockNoteWrite));
  EXPECT_EQ(seen[0].error, ECONNRESET);
  EXPECT_EQ(ReportsAfterAPause().size(), 1u);
}
}  // namespace
