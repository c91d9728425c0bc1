// Threads that use a connection's socket with the rights lock released: a
// caller waiting on its own thread for its read or write, a write sending
// its bytes. Each is listed in gNC.socketUsers while it does. A close
// marks the users of its connection, shuts the socket down, which ends
// their waits, and leaves it open, so that its number cannot go to another
// socket under them; the last of them to finish closes it.
#include "files/net/net_internal.h"
#include "platform/net/socket.h"

void NCListSocketUser(NCSocketUser *user, NCConnRec *c) {
  *user = NCSocketUser{gNC.socketUsers, c, c->socket};
  gNC.socketUsers = user;
}

bool NCUnlistSocketUser(NCSocketUser *user) {
  for (NCSocketUser **link = &gNC.socketUsers; *link; link = &(*link)->next)
    if (*link == user) {
      *link = user->next;
      break;
    }
  if (user->conn) return true;
  for (const NCSocketUser *u = gNC.socketUsers; u; u = u->next)
    if (u->socket == user->socket) return false;
  platform::SockClose(user->socket);
  return false;
}

bool NCSocketUsersOrphan(NCConnRec *c) {
  bool any = false;
  for (NCSocketUser *u = gNC.socketUsers; u; u = u->next)
    if (u->conn == c) {
      u->conn = nullptr;
      any = true;
    }
  return any;
}
