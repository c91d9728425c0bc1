// RFCOMM sockets over the BSD socket calls, with the kernel's Bluetooth
// address record written out byte by byte:
//   0  u16 family (31)
//   2  6 bytes device address, least significant byte first
//   8  u8 channel
//   9  one byte of padding (the kernel's record is 10 bytes)
#include "platform/net/rfcomm_socket.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstddef>

#include "platform/net/socket_calls.h"

namespace platform {
namespace {
constexpr int kProtocolRfcomm = 3;

struct RfcommAddress {
  uint16_t family;
  uint8_t device[kRfcommAddressBytes];
  uint8_t channel;
  uint8_t padding;
};
// The struct is handed to the kernel as raw memory, so its size and field offsets must match the
// kernel's record; padding inserted by the compiler would shift the address or channel.
static_assert(sizeof(RfcommAddress) == 10);
static_assert(offsetof(RfcommAddress, device) == 2 && offsetof(RfcommAddress, channel) == 8);

RfcommAddress Address(uint64_t device, uint8_t channel) {
  RfcommAddress a{};
  a.family = kFamilyBluetooth;
  RfcommAddressToBytes(device, a.device);
  a.channel = channel;
  return a;
}

}  // namespace

// Byte i takes bits 8i to 8i + 7, so 0x001122334455 becomes 55 44 33 22 11 00 and bits 48 to 63
// are never written.
void RfcommAddressToBytes(uint64_t device, uint8_t bytes[kRfcommAddressBytes]) {
  for (int i = 0; i < kRfcommAddressBytes; ++i) bytes[i] = uint8_t(device >> (8 * i));
}

// Starts at the last byte, the most significant, and shifts it up as the others follow. This
// reverses RfcommAddressToBytes, with the high 16 bits zero.
uint64_t RfcommAddressFromBytes(const uint8_t bytes[kRfcommAddressBytes]) {
  uint64_t device = 0;
  for (int i = kRfcommAddressBytes - 1; i >= 0; --i) device = device << 8 | bytes[i];
  return device;
}

int RfcommOpen() {
  return SocketCallResult(socket(kFamilyBluetooth, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, kProtocolRfcomm));
}

int RfcommBind(int fd, uint64_t device, uint8_t channel) {
  const RfcommAddress a = Address(device, channel);
  return SocketCallResult(bind(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a));
}

// On a non-blocking socket, a connect that cannot finish at once gives -EINPROGRESS; the attempt
// is then still running and the caller must wait for its outcome.
int RfcommConnect(int fd, uint64_t device, uint8_t channel) {
  const RfcommAddress a = Address(device, channel);
  return SocketCallResult(connect(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a));
}

int RfcommAccept(int fd, uint64_t *device, uint8_t *channel) {
  RfcommAddress a{};
  socklen_t size = sizeof a;
  // Linux does not pass the listening socket's non-blocking mode on to accepted sockets, so both
  // flags are requested again here.
  const int s = accept4(fd, reinterpret_cast<sockaddr *>(&a), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (s < 0) return -errno;
  *device = RfcommAddressFromBytes(a.device);
  *channel = a.channel;
  return s;
}

// After a bind to channel 0, call this once listen has succeeded to learn which channel was
// chosen. On failure both outputs are left as they were.
int RfcommLocal(int fd, uint64_t *device, uint8_t *channel) {
  RfcommAddress a{};
  socklen_t size = sizeof a;
  if (getsockname(fd, reinterpret_cast<sockaddr *>(&a), &size) < 0) return -errno;
  *device = RfcommAddressFromBytes(a.device);
  *channel = a.channel;
  return 0;
}
}  // namespace platform
