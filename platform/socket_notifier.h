// Socket notifications for the network layer: one thread polls every
// registered socket and reports read, write, accept, connect and close
// readiness to a routine, with the error the socket holds.
//
// A notification is one-shot: once reported, that kind stays off for the
// socket until the layer turns it on again after the call that consumes
// it (a receive turns read back on, an accept turns accept back on, a send
// that would block turns write back on). So a socket whose bytes nobody
// reads is not reported again and again, and a socket with nothing turned
// on is left out of the poll set: an idle connection costs no CPU time.
#pragma once

#include <cstdint>

namespace platform {
enum : unsigned {
  kSockNoteRead = 0x01,
  kSockNoteWrite = 0x02,
  kSockNoteAccept = 0x08,
  kSockNoteConnect = 0x10,
  kSockNoteClose = 0x20,
};

// Called on the notifier thread with no lock of the notifier held: the
// token given at registration, the notifications that fired and the error
// the socket holds (errno, 0 for none).
typedef void (*SockNoteProc)(uint32_t token, unsigned notes, int error);

// Starts the thread; false when it cannot be started.
[[nodiscard]] bool SockNotifierStart(SockNoteProc proc);
// Stops and joins the thread; registrations are dropped.
void SockNotifierStop();
// Reports the notifications in `on` for the socket from now on.
[[nodiscard]] bool SockNotifyAdd(int fd, uint32_t token, unsigned on);
// After this returns no new notification of the socket begins; one being
// delivered may still arrive, which the token lets the receiver ignore.
void SockNotifyRemove(int fd);
// Turns notifications on again.
void SockNotifyEnable(int fd, unsigned on);
}  // namespace platform
