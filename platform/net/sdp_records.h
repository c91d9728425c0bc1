// SDP service records as RFCOMM services use them: the record a listener
// publishes, and the services read back from a device's attribute lists.
// A record is a sequence of {u16 attribute id, value} pairs; the ones used
// here are
//   0x0001 service class id list: a sequence of UUIDs, the first the
//          service's own class
//   0x0004 protocol descriptor list: a sequence of protocol descriptors,
//          each a sequence {protocol UUID, parameters...}; RFCOMM's (UUID
//          0x0003) carries the channel as a u8
//   0x0005 browse group list, 0x0006 language base attribute id list
//   0x0100 service name, 0x0101 service description (texts at the primary
//          language base 0x0100)
// UUIDs of 2 or 4 bytes stand for 0000xxxx-0000-1000-8000-00805F9B34FB
// (the Bluetooth base UUID); 16-byte UUIDs are big-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {
constexpr uint16_t kSdpRfcommUuid = 0x0003;

// One service of a device.
struct SdpService {
  uint8_t channel = 0;  // RFCOMM channel; 0 when the record names none
  bool hasClass = false;
  uint8_t serviceClass[16] = {};  // big-endian, 2- and 4-byte UUIDs widened
  std::string name;               // as the record holds them, up to a NUL
  std::string comment;
};

// Reads the attribute lists of a search: one sequence holding one sequence
// of attribute pairs per record. False when that structure, or any element
// in it, is malformed or passes the end of the bytes. Inside the values it
// reads, an attribute of an unexpected form counts as absent.
[[nodiscard]] bool SdpParseServices(const uint8_t *lists, size_t size, std::vector<SdpService> *services);

// The record a listener registers: its service class, L2CAP and RFCOMM on
// the channel, the public browse group, English in UTF-8 at the primary
// language base, and the name and description (UTF-8).
std::vector<uint8_t> SdpServiceRecord(const uint8_t serviceClass[16], uint8_t channel, const std::string &name,
                                      const std::string &comment);
}  // namespace platform
