// IPv4 and datagram sockets for the engine's network layer. Every socket is
// made non-blocking and close-on-exec; sends never raise SIGPIPE. Results
// are 0 (or a count or descriptor) on success and a negative errno value on
// failure.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {
// A stream (TCP) or datagram (UDP) socket of the IPv4 family.
int SockOpen(bool stream);
void SockClose(int fd);
// Ends the connection both ways; the descriptor stays open (a thread
// waiting on it wakes).
void SockShutdown(int fd);
// Addresses and ports are in host byte order.
int SockBind(int fd, uint32_t ip, uint16_t port);
int SockConnect(int fd, uint32_t ip, uint16_t port);
int SockListen(int fd, int backlog);
// The new socket is non-blocking too.
int SockAccept(int fd, uint32_t *ip, uint16_t *port);
int SockLocalPort(int fd, uint16_t *port);
long SockRecv(int fd, void *buffer, size_t count);
// One receive into buffer and, once that is full, on into spill: the
// count of both. Less than count + spillCount means the receive emptied
// what the socket held, so the next one would find nothing until more
// comes.
long SockRecvSpill(int fd, void *buffer, size_t count, void *spill, size_t spillCount);
long SockSend(int fd, const void *buffer, size_t count);
long SockRecvFrom(int fd, void *buffer, size_t count, uint32_t *ip, uint16_t *port);
long SockSendTo(int fd, const void *buffer, size_t count, uint32_t ip, uint16_t port);
int SockSetReuseAddress(int fd);
int SockSetBroadcast(int fd);
int SockSetNoDelay(int fd, bool on);
// Sizes below 0 leave the system's value alone.
void SockSetBufferSizes(int fd, int send, int receive);
// Joins an IPv4 multicast group on the interface of a local address (0:
// the system's choice), or sets the time-to-live of datagrams sent to
// groups.
int SockJoinGroup(int fd, uint32_t group, uint32_t interface);
int SockSetMulticastTtl(int fd, int ttl);
// The error the socket holds (a finished connect's outcome), as errno.
int SockPendingError(int fd);
// The calls the sockets of this process have made, by kind: receives
// (stream and datagram), sends, waits of a thread on one socket, and
// changes to what the notifier watches. Tests read them to check what an
// operation costs.
enum SockCall { kSockCallReceive, kSockCallSend, kSockCallWait, kSockCallWatch, kSockCallKinds };
uint32_t SockCallCount(SockCall call);
// Counts one call of the kind (for the socket waits and the notifier).
void SockCountCall(SockCall call);
// The name of this machine.
int SockHostName(char *buffer, size_t size);
// The IPv4 addresses of a host name in the order the system gives them;
// the number found (at most room are stored), or -1 when none.
int SockLookupHost(const char *name, uint32_t *addresses, int room);
// The name of an address by reverse lookup; -1 when it has none.
int SockNameOfAddress(uint32_t ip, char *buffer, size_t size);
}  // namespace platform
