// The least form of what the target protocol carries for panels, which the
// target protocol replaces.
// The host side's messages about a VI's panel go out only while a
// host-to-target connection is active, and none is ever made yet: nothing
// is sent, and no target connection knows a VI. The embedded target's
// side is never taken (this engine is no target). The messages asked for
// are recorded; the panel code asks from the main thread and, for panel
// activity, from execution threads, on every panel write. The record
// takes no lock: each of its words is an atomic of its own, so a reader
// beside two writers may see the words of both.
#include <atomic>

#include "zr/debug.h"
#include "zr/errors.h"
#include "zr/main_event_services.h"
#include "zr/server.h"

namespace {
std::atomic<int32> gAsked{0};
std::atomic<UHandle> gLastDataSpace{nullptr};
std::atomic<int32> gLastOp{0};
std::atomic<int32> gLastWords[3] = {};
}  // namespace

void RTSendPanelMessage(UHandle dsHandle, int32 op, int32 w0, int32 w1, int32 w2) {
  gAsked.fetch_add(1, std::memory_order_relaxed);
  gLastDataSpace.store(dsHandle, std::memory_order_relaxed);
  gLastOp.store(op, std::memory_order_relaxed);
  gLastWords[0].store(w0, std::memory_order_relaxed);
  gLastWords[1].store(w1, std::memory_order_relaxed);
  gLastWords[2].store(w2, std::memory_order_relaxed);
  if (!RTConnectionActive()) return;
  // A connection would build the packet and queue it; none exists.
  DWarn("target message %ld: the target protocol is not built", long(op));
}

RTPanelMessageRecord RecordedRTPanelMessages(void) {
  RTPanelMessageRecord record{};
  record.asked = gAsked.load(std::memory_order_relaxed);
  record.lastDataSpace = gLastDataSpace.load(std::memory_order_relaxed);
  record.lastOp = gLastOp.load(std::memory_order_relaxed);
  for (int32 i = 0; i < 3; ++i) record.lastWords[i] = gLastWords[i].load(std::memory_order_relaxed);
  return record;
}

void ResetRecordedRTPanelMessages(void) {
  gAsked.store(0, std::memory_order_relaxed);
  gLastDataSpace.store(nullptr, std::memory_order_relaxed);
  gLastOp.store(0, std::memory_order_relaxed);
  for (std::atomic<int32> &word : gLastWords) word.store(0, std::memory_order_relaxed);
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
