// SDP protocol data units: a five-byte header {u8 PDU id, u16 transaction
// id, u16 parameter length}, all numbers big-endian, then the parameters.
// Requests are built and replies checked here, as pure functions over
// bytes; platform/net/bluetooth_sdp.cpp carries them over sockets.
//
// Two conversations are spoken:
// - with a remote device's SDP server, ServiceSearchAttributeRequest (6)
//   and its response (7): the attribute lists of the matching records,
//   delivered in pieces, each naming a continuation state (at most 16
//   bytes) that the next request repeats until it comes back empty;
// - with the local SDP server, service register (0x75, answered by 0x76
//   with the new record's 32-bit handle) and service remove (0x79,
//   answered by 0x7A with a 16-bit status).
// Either server answers a request it refuses with an error response (1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {
constexpr size_t kSdpHeaderSize = 5;
constexpr size_t kSdpMaxContinuation = 16;
// The largest parameter block one PDU can announce.
constexpr size_t kSdpMaxParameters = 0xFFFF;

enum : uint8_t {
  kSdpErrorResponse = 0x01,
  kSdpSearchAttributeRequest = 0x06,
  kSdpSearchAttributeResponse = 0x07,
  kSdpRegisterRequest = 0x75,
  kSdpRegisterResponse = 0x76,
  kSdpRemoveRequest = 0x79,
  kSdpRemoveResponse = 0x7A,
};

// The parameter length a header announces.
size_t SdpParameterLength(const uint8_t header[kSdpHeaderSize]);

// Asks for every attribute (0x0000-0xFFFF) of the records that hold the
// 16-bit UUID, with at most 0xFFFF bytes of attribute lists a response;
// continuation is empty for the first request, else the state of the last
// response (at most kSdpMaxContinuation bytes).
std::vector<uint8_t> SdpSearchAttributeRequest(uint16_t transaction, uint16_t uuid16,
                                               const std::vector<uint8_t> &continuation);

// Checks a response to that request and appends its piece of the attribute
// lists to lists; *continuation receives its continuation state, empty
// when it was the last piece. False for an error response, another
// transaction, or any length that disagrees with the bytes.
[[nodiscard]] bool SdpSearchAttributeReply(const uint8_t *pdu, size_t size, uint16_t transaction,
                                           std::vector<uint8_t> *lists, std::vector<uint8_t> *continuation);

// Registers a record (a sequence of attribute id and value pairs) with the
// local server, for no particular radio and not kept past the session.
// False when the record does not fit one PDU.
[[nodiscard]] bool SdpRegisterRequest(uint16_t transaction, const std::vector<uint8_t> &record,
                                      std::vector<uint8_t> *pdu);
[[nodiscard]] bool SdpRegisterReply(const uint8_t *pdu, size_t size, uint16_t transaction, uint32_t *handle);

std::vector<uint8_t> SdpRemoveRequest(uint16_t transaction, uint32_t handle);
// True for a remove response with status 0.
[[nodiscard]] bool SdpRemoveReply(const uint8_t *pdu, size_t size, uint16_t transaction);
}  // namespace platform
