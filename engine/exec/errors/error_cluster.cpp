// Filling error clusters. The cluster lies packed in a data space: status
// byte, code, source handle at byte 5 (hence the unaligned reads). Its
// source text is the given source, or with a call-chain context the source
// and the chain put together by the error-source format: item 1 of the
// engine's string list 10008, or "%P:  %P" when the list has none. The
// format is read once; formatting it with two empty texts gives the number
// of bytes it adds to the source and the chain.
#include "zr/error_cluster.h"

#include <algorithm>
#include <cstring>

#include "zr/app.h"
#include "zr/call_chain.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/printf.h"

namespace {

constexpr uInt8 kFallbackFormat[] = "\x07%P:  %P";
constexpr int32 kFormatItem = 1;
constexpr int32 kDefaultSourceItem = 2;

struct SourceFormat {
  char text[256];
  int32 fixedLength;
};

const SourceFormat &ErrorSourceFormat() {
  static const SourceFormat format = [] {
    SourceFormat f{};
    uInt8 stored[256] = {};
    const ResRefnum chain = EngineResChain();
    const bool found = chain && RGetIndString(chain, stored, kErrSourceStringList, kFormatItem) == kErrNone;
    ConstPStr pattern = found && stored[0] ? stored : kFallbackFormat;
    PToCStr(pattern, f.text);
    uInt8 scratch[256];
    f.fixedLength = PPrintfp(scratch, pattern, static_cast<const LStr *>(nullptr), static_cast<const LStr *>(nullptr));
    return f;
  }();
  return format;
}

// The source text of the kind: its bytes and count, nothing for a null
// source or another kind.
struct SourceBytes {
  const uInt8 *bytes = nullptr;
  int32 count = 0;
};

SourceBytes SourceOfKind(int32 kind, const void *source) {
  if (!source) return {};
  switch (kind) {
    case kErrSourceLStrHandle: {
      const LStrHandle h = static_cast<LStrHandle>(const_cast<void *>(source));
      return *h ? SourceBytes{LStrBuf(*h), std::max((*h)->cnt, int32(0))} : SourceBytes{};
    }
    case kErrSourceCString: {
      const char *c = static_cast<const char *>(source);
      return {reinterpret_cast<const uInt8 *>(c), int32(std::strlen(c))};
    }
    case kErrSourcePString: {
      const uInt8 *p = static_cast<const uInt8 *>(source);
      return {p + 1, p[0]};
    }
    default:
      return {};
  }
}

// A new DS long string holding the bytes; null when memory runs out.
LStrHandle NewLStr(const uInt8 *bytes, int32 count) {
  LStrHandle h = reinterpret_cast<LStrHandle>(DSNewHandle(size_t(4 + count)));
  if (!h) return nullptr;
  (*h)->cnt = count;
  if (count) std::memcpy(LStrBuf(*h), bytes, size_t(count));
  return h;
}

// Item 2 of the error-source list (empty when it is missing).
LStrHandle DefaultSource() {
  uInt8 text[256] = {};
  const ResRefnum chain = EngineResChain();
  if (!chain || RGetIndString(chain, text, kErrSourceStringList, kDefaultSourceItem) != kErrNone) text[0] = 0;
  return NewLStr(text + 1, text[0]);
}

// Writes what fits of the source into a handle that could not be resized:
// its length stays, and no more bytes than either holds are written.
void KeepBeginning(LStrHandle dest, const LStr *source) {
  if (!dest || !*dest || !source) return;
  const int32 room = std::min((*dest)->cnt, DSGetHandleSize(reinterpret_cast<UHandle>(dest)) - 4);
  const int32 n = std::min(room, source->cnt);
  if (n > 0) std::memmove(LStrBuf(*dest), LStrBuf(source), size_t(n));
}

// Sizes the cluster's source handle and writes the text into it.
MgErr PutSource(LStrHandle *dest, LStrHandle source, LStrHandle chain) {
  const int32 sourceLength = source ? (*source)->cnt : 0;
  const int32 length = chain ? sourceLength + (*chain)->cnt + ErrorSourceFormat().fixedLength : sourceLength;
  const MgErr err = DSSetHandleSizeOrNew(reinterpret_cast<UHandle *>(dest), 4 + length);
  if (err) {
    if (source) KeepBeginning(*dest, *source);
    return err;
  }
  if (chain) return LStrPrintf(*dest, ErrorSourceFormat().text, *source, *chain);
  (**dest)->cnt = sourceLength;
  if (sourceLength) std::memcpy(LStrBuf(**dest), LStrBuf(*source), size_t(sourceLength));
  return kErrNone;
}

}  // namespace

MgErr SetErrorCluster(UPtr cluster, int32 status, int32 code, int32 sourceKind, const void *source,
                      UPtr chainContext) {
  if (!cluster) {
    DInternalWarn("NULL error cluster");
    return kErrNone;
  }
  cluster[kErrClusterStatus] = status != 0;
  std::memcpy(cluster + kErrClusterCode, &code, 4);

  LStrHandle chain = nullptr;
  if (chainContext && CallChainText(chainContext, &chain) != kErrNone) chain = nullptr;
  const SourceBytes given = SourceOfKind(sourceKind, source);
  LStrHandle sourceText = nullptr;
  if (given.bytes)
    sourceText = NewLStr(given.bytes, given.count);
  else if (chain)
    sourceText = DefaultSource();
  if ((given.bytes || chain) && !sourceText) {
    DSDisposeHandle(reinterpret_cast<UHandle>(chain));
    return kErrMemFull;
  }

  LStrHandle dest = nullptr;
  std::memcpy(&dest, cluster + kErrClusterSource, 4);
  const MgErr err = PutSource(&dest, sourceText, chain);
  std::memcpy(cluster + kErrClusterSource, &dest, 4);
  DSDisposeHandle(reinterpret_cast<UHandle>(sourceText));
  DSDisposeHandle(reinterpret_cast<UHandle>(chain));
  return err;
}
