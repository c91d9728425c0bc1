// IPv4 sockets over the BSD socket calls.
#include "platform/net/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/net/socket_calls.h"

namespace platform {
namespace {
// Wraps the system's socket calls so that callers see addresses and ports in host byte order and
// most failures as a negated errno. Address converts on the way in, and the calls that report an
// address convert it back. SocketCallResult and Count fold the system's -1 and errno into one
// result; the name lookups answer a plain -1 instead. The only shared state is gCalls, the
// counters by kind of call.
sockaddr_in Address(uint32_t ip, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(ip);
  a.sin_port = htons(port);
  return a;
}

// Each counter stands alone and orders no other memory, so relaxed access is enough from several
// threads.
std::atomic<uint32_t> gCalls[kSockCallKinds];

// Reads errno, so nothing may run between the system call and this.
long Count(ssize_t r) { return r < 0 ? -errno : long(r); }
}  // namespace

int SockOpen(bool stream) {
  // The flags are part of the call itself, which leaves no moment in which another thread's fork
  // and exec could inherit the descriptor.
  return SocketCallResult(socket(AF_INET, (stream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
}

void SockClose(int fd) {
  // Lets a caller pass on the negative result of a failed SockOpen.
  if (fd < 0) return;
  // A thread may hold the socket open for a moment inside a wait on it;
  // shutting it down first ends the connection now all the same.
  SockShutdown(fd);
  close(fd);
}

void SockShutdown(int fd) { shutdown(fd, SHUT_RDWR); }

int SockBind(int fd, uint32_t ip, uint16_t port) {
  const sockaddr_in a = Address(ip, port);
  return SocketCallResult(bind(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a));
}

int SockConnect(int fd, uint32_t ip, uint16_t port) {
  const sockaddr_in a = Address(ip, port);
  // As the socket is non-blocking, a TCP connect usually answers -EINPROGRESS; the outcome is read
  // with SockPendingError once the socket is writable.
  return SocketCallResult(connect(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a));
}

int SockListen(int fd, int backlog) { return SocketCallResult(listen(fd, backlog)); }

int SockAccept(int fd, uint32_t *ip, uint16_t *port) {
  sockaddr_in a{};
  socklen_t size = sizeof a;
  // On Linux an accepted socket does not inherit these flags from the listener, so they are asked
  // for again.
  const int s = accept4(fd, reinterpret_cast<sockaddr *>(&a), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (s < 0) return -errno;
  *ip = ntohl(a.sin_addr.s_addr);
  *port = ntohs(a.sin_port);
  return s;
}

int SockLocalPort(int fd, uint16_t *port) {
  sockaddr_in a{};
  socklen_t size = sizeof a;
  // After a bind to port 0 this tells which port the system chose.
  if (getsockname(fd, reinterpret_cast<sockaddr *>(&a), &size) < 0) return -errno;
  *port = ntohs(a.sin_port);
  return 0;
}

uint32_t SockCallCount(SockCall call) { return gCalls[call].load(std::memory_order_relaxed); }
void SockCountCall(SockCall call) { gCalls[call].fetch_add(1, std::memory_order_relaxed); }

long SockRecv(int fd, void *buffer, size_t count) {
  // Counting comes before the call, so a receive that ends in -EAGAIN is counted too.
  SockCountCall(kSockCallReceive);
  return Count(recv(fd, buffer, count, 0));
}

long SockRecvSpill(int fd, void *buffer, size_t count, void *spill, size_t spillCount) {
  SockCountCall(kSockCallReceive);
  // The parts are filled in order. With count 100 and spillCount 1000, a result of 300 means 100
  // bytes in buffer and 200 in spill.
  iovec parts[2] = {{buffer, count}, {spill, spillCount}};
  msghdr message{};
  message.msg_iov = parts;
  message.msg_iovlen = 2;
  return Count(recvmsg(fd, &message, 0));
}

long SockSend(int fd, const void *buffer, size_t count) {
  SockCountCall(kSockCallSend);
  // With MSG_NOSIGNAL a broken connection answers -EPIPE instead of raising a signal. The result
  // may be less than count.
  return Count(send(fd, buffer, count, MSG_NOSIGNAL));
}

long SockRecvFrom(int fd, void *buffer, size_t count, uint32_t *ip, uint16_t *port) {
  SockCountCall(kSockCallReceive);
  sockaddr_in a{};
  socklen_t size = sizeof a;
  const ssize_t n = recvfrom(fd, buffer, count, 0, reinterpret_cast<sockaddr *>(&a), &size);
  if (n < 0) return -errno;
  *ip = ntohl(a.sin_addr.s_addr);
  *port = ntohs(a.sin_port);
  return long(n);
}

long SockSendTo(int fd, const void *buffer, size_t count, uint32_t ip, uint16_t port) {
  SockCountCall(kSockCallSend);
  const sockaddr_in a = Address(ip, port);
  return Count(sendto(fd, buffer, count, MSG_NOSIGNAL, reinterpret_cast<const sockaddr *>(&a), sizeof a));
}

namespace {
int SetInt(int fd, int level, int option, int value) {
  return SocketCallResult(setsockopt(fd, level, option, &value, sizeof value));
}
}  // namespace

int SockSetReuseAddress(int fd) { return SetInt(fd, SOL_SOCKET, SO_REUSEADDR, 1); }
int SockSetBroadcast(int fd) { return SetInt(fd, SOL_SOCKET, SO_BROADCAST, 1); }
int SockSetNoDelay(int fd, bool on) { return SetInt(fd, IPPROTO_TCP, TCP_NODELAY, on ? 1 : 0); }

void SockSetBufferSizes(int fd, int send, int receive) {
  // The results are dropped because the sizes are only a wish: the kernel may adjust them, and the
  // socket works with either value.
  if (send >= 0) SetInt(fd, SOL_SOCKET, SO_SNDBUF, send);
  if (receive >= 0) SetInt(fd, SOL_SOCKET, SO_RCVBUF, receive);
}

int SockJoinGroup(int fd, uint32_t group, uint32_t interface) {
  ip_mreq request{};
  request.imr_multiaddr.s_addr = htonl(group);
  request.imr_interface.s_addr = htonl(interface);
  return SocketCallResult(setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request));
}

int SockSetMulticastTtl(int fd, int ttl) {
  return SocketCallResult(setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl));
}

int SockPendingError(int fd) {
  int error = 0;
  socklen_t size = sizeof error;
  // Both paths give errno as a positive number, unlike the other calls. Reading SO_ERROR also
  // clears it, so a second call does not see the same error again.
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) < 0) return errno;
  return error;
}


int SockHostName(char *buffer, size_t size) {
  if (gethostname(buffer, size) < 0) return -errno;
  // A name cut to fit may come back without a terminator. size must be at least 1.
  buffer[size - 1] = 0;
  return 0;
}
int SockLookupHost(const char *name, uint32_t *addresses, int room) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Without one socket type, getaddrinfo would list the same address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *found = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return -1;
  int count = 0;
  for (addrinfo *a = found; a; a = a->ai_next) {
    if (a->ai_family != AF_INET) continue;
    const uint32_t ip = ntohl(reinterpret_cast<const sockaddr_in *>(a->ai_addr)->sin_addr.s_addr);
    // Counting goes on past room: 5 addresses with room for 3 store 3 and return 5, so the caller
    // must cap its reading.
    if (count < room) addresses[count] = ip;
    ++count;
  }
  freeaddrinfo(found);
  return count ? count : -1;
}

int SockNameOfAddress(uint32_t ip, char *buffer, size_t size) {
  const sockaddr_in a = Address(ip, 0);
  // NI_NAMEREQD makes an address without a name fail, where the call would otherwise write its
  // dotted number.
  if (getnameinfo(reinterpret_cast<const sockaddr *>(&a), sizeof a, buffer, socklen_t(size), nullptr, 0,
                  NI_NAMEREQD) != 0)
    return -1;
  return 0;
}
}  // namespace platform
