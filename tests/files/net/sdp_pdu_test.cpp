// SDP requests and replies against bytes written by hand from the
// protocol's definition, and the conversation with a local SDP server
// played by a thread of the test on a socket of its own.
#include "platform/net/sdp_pdu.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/bluetooth_sdp.h"
#include "platform/net/sdp_records.h"

namespace {
using Bytes = std::vector<uint8_t>;
}  // namespace

TEST(SdpPdu, SearchRequestBytes) {
  // {id 6, transaction, length 15}, pattern {UUID 0x0003}, 0xFFFF bytes,
  // attributes {0x0000-0xFFFF}, no continuation.
  EXPECT_EQ(platform::SdpSearchAttributeRequest(1, 0x0003, {}),
            (Bytes{0x06, 0x00, 0x01, 0x00, 0x0F, 0x35, 0x03, 0x19, 0x00, 0x03,
                   0xFF, 0xFF, 0x35, 0x05, 0x0A, 0x00, 0x00, 0xFF, 0xFF, 0x00}));
  EXPECT_EQ(platform::SdpSearchAttributeRequest(0x0102, 0x0003, {0xAA, 0xBB}),
            (Bytes{0x06, 0x01, 0x02, 0x00, 0x11, 0x35, 0x03, 0x19, 0x00, 0x03, 0xFF,
                   0xFF, 0x35, 0x05, 0x0A, 0x00, 0x00, 0xFF, 0xFF, 0x02, 0xAA, 0xBB}));
}

// A server that answers in two pieces: the first names a continuation
// state, the second ends the lists. Together they hold one record.
TEST(SdpPdu, SearchRepliesJoinAcrossContinuations) {
  const Bytes first{0x07, 0x00, 0x01, 0x00, 0x09, 0x00, 0x04, 0x35, 0x0B, 0x35, 0x09, 0x02, 0xAA, 0xBB};
  const Bytes second{0x07, 0x00, 0x02, 0x00, 0x0C, 0x00, 0x09, 0x09, 0x01, 0x00, 0x25, 0x04, 'C', 'O', 'M', '1', 0x00};
  Bytes lists, continuation;
  ASSERT_TRUE(platform::SdpSearchAttributeReply(first.data(), first.size(), 1, &lists, &continuation));
  EXPECT_EQ(continuation, (Bytes{0xAA, 0xBB}));
  EXPECT_EQ(lists, (Bytes{0x35, 0x0B, 0x35, 0x09}));
  // The next request repeats the state.
  EXPECT_EQ(platform::SdpSearchAttributeRequest(2, 0x0003, continuation).back(), 0xBB);
  ASSERT_TRUE(platform::SdpSearchAttributeReply(second.data(), second.size(), 2, &lists, &continuation));
  EXPECT_TRUE(continuation.empty());
  std::vector<platform::SdpService> services;
  ASSERT_TRUE(platform::SdpParseServices(lists.data(), lists.size(), &services));
  ASSERT_EQ(services.size(), 1u);
  EXPECT_EQ(services[0].name, "COM1");
}

TEST(SdpPdu, RefusesBadSearchReplies) {
  struct Case {
    const char *what;
    Bytes pdu;
  } const kCases[] = {
      {"error response", {0x01, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03}},
      {"another transaction", {0x07, 0x00, 0x09, 0x00, 0x03, 0x00, 0x00, 0x00}},
      {"another PDU", {0x05, 0x00, 0x01, 0x00, 0x03, 0x00, 0x00, 0x00}},
      {"header cut short", {0x07, 0x00, 0x01}},
      {"parameters cut short", {0x07, 0x00, 0x01, 0x00, 0x0A, 0x00, 0x00, 0x00}},
      {"bytes after the parameters", {0x07, 0x00, 0x01, 0x00, 0x03, 0x00, 0x00, 0x00, 0xFF}},
      {"no byte count", {0x07, 0x00, 0x01, 0x00, 0x01, 0x00}},
      {"byte count past the parameters", {0x07, 0x00, 0x01, 0x00, 0x03, 0x00, 0x05, 0x00}},
      {"no continuation length", {0x07, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00}},
      {"continuation cut short", {0x07, 0x00, 0x01, 0x00, 0x04, 0x00, 0x00, 0x02, 0xAA}},
      {"continuation of 17 bytes",
       {0x07, 0x00, 0x01, 0x00, 0x14, 0x00, 0x00, 0x11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.what);
    const Bytes pdu(c.pdu);
    Bytes lists{0x35}, continuation{0x01};
    EXPECT_FALSE(platform::SdpSearchAttributeReply(pdu.data(), pdu.size(), 1, &lists, &continuation));
    EXPECT_EQ(lists, Bytes{0x35});
    EXPECT_EQ(continuation, Bytes{0x01});
  }
}

TEST(SdpPdu, RegisterAndRemoveBytes) {
  // {id 0x75, transaction, length 3}, flags 0, the record.
  Bytes pdu;
  ASSERT_TRUE(platform::SdpRegisterRequest(1, {0x35, 0x00}, &pdu));
  EXPECT_EQ(pdu, (Bytes{0x75, 0x00, 0x01, 0x00, 0x03, 0x00, 0x35, 0x00}));
  EXPECT_FALSE(platform::SdpRegisterRequest(1, Bytes(0xFFFF), &pdu)) << "the flags byte no longer fits";
  EXPECT_EQ(platform::SdpRemoveRequest(2, 0x00010005), (Bytes{0x79, 0x00, 0x02, 0x00, 0x04, 0x00, 0x01, 0x00, 0x05}));

  struct Reply {
    const char *what;
    Bytes pdu;
    bool registered;  // as a reply to register (transaction 1)
    bool removed;     // as a reply to remove (transaction 2)
  } const kReplies[] = {
      {"handle", {0x76, 0x00, 0x01, 0x00, 0x04, 0x00, 0x01, 0x00, 0x05}, true, false},
      {"handle cut short", {0x76, 0x00, 0x01, 0x00, 0x02, 0x00, 0x01}, false, false},
      {"handle, another transaction", {0x76, 0x00, 0x03, 0x00, 0x04, 0x00, 0x01, 0x00, 0x05}, false, false},
      {"error response", {0x01, 0x00, 0x01, 0x00, 0x02, 0x00, 0x04}, false, false},
      {"removed", {0x7A, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00}, false, true},
      {"remove failed", {0x7A, 0x00, 0x02, 0x00, 0x02, 0x00, 0x02}, false, false},
      {"remove status cut short", {0x7A, 0x00, 0x02, 0x00, 0x01, 0x00}, false, false},
  };
  for (const Reply &r : kReplies) {
    SCOPED_TRACE(r.what);
    const Bytes bytes(r.pdu);
    uint32_t handle = 7;
    EXPECT_EQ(platform::SdpRegisterReply(bytes.data(), bytes.size(), 1, &handle), r.registered);
    EXPECT_EQ(handle, r.registered ? 0x00010005u : 7u);
    EXPECT_EQ(platform::SdpRemoveReply(bytes.data(), bytes.size(), 2), r.removed);
  }
}

namespace {
// A local SDP server on a socket in a private folder, answering one
// session with the replies given, in pieces of at most chunk bytes; it
// keeps the requests it read.
class FakeServer {
 public:
  FakeServer() {
    char folder[] = "/tmp/zr-sdp-XXXXXX";
    EXPECT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    path_ = folder_ + "/sdp";
  }
  ~FakeServer() {
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) close(listener_);
    unlink(path_.c_str());
    rmdir(folder_.c_str());
  }
  const char *Path() const { return path_.c_str(); }

  void Serve(std::vector<Bytes> replies, size_t chunk) {
    listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    strcpy(a.sun_path, path_.c_str());
    ASSERT_EQ(bind(listener_, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    ASSERT_EQ(listen(listener_, 1), 0);
    thread_ = std::thread([this, replies, chunk] {
      const int fd = accept(listener_, nullptr, nullptr);
      for (const Bytes &reply : replies) {
        Bytes request(5);
        if (!ReadAll(fd, request.data(), 5)) break;
        request.resize(5 + size_t(request[3] << 8 | request[4]));
        if (!ReadAll(fd, request.data() + 5, request.size() - 5)) break;
        requests_.push_back(request);
        for (size_t at = 0; at < reply.size(); at += chunk)
          (void)!write(fd, reply.data() + at, std::min(chunk, reply.size() - at));
      }
      // The session ends when the client closes it.
      char c;
      closedAfter_ = read(fd, &c, 1) == 0;
      close(fd);
    });
  }
  void Join() { thread_.join(); }
  std::vector<Bytes> requests_;
  bool closedAfter_ = false;

 private:
  static bool ReadAll(int fd, uint8_t *p, size_t n) {
    while (n) {
      const ssize_t r = read(fd, p, n);
      if (r <= 0) return false;
      p += r, n -= size_t(r);
    }
    return true;
  }
  std::string folder_, path_;
  int listener_ = -1;
  std::thread thread_;
};
}  // namespace

// Register, then remove: the requests are the bytes above, replies split
// into pieces are read whole, and the session stays open until removal.
TEST(SdpLocalServer, RegistersAndRemoves) {
  for (size_t chunk : {size_t(1), size_t(3), size_t(64)}) {
    SCOPED_TRACE(chunk);
    FakeServer server;
    server.Serve({{0x76, 0x00, 0x01, 0x00, 0x04, 0x00, 0x01, 0x00, 0x05}, {0x7A, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00}},
                 chunk);
    platform::SdpRegistration registration;
    ASSERT_EQ(platform::SdpRegister({0x35, 0x00}, &registration, server.Path()), 0);
    EXPECT_GE(registration.session, 0);
    EXPECT_EQ(registration.handle, 0x00010005u);
    EXPECT_EQ(platform::SdpUnregister(&registration), 0);
    EXPECT_EQ(registration.session, -1);
    server.Join();
    ASSERT_EQ(server.requests_.size(), 2u);
    EXPECT_EQ(server.requests_[0], (Bytes{0x75, 0x00, 0x01, 0x00, 0x03, 0x00, 0x35, 0x00}));
    EXPECT_EQ(server.requests_[1], (Bytes{0x79, 0x00, 0x02, 0x00, 0x04, 0x00, 0x01, 0x00, 0x05}));
    EXPECT_TRUE(server.closedAfter_);
  }
}

// A refused registration leaves no session open; a refused removal still
// ends the session.
TEST(SdpLocalServer, RefusalsEndTheSession) {
  {
    FakeServer server;
    server.Serve({{0x01, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03}}, 64);
    platform::SdpRegistration registration;
    EXPECT_EQ(platform::SdpRegister({0x35, 0x00}, &registration, server.Path()), -EPROTO);
    EXPECT_EQ(registration.session, -1);
    server.Join();
    EXPECT_TRUE(server.closedAfter_);
  }
  {
    FakeServer server;
    server.Serve({{0x76, 0x00, 0x01, 0x00, 0x04, 0x00, 0x00, 0x00, 0x09}, {0x01, 0x00, 0x02, 0x00, 0x02, 0x00, 0x02}},
                 64);
    platform::SdpRegistration registration;
    ASSERT_EQ(platform::SdpRegister({0x35, 0x00}, &registration, server.Path()), 0);
    EXPECT_EQ(platform::SdpUnregister(&registration), -EPROTO);
    EXPECT_EQ(registration.session, -1);
    server.Join();
    EXPECT_TRUE(server.closedAfter_);
  }
  platform::SdpRegistration none;
  EXPECT_EQ(platform::SdpUnregister(&none), 0) << "nothing registered";
}

// No server: a missing socket and one nobody listens on both mean
// "refused".
TEST(SdpLocalServer, NoServerIsRefused) {
  FakeServer server;
  platform::SdpRegistration registration;
  EXPECT_EQ(platform::SdpRegister({0x35, 0x00}, &registration, server.Path()), -ECONNREFUSED);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  strcpy(a.sun_path, server.Path());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);  // bound, not listening
  EXPECT_EQ(platform::SdpRegister({0x35, 0x00}, &registration, server.Path()), -ECONNREFUSED);
  EXPECT_EQ(registration.session, -1);
  close(fd);
  EXPECT_EQ(platform::SdpRegister({0x35, 0x00}, &registration, std::string(200, 'x').c_str()), -ENAMETOOLONG);
}
