// SDP conversations over sockets. A remote server is reached over an L2CAP
// sequenced-packet socket, whose address record is written out byte by
// byte:
//   0  u16 family (31)
//   2  u16 PSM, least significant byte first (1: SDP)
//   4  6 bytes device address, least significant byte first
//   10 u16 channel id (0), 12 u8 address type (0: BR/EDR), 1 byte padding
// Each packet holds one PDU. The local server speaks the same PDUs over a
// Unix stream socket, so its replies are read as a header and then the
// parameter length it announces.
#include "platform/net/bluetooth_sdp.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>

#include "platform/net/rfcomm_socket.h"
#include "platform/net/sdp_pdu.h"
#include "platform/net/socket.h"
#include "platform/net/socket_calls.h"
#include "platform/net/socket_deadline.h"

namespace platform {
namespace {
constexpr int kProtocolL2cap = 0;
constexpr uint16_t kSdpPsm = 1;
constexpr int kConnectMs = 20000;
constexpr int kReplyMs = 10000;
constexpr int kLocalMs = 2000;
// A server that keeps answering with more pieces is cut off here.
constexpr size_t kMaxListBytes = size_t(1) << 20;
constexpr int kMaxResponses = 1024;

struct L2capAddress {
  uint16_t family;
  uint8_t psm[2];
  uint8_t device[kRfcommAddressBytes];
  uint16_t channelId;
  uint8_t addressType;
  uint8_t padding;
};
static_assert(sizeof(L2capAddress) == 14);

// A connect that finishes before the deadline.
int Connect(int fd, const sockaddr *address, socklen_t size, int64_t deadline) {
  const int r = SocketCallResult(connect(fd, address, size));
  return r == -EINPROGRESS ? SockFinishConnect(fd, deadline) : r;
}

int OpenRemote(uint64_t device) {
  const int fd = SocketCallResult(socket(kFamilyBluetooth, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, kProtocolL2cap));
  if (fd < 0) return fd;
  L2capAddress a{};
  a.family = kFamilyBluetooth;
  a.psm[0] = uint8_t(kSdpPsm);
  a.psm[1] = uint8_t(kSdpPsm >> 8);
  RfcommAddressToBytes(device, a.device);
  const int r = Connect(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a, SockDeadline(kConnectMs));
  if (r < 0) {
    SockClose(fd);
    return r;
  }
  return fd;
}

int OpenLocal(const char *server) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  const size_t length = strlen(server);
  if (length >= sizeof a.sun_path) return -ENAMETOOLONG;
  memcpy(a.sun_path, server, length);
  const int fd = SocketCallResult(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (fd < 0) return fd;
  int r = Connect(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a, SockDeadline(kLocalMs));
  if (r == -ENOENT) r = -ECONNREFUSED;
  if (r < 0) {
    SockClose(fd);
    return r;
  }
  return fd;
}

// One request to the local server and its whole reply.
int AskLocal(int fd, const std::vector<uint8_t> &request, std::vector<uint8_t> *reply) {
  const int64_t deadline = SockDeadline(kLocalMs);
  if (const int r = SockSendAll(fd, request.data(), request.size(), deadline)) return r;
  reply->resize(kSdpHeaderSize);
  if (const int r = SockRecvAll(fd, reply->data(), kSdpHeaderSize, deadline)) return r;
  const size_t length = SdpParameterLength(reply->data());
  reply->resize(kSdpHeaderSize + length);
  return SockRecvAll(fd, reply->data() + kSdpHeaderSize, length, deadline);
}
}  // namespace

int SdpSearch(uint64_t device, uint16_t uuid16, std::vector<uint8_t> *lists) {
  lists->clear();
  const int fd = OpenRemote(device);
  if (fd < 0) return fd;
  std::vector<uint8_t> continuation, reply(kSdpHeaderSize + kSdpMaxParameters);
  int r = -EPROTO;
  for (uint16_t transaction = 1; transaction <= kMaxResponses; ++transaction) {
    const std::vector<uint8_t> request = SdpSearchAttributeRequest(transaction, uuid16, continuation);
    const int64_t deadline = SockDeadline(kReplyMs);
    if ((r = SockSendAll(fd, request.data(), request.size(), deadline))) break;
    const long n = SockRecvSome(fd, reply.data(), reply.size(), deadline);
    if (n <= 0) {
      r = n < 0 ? int(n) : -ECONNRESET;
      break;
    }
    r = -EPROTO;
    if (!SdpSearchAttributeReply(reply.data(), size_t(n), transaction, lists, &continuation)) break;
    if (lists->size() > kMaxListBytes) break;
    if (continuation.empty()) {
      r = 0;
      break;
    }
  }
  SockClose(fd);
  return r;
}

int SdpRegister(const std::vector<uint8_t> &record, SdpRegistration *out, const char *server) {
  std::vector<uint8_t> request, reply;
  constexpr uint16_t kTransaction = 1;
  if (!SdpRegisterRequest(kTransaction, record, &request)) return -EMSGSIZE;
  const int fd = OpenLocal(server);
  if (fd < 0) return fd;
  uint32_t handle = 0;
  int r = AskLocal(fd, request, &reply);
  if (r == 0 && !SdpRegisterReply(reply.data(), reply.size(), kTransaction, &handle)) r = -EPROTO;
  if (r < 0) {
    SockClose(fd);
    return r;
  }
  out->session = fd;
  out->handle = handle;
  return 0;
}

int SdpUnregister(SdpRegistration *registration) {
  if (registration->session < 0) return 0;
  constexpr uint16_t kTransaction = 2;
  std::vector<uint8_t> reply;
  int r = AskLocal(registration->session, SdpRemoveRequest(kTransaction, registration->handle), &reply);
  if (r == 0 && !SdpRemoveReply(reply.data(), reply.size(), kTransaction)) r = -EPROTO;
  SockClose(registration->session);
  *registration = SdpRegistration{};
  return r;
}
}  // namespace platform
