// Completing a pending VI-server node from its operation's callback.
#include "server/vi_server_nodes_internal.h"
#include "zr/debug.h"

void CompleteNode(VIServerPending *pending, void *request, const char *noOccurrence,
                  void (*copy)(UIProcNode *node, const VIServerPending *pending)) {
  auto *req = static_cast<UIProcRequest *>(request);
  if (RefCallTargetValid(req)) {
    UIProcNode *node = req->node;
    // A mismatch is only logged: the outputs still come from the record passed in, and the node's
    // own pointer is cleared whichever record it held.
    if (node->pending != pending) DPrintf("pending operation 0x%p is not the node's 0x%p", pending, node->pending);
    node->pending = nullptr;
    // The outputs are stored before the occurrence fires, so whatever wakes on it finds them in
    // the node.
    copy(node, pending);
    if (!node->occurrence)
      DPrintf("%s", noOccurrence);
    else if (const MgErr err = Occur(node->occurrence))
      DPrintf("Occur failed, occurrence %lx, err %ld", static_cast<unsigned long>(node->occurrence), long(err));
  }
  ReleaseUIProcRequest(req);
}

void InstallVIServerNodeProcs(void) {
  InstallVIServerOpenProcs();
  InstallVIServerRefProcs();
}
