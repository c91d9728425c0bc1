// Building HCI commands and the inquiry request, and reading the events
// and results that answer them. Every length in an event is checked
// against the bytes read before the event is used.
#include "platform/net/hci_packets.h"

#include <cstring>

#include "platform/net/rfcomm_socket.h"

namespace platform {
namespace {
constexpr uint8_t kCommandPacket = 0x01;
constexpr size_t kEventHead = 3;  // packet type, event code, length
constexpr size_t kMaxName = 248;
constexpr uint16_t kFlushCache = 0x0001;
constexpr uint32_t kGeneralInquiryAccessCode = 0x9E8B33;
constexpr uint16_t kClockOffsetValid = 0x8000;

uint16_t Little16(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }

// Writes the low n bytes of value, least significant first, and drops the rest: the access code
// 0x9E8B33 with n = 3 becomes 33 8B 9E.
void PutLittle(std::vector<uint8_t> *out, uint32_t value, size_t n) {
  for (size_t i = 0; i < n; ++i) out->push_back(uint8_t(value >> (8 * i)));
}

// The length field is one byte, so parameters must hold at most 255 bytes; a longer list would
// send a truncated length. With no parameters, opcode 0x0C14 goes out as 01 14 0C 00.
std::vector<uint8_t> Command(uint16_t opcode, const std::vector<uint8_t> &parameters) {
  std::vector<uint8_t> packet{kCommandPacket};
  PutLittle(&packet, opcode, 2);
  packet.push_back(uint8_t(parameters.size()));
  packet.insert(packet.end(), parameters.begin(), parameters.end());
  return packet;
}

// The parameters of an event packet whose length byte matches the bytes
// that follow; false for anything else.
bool Event(const uint8_t *packet, size_t size, uint8_t *code, const uint8_t **parameters, size_t *length) {
  // The size test comes first so that bytes 0 to 2 exist before they are read. The length must
  // match exactly: a Command Status with 4 parameter bytes is accepted only at size 7, so both cut
  // and overlong packets are refused, and the outputs stay unset.
  if (size < kEventHead || packet[0] != kHciEventPacket || packet[2] != size - kEventHead) return false;
  *code = packet[1];
  *parameters = packet + kEventHead;
  *length = size - kEventHead;
  return true;
}

// A name that fills its whole field has no NUL, so the search is bounded and the full size is then
// taken. With nothing available the result is an empty string.
std::string Name(const uint8_t *bytes, size_t available) {
  const size_t size = available < kMaxName ? available : kMaxName;
  const void *nul = memchr(bytes, 0, size);
  return std::string(reinterpret_cast<const char *>(bytes),
                     nul ? size_t(static_cast<const uint8_t *>(nul) - bytes) : size);
}

// A Command Status event that reports the command refused.
bool Refused(uint8_t code, const uint8_t *p, size_t length, uint16_t opcode) {
  // Status 0 only says that the command has started, so it is not a refusal and the caller goes on
  // waiting for the completing event. The length test precedes the opcode read at bytes 2 and 3.
  return code == kHciCommandStatus && length == 4 && Little16(p + 2) == opcode && p[0] != 0;
}
}  // namespace

std::vector<uint8_t> HciReadLocalName() { return Command(kHciReadLocalName, {}); }

std::vector<uint8_t> HciRemoteNameRequest(uint64_t device, uint8_t pageScanRepetitionMode, uint16_t clockOffset) {
  std::vector<uint8_t> parameters(kRfcommAddressBytes);
  RfcommAddressToBytes(device, parameters.data());
  parameters.push_back(pageScanRepetitionMode);
  parameters.push_back(0);  // reserved
  // The top bit tells the radio that the offset may be used: 0x1234 becomes 0x9234 and is sent as
  // 34 92.
  PutLittle(&parameters, uint16_t(clockOffset | kClockOffsetValid), 2);
  return Command(kHciRemoteNameRequest, parameters);
}

HciReply HciLocalNameReply(const uint8_t *packet, size_t size, std::string *name) {
  uint8_t code;
  const uint8_t *p;
  size_t length;
  if (!Event(packet, size, &code, &p, &length)) return HciReply::kUnrelated;
  // Tested before the Command Complete check, which would otherwise class a refusal as unrelated
  // and leave the caller waiting until its deadline.
  if (Refused(code, p, length, kHciReadLocalName)) return HciReply::kFailed;
  // {credits, opcode, status, name}
  if (code != kHciCommandComplete || length < 4 || Little16(p + 1) != kHciReadLocalName) return HciReply::kUnrelated;
  // A failed status returns before the name is written, so *name keeps its old value.
  if (p[3] != 0) return HciReply::kFailed;
  *name = Name(p + 4, length - 4);
  return HciReply::kName;
}

HciReply HciRemoteNameReply(const uint8_t *packet, size_t size, uint64_t device, std::string *name) {
  uint8_t code;
  const uint8_t *p;
  size_t length;
  if (!Event(packet, size, &code, &p, &length)) return HciReply::kUnrelated;
  if (Refused(code, p, length, kHciRemoteNameRequest)) return HciReply::kFailed;
  // {status, address, name}
  if (code != kHciRemoteNameComplete || length < 1 + kRfcommAddressBytes) return HciReply::kUnrelated;
  // The address is compared before the status, so another device's failure does not end this
  // request. The mask drops the caller's high 16 bits, which an address read from bytes never has.
  if (RfcommAddressFromBytes(p + 1) != (device & 0xFFFFFFFFFFFFull)) return HciReply::kUnrelated;
  if (p[0] != 0) return HciReply::kFailed;
  *name = Name(p + 1 + kRfcommAddressBytes, length - 1 - kRfcommAddressBytes);
  return HciReply::kName;
}

std::vector<uint8_t> HciInquiryRequest(uint16_t radio, uint8_t lengthUnits, uint8_t maxResults) {
  std::vector<uint8_t> buffer;
  PutLittle(&buffer, radio, 2);
  PutLittle(&buffer, kFlushCache, 2);
  PutLittle(&buffer, kGeneralInquiryAccessCode, 3);
  buffer.push_back(lengthUnits);
  buffer.push_back(maxResults);
  buffer.push_back(0);
  // Adds zeroed room for the results behind the head; with maxResults 255 the buffer is 10 + 255 *
  // 14 = 3580 bytes.
  buffer.resize(kHciInquiryHead + size_t(maxResults) * kHciInquiryResultSize);
  return buffer;
}

std::vector<HciInquiryResult> HciInquiryResults(const std::vector<uint8_t> &buffer) {
  std::vector<HciInquiryResult> results;
  // Without this test the unsigned subtraction below would wrap for a short buffer and give a huge
  // room.
  if (buffer.size() < kHciInquiryHead) return results;
  const size_t room = (buffer.size() - kHciInquiryHead) / kHciInquiryResultSize;
  // Byte 8 is where the request put maxResults and where the found count comes back. In a 38-byte
  // buffer there is room for (38 - 10) / 14 = 2 results, so a count of 5 is cut to 2.
  const size_t count = buffer[8] < room ? buffer[8] : room;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t *r = buffer.data() + kHciInquiryHead + i * kHciInquiryResultSize;
    HciInquiryResult result;
    result.device = RfcommAddressFromBytes(r);
    result.pageScanRepetitionMode = r[6];
    result.clockOffset = Little16(r + 12);
    results.push_back(result);
  }
  return results;
}
}  // namespace platform
