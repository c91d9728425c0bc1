// What the files of the network connection layer share.
//
// Connection records and parameter blocks are C++ records named by cookies
// (the jars hold a pointer to each); both are recycled through free lists
// and freed only at shutdown, so the steady state allocates nothing per
// operation. A parameter block owns an occurrence and a handler bound to
// the time-out routine; the handler's argument is the block's cookie of
// the moment, so a time-out that fires after its block finished finds a
// dead cookie and does nothing.
//
// Locks: the network rights lock guards every record and all event
// processing; the free-list lock and the callback-queue lock are taken
// after it and never while a callback runs.
#pragma once

#include "zr/cookie_jar.h"
#include "zr/network.h"
#include "zr/occurrences.h"
#include "zr/thread.h"

// Connection states.
enum : uInt8 {
  kNCConnectPending = 0x01,
  kNCListener = 0x02,
  kNCReadPending = 0x04,
  kNCWritePending = 0x08,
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
  uInt16 events;
  NCConnID id;
  int32 socket;
  UHandle readAhead;      // bytes received but not yet handed out; may be NULL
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
};

struct NCParamBlock {
  NCParamBlock *link;
  NCConnRec *conn;
  Cookie cookie;
  void *buffer;
  int32 requested;
  int32 done;
  uInt16 options;      // 0x1: a time-out is set
  uInt16 timeoutBit;   // event bit its time-out sets
  NCCallback callback;
  void *context;
  NCAddr remote;
  NCAddr local;
  Occurrence occ;
  OccurHdlr hdlr;
  int32 timeout;
  uInt32 deadline;  // MilliSecs time of an armed time-out
  int32 what;  // read mode while pending, event kind once completed
  NCConnRec *acceptedHead;  // listener only: accepted, not yet taken
  NCConnRec *acceptedTail;
  MgErr error;
  NCConnID connId;
  uInt32 newConnOrCount;
  bool timerArmed;
  int32 callbackThread;
};

struct NCLayer {
  ThMutex *rights;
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
  int32 started;  // 0 not yet, 1 started, -1 failed
  MgErr startError;
  // Configuration.
  bool dnsLookup;
  bool reuseAddr;
  int32 backlog;
  int32 sendBuffer;
  int32 recvBuffer;
  int32 sendChunk;
};
extern NCLayer gNC;

// Starts the layer on first use: 0, 2 or 53, remembered.
[[nodiscard]] MgErr NCEnsureInit(void);

// Errors.
[[nodiscard]] MgErr SockToMgErr(int error);  // errno -> MgErr

// Records (rights lock held).
[[nodiscard]] NCConnRec *NCNewConn(uInt16 kind, int32 family, int32 callbackThread);
NCConnRec *NCFindConn(NCConnID id);
void NCFreeConn(NCConnRec *c);  // closes the socket, frees cookie and buffer
[[nodiscard]] MgErr NCNewParamBlock(NCConnRec *c, NCParamBlock **out);
void NCReleaseParamBlock(NCParamBlock *pb);  // back to the free list
void NCDisposeAllRecords(void);              // shutdown

// Sockets (rights lock held).
[[nodiscard]] MgErr NCNewSocket(NCConnRec *c, bool listener);  // made, set up, registered
[[nodiscard]] MgErr NCAdoptSocket(NCConnRec *c, int32 fd);     // an accepted socket
void NCCloseSocket(NCConnRec *c);
void NCReenable(NCConnRec *c, unsigned notes);

// Time-outs: arms the block's timer on the calling thread, or takes it off.
void NCArmTimer(NCParamBlock *pb, int32 timeout, uInt16 bit);
void NCDisarmTimer(NCParamBlock *pb);

// Event processing (rights lock held).
void NCProcessEvents(NCConnRec *c);
void NCListenerAccept(NCConnRec *c);
[[nodiscard]] MgErr NCReadLow(NCConnRec *c, NCParamBlock *pb);
[[nodiscard]] MgErr NCWriteLow(NCConnRec *c, NCParamBlock *pb);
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
void NCPollHandler(void *);
void NCParamBlockCallback(void *cookie);

// Valid time-out: -1 or more.
inline bool NCValidTimeout(int32 timeout) { return timeout >= -1; }
