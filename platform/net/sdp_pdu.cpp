// Building SDP requests and checking their replies.
#include "platform/net/sdp_pdu.h"

#include "platform/net/sdp_elements.h"

namespace platform {
namespace {
// Builds SDP requests as byte vectors and checks replies against the request they answer. Each
// builder gathers its parameters and hands them to Pdu, which puts the header in front; each reply
// check goes through Parameters, which compares id, transaction and length before a parameter is
// read. No state is kept between calls, so the caller picks the transaction number and carries the
// continuation from one reply into the next request.
constexpr uint16_t kMaxAttributeBytes = 0xFFFF;
constexpr uint32_t kAllAttributes = 0x0000FFFF;  // range 0x0000 to 0xFFFF
constexpr uint8_t kRegisterFlags = 0;            // any radio, not persistent

// The length field has 16 bits, so parameters may hold at most kSdpMaxParameters bytes. A remove
// request has 4 parameter bytes: its length field reads 00 04 and the PDU is 9 bytes long.
std::vector<uint8_t> Pdu(uint8_t id, uint16_t transaction, const std::vector<uint8_t> &parameters) {
  std::vector<uint8_t> pdu{id};
  SdpPutBigEndian(&pdu, transaction, 2);
  SdpPutBigEndian(&pdu, uint32_t(parameters.size()), 2);
  pdu.insert(pdu.end(), parameters.begin(), parameters.end());
  return pdu;
}

// The parameters of a reply with that id and transaction whose header
// announces exactly the bytes that follow it; false otherwise.
bool Parameters(const uint8_t *pdu, size_t size, uint8_t id, uint16_t transaction, const uint8_t **parameters,
                size_t *length) {
  // The size test must come first, because the other tests read the five header bytes. An error
  // response is refused here by its id.
  if (size < kSdpHeaderSize || pdu[0] != id || SdpBigEndian(pdu + 1, 2) != transaction) return false;
  if (SdpParameterLength(pdu) != size - kSdpHeaderSize) return false;
  *parameters = pdu + kSdpHeaderSize;
  *length = size - kSdpHeaderSize;
  return true;
}
}  // namespace

size_t SdpParameterLength(const uint8_t header[kSdpHeaderSize]) { return SdpBigEndian(header + 3, 2); }

std::vector<uint8_t> SdpSearchAttributeRequest(uint16_t transaction, uint16_t uuid16,
                                               const std::vector<uint8_t> &continuation) {
  std::vector<uint8_t> pattern, attributes, parameters;
  SdpPutUuid16(&pattern, uuid16);
  SdpPutSequence(&parameters, pattern);
  SdpPutBigEndian(&parameters, kMaxAttributeBytes, 2);
  SdpPutUint32(&attributes, kAllAttributes);
  SdpPutSequence(&parameters, attributes);
  // An empty continuation still sends its length byte, a single 0.
  parameters.push_back(uint8_t(continuation.size()));
  parameters.insert(parameters.end(), continuation.begin(), continuation.end());
  return Pdu(kSdpSearchAttributeRequest, transaction, parameters);
}

bool SdpSearchAttributeReply(const uint8_t *pdu, size_t size, uint16_t transaction, std::vector<uint8_t> *lists,
                             std::vector<uint8_t> *continuation) {
  const uint8_t *p;
  size_t left;
  if (!Parameters(pdu, size, kSdpSearchAttributeResponse, transaction, &p, &left)) return false;
  // {u16 byte count, that many bytes, u8 continuation length, the state}
  if (left < 2) return false;
  const size_t count = SdpBigEndian(p, 2);
  p += 2, left -= 2;
  // The extra byte is the continuation length, which is present even when the state is empty: a
  // count of 10 needs at least 11 bytes.
  if (left < count + 1) return false;
  const uint8_t *piece = p;
  p += count, left -= count;
  const size_t stateLength = *p++;
  --left;
  // The state must fill the rest exactly. The outputs are written only after this test, so a
  // refused reply leaves both as they were.
  if (stateLength > kSdpMaxContinuation || stateLength != left) return false;
  lists->insert(lists->end(), piece, piece + count);
  continuation->assign(p, p + stateLength);
  return true;
}

bool SdpRegisterRequest(uint16_t transaction, const std::vector<uint8_t> &record, std::vector<uint8_t> *pdu) {
  // The flags byte takes one place, so the largest record accepted has 65534 bytes.
  if (record.size() + 1 > kSdpMaxParameters) return false;
  std::vector<uint8_t> parameters{kRegisterFlags};
  parameters.insert(parameters.end(), record.begin(), record.end());
  *pdu = Pdu(kSdpRegisterRequest, transaction, parameters);
  return true;
}

bool SdpRegisterReply(const uint8_t *pdu, size_t size, uint16_t transaction, uint32_t *handle) {
  const uint8_t *p;
  size_t left;
  if (!Parameters(pdu, size, kSdpRegisterResponse, transaction, &p, &left) || left != 4) return false;
  *handle = SdpBigEndian(p, 4);
  return true;
}

std::vector<uint8_t> SdpRemoveRequest(uint16_t transaction, uint32_t handle) {
  std::vector<uint8_t> parameters;
  SdpPutBigEndian(&parameters, handle, 4);
  return Pdu(kSdpRemoveRequest, transaction, parameters);
}

bool SdpRemoveReply(const uint8_t *pdu, size_t size, uint16_t transaction) {
  const uint8_t *p;
  size_t left;
  return Parameters(pdu, size, kSdpRemoveResponse, transaction, &p, &left) && left == 2 && SdpBigEndian(p, 2) == 0;
}
}  // namespace platform
