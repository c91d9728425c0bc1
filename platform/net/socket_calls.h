// What the socket files share: a system call's result in the form the
// socket layer answers (the errno, negated, on failure), and the address
// family of Bluetooth sockets.
#pragma once

#include <cerrno>

namespace platform {

inline int SocketCallResult(int r) { return r < 0 ? -errno : r; }

constexpr int kFamilyBluetooth = 31;

}  // namespace platform
