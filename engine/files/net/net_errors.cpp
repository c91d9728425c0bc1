// Socket errors (errno values) to the engine's error codes.
#include <cerrno>

#include "files/net/net_internal.h"
#include "zr/debug.h"

// Turns the positive errno of a failed socket call into the engine's code, so callers that hold a
// negative result negate it first: -ECONNREFUSED goes in as ECONNREFUSED and gives kNCErrRefused.
// Several errnos share a code, so the original cannot be recovered from the result.
MgErr SockToMgErr(int error) {
  switch (error) {
    case 0:
      return kErrNone;
    case EACCES:
    case EADDRNOTAVAIL:
      return kNCErrHostNotFound;
    case EINVAL:
    case ENOTSOCK:
    case EBADF:
    case EDESTADDRREQ:
    case EPROTOTYPE:
    case ENOPROTOOPT:
    case EPROTONOSUPPORT:
    case ESOCKTNOSUPPORT:
      // FinishConnect reports this code as kNCErrRefused, so moving an errno into or out of this
      // group also changes what a failed connect answers.
      return kErrArg;
    case EMFILE:
    case ENFILE:
      return kErrTooManyFiles;
    case EAGAIN:
    case EINPROGRESS:
      return kNCErrPending;
    case EALREADY:
      return kNCErrBusy;
    case EMSGSIZE:
      return kNCErrDatagramTooLarge;
    case EOPNOTSUPP:
    case EPFNOSUPPORT:
    case EAFNOSUPPORT:
      return kNCErrNotSupported;
    case EADDRINUSE:
      return kNCErrAddrInUse;
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
    case EHOSTUNREACH:
      return kNCErrNetDown;
    case ECONNABORTED:
      return kNCErrAborted;
    case ECONNRESET:
    case EPIPE:  // a send after the peer closed
      return kNCErrClosed;
    case ENOBUFS:
    case ENOMEM:
      return kNCErrNoBuffers;
    case EISCONN:
      return kNCErrAlreadyConnected;
    case ENOTCONN:
      return kNCErrNotConnected;
    case ETIMEDOUT:
      return kNCErrTimedOut;
    case ECONNREFUSED:
      return kNCErrRefused;
    default:
      DPrintf("SockToMgErr: unmapped socket error %d", error);
      return kErrGeneric;
  }
}

// Takes the negative result itself, unlike SockToMgErr, which would give kErrArg for two of these
// three.
bool NCBtServiceMissing(int result) {
  return result == -EAFNOSUPPORT || result == -EPROTONOSUPPORT || result == -ESOCKTNOSUPPORT;
}
