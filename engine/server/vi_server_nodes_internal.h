// What the node procedures of the VI-server nodes share: starting an
// operation that may complete later, and completing a node.
#pragma once

#include "zr/vi_server_nodes.h"

// Runs op with a pending record current. An answer of 55 makes the node
// pending on the record (request and callback set) and answers 1;
// otherwise the record is gone and 0 is answered with *error the answer.
template <typename Op>
int32 StartOp(UIProcNode *node, VIServerCallback callback, MgErr *error, Op op) {
  if (!VIServerPendingBegin()) {
    *error = kErrMemFull;
    return 0;
  }
  const MgErr answer = op();
  if (VIServerPending *pending = VIServerPendingEnd(answer)) {
    pending->request = node->request;
    pending->callback = callback;
    node->pending = pending;
    return 1;
  }
  *error = answer;
  return 0;
}

// The end of a pending node: when the request is still valid, the node's
// pending operation is cleared, copy stores the outputs and the occurrence
// fires (noOccurrence reported when the node has none); the request is
// given back in every case.
void CompleteNode(VIServerPending *pending, void *request, const char *noOccurrence,
                  void (*copy)(UIProcNode *node, const VIServerPending *pending));

// The procedures of each file, installed by InstallVIServerNodeProcs.
void InstallVIServerOpenProcs(void);
void InstallVIServerRefProcs(void);
