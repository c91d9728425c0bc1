// A Bluetooth listener whose address names a service class (not the nil
// GUID) publishes it
// with the local SDP server: the class, the channel the listener got, and
// its name and comment (a single space for each one not given). The record
// lives while the listener does; closing the listener takes it back, and
// a failure to do so does not stop the close.
#include <cstring>

#include "files/net/net_internal.h"
#include "platform/net/sdp_records.h"
#include "platform/locale/utf8_text.h"
#include "zr/debug.h"

MgErr NCBtRegisterService(NCConnRec *c, const NCAddr &local, uInt8 channel) {
  ZrGuid serviceClass;
  memcpy(&serviceClass, local.bt.serviceClass, sizeof serviceClass);
  if (GuidIsNil(serviceClass)) return kErrNone;
  uInt8 uuid[16];
  NCGuidToUuidBytes(serviceClass, uuid);
  const char *name = local.bt.serviceName ? local.bt.serviceName : " ";
  const char *comment = local.bt.serviceComment ? local.bt.serviceComment : " ";
  const std::vector<uInt8> record =
      platform::SdpServiceRecord(uuid, channel, platform::CodePageToUtf8(name), platform::CodePageToUtf8(comment));
  const int r = platform::SdpRegister(record, &c->service);
  return r < 0 ? SockToMgErr(-r) : kErrNone;
}

void NCBtUnregisterService(NCConnRec *c) {
  if (c->service.session < 0) return;
  if (const int r = platform::SdpUnregister(&c->service))
    DPrintf("NCBtUnregisterService: the service was not removed, err=%d", -r);
}
