// Error clusters whose source is a node name from the engine's diagram
// name list, with the argument number of the failing input and, when the
// node already has a source text, that text before or after it.
#include <algorithm>
#include <cstring>

#include "zr/app.h"
#include "zr/error_cluster.h"
#include "zr/memory.h"
#include "zr/printf.h"

namespace {

// The longest text: a name, a space and a detail, " (arg n)".
constexpr int32 kTextRoom = 256 + 256 + 24;

// Item `index` of the diagram name list (user names); false when missing.
bool ListName(int32 index, PStr name) {
  return GetDiagramNameString(EngineResChain(), kDiagramNameList, index, name, 1) == kErrNone;
}

// Appends the bytes to the text of `length` bytes (cut at the room).
void Append(char *text, int32 *length, const void *bytes, int32 count) {
  count = std::min(count, kTextRoom - 1 - *length);
  std::memcpy(text + *length, bytes, size_t(count));
  *length += count;
  text[*length] = 0;
}

void AppendArgument(char *text, int32 *length, int32 argument) {
  char number[24];
  Append(text, length, number, SPrintf(number, " (arg %d)", int(argument)));
}

// Grows h by the byte, then the bytes: 0 or the resize error (h unchanged).
MgErr AppendWithSpace(LStrHandle h, const void *bytes, int32 count) {
  const int32 old = (*h)->cnt;
  if (const MgErr err = DSSetHandleSize(reinterpret_cast<UHandle>(h), 4 + old + 1 + count)) return err;
  LStrBuf(*h)[old] = ' ';
  std::memcpy(LStrBuf(*h) + old + 1, bytes, size_t(count));
  (*h)->cnt = old + 1 + count;
  return kErrNone;
}

}  // namespace

MgErr SetErrorFromStrList(UPtr cluster, int32 status, int32 code, int32 index, UPtr chainContext) {
  uInt8 name[256];
  const bool found = ListName(index, name);
  return SetErrorCluster(cluster, status, code, found ? kErrSourcePString : 0, name, chainContext);
}

MgErr SetErrorWithArg(UPtr cluster, int32 status, int32 code, int32 index, int32 argument, UPtr chainContext) {
  uInt8 name[256];
  if (!ListName(index, name)) return SetErrorCluster(cluster, status, code, 0, nullptr, chainContext);
  char text[kTextRoom];
  int32 length = 0;
  text[0] = 0;
  Append(text, &length, name + 1, name[0]);
  if (argument > 0) AppendArgument(text, &length, argument);
  return SetErrorCluster(cluster, status, code, kErrSourceCString, text, chainContext);
}

MgErr SetErrorWithSource(UPtr cluster, int32 status, int32 code, int32 index, int32 argument, LStrHandle existing,
                         UPtr chainContext, int32 prepend, int32 addDetail, ConstPStr detail) {
  if (!existing || !*existing || (*existing)->cnt <= 0)
    return SetErrorWithArg(cluster, status, code, index, argument, chainContext);
  uInt8 name[256];
  const bool found = ListName(index, name);
  char text[kTextRoom];
  int32 length = 0;
  text[0] = 0;
  if (found) Append(text, &length, name + 1, name[0]);
  if (addDetail && detail) {
    // The detail as a C string: up to its first NUL.
    const void *nul = std::memchr(detail + 1, 0, detail[0]);
    Append(text, &length, " ", 1);
    Append(text, &length, detail + 1, nul ? int32(static_cast<const uInt8 *>(nul) - detail - 1) : detail[0]);
  }
  if (found && argument > 0) AppendArgument(text, &length, argument);

  if (prepend) {
    if (const MgErr err = SetErrorCluster(cluster, status, code, kErrSourceCString, text, chainContext)) return err;
    LStrHandle source = nullptr;
    if (cluster) std::memcpy(&source, cluster + kErrClusterSource, 4);
    if (!source) return kErrNone;
    return AppendWithSpace(source, LStrBuf(*existing), (*existing)->cnt);
  }
  const bool grown = AppendWithSpace(existing, text, length) == kErrNone;
  return SetErrorCluster(cluster, status, code, grown ? kErrSourceLStrHandle : 0, existing, chainContext);
}
