// Service discovery over the kernel's Bluetooth sockets: a search of a
// remote device's SDP server (an L2CAP connection to PSM 1), and the
// registration of a service with the local SDP server (a Unix stream
// socket at "/var/run/sdp"). The PDUs are built and checked by
// platform/net/sdp_pdu.h. Results are 0 on success and a negative errno value
// on failure: -EAFNOSUPPORT (or -EPROTONOSUPPORT) where the kernel has no
// Bluetooth sockets, -EPROTO for a reply that is refused or malformed,
// -ETIMEDOUT when the server does not answer in time.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {
// The attribute lists of every record of the device that holds the 16-bit
// UUID, all attributes, gathered over as many responses as the server
// needs (see platform/net/sdp_records.h to read them).
int SdpSearch(uint64_t device, uint16_t uuid16, std::vector<uint8_t> *lists);

// A record registered with the local server. The server keeps it while the
// session that registered it stays open.
struct SdpRegistration {
  int session = -1;
  uint32_t handle = 0;
};
// The local server's socket.
constexpr char kSdpLocalServer[] = "/var/run/sdp";
// -ECONNREFUSED when no local server runs, whether its socket is missing or
// nobody answers on it. Tests name a server of their own.
int SdpRegister(const std::vector<uint8_t> &record, SdpRegistration *out, const char *server = kSdpLocalServer);
// Removes the record and ends the session, whatever the server answers.
int SdpUnregister(SdpRegistration *registration);
}  // namespace platform
