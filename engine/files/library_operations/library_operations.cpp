// Libraryn: the one entry through which VIs manage VI libraries. It clears
// the outputs, runs the operation with library caching raised, so the
// libraries it opens stay open for the call, and reports the outcome as an
// error code, an error flag and a message text.
#include <cstring>

#include "files/library_operations/library_operations_internal.h"
#include "zr/app.h"
#include "zr/except.h"
#include "zr/memory.h"
#include "zr/vi_library_cache.h"

namespace {

constexpr int32 kMessageStrings = 14551;

// Sets a long string in place (the caller keeps its handle); a handle that
// cannot be resized keeps its text.
void SetText(LStrHandle h, const uInt8 *bytes, int32 length) {
  if (!h || DSSetHandleSize(reinterpret_cast<UHandle>(h), 4 + length) != kErrNone) return;
  (*h)->cnt = length;
  if (length) std::memcpy(LStrBuf(*h), bytes, length);
}

void Run(int16 operation, Path path, Path path2, LibEntryInfoRec *info, UHandle list, libops::Outcome *out) {
  if (operation < kLibOpGetInfo || operation > kLibOpList || !FIsAPath(path)) {
    out->Fail(kErrArg, libops::kMsgNone);
    return;
  }
  switch (operation) {
    case kLibOpGetInfo:
    case kLibOpSetInfo:
      out->Fail(libops::EntryInformation(operation == kLibOpSetInfo, path, info), libops::kMsgNone);
      break;
    case kLibOpCopy:
    case kLibOpMove:
      libops::CopyOrMove(operation == kLibOpMove, path, path2, out);
      break;
    case kLibOpDelete:
      libops::ExtractOrDelete(path, nullptr, libops::kDelete, out);
      break;
    default:
      out->Fail(libops::ListLibrary(path, list), libops::kMsgNone);
      break;
  }
}

}  // namespace

MgErr Libraryn(int16 operation, Path path, Path path2, LibEntryInfoRec *info, UHandle list, uInt8 *errorFlag,
               int32 *errorCode, LStrHandle message) {
  if (errorCode) *errorCode = kErrNone;
  if (errorFlag) *errorFlag = 0;
  SetText(message, nullptr, 0);
  libops::EmptyListing(list);

  libops::Outcome out;
  ArchiveRaiseCaching();
  const MgErr thrown = ZRCallGuarded([&] {
    Run(operation, path, path2, info, list, &out);
    return kErrNone;
  });
  ArchiveEndCaching();
  out.Fail(thrown, libops::kMsgNone);
  if (out.createdLibrary) {
    if (out.Failed()) (void)FRemove(out.createdLibrary);
    FDestroyPath(&out.createdLibrary);
  }

  if (errorCode) *errorCode = out.err;
  if (errorFlag) *errorFlag = out.Failed() ? 1 : 0;
  uInt8 text[256] = {0};
  if (out.text[0]) {
    std::memcpy(text, out.text, 1 + out.text[0]);
  } else if (out.item != libops::kMsgNone) {
    (void)RGetIndString(EngineResChain(), text, kMessageStrings, out.item);
  }
  SetText(message, text + 1, text[0]);
  return out.err == kErrMemFull ? kErrMemFull : kErrNone;
}
