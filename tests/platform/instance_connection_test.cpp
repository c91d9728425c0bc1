// The hand-over channel's server end: a request is done only when its
// answer reaches a client that still waits for it. A client that gave up
// (its time-out) has closed the connection, or at least its reading side,
// and runs the document itself.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/process/instance_channel.h"

namespace {
using platform::InstanceConnection;
using platform::InstanceReply;
using platform::InstanceRequest;

// Records the requests done; every request is acknowledged.
InstanceReply Record(InstanceRequest, const char *text, uint32_t length, void *context, platform::InstancePhase phase) {
  auto *done = static_cast<std::vector<std::string> *>(context);
  if (phase == platform::InstancePhase::kDo) done->emplace_back(text, length);
  return InstanceReply::kAcknowledged;
}

// An open request for "doc.vi": length, kind, text.
std::string OpenFrame() { return std::string("\0\0\0\6\1doc.vi", 11); }

TEST(InstanceConnectionTest, ARequestIsHandledOnlyWhileItsClientWaits) {
  struct Row {
    const char *what;
    int clientEnd;  // how the client leaves its end before the request is served
    bool handled;
  } rows[] = {
      {"still open", -1, true},
      {"closed for writing only, still reading", SHUT_WR, true},
      {"closed for reading: the client gave up as the answer came", SHUT_RD, false},
      {"closed: the client gave up", SHUT_RDWR, false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    const std::string frame = OpenFrame();
    ASSERT_EQ(send(ends[1], frame.data(), frame.size(), MSG_NOSIGNAL), ssize_t(frame.size()));
    if (row.clientEnd == SHUT_RDWR) {
      close(ends[1]);
      ends[1] = -1;
    } else if (row.clientEnd >= 0) {
      ASSERT_EQ(shutdown(ends[1], row.clientEnd), 0);
    }
    std::vector<std::string> handled;
    {
      InstanceConnection connection(ends[0]);
      const bool open = connection.Serve(Record, &handled);
      EXPECT_EQ(open, row.clientEnd < 0);
    }  // closes ends[0]
    EXPECT_EQ(handled, row.handled ? std::vector<std::string>{"doc.vi"} : std::vector<std::string>{});
    if (row.handled) {
      char word[4] = {};
      EXPECT_EQ(recv(ends[1], word, sizeof word, 0), 4);
      EXPECT_EQ(std::string(word, 4), std::string("\0\0\0\1", 4));
    }
    if (ends[1] >= 0) close(ends[1]);
  }
}
}  // namespace
