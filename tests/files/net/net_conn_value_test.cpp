// The number the network layer keeps for a connection, as the manager
// settings hand it out: the connection's socket.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "tests/files/net/net_fixture.h"
#include "zr/manager_settings.h"

namespace net_conn_value_test {

class NetConnValueTest : public NetTest {};

// The value is a socket listening on the listener's loopback port.
TEST_F(NetConnValueTest, AConnectionsValueIsItsSocket) {
  uInt16 port = 0;
  const NCConnID listener = Listen(1, &port);
  int32 value = -7;
  ASSERT_EQ(NCGetConnValue(listener, &value), kErrNone);
  int listening = 0;
  socklen_t length = sizeof listening;
  ASSERT_EQ(getsockopt(value, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length), 0);
  EXPECT_EQ(listening, 1);
  sockaddr_in bound{};
  length = sizeof bound;
  ASSERT_EQ(getsockname(value, reinterpret_cast<sockaddr *>(&bound), &length), 0);
  EXPECT_EQ(ntohs(bound.sin_port), port);

  int32 asked = int32(listener);
  EXPECT_EQ(GetManagerLong(&asked, 5), kErrNone);
  EXPECT_EQ(asked, value);
}

TEST_F(NetConnValueTest, AnUnknownConnectionGivesMinusOne) {
  int32 value = 5;
  EXPECT_EQ(NCGetConnValue(0, &value), kErrArg);
  EXPECT_EQ(value, -1);
}

}  // namespace net_conn_value_test
