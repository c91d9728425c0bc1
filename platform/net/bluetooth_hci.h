// The local Bluetooth radios through the kernel's raw HCI sockets: the
// list of radios with their addresses and scan modes, their names, device
// inquiry, the names of devices found, and the scan modes (page scan
// answers connections, inquiry scan answers inquiries). The kernel's
// constants and records are declared in the source, so the build needs no
// Bluetooth headers or library. Results are 0 on success and a negative
// errno value on failure; a kernel without Bluetooth sockets answers
// -EAFNOSUPPORT (or -EPROTONOSUPPORT).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/hci_packets.h"

namespace platform {
struct BtRadio {
  uint16_t id = 0;       // the kernel's device number
  uint64_t address = 0;  // 48-bit device address
  bool up = false;
  bool connectable = false;   // page scan on
  bool discoverable = false;  // inquiry scan on
};

int BtListRadios(std::vector<BtRadio> *radios);
// The name the radio reports (UTF-8); the radio must be up.
int BtRadioName(uint16_t radio, std::string *name);
// Asks devices in range to answer for lengthUnits times 1.28 s (1 to 48)
// and returns when the inquiry ends.
int BtInquiry(uint16_t radio, uint8_t lengthUnits, std::vector<HciInquiryResult> *found);
// The name of a device that answered an inquiry (UTF-8).
int BtRemoteName(uint16_t radio, const HciInquiryResult &device, std::string *name);
// Sets both scan modes at once; the caller needs the right to administer
// the network (-EPERM otherwise).
int BtSetScan(uint16_t radio, bool discoverable, bool connectable);
}  // namespace platform
