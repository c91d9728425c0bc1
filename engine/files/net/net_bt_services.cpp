// Service discovery: the RFCOMM services of a device, read from its SDP
// server with one search for the RFCOMM protocol UUID over all attributes.
// A search that cannot be made (no radio up, the device out of reach, a
// server that refuses or answers nonsense) finds no service and is no
// error; only a text that is no address is refused (54).
#include <cstdint>
#include <vector>

#include "files/net/net_internal.h"
#include "platform/net/bluetooth_hci.h"

MgErr NCBtQueryServices(const char *address, int16 *count, UHandle *list) {
  if (count) *count = 0;
  if (const MgErr err = NCEnsureInit()) return err;
  std::vector<platform::BtRadio> radios;
  const int r = platform::BtListRadios(&radios);
  if (NCBtServiceMissing(r)) return kNCErrNotSupported;
  uInt32 words[2];
  if (!address || !*address || NCBtAddrFromText(address, words)) return kNCErrHostNotFound;
  if (list)
    if (const MgErr err = NCBtListReset(list, kNCBtServices)) return err;
  bool anyUp = false;
  for (const platform::BtRadio &radio : radios) anyUp |= radio.up;
  std::vector<uInt8> lists;
  std::vector<platform::SdpService> services;
  if (r < 0 || !anyUp || platform::SdpSearch(uInt64(words[1]) << 32 | words[0], platform::kSdpRfcommUuid, &lists) < 0 ||
      !platform::SdpParseServices(lists.data(), lists.size(), &services))
    return kErrNone;
  MgErr err = kErrNone;
  int16 counted = 0;
  for (const platform::SdpService &service : services) {
    if (counted == INT16_MAX) break;  // the count a caller can receive
    ++counted;
    if (list && (err = NCBtAddService(*list, service))) break;
  }
  if (count) *count = counted;
  return err;
}
