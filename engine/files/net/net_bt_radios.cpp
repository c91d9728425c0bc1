// The local Bluetooth radios: their list with addresses and names, and
// their discoverable (inquiry scan) and connectable (page scan) modes. An
// address text picks the radio with that address; no text (NULL or empty)
// means every radio.
#include "files/net/net_internal.h"
#include "platform/net/bluetooth_hci.h"

namespace {
// The radios, or the error to answer: 58 without Bluetooth sockets.
MgErr Radios(std::vector<platform::BtRadio> *radios) {
  const int r = platform::BtListRadios(radios);
  if (NCBtServiceMissing(r)) return kNCErrNotSupported;
  return r < 0 ? SockToMgErr(-r) : kErrNone;
}
}  // namespace

MgErr NCBtSelectRadios(const char *address, std::vector<platform::BtRadio> *radios) {
  if (!address || !*address) return kErrNone;
  uInt32 words[2];
  if (NCBtAddrFromText(address, words)) return kNCErrHostNotFound;
  const uInt64 wanted = uInt64(words[1]) << 32 | words[0];
  for (const platform::BtRadio &radio : *radios) {
    if (radio.address == wanted) {
      *radios = {radio};
      return kErrNone;
    }
  }
  return kNCErrBtNoSuchRadio;
}

MgErr NCBtListRadios(int16 *count, UHandle *list) {
  if (count) *count = 0;
  if (const MgErr err = NCEnsureInit()) return err;
  std::vector<platform::BtRadio> radios;
  if (const MgErr err = Radios(&radios)) return err;
  MgErr err = kErrNone;
  if (list && !(err = NCBtListReset(list, kNCBtDevices))) {
    for (const platform::BtRadio &radio : radios) {
      // A radio that is down cannot tell its name; it is listed without.
      std::string name;
      if (platform::BtRadioName(radio.id, &name) < 0) name.clear();
      if ((err = NCBtAddDevice(*list, radio.address, name))) break;
    }
  }
  if (count) *count = int16(radios.size());
  return err;
}

MgErr NCBtSetModes(int32 discoverable, int32 connectable, const char *address) {
  if (discoverable && !connectable) return kNCErrBtNotConnectable;
  if (const MgErr err = NCEnsureInit()) return err;
  std::vector<platform::BtRadio> radios;
  if (const MgErr err = Radios(&radios)) return err;
  if (const MgErr err = NCBtSelectRadios(address, &radios)) return err;
  // One request sets both scans, so a radio never passes through
  // discoverable without connectable.
  for (const platform::BtRadio &radio : radios)
    if (platform::BtSetScan(radio.id, discoverable != 0, connectable != 0) < 0) return kNCErrBtModes;
  return kErrNone;
}

MgErr NCBtGetModes(int32 *discoverable, int32 *connectable, const char *address) {
  if (discoverable) *discoverable = 0;
  if (connectable) *connectable = 0;
  if (const MgErr err = NCEnsureInit()) return err;
  std::vector<platform::BtRadio> radios;
  if (const MgErr err = Radios(&radios)) return err;
  if (const MgErr err = NCBtSelectRadios(address, &radios)) return err;
  // Of several radios, the answer is whether any one is in the mode.
  for (const platform::BtRadio &radio : radios) {
    if (discoverable && radio.discoverable) *discoverable = 1;
    if (connectable && radio.connectable) *connectable = 1;
  }
  return kErrNone;
}
