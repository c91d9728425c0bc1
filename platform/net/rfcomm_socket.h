// Bluetooth RFCOMM stream sockets of the kernel. The few constants and the
// address record are declared here, so the build needs no Bluetooth
// headers or library. Sockets are non-blocking and close-on-exec like the
// IPv4 ones, and are read, written and closed with the calls of
// platform/net/socket.h. Results are 0 (or a descriptor) on success and a
// negative errno value on failure; a kernel without Bluetooth sockets
// answers RfcommOpen with -EAFNOSUPPORT or -EPROTONOSUPPORT.
#pragma once

#include <cstdint>

namespace platform {
// Device addresses are 48-bit values (the high 16 bits of a uint64_t are
// ignored); the kernel's address record holds their six bytes least
// significant first.
constexpr int kRfcommAddressBytes = 6;
void RfcommAddressToBytes(uint64_t device, uint8_t bytes[kRfcommAddressBytes]);
uint64_t RfcommAddressFromBytes(const uint8_t bytes[kRfcommAddressBytes]);

int RfcommOpen();
// Device 0 is any local radio; channel 0 lets listen choose a free one.
int RfcommBind(int fd, uint64_t device, uint8_t channel);
int RfcommConnect(int fd, uint64_t device, uint8_t channel);
// The new socket is non-blocking too; the peer's address and channel.
int RfcommAccept(int fd, uint64_t *device, uint8_t *channel);
// The local address and channel the socket is bound to.
int RfcommLocal(int fd, uint64_t *device, uint8_t *channel);
}  // namespace platform
