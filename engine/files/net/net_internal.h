// What the files of the network connection layer share.
//
// Connection records and parameter blocks are C++ records named by cookies
// (the jars hold a pointer to each); both are recycled through free lists
// and freed only at shutdown, so the steady state allocates nothing per
// operation. A parameter block owns an occurrence and a handler bound to
// the time-out routine; the handler's argument, set when a time-out is
// armed, is the block's cookie of the moment, so a time-out that fires
// after its block finished finds a dead cookie and does nothing. Only a
// block whose operation can time out needs that name: the others, most
// operations, are never named, and cost the jar nothing.
//
// Locks: the network rights lock guards every record and all event
// processing; the free-list lock and the callback-queue lock are taken
// after it and never while a callback runs. The sending lock of stream
// writes is taken before the rights lock.
#pragma once

#include <string>
#include <vector>

#include "platform/net/bluetooth_hci.h"
#include "platform/net/bluetooth_sdp.h"
#include "platform/net/sdp_records.h"
#include "zr/cookie_jar.h"
#include "zr/network.h"
#include "zr/occurrences.h"
#include "zr/thread.h"

// The value of a hexadecimal digit, -1 for any other character.
inline int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Connection states.
enum : uInt8 {
  kNCConnectPending = 0x01,
  kNCListener = 0x02,
  kNCReadPending = 0x04,
  kNCWritePending = 0x08,
  // The last receive emptied the socket and no read notification came
  // since: a read that may wait waits for one before it receives.
  kNCReadDrained = 0x10,
};

// Connection events, set by notifications and time-outs.
enum : uInt16 {
  kNCEvReadable = 0x1,
  kNCEvWritable = 0x2,
  kNCEvAcceptable = 0x4,
  kNCEvConnected = 0x8,
  kNCEvError = 0x20,
  kNCEvReadTimeout = 0x100,
  kNCEvWriteTimeout = 0x200,
  kNCEvAcceptTimeout = 0x400,
  kNCEvConnectTimeout = 0x800,
};

enum : uInt16 { kNCStream = 1, kNCDatagram = 2 };

// The highest RFCOMM channel; channels start at 1.
enum : uInt16 { kNCBtLastChannel = 30 };

// Multicast modes of a datagram record.
enum : int16 { kNCMulticastReceives = 0x1, kNCMulticastSends = 0x2 };

struct NCParamBlock;

struct NCConnRec {
  NCConnRec *nextFree;
  uInt8 state;
  uInt8 kept;  // notifications kept watched for the socket (read, write)
  uInt16 events;
  NCConnID id;
  int32 socket;
  UHandle readAhead;      // bytes received but not yet handed out; may be NULL
  int32 aheadStart;       // where they start in it: those before were handed out
  NCParamBlock *pbRead;   // pending read, or a listener's listen block
  NCParamBlock *pbWrite;  // pending write or connect
  uInt16 kind;
  int16 multicast;
  bool closing;
  bool closeRequested;
  int32 callbackThread;
  int32 socketError;  // first error reported for the socket (errno)
  int32 family;
  NCConnRec *nextAccepted;  // in its listener's queue of accepted connections
  NCAddr peer;              // the peer, while in that queue
  NCConnRec *nextQueued;    // in the poll handler's queue of connections with events
  bool queued;
  platform::SdpRegistration service;  // a Bluetooth listener's published service
};

struct NCParamBlock {
  NCParamBlock *link;
  NCConnRec *conn;
  Cookie cookie;  // 0 while the block is not named (see NCNameParamBlock)
  void *buffer;
  int32 requested;
  int32 done;
  uInt16 timeoutBit;   // event bit its time-out sets
  NCCallback callback;
  void *context;
  NCAddr remote;
  NCAddr local;
  Occurrence occ;   // made with the block; 0 once found gone, until it is next timed
  OccurHdlr hdlr;
  int32 timeout;
  int32 what;  // read mode while pending, event kind once completed
  NCConnRec *acceptedHead;  // listener only: accepted, not yet taken
  NCConnRec *acceptedTail;
  MgErr error;
  NCConnID connId;
  uInt32 newConnOrCount;
  bool timerArmed;
  bool callerWaits;  // the caller waits for it on its own thread, and owns it
  int32 callbackThread;
};

// A thread that uses a connection's socket with the rights lock released
// (a caller waiting for its read or write, NCReadConnWait and
// NCWriteConnWait; a write sending its bytes), listed in gNC.socketUsers
// while it does. A close then shuts the socket down, which ends a wait,
// but leaves it open so that its number cannot go to another socket under
// the user; the last user of it closes it.
struct NCSocketUser {
  NCSocketUser *next;
  NCConnRec *conn;  // NULL once the connection has closed
  int32 socket;
};

struct NCLayer {
  ThMutex *rights;
  // Taken before the rights lock by every stream write that starts, and
  // held while its first send runs with the rights lock released, so that
  // writes go out one after another as they came.
  ThMutex *sending;
  ThMutex *freeList;
  ThMutex *queueLock;
  Occurrence poll;
  OccurHdlr pollHdlr;
  CookieJar conns;
  CookieJar blocks;
  NCConnRec *freeConns;
  NCParamBlock *freeBlocks;
  NCParamBlock *queueHead;  // callbacks waiting for delivery
  NCParamBlock *queueTail;
  NCSocketUser *socketUsers;
  NCConnRec *queuedHead;  // connections whose events the poll handler processes
  NCConnRec *queuedTail;
  int32 started;  // 0 not yet, 1 started, -1 failed
  MgErr startError;
  // Configuration.
  bool dnsLookup;
  bool reuseAddr;
  int32 backlog;
  int32 sendBuffer;
  int32 recvBuffer;
  int32 sendChunk;
  // Where a stream read's receive goes on once the reader's buffer is
  // full, so that a receive that fills the buffer also tells whether it
  // emptied the socket; what lands here joins the read-ahead. Used with
  // the rights lock held.
  uInt8 spill[1024];
};
extern NCLayer gNC;

// Starts the layer on first use: 0, 2 or 53, remembered.
[[nodiscard]] MgErr NCEnsureInit(void);

// Errors.
[[nodiscard]] MgErr SockToMgErr(int error);  // errno -> MgErr

// Records (rights lock held).
[[nodiscard]] NCConnRec *NCNewConn(uInt16 kind, int32 family, int32 callbackThread);
NCConnRec *NCFindConn(NCConnID id);
// The open stream connection (not a listener) that reads and writes may
// start on: 0, or 1 (no such connection) or 66 (closed).
[[nodiscard]] MgErr NCFindStream(NCConnID id, NCConnRec **out);
void NCFreeConn(NCConnRec *c);  // closes the socket, frees cookie and buffer
// A block for an operation on the connection; one whose time-out can
// fire (above 0) is named at once: 0, or kErrMemFull.
[[nodiscard]] MgErr NCNewParamBlock(NCConnRec *c, int32 timeout, NCParamBlock **out);
// Names the block by a cookie in the blocks' jar unless it has one, as its
// time-out's handler needs before the time-out is armed: 0, or kErrMemFull.
[[nodiscard]] MgErr NCNameParamBlock(NCParamBlock *pb);
void NCReleaseParamBlock(NCParamBlock *pb);  // back to the free list
void NCDisposeAllRecords(void);              // shutdown

// Sockets (rights lock held).
[[nodiscard]] MgErr NCNewSocket(NCConnRec *c, bool listener);  // made, set up, registered
[[nodiscard]] MgErr NCAdoptSocket(NCConnRec *c, int32 fd);     // an accepted socket
void NCCloseSocket(NCConnRec *c);
// Lists a user of the connection's socket, before it releases the rights
// lock, and takes it off the list once it holds the lock again: true when
// the connection is still open, false when it closed meanwhile (its record
// may be another connection's by then), and then the last user closes the
// socket.
void NCListSocketUser(NCSocketUser *user, NCConnRec *c);
[[nodiscard]] bool NCUnlistSocketUser(NCSocketUser *user);
// Marks the users of the connection's socket closed; true when there were
// any, and so a user that will close the socket.
bool NCSocketUsersOrphan(NCConnRec *c);
// Turns the socket's notifications on for an operation that has to wait:
// 0, or kErrMemFull when the socket cannot be watched. Read and write of a
// connected socket stay watched from the first such operation on, so the
// operations after it change nothing.
[[nodiscard]] MgErr NCReenable(NCConnRec *c, unsigned notes);

// Time-outs: arms the block's timer on the calling thread, or takes it off.
// A time-out above 0 is armed only on a named block, which makes its
// occurrence and handler first where it has none. Arming answers 0, or the
// error that left the timer unarmed (kErrMemFull for a block without name
// or one that cannot make its occurrence or handler, else the occurrence
// layer's); the caller then must not leave the operation pending, as
// nothing would end it.
[[nodiscard]] MgErr NCMakeTimer(NCParamBlock *pb);  // occurrence and handler where missing: 0 or kErrMemFull
[[nodiscard]] MgErr NCArmTimer(NCParamBlock *pb, int32 timeout, uInt16 bit);
void NCDisarmTimer(NCParamBlock *pb);

// Event processing (rights lock held).
void NCProcessEvents(NCConnRec *c);
void NCListenerAccept(NCConnRec *c);
[[nodiscard]] MgErr NCReadLow(NCConnRec *c, NCParamBlock *pb);
// Goes on with a read that waited, once the socket is readable or its
// time is up: kNCErrPending while it waits on, else its result. A read
// that hands out all or nothing keeps what it got for the next read when
// it times out; *lost tells that it could not (the connection must close).
[[nodiscard]] MgErr NCContinueRead(NCConnRec *c, NCParamBlock *pb, bool timedOut, bool *lost);
// Sends what is left of a stream write on the socket, from *done on: 0
// once all went, kNCErrPending when the rest must wait for room
// (kNCErrTimedOut with time-out 0), else the error; *done counts the bytes
// that went. Touches no record, so it may run without the rights lock.
[[nodiscard]] MgErr NCWriteLow(int32 socket, const void *buffer, int32 requested, int32 timeout, int32 *done);
// The start of a stream read or write, shared by the operations that wait
// through callbacks (NCReadConn, NCWriteConn) and those their callers wait
// for (NCReadConnWait, NCWriteConnWait). The check comes first, before the
// rights lock: the layer started, the arguments valid. The begin step,
// with the rights lock held, finds the open stream connection, refuses a
// second read (write) or one during a connect, and tries the operation at
// once.
//
// A read makes its block first. It returns the refusal with *pb NULL, or
// the result of that first try (kNCErrPending: the read has to wait) with
// the block in *pb, which the caller then owns.
//
// A write is begun with the sending lock held, then the rights lock: its
// first try sends with the rights lock released (a notification for the
// connection need not wait for the send), as a user of the socket. It
// makes a block only when it has to wait, as most finish at once. It
// returns the refusal with *pb NULL and *count as it was (and so does a
// write of nothing, with 0); the result of a first try that finished, with
// *pb NULL and the bytes sent in *count (66 when the connection closed
// during a send that did not finish); or kNCErrPending with the block,
// which the caller then owns, in *pb (what went so far in its done).
[[nodiscard]] MgErr NCCheckRead(const void *buffer, const int32 *count, int32 timeout, int32 mode);
[[nodiscard]] MgErr NCBeginRead(NCConnID conn, void *buffer, int32 count, int32 timeout, int32 mode, NCConnRec **c,
                                NCParamBlock **pb);
[[nodiscard]] MgErr NCCheckWrite(const void *buffer, const int32 *count, int32 timeout);
[[nodiscard]] MgErr NCBeginWrite(NCConnID conn, const void *buffer, int32 *count, int32 timeout, NCConnRec **c,
                                 NCParamBlock **pb);
[[nodiscard]] MgErr NCReadFromLow(NCConnRec *c, NCParamBlock *pb);
// Puts the bytes of the block back in front of the read-ahead buffer;
// false when that buffer cannot grow.
[[nodiscard]] bool NCReadAheadPutBack(NCConnRec *c, NCParamBlock *pb);
// Closes the record after its pending operations completed with 66.
void NCCloseLocked(NCConnRec *c);

// Callbacks. Queueing takes the finished block (rights lock held);
// delivery runs with no lock held.
void NCQueueCallback(NCParamBlock *pb, int32 what, MgErr error);
void NCDeliverCallbacks(bool callbackThreadOnly);

// The notifier's routine and the poll handler.
void NCSocketNote(uInt32 token, unsigned notes, int error);
// Takes a connection that is going away out of the poll handler's queue.
void NCForgetQueued(NCConnRec *c);
void NCPollHandler(void *);
void NCParamBlockCallback(void *cookie);

// Bluetooth. A socket result that means the kernel has no Bluetooth
// sockets: every Bluetooth operation then answers 58.
bool NCBtServiceMissing(int result);
// GUIDs as SDP carries them, 16 bytes with the first three fields
// big-endian.
ZrGuid NCGuidFromUuidBytes(const uInt8 bytes[16]);
void NCGuidToUuidBytes(const ZrGuid &guid, uInt8 bytes[16]);
// Publishes a listener's service class (none for the nil GUID) on its
// channel with the local SDP server, and takes it back when the listener
// closes (rights lock held).
MgErr NCBtRegisterService(NCConnRec *c, const NCAddr &local, uInt8 channel);
void NCBtUnregisterService(NCConnRec *c);
// Keeps only the radio the address text names (NULL or empty text: every
// radio): 54 when the text is no address, 37 when no radio has it.
MgErr NCBtSelectRadios(const char *address, std::vector<platform::BtRadio> *radios);
// The inquiry length for a time-out of at least 1 ms: the seconds rounded
// up, at most 30, in the controller's units of 1.28 s rounded up.
uInt8 NCBtInquiryLength(int32 timeout);

// Bluetooth lists are DS handles {i32 count, count packed entries}; device
// and radio entries are {address text, name}, service entries {i16
// channel, class GUID text, name, comment}; every text is a long-string
// handle. Reset makes *list an empty list of its kind, disposing the texts
// of the list it held; Add grows it by one entry. Names and comments come
// in UTF-8, as radios and devices report them.
enum NCBtListKind { kNCBtDevices, kNCBtServices };
MgErr NCBtListReset(UHandle *list, NCBtListKind kind);
MgErr NCBtAddDevice(UHandle list, uInt64 address, const std::string &name);
// A service without a class gets the nil GUID's text.
MgErr NCBtAddService(UHandle list, const platform::SdpService &service);

// Valid time-out: -1 or more.
inline bool NCValidTimeout(int32 timeout) { return timeout >= -1; }
