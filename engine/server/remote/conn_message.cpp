// The outgoing message record of a remote-panel connection: made cleared
// with its header, and the data block that event ops carry with it.
#include <cstdint>

#include "zr/memory.h"
#include "zr/remote_conn.h"
#include "zr/time.h"

namespace {
// Builds outgoing message records and manages the data block that ops 53 and 55 carry by pointer
// and size. A new record is cleared whole, so one that never got a block reads as having none and
// its release disposes nothing.
constexpr int32 kOpFilterOutcome = 53;
constexpr int32 kOpEvent = 55;

bool CarriesData(const ConnMessage &msg) { return msg.Op() == kOpFilterOutcome || msg.Op() == kOpEvent; }
}  // namespace

void ConnNewMessage(RemoteConnection *conn, ConnMessage *msg, int32 op, int32 owner, int32 viRefS) {
  if (!msg) return;
  std::memset(msg->bytes, 0, sizeof msg->bytes);
  msg->Set<uInt32>(kMsgNumber, conn ? conn->NextMessageNumber() : 0);
  msg->Set<int32>(kMsgOp, op);
  msg->Set<int32>(kMsgOwner, owner);
  msg->Set<int32>(kMsgViRefS, viRefS);
  msg->Set<uInt32>(kMsgStamp, MilliSecs());
}

const uInt8 *ConnMessageData(const ConnMessage &msg, int32 *size) {
  *size = 0;
  // The size is already 0 here, so a null result comes with size 0.
  if (!CarriesData(msg)) return nullptr;
  const auto *data = reinterpret_cast<const uInt8 *>(uintptr_t(msg.Get<uInt32>(kMsgEventData)));
  if (data) *size = msg.Get<int32>(kMsgEventDataSize);
  return data;
}

void ConnReleaseMessageData(ConnMessage *msg) {
  if (!msg || !CarriesData(*msg)) return;
  auto *data = reinterpret_cast<UPtr>(uintptr_t(msg->Get<uInt32>(kMsgEventData)));
  if (data) (void)DSDisposePtr(data);
  // With the pointer cleared, a second release of this record does nothing; a copy made earlier
  // would still hold the old pointer.
  msg->Set<uInt32>(kMsgEventData, 0);
  msg->Set<int32>(kMsgEventDataSize, 0);
}
