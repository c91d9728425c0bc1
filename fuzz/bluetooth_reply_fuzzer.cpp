// Fuzzes what Bluetooth devices and controllers send: the input is read as
// an SDP search response, as the attribute lists of a search (whose
// services then become a service list, which is disposed of), and as HCI
// events. Every input must be refused or read without a crash, a sanitizer
// report or a leak.
#include <cstdint>
#include <string>
#include <vector>

#include "files/net/net_internal.h"
#include "fuzz/support/leak_guard.h"
#include "platform/net/hci_packets.h"
#include "platform/net/sdp_pdu.h"
#include "platform/net/sdp_records.h"
#include "zr/memory.h"

namespace {
bool Started() {
  static const bool started = MemInit() == kErrNone;
  return started;
}

void FuzzOne(const uint8_t *bytes, size_t size) {
  if (!Started() || size > 0x20000) return;
  const std::vector<uint8_t> input(bytes, bytes + size);  // exactly the input's size
  std::vector<uint8_t> lists, continuation;
  (void)platform::SdpSearchAttributeReply(input.data(), input.size(), 1, &lists, &continuation);
  uint32_t handle;
  (void)platform::SdpRegisterReply(input.data(), input.size(), 1, &handle);
  (void)platform::SdpRemoveReply(input.data(), input.size(), 1);

  std::vector<platform::SdpService> services;
  if (platform::SdpParseServices(input.data(), input.size(), &services)) {
    UHandle list = nullptr;
    if (NCBtListReset(&list, kNCBtServices) == kErrNone)
      for (const platform::SdpService &service : services)
        if (NCBtAddService(list, service)) break;
    NCBtDisposeServiceList(&list);
  }

  std::string name;
  (void)platform::HciLocalNameReply(input.data(), input.size(), &name);
  (void)platform::HciRemoteNameReply(input.data(), input.size(), 0x001A7DDA7113ull, &name);
  (void)platform::HciInquiryResults(input);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
