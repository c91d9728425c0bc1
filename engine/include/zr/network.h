// The network connection layer: non-blocking TCP connections and
// listeners, UDP datagrams and multicast, named by NCConnID cookies.
// Operations finish at once or answer 55 (pending) and later report their
// completion to the caller's callback with an NCEvt record. Callbacks run
// on the network thread for connections made with the callback-thread
// flag, otherwise on the thread that runs the layer's poll handler (the
// thread that started the layer); a time-out's callback runs on the thread
// that queued the timed operation.
#pragma once

#include <cstddef>

#include "zr/types.h"

typedef uInt32 NCConnID;  // 0 = none

// Address families of NCAddr.
enum : int32 {
  kNCFamilyIP = 0,
  kNCFamilyIrda = 1,
  kNCFamilyBluetooth = 2,
};

// The 72-byte address record; numbers in host byte order.
struct NCAddr {
  int32 family;
  union {
    struct {
      uInt32 address;
      uInt16 port;
    } ip;
    struct {
      uInt8 deviceId[4];
      char deviceName[22];
      char unused[10];
      char serviceName[25];
      char rest[7];
    } irda;
    struct {
      uInt16 unused;
      uInt16 channel;
      uInt64 device;
      uInt8 serviceClass[16];
      const char *serviceName;
      const char *serviceComment;
    } bt;
  };
};
static_assert(sizeof(NCAddr) == 72);
static_assert(offsetof(NCAddr, ip.address) == 4 && offsetof(NCAddr, ip.port) == 8);
static_assert(offsetof(NCAddr, irda.deviceName) == 8 && offsetof(NCAddr, irda.serviceName) == 40);
static_assert(offsetof(NCAddr, bt.channel) == 6 && offsetof(NCAddr, bt.device) == 8);
static_assert(offsetof(NCAddr, bt.serviceClass) == 16 && offsetof(NCAddr, bt.serviceName) == 32);
static_assert(offsetof(NCAddr, bt.serviceComment) == 36);

// What finished, in NCEvt::what.
enum : int32 {
  kNCEvtConnect = 1,
  kNCEvtAccept = 2,
  kNCEvtRead = 3,
  kNCEvtWrite = 4,
  kNCEvtReadFrom = 5,
};

// The 88-byte record handed to a callback, valid only during the call.
struct NCEvt {
  int32 what;
  MgErr err;
  void *context;
  union {
    NCAddr peer;  // accept and datagram read
    struct {
      int32 requested;
      int32 done;
      void *buffer;
    } io;  // stream read and write
  };
  uInt32 newConnOrCount;  // accept: the new connection; datagram read: bytes
};
static_assert(sizeof(NCEvt) == 88);
static_assert(offsetof(NCEvt, peer) == 12 && offsetof(NCEvt, io.done) == 16);
static_assert(offsetof(NCEvt, io.buffer) == 20 && offsetof(NCEvt, newConnOrCount) == 84);

typedef void (*NCCallback)(NCEvt *event, NCConnID conn);

// Read modes of NCReadConn.
enum : int32 {
  kNCReadStandard = 0,   // what arrived when the time-out ends
  kNCReadBuffered = 1,   // all or nothing
  kNCReadCRLF = 2,       // up to and including CR LF
  kNCReadImmediate = 3,  // whatever is available
};

// Time-outs are in ms: -1 waits for ever, 0 does not wait.
ZR_EXPORT [[nodiscard]] MgErr NCCreateListenerAddr(const NCAddr *local, NCConnID *out, int32 callbackThread,
                                                   uInt16 *port);
ZR_EXPORT [[nodiscard]] MgErr NCWaitOnListen(NCConnID listener, int32 timeout, NCCallback callback, void *context,
                                             NCConnID *out, NCAddr *peer);
ZR_EXPORT [[nodiscard]] MgErr NCConnectAddr(const NCAddr *local, const NCAddr *remote, NCCallback callback,
                                            void *context, int32 timeout, NCConnID *out, int32 callbackThread);
ZR_EXPORT [[nodiscard]] MgErr NCReadConn(NCConnID conn, void *buffer, int32 *count, int32 timeout, NCCallback callback,
                                         void *context, int32 mode);
ZR_EXPORT [[nodiscard]] MgErr NCWriteConn(NCConnID conn, const void *buffer, int32 *count, int32 timeout,
                                          NCCallback callback, void *context);
// For a thread that would only wait for the callback: a read or write as
// above whose wait, when it cannot finish at once, happens on the calling
// thread, which watches the socket itself instead of handing the operation
// to the network thread. It returns when the operation finishes, times out
// or the connection closes (66), with the result and count the callback
// would have had; no callback is made, and it never answers 55. For the
// engine's own callers: not exported.
[[nodiscard]] MgErr NCReadConnWait(NCConnID conn, void *buffer, int32 *count, int32 timeout, int32 mode);
[[nodiscard]] MgErr NCWriteConnWait(NCConnID conn, const void *buffer, int32 *count, int32 timeout);
ZR_EXPORT [[nodiscard]] MgErr NCSetNoDelay(NCConnID conn, int32 get, int32 *value);
ZR_EXPORT [[nodiscard]] MgErr NCClose(NCConnID conn);
ZR_EXPORT [[nodiscard]] MgErr NCCloseConn(NCConnID conn);
ZR_EXPORT [[nodiscard]] MgErr NCReadProgress(NCConnID conn, int32 *done, int32 *requested);
ZR_EXPORT [[nodiscard]] MgErr NCGetSocket(NCConnID conn, int32 *socket);
ZR_EXPORT Bool32 NCIsConnID(NCConnID conn);
// The number the layer keeps for a connection, its socket: 0; 1 with -1
// when there is no such connection (or the layer is not started).
[[nodiscard]] MgErr NCGetConnValue(NCConnID conn, int32 *value);

// Entry points of an older interface; they answer 53.
ZR_EXPORT [[nodiscard]] MgErr NCConnect(void);
ZR_EXPORT [[nodiscard]] MgErr NCConnectTo(void);
ZR_EXPORT [[nodiscard]] MgErr NCCreateListener(void);
ZR_EXPORT [[nodiscard]] MgErr NCRead(void);
ZR_EXPORT [[nodiscard]] MgErr NCWrite(void);
ZR_EXPORT [[nodiscard]] MgErr NCAbortListener(void);
ZR_EXPORT [[nodiscard]] MgErr NCStrToIP(void);
ZR_EXPORT [[nodiscard]] MgErr NCIPToStr(void);

// Datagrams, multicast and host names.
ZR_EXPORT [[nodiscard]] MgErr NCReadFrom(NCConnID conn, void *buffer, int32 *count, int32 timeout, NCCallback callback,
                                         void *context, NCAddr *from);
ZR_EXPORT [[nodiscard]] MgErr NCWriteTo(NCConnID conn, const void *buffer, int32 count, int32 timeout, void *unused1,
                                        void *unused2, const NCAddr *to);
ZR_EXPORT [[nodiscard]] MgErr NCMulticastConnect(const NCAddr *local, const uInt32 *group, const int16 *ttl,
                                                 NCConnID *out, int32 callbackThread);
ZR_EXPORT [[nodiscard]] MgErr NCStrToIPArray(ConstPStr host, uInt32 *first, UHandle *list);
ZR_EXPORT [[nodiscard]] MgErr NCStrToFirstIP(ConstPStr host, uInt32 *address);
ZR_EXPORT [[nodiscard]] MgErr NCIPToStr2(uInt32 address, PStr text, int32 numeric);
ZR_EXPORT [[nodiscard]] MgErr NCAddrFromHostName(ConstPStr host, NCAddr *addr);
ZR_EXPORT [[nodiscard]] MgErr NCAddrToStr(const NCAddr *addr, PStr text, int32 numeric);

// IrDA and Bluetooth. There is no IrDA support on this system: every IrDA
// operation answers 58. Bluetooth works over the kernel's Bluetooth
// sockets and answers 58 where the kernel has none: streams (NCAddr family
// 2 given to NCConnectAddr, channels 1 to 30, and NCCreateListenerAddr,
// which reports the channel it got as the port and publishes a non-nil
// service class with the local SDP server), the local radios and their
// modes, device inquiry and the RFCOMM services of a device. Lists come
// back as DS handles of long-string texts; dispose of them with
// NCBtDisposeDeviceList and NCBtDisposeServiceList. The texts of device
// addresses and GUIDs work everywhere.
struct ZrGuid {
  uInt32 data1;
  uInt16 data2;
  uInt16 data3;
  uInt8 data4[8];
};
static_assert(sizeof(ZrGuid) == 16);
ZR_EXPORT [[nodiscard]] MgErr NCIrdaDiscoverDevices(UHandle *list);
ZR_EXPORT [[nodiscard]] MgErr NCIrdaAddrFromServiceName(ConstPStr name, NCAddr *addr);
ZR_EXPORT [[nodiscard]] MgErr NCBtDiscoverDevices(int32 timeout, int16 *count, UHandle *list);
ZR_EXPORT [[nodiscard]] MgErr NCBtListRadios(int16 *count, UHandle *list);
ZR_EXPORT [[nodiscard]] MgErr NCBtQueryServices(const char *address, int16 *count, UHandle *list);
ZR_EXPORT [[nodiscard]] MgErr NCBtSetModes(int32 discoverable, int32 connectable, const char *address);
ZR_EXPORT [[nodiscard]] MgErr NCBtGetModes(int32 *discoverable, int32 *connectable, const char *address);
// Six two-digit hexadecimal fields separated by colons, most significant
// first; out[0] is the low 32 bits, out[1] the high 16.
ZR_EXPORT [[nodiscard]] MgErr NCBtAddrFromText(const char *text, uInt32 *out);
ZR_EXPORT [[nodiscard]] MgErr NCBtAddrToText(uInt32 low, uInt32 high, char *text);
ZR_EXPORT MgErr NCBtDisposeDeviceList(UHandle *list);
ZR_EXPORT MgErr NCBtDisposeServiceList(UHandle *list);
ZR_EXPORT [[nodiscard]] MgErr GuidFromText(const char *text, ZrGuid *guid);
ZR_EXPORT [[nodiscard]] MgErr GuidToText(ZrGuid guid, char *text);
ZR_EXPORT Bool32 GuidIsNil(ZrGuid guid);

// A socket event as a window message carries it: the connection whose
// socket it is takes the event word's events (low word: 0x01 read, 0x02
// write, 0x08 accept, 0x10 connect, 0x20 close) and error (high word) as a
// notification of its socket. Nothing for a socket of no connection.
void NCSocketEvent(uInt32 socket, uInt32 eventWord);

// Start-up and shutdown (manager start-up).
[[nodiscard]] MgErr NCInit(void);
void NCExit(void);
