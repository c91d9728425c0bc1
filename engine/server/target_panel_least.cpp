// The least form of what the target protocol carries for panels, which the
// target protocol replaces.
// The host side's messages about a VI's panel go out only while a
// host-to-target connection is active, and none is ever made yet: nothing
// is sent, and no target connection knows a VI. The embedded target's
// side is never taken (this engine is no target). The messages asked for
// are recorded; the panel code asks from the main thread and, for panel
// activity, from execution threads, so the record has a lock.
#include <mutex>

#include "zr/debug.h"
#include "zr/errors.h"
#include "zr/main_event_services.h"
#include "zr/server.h"

namespace {
std::mutex gTargetMessagesLock;
RTPanelMessageRecord gTargetMessages;
}  // namespace

void RTSendPanelMessage(UHandle dsHandle, int32 op, int32 w0, int32 w1, int32 w2) {
  const bool active = RTConnectionActive() != 0;
  std::lock_guard<std::mutex> lock(gTargetMessagesLock);
  ++gTargetMessages.asked;
  gTargetMessages.lastDataSpace = dsHandle;
  gTargetMessages.lastOp = op;
  gTargetMessages.lastWords[0] = w0;
  gTargetMessages.lastWords[1] = w1;
  gTargetMessages.lastWords[2] = w2;
  // A connection would build the packet and queue it; none exists.
  if (active) DWarn("target message %ld: the target protocol is not built", long(op));
}

RTPanelMessageRecord RecordedRTPanelMessages(void) {
  std::lock_guard<std::mutex> lock(gTargetMessagesLock);
  return gTargetMessages;
}

void ResetRecordedRTPanelMessages(void) {
  std::lock_guard<std::mutex> lock(gTargetMessagesLock);
  gTargetMessages = {};
}

MgErr RTVIRemoteFlags(UHandle /*dsHandle*/, int32 *flag) {
  if (flag) *flag = 1;
  return kNCErrClosed;
}

MgErr RTSendScheduleDCOUpdate(UHandle /*dsHandle*/, int32 /*index*/) { return kErrNone; }

MgErr RTReleaseSynchronizedQE(UHandle /*dsHandle*/, int32 element) {
  DWarn("element %ld not released: the target protocol is not built", long(element));
  return kErrNotSupported;
}

MgErr RTRegisterChartHistory(UPtr /*ds*/, int32 /*recordOffset*/, int32 /*create*/) { return kErrNone; }
