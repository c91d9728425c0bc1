// Fuzzes the hand-over channel's server side: the bytes a later start
// sends to the running instance. The first byte chooses the size of the
// pieces the rest arrives in (1 to 256 bytes, each piece served before the
// next is sent); the rest goes over a connected socket pair to the
// server's connection, whose handler reads each request's text as a
// system file name as the application does, and as the launcher file name
// an instance key is made from. Every input must be served
// without a crash, a sanitizer report or a leak; the requests and replies
// must be those of the frames an independent reading of the bytes finds.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/support/check_failed.h"
#include "fuzz/support/leak_guard.h"
#include "manager/startup/startup_internal.h"
#include "platform/process/instance_channel.h"
#include "zr/files.h"
#include "zr/memory.h"
#include "zr/path.h"

namespace {
using platform::InstanceReply;
using platform::InstanceRequest;

struct Request {
  uint8_t kind;
  std::string text;
  bool operator==(const Request &) const = default;
};

bool Started() {
  static const bool started = MemInit() == kErrNone;
  return started;
}

// The reply the handler gives each kind, so replies tell requests apart.
InstanceReply ReplyFor(uint8_t kind) {
  return kind == uint8_t(InstanceRequest::kOpen) ? InstanceReply::kAcknowledged : InstanceReply::kNotProcessed;
}

InstanceReply Handle(InstanceRequest kind, const char *text, uint32_t length, void *context,
                     platform::InstancePhase phase) {
  // A request is answered, then done: only the answers are checked here.
  if (phase == platform::InstancePhase::kDo) return InstanceReply::kNotProcessed;
  if (text[length] != '\0') CheckFailed("request text is not terminated", std::to_string(length));
  static_cast<std::vector<Request> *>(context)->push_back({uint8_t(kind), std::string(text, length)});
  // What the application does with the text of an open request.
  Path path = nullptr;
  if (std::string(text, length).find('\0') == std::string::npos) (void)FNativeTextToPath(text, &path);
  FDestroyPath(&path);
  // The text as a launcher's file name that names a channel: its key is
  // the name lower-cased with '/' separators, and the version tag.
  const std::string key = MgInstanceKeyFor(text, "ZRtest");
  if (key.size() != strlen(text) + 7 || key.compare(key.size() - 7, 7, ";ZRtest") != 0 ||
      key.find_first_of("\\ABCDEFGHIJKLMNOPQRSTUVWXYZ") < key.size() - 7)
    CheckFailed("instance key is not the lower-cased name and tag", key);
  return ReplyFor(uint8_t(kind));
}

uint32_t BigEndian(const uint8_t *p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The frames in the bytes, read independently of the channel: the
// requests handed to the handler and the reply words sent back.
void ExpectedFrames(const uint8_t *bytes, size_t size, std::vector<Request> *requests, std::vector<uint32_t> *replies) {
  size_t at = 0;
  while (size - at >= platform::kInstanceHeaderSize) {
    const uint32_t length = BigEndian(bytes + at);
    const uint8_t kind = bytes[at + 4];
    if (length > platform::kInstanceTextLimit) {
      replies->push_back(uint32_t(InstanceReply::kRefused));
      return;
    }
    if (size - at - platform::kInstanceHeaderSize < length) return;
    const std::string text(reinterpret_cast<const char *>(bytes + at + platform::kInstanceHeaderSize), length);
    if (kind >= uint8_t(InstanceRequest::kOpen) && kind <= uint8_t(InstanceRequest::kConnect)) {
      requests->push_back({kind, text});
      replies->push_back(uint32_t(ReplyFor(kind)));
    } else {
      replies->push_back(uint32_t(InstanceReply::kRefused));
    }
    at += platform::kInstanceHeaderSize + length;
  }
}

void ReadReplies(int fd, std::string *replies) {
  char buffer[4096];
  for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) replies->append(buffer, size_t(n));
}

void FuzzOne(const uint8_t *bytes, size_t size) {
  if (!Started() || size < 1 || size > 0x20000) return;
  const size_t piece = size_t(bytes[0]) + 1;
  const uint8_t *input = bytes + 1;
  const size_t length = size - 1;
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
  std::vector<Request> requests;
  std::string replies;
  bool open = true;
  {
    platform::InstanceConnection connection(ends[0]);
    for (size_t at = 0; at < length && open; at += piece) {
      const size_t n = length - at < piece ? length - at : piece;
      // Pieces are small against the socket's buffer, which the
      // connection empties on every call.
      if (send(ends[1], input + at, n, MSG_NOSIGNAL) != ssize_t(n)) break;
      open = connection.Serve(Handle, &requests);
      ReadReplies(ends[1], &replies);
    }
    if (open) {
      shutdown(ends[1], SHUT_WR);
      if (connection.Serve(Handle, &requests)) CheckFailed("a closed connection is still served", "");
      ReadReplies(ends[1], &replies);
    }
  }  // closes ends[0]
  close(ends[1]);

  std::vector<Request> expectedRequests;
  std::vector<uint32_t> expectedWords;
  ExpectedFrames(input, length, &expectedRequests, &expectedWords);
  std::string expectedReplies;
  for (uint32_t word : expectedWords)
    for (int shift = 24; shift >= 0; shift -= 8) expectedReplies += char(word >> shift);
  if (requests != expectedRequests)
    CheckFailed("requests differ from the frames sent", std::to_string(requests.size()));
  if (replies != expectedReplies) CheckFailed("replies differ from the frames sent", std::to_string(replies.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
