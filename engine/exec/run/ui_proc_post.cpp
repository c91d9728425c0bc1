// Routine 438: a node's procedure done on the main thread. A clump that
// already runs in the user-interface system has it done at once, unless
// the level asks for the main loop's root level and the loop is nested,
// or the procedure must never run inside a clump; otherwise the request is
// posted to the main loop and the clump waits on the node's occurrence.
// The runner checks that the calling VI and data space still exist before
// and after the procedure, because the VI may be closed or its data space
// rebuilt while the request waits in the queue.
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/exec.h"
#include "zr/ui_loop.h"
#include "zr/ui_proc_post.h"
#include "zr/vi.h"

namespace {
struct ProcEntry {
  UIProcedure procedure;
  UIProcMustPost mustPost;
};
ProcEntry gProcedures[kUIProcTypeCount] = {
    {FileDialogProc, nullptr},    {OneButtonAlertProc, nullptr}, {TwoButtonAlertProc, nullptr},
    {nullptr, nullptr},           {nullptr, nullptr},            {nullptr, nullptr},
    {nullptr, nullptr},           {nullptr, nullptr},            {DatalogPromptProc, nullptr},
    {nullptr, nullptr},           {nullptr, nullptr},            {nullptr, nullptr},
    {nullptr, nullptr},           {FileDialogReplaceProc, nullptr},
};

// A bound on the clone chain walked when checking a request, so that a
// damaged chain cannot hang the main thread.
constexpr int32 kMaxClones = 1 << 16;

bool IsDataSpaceOf(const VI *vi, UHandle ds) {
  UHandle h = vi->dataSpace;
  for (int32 n = 0; h && *h && n < kMaxClones; ++n) {
    if (h == ds) return true;
    h = DSField<UHandle>(*h, ZR_DS_NEXT_CLONE);
  }
  return false;
}

void FireOccurrence(const UIProcRequest *request) {
  const MgErr err = Occur(request->occurrence);
  if (err == kErrNone) return;
  DWarn("Occur failed, occurrence %lx, err %ld", (unsigned long)request->occurrence, long(err));
  DWarn("PostedProc's Occur failed. Error: %d", int(err));
}

void RunPostedUIProc(intptr_t a, intptr_t, intptr_t, intptr_t) {
  UIProcRequest *request = reinterpret_cast<UIProcRequest *>(a);
  if (!RefCallTargetValid(request)) {
    ReleaseUIProcRequest(request);
    return;
  }
  // Pending: the completion fires the occurrence and releases the request.
  if (request->procedure(request->node) != 0) return;
  if (RefCallTargetValid(request)) FireOccurrence(request);
  ReleaseUIProcRequest(request);
}

// Level kinds the main loop knows; anything else posts at any depth.
int32 PostingLevel(int32 level) { return level >= kLevelAnyDepth && level <= kLevelPosterDepth ? level : kLevelAnyDepth; }

bool RunsAtOnce(const UIProcNode *node, const ProcEntry &entry, int32 level) {
  const QE *element = node->element;
  const ExecCtx *ctx = element ? element->runningCtx : nullptr;
  if (!ctx || ctx->system != 0) return false;
  if (level == kLevelRoot && !WIsAtRootLevel()) return false;
  return !entry.mustPost || !entry.mustPost(node);
}

int32 RunAtOnce(UIProcNode *node, UIProcRequest *request) {
  QE *element = node->element;
  ExecCtx *ctx = element->runningCtx;
  if (ctx->current != element) DWarn("Wrong execution context for queue element!");
  QE *awaited = ctx->awaited;
  ctx->awaited = element;
  const int32 answer = request->procedure(node);
  ctx->awaited = awaited;
  if (answer != 0) {
    (void)OnOccurrence(node->handler, 1);
    return 1;
  }
  ReleaseUIProcRequest(request);
  if (ctx->current != element) {
    EnQ(ctx->preq, element);
    return 1;
  }
  return 0;
}
}  // namespace

void SetUIProcedure(int32 type, UIProcedure procedure, UIProcMustPost mustPost) {
  if (type < 0 || type >= kUIProcTypeCount) return;
  gProcedures[type] = {procedure, procedure ? mustPost : nullptr};
}

Bool32 RefCallTargetValid(const UIProcRequest *request) {
  if (!request) return 0;
  if (!request->vi) return !request->stampAddress || *request->stampAddress == request->stamp;
  if (!IsValidVI(request->vi) || !request->dataSpace || !IsDataSpaceOf(request->vi, request->dataSpace)) return 0;
  // Read through the handle: the block may have moved since the request.
  return !request->stampAddress || DSField<int32>(*request->dataSpace, ZR_DS_SERIAL) == request->stamp;
}

extern "C" int32 RTPostUIProc(UPtr ds, UIProcNode *node, int32 type, int32 level) {
  if (type < 0 || type >= kUIProcTypeCount || !gProcedures[type].procedure) {
    DWarn("invalid dialog %d", int(type));
    return 0;
  }
  if (!node) return 0;
  const ProcEntry entry = gProcedures[type];
  UIProcRequest *request = TakeUIProcRequest();
  if (!request) return 0;
  request->procedure = entry.procedure;
  request->node = node;
  request->occurrence = node->occurrence;
  if (ds) {
    request->vi = DSOwnerVI(ds);
    request->dataSpace = DSField<UHandle>(ds, ZR_DS_SELF_HANDLE);
    request->stamp = DSField<int32>(ds, ZR_DS_SERIAL);
    request->stampAddress = &DSField<int32>(ds, ZR_DS_SERIAL);
  }
  node->request = request;

  const bool forced = (uInt32(level) & kUIProcForcePost) != 0;
  level = int32(uInt32(level) & ~kUIProcForcePost);
  if (!forced && RunsAtOnce(node, entry, level)) return RunAtOnce(node, request);

  (void)OnOccurrence(node->handler, 1);
  if (WPostCallEvent(RunPostedUIProc, 0, PostingLevel(level), 0, intptr_t(request), 0, 0, 0, nullptr) != kErrNone) {
    DWarn("RTPostUIProc: request type %d could not be posted", int(type));
    (void)CancelOnOccur(node->handler);
    node->request = nullptr;
    ReleaseUIProcRequest(request);
    return 0;
  }
  return 1;
}
