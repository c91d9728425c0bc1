// Activity on the panel of a remote-side copy goes to the side that runs
// the VI: op 13 through the connection of the copy's head observer, with
// the copy's two identifiers on that connection.
#include "zr/debug.h"
#include "zr/errors.h"
#include "zr/remote_conn.h"
#include "zr/server.h"

MgErr FPPSendSignalFPActivity(void *connection, const VI *copy) {
  auto *conn = static_cast<RemoteConnection *>(connection);
  if (!conn) {
    DWarn("FPPSendSignalFPActivity: could not find FPConnection");
    return kErrArg;
  }
  const RemoteVIIds ids = conn->VIIds(copy);
  ConnMessage msg;
  ConnNewMessage(conn, &msg, kConnOpSignalFPActivity, ids.owner, ids.viRefS);
  return conn->Send(msg, 0);
}
