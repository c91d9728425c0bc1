// HCI packets as a raw HCI socket carries them, and the buffer of the
// kernel's inquiry request, built and read as pure functions over bytes
// (platform/net/bluetooth_hci.cpp does the system calls).
//
// A command packet is {0x01, u16 opcode, u8 parameter length, parameters},
// an event packet {0x04, u8 event code, u8 parameter length, parameters};
// numbers are little-endian, device addresses six bytes least significant
// first. The events read here:
//   0x0E Command Complete {u8 credits, u16 opcode, return parameters}; for
//        Read Local Name (opcode 0x0C14) the return parameters are {u8
//        status, 248 bytes of UTF-8 name, NUL-padded}
//   0x0F Command Status {u8 status, u8 credits, u16 opcode}: a command
//        that did not start fails here
//   0x07 Remote Name Request Complete {u8 status, address, 248-byte name},
//        the end of Remote Name Request (opcode 0x0419)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {
enum : uint16_t {
  kHciReadLocalName = 0x0C14,
  kHciRemoteNameRequest = 0x0419,
};
enum : uint8_t {
  kHciEventPacket = 0x04,
  kHciRemoteNameComplete = 0x07,
  kHciCommandComplete = 0x0E,
  kHciCommandStatus = 0x0F,
};

std::vector<uint8_t> HciReadLocalName();
// Asks a device found by inquiry for its name, with the page scan
// repetition mode and clock offset the inquiry reported.
std::vector<uint8_t> HciRemoteNameRequest(uint64_t device, uint8_t pageScanRepetitionMode, uint16_t clockOffset);

// What one event packet means for the command that waits for it.
enum class HciReply {
  kUnrelated,  // another event, or one that does not end the command
  kName,       // the name came (in *name, cut at its NUL)
  kFailed,     // the command failed or was refused
};
HciReply HciLocalNameReply(const uint8_t *packet, size_t size, std::string *name);
HciReply HciRemoteNameReply(const uint8_t *packet, size_t size, uint64_t device, std::string *name);

// A device that answered an inquiry.
struct HciInquiryResult {
  uint64_t device = 0;
  uint8_t pageScanRepetitionMode = 0;
  uint16_t clockOffset = 0;
};

// The buffer of the inquiry request: a 10-byte head {u16 radio id, u16
// flags (1: flush the cache), 3-byte access code, u8 length in units of
// 1.28 s, u8 most results, one byte of padding}, then room for that many
// 14-byte results {address, u8 page scan repetition mode, u8 period mode,
// u8 scan mode, 3-byte device class, u16 clock offset}. The kernel writes
// the number it found into the head's result count.
constexpr size_t kHciInquiryHead = 10;
constexpr size_t kHciInquiryResultSize = 14;
std::vector<uint8_t> HciInquiryRequest(uint16_t radio, uint8_t lengthUnits, uint8_t maxResults);
// The results in a buffer the kernel filled; a count the buffer cannot
// hold is cut to what it holds.
std::vector<HciInquiryResult> HciInquiryResults(const std::vector<uint8_t> &buffer);
}  // namespace platform
