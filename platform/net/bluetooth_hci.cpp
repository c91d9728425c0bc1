// Raw HCI sockets (family 31, protocol 1) and the kernel's HCI ioctls. The
// records the ioctls exchange are written and read at fixed byte offsets:
//   device list: {u16 count, 2 bytes padding, count x {u16 id, 2 bytes
//                padding, u32 option}}
//   device info: {u16 id, 8-byte kernel name, 6-byte address at 10, u32
//                flags at 16, ...} 92 bytes; flags bit 0 up, 3 page scan,
//                4 inquiry scan
//   scan request: {u16 id, 2 bytes padding, u32 scan bits}: 1 inquiry
//                scan, 2 page scan
//   socket address: {u16 family, u16 device, u16 channel (0 raw)}
//   event filter (level 0, option 2): {u32 packet types, u32 events[2],
//                u16 opcode, 2 bytes padding}
// Commands go out on a socket bound to the radio; its events are read until
// the one that ends the command arrives or the deadline passes.
#include "platform/net/bluetooth_hci.h"

#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "platform/net/rfcomm_socket.h"
#include "platform/net/socket.h"
#include "platform/net/socket_calls.h"
#include "platform/net/socket_deadline.h"

namespace platform {
namespace {
constexpr int kProtocolHci = 1;
constexpr int kLevelHci = 0;
constexpr int kOptionFilter = 2;

// The kernel's ioctl numbers: direction << 30 | argument size << 16 |
// 'H' << 8 | number, with an int-sized argument.
constexpr unsigned long Ioctl(unsigned direction, unsigned number) {
  return (unsigned long)direction << 30 | sizeof(int) << 16 | 'H' << 8 | number;
}
constexpr unsigned kRead = 2, kWrite = 1;
constexpr unsigned long kGetDeviceList = Ioctl(kRead, 210);
constexpr unsigned long kGetDeviceInfo = Ioctl(kRead, 211);
constexpr unsigned long kSetScan = Ioctl(kWrite, 221);
constexpr unsigned long kInquiry = Ioctl(kRead, 240);
static_assert(kGetDeviceList == 0x800448D2 && kSetScan == 0x400448DD && kInquiry == 0x800448F0);

constexpr size_t kMaxRadios = 16;
constexpr size_t kListHead = 4, kListEntry = 8;
// Room for the 92-byte device info, with a margin.
constexpr size_t kInfoRoom = 128;
constexpr size_t kInfoAddress = 10, kInfoFlags = 16;
constexpr uint32_t kFlagUp = 1u << 0, kFlagPageScan = 1u << 3, kFlagInquiryScan = 1u << 4;
constexpr uint32_t kScanInquiry = 1, kScanPage = 2;
constexpr uint8_t kMaxInquiryResults = 255;
constexpr int kLocalCommandMs = 2000;
constexpr int kRemoteNameMs = 10000;
constexpr size_t kMaxEvent = 3 + 255;

struct SocketAddress {
  uint16_t family;
  uint16_t device;
  uint16_t channel;
};
static_assert(sizeof(SocketAddress) == 6);

struct EventFilter {
  uint32_t packetTypes;
  uint32_t events[2];
  uint16_t opcode;
  uint16_t padding;
};
static_assert(sizeof(EventFilter) == 16);

struct DeviceRequest {
  uint16_t id;
  uint16_t padding;
  uint32_t option;
};
static_assert(sizeof(DeviceRequest) == kListEntry);

int OpenHci() { return SocketCallResult(socket(kFamilyBluetooth, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, kProtocolHci)); }

// A raw socket bound to the radio that passes the events a command can end
// with.
int OpenCommandSocket(uint16_t radio) {
  const int fd = OpenHci();
  if (fd < 0) return fd;
  EventFilter filter{};
  filter.packetTypes = 1u << kHciEventPacket;
  for (uint8_t event : {kHciRemoteNameComplete, kHciCommandComplete, kHciCommandStatus})
    filter.events[event >> 5] |= 1u << (event & 31);
  const SocketAddress address{kFamilyBluetooth, radio, 0};
  int r = SocketCallResult(setsockopt(fd, kLevelHci, kOptionFilter, &filter, sizeof filter));
  if (r == 0) r = SocketCallResult(bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address));
  if (r < 0) {
    SockClose(fd);
    return r;
  }
  return fd;
}

// Sends a command and reads events until reply says it ended.
template <typename Reply>
int RunCommand(uint16_t radio, const std::vector<uint8_t> &command, int ms, Reply reply) {
  const int fd = OpenCommandSocket(radio);
  if (fd < 0) return fd;
  const int64_t deadline = SockDeadline(ms);
  int r = SockSendAll(fd, command.data(), command.size(), deadline);
  while (r == 0) {
    uint8_t event[kMaxEvent];
    const long n = SockRecvSome(fd, event, sizeof event, deadline);
    if (n < 0) {
      r = int(n);
      break;
    }
    const HciReply answer = reply(event, size_t(n));
    if (answer == HciReply::kName) break;
    if (answer == HciReply::kFailed) r = -EIO;
  }
  SockClose(fd);
  return r;
}

uint32_t Little32(const uint8_t *p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); }

int ReadRadio(int fd, uint16_t id, BtRadio *radio) {
  uint8_t info[kInfoRoom] = {};
  memcpy(info, &id, sizeof id);
  if (ioctl(fd, kGetDeviceInfo, info) < 0) return -errno;
  const uint32_t flags = Little32(info + kInfoFlags);
  radio->id = id;
  radio->address = RfcommAddressFromBytes(info + kInfoAddress);
  radio->up = flags & kFlagUp;
  radio->connectable = flags & kFlagPageScan;
  radio->discoverable = flags & kFlagInquiryScan;
  return 0;
}
}  // namespace

int BtListRadios(std::vector<BtRadio> *radios) {
  radios->clear();
  const int fd = OpenHci();
  if (fd < 0) return fd;
  uint8_t list[kListHead + kMaxRadios * kListEntry] = {};
  const uint16_t room = kMaxRadios;
  memcpy(list, &room, sizeof room);
  int r = SocketCallResult(ioctl(fd, kGetDeviceList, list));
  uint16_t count = 0;
  memcpy(&count, list, sizeof count);
  for (size_t i = 0; r == 0 && i < count && i < kMaxRadios; ++i) {
    DeviceRequest entry;
    memcpy(&entry, list + kListHead + i * kListEntry, sizeof entry);
    BtRadio radio;
    // A radio removed between the two calls is no longer listed.
    const int got = ReadRadio(fd, entry.id, &radio);
    if (got == 0)
      radios->push_back(radio);
    else if (got != -ENODEV)
      r = got;
  }
  SockClose(fd);
  return r;
}

int BtRadioName(uint16_t radio, std::string *name) {
  return RunCommand(radio, HciReadLocalName(), kLocalCommandMs,
                    [&](const uint8_t *event, size_t size) { return HciLocalNameReply(event, size, name); });
}

int BtInquiry(uint16_t radio, uint8_t lengthUnits, std::vector<HciInquiryResult> *found) {
  found->clear();
  const int fd = OpenHci();
  if (fd < 0) return fd;
  std::vector<uint8_t> request = HciInquiryRequest(radio, lengthUnits, kMaxInquiryResults);
  int r;
  do r = SocketCallResult(ioctl(fd, kInquiry, request.data()));
  while (r == -EINTR);
  SockClose(fd);
  if (r == 0) *found = HciInquiryResults(request);
  return r;
}

int BtRemoteName(uint16_t radio, const HciInquiryResult &device, std::string *name) {
  return RunCommand(
      radio, HciRemoteNameRequest(device.device, device.pageScanRepetitionMode, device.clockOffset), kRemoteNameMs,
      [&](const uint8_t *event, size_t size) { return HciRemoteNameReply(event, size, device.device, name); });
}

int BtSetScan(uint16_t radio, bool discoverable, bool connectable) {
  const int fd = OpenHci();
  if (fd < 0) return fd;
  DeviceRequest request{radio, 0, (discoverable ? kScanInquiry : 0) | (connectable ? kScanPage : 0)};
  const int r = SocketCallResult(ioctl(fd, kSetScan, &request));
  SockClose(fd);
  return r;
}
}  // namespace platform
