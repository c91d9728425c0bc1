// Stream reads. Bytes come from the read-ahead buffer first, then from
// the socket. The mode decides what a read hands out:
//   0 whatever arrived when the time-out ends,
//   1 all the bytes asked for or none (what came stays in the read-ahead),
//   2 up to and including the first CR LF (the rest stays behind),
//   3 whatever is available at once.
#include <cerrno>
#include <cstring>

#include "files/net/net_internal.h"
#include "platform/net/socket.h"
#include "platform/net/socket_notifier.h"
#include "zr/debug.h"
#include "zr/memory.h"

namespace {
constexpr int kInterruptRetries = 25;

// The read-ahead buffer hands its bytes out from the front by moving where
// they start, and takes bytes back in front into the room that leaves, so
// that reading many short pieces of it (lines, say) costs what they copy,
// not a move of all the bytes behind them each time. It is compacted once
// the bytes handed out are as many as those left, which moves each byte
// once more at the most on average.
int32 AheadSize(const NCConnRec *c) { return c->readAhead ? DSGetHandleSize(c->readAhead) - c->aheadStart : 0; }
const uInt8 *AheadBytes(const NCConnRec *c) { return *c->readAhead + c->aheadStart; }

// Offset just past the first CR LF of bytes[from..end), 0 when none; a CR
// at from - 1 pairs with an LF at from.
int32 PastCRLF(const uInt8 *bytes, int32 from, int32 end) {
  for (int32 i = from > 0 ? from - 1 : 0; i + 1 < end; ++i)
    if (bytes[i] == '\r' && bytes[i + 1] == '\n') return i + 2;
  return 0;
}

// Inserts n bytes in front of the read-ahead buffer.
bool PutFront(NCConnRec *c, const uInt8 *bytes, int32 n) {
  if (n <= 0) return true;
  if (c->aheadStart < n) {
    // Not room enough in front: the bytes waiting move back to make it.
    const int32 had = AheadSize(c);
    if (DSSetHandleSizeOrNew(&c->readAhead, n + had)) return false;
    memmove(*c->readAhead + n, *c->readAhead + c->aheadStart, size_t(had));
    c->aheadStart = n;
  }
  c->aheadStart -= n;
  memcpy(*c->readAhead + c->aheadStart, bytes, size_t(n));
  return true;
}

// Moves n bytes, no more than it holds, from the read-ahead buffer to the
// block.
void TakeAhead(NCConnRec *c, NCParamBlock *pb, int32 n) {
  memcpy(static_cast<uInt8 *>(pb->buffer) + pb->done, AheadBytes(c), size_t(n));
  pb->done += n;
  c->aheadStart += n;
  const int32 left = AheadSize(c);
  if (c->aheadStart < left) return;
  // No more are left than were handed out, so the copy in front leaves
  // them where they were too, where a refused shrink keeps them.
  memcpy(*c->readAhead, AheadBytes(c), size_t(left));
  if (DSSetHandleSize(c->readAhead, left) == kErrNone) c->aheadStart = 0;
}

// Cuts a mode-2 read after its CR LF; the bytes behind go back.
bool CutAfterCRLF(NCConnRec *c, NCParamBlock *pb, int32 end) {
  const uInt8 *bytes = static_cast<const uInt8 *>(pb->buffer);
  if (!PutFront(c, bytes + end, pb->done - end)) return false;
  pb->done = end;
  return true;
}
}  // namespace

bool NCReadAheadPutBack(NCConnRec *c, NCParamBlock *pb) {
  const bool kept = PutFront(c, static_cast<const uInt8 *>(pb->buffer), pb->done);
  pb->done = 0;
  return kept;
}

MgErr NCReadLow(NCConnRec *c, NCParamBlock *pb) {
  const int32 mode = pb->what;
  uInt8 *bytes = static_cast<uInt8 *>(pb->buffer);
  const int32 start = pb->done;
  if (const int32 ahead = AheadSize(c)) {
    int32 n = ahead < pb->requested - pb->done ? ahead : pb->requested - pb->done;
    if (mode == kNCReadCRLF) {
      // Look for the CR LF in what would be copied, joined to what is
      // already in the buffer.
      const uInt8 *a = AheadBytes(c);
      if (pb->done > 0 && bytes[pb->done - 1] == '\r' && n > 0 && a[0] == '\n') {
        n = 1;
      } else {
        for (int32 i = 0; i + 1 < n; ++i)
          if (a[i] == '\r' && a[i + 1] == '\n') {
            n = i + 2;
            break;
          }
      }
    }
    TakeAhead(c, pb, n);
    if (pb->done == pb->requested || (mode == kNCReadCRLF && PastCRLF(bytes, start, pb->done))) return kErrNone;
  }
  MgErr err = kErrNone;
  while (pb->done < pb->requested) {
    // A socket found empty gets a read notification once bytes come: a
    // read that waits for its bytes waits for it rather than try a
    // receive that would find nothing. A read of what is there at once
    // still looks, as bytes may have come before their notification.
    if ((c->state & kNCReadDrained) && pb->timeout != 0 && mode != kNCReadImmediate) {
      err = kNCErrPending;
      break;
    }
    const int32 asked = pb->requested - pb->done;
    long n = 0;
    for (int i = 0; i < kInterruptRetries; ++i)
      if ((n = platform::SockRecvSpill(c->socket, bytes + pb->done, size_t(asked), gNC.spill, sizeof gNC.spill)) !=
          -EINTR)
        break;
    if (n > 0) {
      // Less than both parts: the socket had no more.
      if (n < long(asked) + long(sizeof gNC.spill)) c->state |= kNCReadDrained;
      if (n > asked) {
        // Past the buffer: the read-ahead, empty here, keeps the rest.
        if (!PutFront(c, gNC.spill, int32(n - asked))) return kNCErrNoBuffers;
        n = asked;
      }
      pb->done += int32(n);
      if (mode == kNCReadCRLF && PastCRLF(bytes, start, pb->done)) break;
      continue;
    }
    if (n == 0) {
      err = kNCErrClosed;
    } else if (n == -EAGAIN) {
      c->state |= kNCReadDrained;
      err = pb->timeout == 0 ? kNCErrTimedOut : kNCErrPending;
    } else {
      DPrintf("NCReadLow socket (%ld) returned err=%ld", long(c->socket), -n);
      err = SockToMgErr(int(-n));
    }
    break;
  }
  if (mode == kNCReadCRLF) {
    if (const int32 end = PastCRLF(bytes, start, pb->done)) {
      if (!CutAfterCRLF(c, pb, end)) return kNCErrNoBuffers;
      return kErrNone;
    }
  }
  if (err == kNCErrPending || err == kNCErrTimedOut) {
    const bool immediate = pb->timeout == 0;
    if (mode == kNCReadImmediate && (pb->done > 0 || pb->requested == 0)) return kErrNone;
    if (immediate && (mode == kNCReadCRLF || mode == kNCReadBuffered)) {
      if (!NCReadAheadPutBack(c, pb)) return kNCErrNoBuffers;
      return kNCErrTimedOut;
    }
  }
  return err;
}

MgErr NCCheckRead(const void *buffer, const int32 *count, int32 timeout, int32 mode) {
  if (const MgErr err = NCEnsureInit()) return err;
  if (!count || *count < 0 || (!buffer && *count) || !NCValidTimeout(timeout) || mode < 0 || mode > 3)
    return kErrArg;
  return kErrNone;
}

MgErr NCBeginRead(NCConnID conn, void *buffer, int32 count, int32 timeout, int32 mode, NCConnRec **c,
                  NCParamBlock **pb) {
  *pb = nullptr;
  if (const MgErr err = NCFindStream(conn, c)) return err;
  if ((*c)->state & (kNCReadPending | kNCConnectPending)) return kNCErrBusy;
  if (const MgErr err = NCNewParamBlock(*c, timeout, pb)) return err;
  (*pb)->buffer = buffer;
  (*pb)->requested = count;
  (*pb)->timeout = timeout;
  (*pb)->what = mode;
  return NCReadLow(*c, *pb);
}

MgErr NCReadConn(NCConnID conn, void *buffer, int32 *count, int32 timeout, NCCallback callback, void *context,
                 int32 mode) {
  if (const MgErr err = NCCheckRead(buffer, count, timeout, mode)) return err;
  ThMutexLock lock(gNC.rights);
  NCConnRec *c = nullptr;
  NCParamBlock *pb = nullptr;
  MgErr err = NCBeginRead(conn, buffer, *count, timeout, mode, &c, &pb);
  if (!pb) return err;
  pb->callback = callback;
  pb->context = context;
  // A read that waits is told when the socket becomes readable, and timed.
  if (err == kNCErrPending) {
    if (const MgErr armed = NCReenable(c, platform::kSockNoteRead)) err = armed;
  }
  if (err == kNCErrPending) {
    if (const MgErr armed = NCArmTimer(pb, timeout, kNCEvReadTimeout)) err = armed;
  }
  if (err == kNCErrPending) {
    c->state |= kNCReadPending;
    c->pbRead = pb;
    *count = 0;
  } else {
    *count = pb->done;
    NCReleaseParamBlock(pb);
  }
  return err;
}

MgErr NCReadProgress(NCConnID conn, int32 *done, int32 *requested) {
  if (const MgErr err = NCEnsureInit()) return err;
  ThMutexLock lock(gNC.rights);
  NCConnRec *c = NCFindConn(conn);
  if (!c || c->kind != kNCStream || !(c->state & kNCReadPending) || !c->pbRead) return kErrArg;
  if (done) *done = c->pbRead->done;
  if (requested) *requested = c->pbRead->requested;
  return kErrNone;
}
