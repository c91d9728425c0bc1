// Connections of remote front panels, as far as the event oracle uses
// them: the outgoing message record, the connection that sends it, and
// how a VI finds the connection that watches or operates its panel.
//
// A message record (ConnMessage) is 564 bytes: a 32-byte header of eight
// words {number, op, word 3, owner, viRefS, error code, stamp, status}
// followed by the op's argument words. The record lives in memory in the
// machine's order and is copied by value; the packet that goes on the
// wire is built from it by the transport, which is not part of this
// engine yet.
#pragma once

#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "zr/objheap.h"
#include "zr/types.h"

struct VI;

constexpr int32 kConnMessageSize = 564;
constexpr int32 kConnHeaderSize = 32;

// Byte offsets of the header words.
enum : int32 {
  kMsgNumber = 0,
  kMsgOp = 4,
  kMsgWord3 = 8,
  kMsgOwner = 12,
  kMsgViRefS = 16,
  kMsgErrorCode = 20,
  kMsgStamp = 24,
  kMsgStatus = 28,
  kMsgArguments = 32,
};

// Where ops 53 and 55 keep the data block they carry (a DS pointer block
// the record owns) and its size, among their argument words.
enum : int32 { kMsgEventData = 54, kMsgEventDataSize = 58 };

struct ConnMessage {
  uInt8 bytes[kConnMessageSize];

  template <typename T>
  T Get(int32 offset) const {
    static_assert(sizeof(T) == 2 || sizeof(T) == 4);
    T v;
    std::memcpy(&v, bytes + offset, sizeof(T));
    return v;
  }
  template <typename T>
  void Set(int32 offset, T v) {
    static_assert(sizeof(T) == 2 || sizeof(T) == 4);
    std::memcpy(bytes + offset, &v, sizeof(T));
  }
  int32 Op() const { return Get<int32>(kMsgOp); }
};
static_assert(sizeof(ConnMessage) == kConnMessageSize);

// The two identifiers of a VI on a connection: the owner (the local VI
// reference of the panel observer) and viRefS (the peer's reference).
struct RemoteVIIds {
  int32 owner;
  int32 viRefS;
};

// One connection to a remote-panel peer. Send is the connection's slot
// 20; the transport overrides it. Without a transport the record is kept
// in the connection's write queue, in order.
class RemoteConnection {
 public:
  RemoteConnection() = default;
  virtual ~RemoteConnection();
  RemoteConnection(const RemoteConnection &) = delete;
  RemoteConnection &operator=(const RemoteConnection &) = delete;

  // Sends the record to the peer: 0 or an error. What the record owns
  // (the data block of ops 53 and 55) passes to the connection, which
  // frees it once sent, also when the send fails.
  [[nodiscard]] virtual MgErr Send(ConnMessage &msg, int32 flags);

  // The message counter: its value, then one more.
  uInt32 NextMessageNumber() { return number_++; }

  // 0 closed, 1 opening, 2 to 4 serving or operating a panel.
  int32 State() const { return state_; }
  // Closes the connection: state 0, and the registrations mirrored here
  // from the server go with the event queue that holds them. The
  // destructor closes a connection still open.
  void Close();
  void SetState(int32 state) { state_ = state; }
  // The reference of this connection's client, set as the VI reference
  // of the events it forwards.
  int32 Reference() const { return reference_; }
  void SetReference(int32 ref) { reference_ = ref; }

  // The identifiers of a VI (a served panel or a subpanel's VI) on this
  // connection; {0, 0} for a VI it does not know.
  void SetVIIds(const VI *vi, RemoteVIIds ids) { ids_[vi] = ids; }
  RemoteVIIds VIIds(const VI *vi) const;

  // Client side: the event queue under which the server's registrations
  // are mirrored here (0 until the first), and the server's slot index of
  // a registration made here,
  // by the local slot that holds it (0: none).
  void RecordServerSlot(int32 localSlot, int32 serverSlot) { serverSlots_[localSlot] = serverSlot; }
  void ForgetServerSlot(int32 localSlot) { serverSlots_.erase(localSlot); }
  void ForgetServerSlots() { serverSlots_.clear(); }
  int32 ServerSlot(int32 localSlot) const;
  int32 EventQueue() const { return eventQueue_; }
  void SetEventQueue(int32 id) { eventQueue_ = id; }

  // The write queue of the base Send: the records in order, each owning
  // its data block until the connection goes.
  const std::vector<ConnMessage> &WriteQueue() const { return written_; }

 private:
  uInt32 number_ = 0;
  int32 state_ = 0;
  int32 reference_ = 0;
  int32 eventQueue_ = 0;
  std::map<const VI *, RemoteVIIds> ids_;
  std::map<int32, int32> serverSlots_;
  std::vector<ConnMessage> written_;
};

// Initialises an outgoing record: the whole record cleared, then the
// number (the connection's counter), the op, owner, viRefS and the time
// stamp (MilliSecs) set.
void ConnNewMessage(RemoteConnection *conn, ConnMessage *msg, int32 op, int32 owner, int32 viRefS);

// The data block an outgoing record of op 53 or 55 owns, with its size
// (null and 0 for other ops); the release frees it and clears both words.
const uInt8 *ConnMessageData(const ConnMessage &msg, int32 *size);
void ConnReleaseMessageData(ConnMessage *msg);

// Server side: the connection of the first active observer of kinds 2 to
// 4 of a VI's panel, null when no remote client operates it.
RemoteConnection *VIRemoteClientConnection(const VI *vi);
// Client side: the connection of a remote copy whose panel is operated
// from here (its head observer of kinds 2 to 4), else null.
RemoteConnection *VIRemoteCopyConnection(const VI *vi);

// Receives an event op (51 to 55) for the panel heap the record's
// identifiers name, with the bytes that came with it: 0; 74 for a
// malformed message (nothing done), 1 for another op.
[[nodiscard]] MgErr ConnReceiveEventOp(RemoteConnection *conn, ObjHeap heap, const ConnMessage &msg,
                                       const uInt8 *data, int32 dataSize);
