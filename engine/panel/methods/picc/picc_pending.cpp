// The picture procedures of process symbols, system-look parts, 3-D model
// parts and lines. Until their drawing is built they draw nothing and
// answer every other message as a plain rectangle, so the built-in images
// that use them exist, measure 32 x 32 and hit-test as their rect.
#include "panel/methods/picc/picc.h"

namespace {
int32 PendingPicture(int32 message, int32 *data, PiccMsgRec *rec) {
  if (message == kPiccDraw) return 0;
  return DefPiccRect(message, data, rec);
}
}  // namespace

#define ZR_PICC_PENDING(name) \
  int32 name(int32 message, int32 *data, PiccMsgRec *rec) { return PendingPicture(message, data, rec); }
ZR_PICC_PENDING_PROCS(ZR_PICC_PENDING)
#undef ZR_PICC_PENDING
