// The hand-over channel's client against replies an instance may send:
// the request frame it writes, the reply words it takes as an
// acknowledgement, and replies that are cut short or never come. The
// instance is the other end of a socket pair, its replies written by hand
// before it closes for writing.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "manager/startup/startup_internal.h"
#include "platform/process/instance_channel.h"

namespace {
using platform::InstanceClient;
using platform::InstanceReply;
using platform::InstanceRequest;

// A client connected to an instance that has sent the bytes and closed
// its end for writing; what the client sends stays readable there.
class InstanceClientTest : public ::testing::Test {
 protected:
  void Connect(const std::string &replies) {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    client_.emplace(ends[0]);
    instance_ = ends[1];
    ASSERT_EQ(send(instance_, replies.data(), replies.size(), MSG_NOSIGNAL), ssize_t(replies.size()));
    ASSERT_EQ(shutdown(instance_, SHUT_WR), 0);
  }
  void Disconnect() {
    client_.reset();
    if (instance_ >= 0) close(instance_);
    instance_ = -1;
  }
  void TearDown() override { Disconnect(); }
  std::string Received() {
    std::string bytes;
    char buffer[256];
    for (ssize_t n; (n = recv(instance_, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) bytes.append(buffer, size_t(n));
    return bytes;
  }

  std::optional<InstanceClient> client_;
  int instance_ = -1;
};

TEST_F(InstanceClientTest, OnlyTheWordOneAcknowledges) {
  struct Row {
    const char *what;
    std::string reply;
    bool acknowledged;
    bool connected;  // after the request
    InstanceReply word;  // stored when a whole word came
  } rows[] = {
      {"1", std::string("\0\0\0\1", 4), true, true, InstanceReply::kAcknowledged},
      {"0, not processed", std::string("\0\0\0\0", 4), false, true, InstanceReply::kNotProcessed},
      {"2, refused", std::string("\0\0\0\2", 4), false, true, InstanceReply::kRefused},
      {"1 in the other byte order", std::string("\1\0\0\0", 4), false, true, InstanceReply(0x01000000)},
      {"1 in the next byte too", std::string("\0\0\1\1", 4), false, true, InstanceReply(0x101)},
      {"all bits set", std::string("\xff\xff\xff\xff", 4), false, true, InstanceReply(0xFFFFFFFF)},
      {"three bytes, then the end", std::string("\0\0\0", 3), false, false, InstanceReply(77)},
      {"nothing, then the end", std::string(), false, false, InstanceReply(77)},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    Connect(r.reply);
    InstanceReply word = InstanceReply(77);
    EXPECT_EQ(client_->Send(InstanceRequest::kOpen, "/d/a.vi", 1000, &word), r.acknowledged);
    EXPECT_EQ(client_->IsConnected(), r.connected);
    EXPECT_EQ(word, r.word);
    // The frame: length big-endian, the kind, the text as it stands.
    EXPECT_EQ(Received(), std::string("\0\0\0\7\1/d/a.vi", 12));
    Disconnect();
  }
}

TEST_F(InstanceClientTest, RepliesAreReadInTurnAcrossRequests) {
  // Two words and the first half of a third: the third request fails and
  // closes the connection, and nothing more is sent.
  Connect(std::string("\0\0\0\1\0\0\0\0\0\0", 10));
  EXPECT_TRUE(client_->Send(InstanceRequest::kNew, "x", 1000));
  EXPECT_FALSE(client_->Send(InstanceRequest::kOpen, "", 1000));
  EXPECT_FALSE(client_->Send(InstanceRequest::kActivate, "", 1000));
  EXPECT_FALSE(client_->IsConnected());
  EXPECT_FALSE(client_->Send(InstanceRequest::kOpen, "y", 1000));
  EXPECT_EQ(Received(), std::string("\0\0\0\1\2x\0\0\0\0\1\0\0\0\0\3", 16));
}

// A client whose wait ends closes its reading side before it gives up: an
// answer the instance sends after that fails there, so the instance does
// not open the document the client now opens itself.
TEST_F(InstanceClientTest, AnAnswerAfterTheTimeOutFailsOnTheInstancesSide) {
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  client_.emplace(ends[0]);
  instance_ = ends[1];
  EXPECT_FALSE(client_->Send(InstanceRequest::kOpen, "/d/a.vi", 50));
  EXPECT_FALSE(client_->IsConnected());
  EXPECT_EQ(Received(), std::string("\0\0\0\7\1/d/a.vi", 12));
  EXPECT_EQ(send(instance_, "\0\0\0\1", 4, MSG_NOSIGNAL), -1);
}

TEST_F(InstanceClientTest, TextOverTheLimitIsNotSent) {
  Connect(std::string("\0\0\0\1", 4));
  EXPECT_FALSE(client_->Send(InstanceRequest::kOpen, std::string(platform::kInstanceTextLimit + 1, 'a'), 1000));
  EXPECT_EQ(Received(), "");
  // The connection is still in step: a text at the limit goes.
  EXPECT_TRUE(client_->Send(InstanceRequest::kOpen, std::string(platform::kInstanceTextLimit, 'a'), 1000));
}

// The forwarding start keeps in its arguments every document the instance
// did not acknowledge (with its "/n"), and the arguments after "--".
TEST_F(InstanceClientTest, ForwardingKeepsTheDocumentsNotAcknowledged) {
  // a: 1, b (new): 0, c: 1, d: cut short, e: never sent.
  Connect(std::string("\0\0\0\1\0\0\0\0\0\0\0\1\0\0", 14));
  std::vector<std::string> arguments{"app", "/d/a", "/n", "/d/b", "/d/c", "/d/d", "/n", "/d/e", "--", "/d/f"};
  std::vector<char *> argv;
  for (std::string &a : arguments) argv.push_back(a.data());
  int32 argc = int32(argv.size());
  EXPECT_EQ(MgForwardDocuments(&*client_, &argc, argv.data()), 3);
  EXPECT_EQ(std::vector<std::string>(argv.begin(), argv.begin() + argc),
            (std::vector<std::string>{"app", "/n", "/d/b", "/d/d", "/n", "/d/e", "--", "/d/f"}));
  EXPECT_FALSE(client_->IsConnected());  // no activation after the failure
  EXPECT_EQ(Received(), std::string("\0\0\0\4\1/d/a\0\0\0\4\2/d/b\0\0\0\4\1/d/c\0\0\0\4\1/d/d", 36));
}

// An engine option between "/n" and its document is kept where it stands
// and the "/n" stays right before the document, so that the start that
// runs it opens it as new and does not take the option's value for a
// document.
TEST_F(InstanceClientTest, ANewDocumentKeepsItsFlagPastAnEngineOption) {
  Connect(std::string("\0\0\0\0\0\0\0\0", 8));
  std::vector<std::string> arguments{"app", "/n", "-pref", "/d/my.ini", "/d/a"};
  std::vector<char *> argv;
  for (std::string &a : arguments) argv.push_back(a.data());
  int32 argc = int32(argv.size());
  EXPECT_EQ(MgForwardDocuments(&*client_, &argc, argv.data()), 1);
  EXPECT_EQ(std::vector<std::string>(argv.begin(), argv.begin() + argc),
            (std::vector<std::string>{"app", "-pref", "/d/my.ini", "/n", "/d/a"}));
  // Forwarded as new all the same.
  EXPECT_EQ(Received(), std::string("\0\0\0\4\2/d/a\0\0\0\0\3", 14));
}

}  // namespace
