// Datagrams on loopback, the misuse of multicast sockets, and host names.
#include <arpa/inet.h>
#include <sys/socket.h>

#include "files/net/net_internal.h"
#include "tests/files/net/net_fixture.h"
#include "zr/memory.h"

// Exercises datagram reads and writes between loopback sockets, the refusals multicast sockets
// give, and the conversion between host text and addresses. Open binds a socket to port 0 and
// hands back the port the system chose, which peers then use as destination. Reads either answer
// at once or stay pending until the fixture's PumpUntil sees the callback recorded in events_.
// Track hands each opened connection to TearDown for closing. The host name tests wrap the calls
// in helpers that build and unpack length-prefixed strings.
class NetDatagramTest : public NetTest {
 protected:
  // A datagram socket on loopback and the port it got.
  NCConnID Open(uInt16 *port) {
    const NCAddr local = Loopback(0);
    NCConnID id = 0;
    // Port 0 leaves the choice to the system, so tests running side by side do not collide; the
    // null remote address leaves the socket without a fixed peer.
    EXPECT_EQ(NCConnectAddr(&local, nullptr, NetEvents::Callback, &events_, -1, &id, 1), 0);
    int32 fd = -1;
    EXPECT_EQ(NCGetSocket(id, &fd), 0);
    sockaddr_in a{};
    socklen_t size = sizeof a;
    // getsockname is the way to learn the chosen port; it gives it in network byte order, hence
    // the ntohs.
    EXPECT_EQ(getsockname(fd, reinterpret_cast<sockaddr *>(&a), &size), 0);
    *port = ntohs(a.sin_port);
    return Track(id);
  }
};

TEST_F(NetDatagramTest, RoundTripAtOnceAndPending) {
  uInt16 pa = 0, pb = 0;
  const NCConnID a = Open(&pa), b = Open(&pb);
  char buffer[32];
  int32 count = sizeof buffer;
  NCAddr from{};
  // A time-out of 0 on an empty socket answers at once and makes no callback, which the count of 1
  // further down relies on.
  EXPECT_EQ(NCReadFrom(b, buffer, &count, 0, NetEvents::Callback, &events_, &from), kNCErrTimedOut);
  EXPECT_EQ(count, 0);

  const NCAddr toB = Loopback(pb);
  ASSERT_EQ(NCWriteTo(a, "hello", 5, -1, nullptr, nullptr, &toB), 0);
  WaitReadable(b);
  count = sizeof buffer;
  ASSERT_EQ(NCReadFrom(b, buffer, &count, 0, NetEvents::Callback, &events_, &from), 0);
  EXPECT_EQ(std::string(buffer, size_t(count)), "hello");
  EXPECT_EQ(from.ip.address, 0x7F000001u);
  EXPECT_EQ(from.ip.port, pa);

  // Waiting: the datagram completes the read on the network thread.
  count = sizeof buffer;
  // The buffer, count and from must outlive this call, since the read finishes after it returns.
  ASSERT_EQ(NCReadFrom(b, buffer, &count, -1, NetEvents::Callback, &events_, &from), kNCErrPending);
  EXPECT_EQ(NCReadFrom(b, buffer, &count, -1, NetEvents::Callback, &events_, &from), kNCErrBusy);
  const NCAddr toA = Loopback(pa);
  ASSERT_EQ(NCWriteTo(b, "x", 1, -1, nullptr, nullptr, &toA), 0);  // a datagram socket sends while it waits
  ASSERT_EQ(NCWriteTo(a, "again", 5, -1, nullptr, nullptr, &toB), 0);
  // One event in total: the reads that answered at once and the one refused as busy queued none,
  // so event 0 belongs to the pending read.
  ASSERT_TRUE(PumpUntil([&] { return events_.Count() == 1; }));
  const NCEvt e = events_.At(0).event;
  EXPECT_EQ(e.what, kNCEvtReadFrom);
  EXPECT_EQ(e.err, 0);
  EXPECT_EQ(e.newConnOrCount, 5u);
  EXPECT_EQ(e.peer.ip.port, pa);
  EXPECT_EQ(std::string(buffer, 5), "again");
  // A stream operation on a datagram socket is refused.
  count = 1;
  EXPECT_EQ(NCReadConn(a, buffer, &count, 0, NetEvents::Callback, &events_, 0), kErrArg);
}

TEST_F(NetDatagramTest, PendingReadTimesOut) {
  uInt16 port = 0;
  const NCConnID a = Open(&port);
  char buffer[8];
  int32 count = sizeof buffer;
  ASSERT_EQ(NCReadFrom(a, buffer, &count, 20, NetEvents::Callback, &events_, nullptr), kNCErrPending);
  ASSERT_TRUE(PumpUntil([&] { return events_.Count() == 1; }));
  EXPECT_EQ(events_.At(0).event.what, kNCEvtReadFrom);
  EXPECT_EQ(events_.At(0).event.err, kNCErrTimedOut);
}

TEST_F(NetDatagramTest, MulticastMisuse) {
  uInt16 port = 0;
  const NCConnID plain = Open(&port);
  NCAddr group = Loopback(port);
  group.ip.address = 0xEF010101;  // 239.1.1.1
  const NCAddr unicast = Loopback(port);
  EXPECT_EQ(NCWriteTo(plain, "x", 1, -1, nullptr, nullptr, &group), kNCErrMulticastDestination);
  // A time-out of -1 is accepted, while -2 is refused as an argument error even with a valid
  // destination.
  EXPECT_EQ(NCWriteTo(plain, "x", 1, -2, nullptr, nullptr, &unicast), kErrArg);

  const NCAddr local = Loopback(0);
  NCAddr any{};
  NCConnID id = 0;
  const uInt32 notGroup = 0x0A000001;
  EXPECT_EQ(NCMulticastConnect(&local, &notGroup, nullptr, &id, 1), kNCErrNotMulticastAddress);
  EXPECT_EQ(NCMulticastConnect(nullptr, nullptr, nullptr, &id, 1), kNCErrNotConnected);

  // Sending only: needs a group as destination, cannot read.
  const int16 ttl = 1;
  ASSERT_EQ(NCMulticastConnect(&any, nullptr, &ttl, &id, 1), 0);
  // The variable id is reused for the next socket, so this one has to be tracked before it is
  // overwritten or TearDown would not close it.
  Track(id);
  EXPECT_EQ(NCWriteTo(id, "x", 1, -1, nullptr, nullptr, &unicast), kNCErrNeedsMulticastDestination);
  char buffer[4];
  int32 count = 4;
  EXPECT_EQ(NCReadFrom(id, buffer, &count, 0, NetEvents::Callback, &events_, nullptr), kNCErrMulticastSendOnly);

  // Receiving only: cannot send.
  const uInt32 joined = 0xEF010101;
  // Joining a group without giving a ttl makes the socket receive-only, the reverse of the call
  // above.
  const MgErr err = NCMulticastConnect(&local, &joined, nullptr, &id, 1);
  ASSERT_EQ(err, 0);
  Track(id);
  EXPECT_EQ(NCWriteTo(id, "x", 1, -1, nullptr, nullptr, &group), kNCErrMulticastReceiveOnly);
}

class NetHostNameTest : public NetTest {
 protected:
  static uInt32 First(const char *text, MgErr *err) {
    uInt8 p[256];
    // The first byte holds the length and the text follows without a terminator: "localhost"
    // becomes 9 and nine bytes. One length byte limits the text to 255, which is why 256 bytes
    // suffice.
    p[0] = uInt8(strlen(text));
    memcpy(p + 1, text, p[0]);
    uInt32 ip = 0;
    *err = NCStrToFirstIP(p, &ip);
    return ip;
  }
  static std::string Text(uInt32 ip, int32 numeric) {
    uInt8 p[256] = {};
    EXPECT_EQ(NCIPToStr2(ip, p, numeric), 0);
    return std::string(reinterpret_cast<char *>(p + 1), p[0]);
  }
};

TEST_F(NetHostNameTest, DottedTextAndLookups) {
  struct Case {
    const char *text;
    MgErr err;
    uInt32 ip;
  } cases[] = {
      {"127.0.0.1", 0, 0x7F000001},
      {"10.20.30.40", 0, 0x0A141E28},
      {"localhost", 0, 0x7F000001},
      {"127.0.0.1::service::more", 0, 0x7F000001},  // the host is before the first separator
  };
  for (const Case &c : cases) {
    MgErr err = -1;
    const uInt32 ip = First(c.text, &err);
    EXPECT_EQ(err, c.err) << c.text;
    EXPECT_EQ(ip, c.ip) << c.text;
  }
  EXPECT_EQ(Text(0x0A141E28, 1), "10.20.30.40");
  // With both outputs null there is nowhere to put a result, so even a resolvable name is an
  // argument error.
  EXPECT_EQ(NCStrToIPArray(reinterpret_cast<const uInt8 *>("\x09localhost"), nullptr, nullptr), kErrArg);

  UHandle list = nullptr;
  // The literal is split because a hex escape swallows the hex digits after it; joined, the 1
  // would become part of the escape.
  ASSERT_EQ(NCStrToIPArray(reinterpret_cast<const uInt8 *>("\x08" "1.2.3.4"), nullptr, &list), 0);
  ASSERT_NE(list, nullptr);
  // The handle points to a pointer to the data: word 0 is the number of addresses, and the
  // addresses start at word 1.
  const int32 *words = reinterpret_cast<const int32 *>(*list);
  EXPECT_EQ(words[0], 1);
  EXPECT_EQ(uInt32(words[1]), 0x01020304u);
  // The list belongs to the caller, who has to dispose of it.
  DSDisposeHandle(list);

  NCAddr irda{};
  irda.family = kNCFamilyIrda;
  strcpy(irda.irda.serviceName, "IrService");
  uInt8 p[256] = {};
  ASSERT_EQ(NCAddrToStr(&irda, p, 0), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(p + 1), p[0]), "IrService");
}

// With lookups turned off only this machine's own names resolve.
TEST_F(NetHostNameTest, WithoutLookupsOnlyLocalNamesResolve) {
  ASSERT_EQ(NCEnsureInit(), 0);
  // gNC is shared by the whole program, so the setting is put back at the end. The checks in
  // between are EXPECTs, which carry on after a failure and so still reach that line.
  const bool saved = gNC.dnsLookup;
  gNC.dnsLookup = false;
  MgErr err = -1;
  EXPECT_EQ(First("LocalHost", &err), 0x7F000001u);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(First("", &err), 0x7F000001u);
  EXPECT_EQ(err, 0);
  First("some.host.example", &err);
  EXPECT_EQ(err, kNCErrHostNotFound);
  First("255.255.255.255", &err);  // not taken as dotted text
  EXPECT_EQ(err, kNCErrHostNotFound);
  // Three parts do not count as a dotted address here, although inet_aton would read them as
  // 1.2.0.3.
  First("1.2.3", &err);
  EXPECT_EQ(err, kNCErrHostNotFound);
  EXPECT_EQ(Text(0x7F000001, 0), "127.0.0.1");  // no reverse lookup either
  gNC.dnsLookup = saved;
}
