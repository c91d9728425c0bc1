// Bluetooth device inquiry: the first radio that is up asks the devices in
// range to answer, for the caller's time-out; when a list is wanted, each
// device found is asked its name as well. An inquiry that cannot run (no
// radio up, the controller refuses) finds no device and is no error.
#include <algorithm>
#include <vector>

#include "files/net/net_internal.h"
#include "platform/net/bluetooth_hci.h"

namespace {
constexpr int64 kMaxInquirySeconds = 30;
// The controller counts inquiry time in units of 1.28 s.
constexpr int64 kCentisecondsPerUnit = 128;

// The radio that runs the inquiry, or NULL.
const platform::BtRadio *FirstUp(const std::vector<platform::BtRadio> &radios) {
  for (const platform::BtRadio &radio : radios)
    if (radio.up) return &radio;
  return nullptr;
}
}  // namespace

uInt8 NCBtInquiryLength(int32 timeout) {
  const int64 seconds = std::min((int64(timeout) + 999) / 1000, kMaxInquirySeconds);
  return uInt8((seconds * 100 + kCentisecondsPerUnit - 1) / kCentisecondsPerUnit);
}

MgErr NCBtDiscoverDevices(int32 timeout, int16 *count, UHandle *list) {
  if (count) *count = 0;
  if (!count && !list) return kErrNone;
  if (timeout < 1) return NCBtListRadios(count, list);
  if (const MgErr err = NCEnsureInit()) return err;
  std::vector<platform::BtRadio> radios;
  const int r = platform::BtListRadios(&radios);
  if (NCBtServiceMissing(r)) return kNCErrNotSupported;
  if (list)
    if (const MgErr err = NCBtListReset(list, kNCBtDevices)) return err;
  const platform::BtRadio *radio = r < 0 ? nullptr : FirstUp(radios);
  std::vector<platform::HciInquiryResult> found;
  if (!radio || platform::BtInquiry(radio->id, NCBtInquiryLength(timeout), &found) < 0) return kErrNone;
  int16 counted = 0;
  MgErr err = kErrNone;
  for (const platform::HciInquiryResult &device : found) {
    ++counted;
    if (list) {
      // A device that does not tell its name is listed without one.
      std::string name;
      if (platform::BtRemoteName(radio->id, device, &name) < 0) name.clear();
      if ((err = NCBtAddDevice(*list, device.device, name))) break;
    }
  }
  if (count) *count = counted;
  return err;
}
