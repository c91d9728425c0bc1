// The least form of the remote-panel client services, which the remote panels
// replace.
// Closing the remote panel of a remote-side copy when the copy is closed.
// This engine makes no remote copies yet, so there is no connection to
// tell: the calls are recorded so that the code that asks for them can be
// checked.
#include "zr/server.h"

namespace {
RemotePanelCloseRecord gRecord;
}  // namespace

void RemotePanelClose(VI *vi) {
  if (!vi) return;
  ++gRecord.closed;
  gRecord.lastVI = vi;
}

RemotePanelCloseRecord RecordedRemotePanelCloses(void) { return gRecord; }
void ResetRecordedRemotePanelCloses(void) { gRecord = {}; }
