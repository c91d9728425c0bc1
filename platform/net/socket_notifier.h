// Socket notifications for the network layer: one thread waits on an epoll
// set and reports read, write, accept and connect readiness to a routine,
// with the error the socket holds.
//
// A notification turned on is one-shot: once reported, that kind stays
// off for the socket until the layer turns it on again (a connect under
// way, a listener's next accept). Turning it on is one epoll_ctl on the
// calling thread; the notifier thread is not woken for it. A socket with
// nothing turned on is not watched at all, so idle connections cost
// nothing. A peer that closes shows as read readiness (the end of the
// stream).
//
// Read and write can instead be kept: watched from then on until the
// socket is removed, each reported whenever the socket becomes readable
// (writable) again after it was not, with no call per operation. The
// receiver then knows that a socket found empty (full) gets a report once
// more bytes (room) come, and need not try it before.
#pragma once

#include <cstdint>

namespace platform {
enum : unsigned {
  kSockNoteRead = 0x01,
  kSockNoteWrite = 0x02,
  kSockNoteAccept = 0x08,
  kSockNoteConnect = 0x10,
};

// Called on the notifier thread with no lock of the notifier held: the
// token given at registration, the notifications that fired and the error
// the socket holds (errno, 0 for none).
typedef void (*SockNoteProc)(uint32_t token, unsigned notes, int error);

// Starts the thread; false when it cannot be started.
[[nodiscard]] bool SockNotifierStart(SockNoteProc proc);
// Stops and joins the thread; registrations are dropped.
void SockNotifierStop();
// Registers the socket, reporting the notifications in `on` (none: the
// socket is watched from its first SockNotifyEnable). False when the
// socket cannot be registered or watched.
[[nodiscard]] bool SockNotifyAdd(int fd, uint32_t token, unsigned on);
// After this returns no new notification of the socket begins; one being
// delivered may still arrive, which the token lets the receiver ignore.
void SockNotifyRemove(int fd);
// Turns notifications on again; a no-op for those still on. False when
// the socket is not registered or cannot be watched.
[[nodiscard]] bool SockNotifyEnable(int fd, unsigned on);
// The token the socket is registered with; false when it is not
// registered.
[[nodiscard]] bool SockNotifyToken(int fd, uint32_t *token);
// Keeps read and/or write watched, as above; a no-op for kinds already
// kept. False when the socket is not registered or cannot be watched.
[[nodiscard]] bool SockNotifyKeep(int fd, unsigned kinds);
}  // namespace platform
