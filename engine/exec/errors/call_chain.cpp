// The call chain of a running VI. The walk starts at the data space that
// the calling thread runs and follows each entry record's current caller
// outward until a data space has no VI. A probe VI stands for two levels:
// its own line ("*** PROBE of signal #n") and the VI whose element waits
// for the probe (the data space's pending probe element), from which the
// walk goes on outward. The whole walk and the filling of the output run
// under the first data space's rights lock, so callers cannot change
// under it.
#include "zr/call_chain.h"

#include <cstring>
#include <vector>

#include "exec/kernel/exec_internal.h"
#include "zr/exec.h"
#include "zr/memory.h"
#include "zr/printf.h"
#include "zr/type_desc.h"
#include "zr/typed_data.h"
#include "zr/vi.h"

namespace {

constexpr uInt32 kNotAProbeFlag = 0x80000;  // viFlags2
constexpr int32 kNotInChain = 1;

// The element type of the output: a long string (machine order).
alignas(4) constexpr TypeDesc kStringElement[8] = {8, 0, uInt8(TypeCode::String), 0, 0xFF, 0xFF, 0xFF, 0xFF};

struct Level {
  const VI *vi;
  int32 probeSignal;  // non-zero: the probe line of this signal
};

bool IsProbe(const VI *vi) {
  return vi->kind == kVIKindTopLevel && !(vi->viFlags2 & kNotAProbeFlag) && vi->probeSignal != 0;
}

UPtr CallerDataSpace(UPtr ds) {
  const QE *caller = DSEntryRecord(ds)->caller;
  return caller && caller != DSRootElement(ds) ? caller->dataSpace : nullptr;
}

const VI *DataSpaceVI(UPtr ds) { return ds ? DSField<const VI *>(ds, ZR_DS_VI) : nullptr; }

std::vector<Level> Levels(UPtr ds) {
  std::vector<Level> levels;
  for (const VI *vi = DataSpaceVI(ds); vi; vi = DataSpaceVI(ds)) {
    if (IsProbe(vi)) {
      levels.push_back({vi, vi->probeSignal});
      const QE *probed = DSField<const QE *>(ds, ZR_DS_PENDING_PROBE);
      if (!probed) break;
      ds = probed->dataSpace;
      vi = DataSpaceVI(ds);
      if (!vi) break;
    }
    levels.push_back({vi, 0});
    ds = CallerDataSpace(ds);
  }
  return levels;
}

// The level's text into a Pascal buffer.
void LevelText(const Level &level, PStr text) {
  if (level.probeSignal)
    PPrintf(text, ZR_PROBE_CHAIN_LINE, int(level.probeSignal));
  else
    std::memcpy(text, VIName(level.vi), size_t(VIName(level.vi)[0]) + 1);
}

MgErr PutText(LStrHandle *slot, ConstPStr text) {
  const int32 size = 4 + text[0];
  if (*slot) {
    if (const MgErr err = DSSetHandleSize(reinterpret_cast<UHandle>(*slot), size)) return err;
  } else if (!(*slot = reinterpret_cast<LStrHandle>(DSNewHandle(size_t(size))))) {
    return kErrMemFull;
  }
  (**slot)->cnt = text[0];
  std::memcpy(LStrBuf(**slot), text + 1, text[0]);
  return kErrNone;
}

MgErr FillChain(UPtr ds, UHandle *array, int32 *count, int32 *totalLength) {
  const std::vector<Level> levels = Levels(ds);
  const int32 n = int32(levels.size());
  if (count) *count = n;
  // An empty chain still leaves a handle (count -1: none, but a handle).
  if (const MgErr err = SetArraySizeFromTDPtr(kStringElement, 1, array, n ? n : -1)) return err;
  *reinterpret_cast<int32 *>(**array) = n;
  int32 total = 0;
  MgErr first = kErrNone;
  for (int32 i = 0; i < n; ++i) {
    uInt8 text[256];
    LevelText(levels[size_t(i)], text);
    LStrHandle *slot = reinterpret_cast<LStrHandle *>(**array + 4) + i;
    const MgErr err = PutText(slot, text);
    if (err && !first) first = err;
    if (!err) total += text[0];
  }
  if (totalLength) *totalLength = total;
  return first;
}

void DisposeChain(UHandle array) {
  if (!array) return;
  const int32 n = *reinterpret_cast<int32 *>(*array);
  LStrHandle *elements = reinterpret_cast<LStrHandle *>(*array + 4);
  for (int32 i = 0; i < n; ++i) DSDisposeHandle(reinterpret_cast<UHandle>(elements[i]));
  DSDisposeHandle(array);
}

}  // namespace

MgErr GetCallChain(UPtr ds, UHandle *array, int32 *count, int32 *totalLength) {
  if (count) *count = 0;
  const ExecCtx *ctx = GetCurrentECtx();
  if (!ds || !array || !InExecContext() || !ctx->current || ctx->current->dataSpace != ds) return kNotInChain;
  ExecLockHold hold(DSEntryRecord(ds)->rights);
  return FillChain(ds, array, count, totalLength);
}

MgErr CallChain(UHandle *array) {
  const ExecCtx *ctx = GetCurrentECtx();
  if (!ctx || !InExecContext() || !ctx->current) return kNotInChain;
  return GetCallChain(ctx->current->dataSpace, array, nullptr, nullptr);
}

MgErr CallChainText(UPtr ds, LStrHandle *text) {
  *text = nullptr;
  UHandle array = nullptr;
  int32 count = 0, total = 0;
  MgErr err = GetCallChain(ds, &array, &count, &total);
  if (!err) {
    constexpr char kJoin[] = "->";
    const int32 length = total + (count > 0 ? (count - 1) * 2 : 0);
    *text = reinterpret_cast<LStrHandle>(DSNewHandle(size_t(4 + length)));
    if (!*text) {
      err = kErrMemFull;
    } else {
      const LStrHandle *names = reinterpret_cast<const LStrHandle *>(*array + 4);
      uInt8 *out = LStrBuf(**text);
      for (int32 i = 0; i < count; ++i) {
        if (i) out = static_cast<uInt8 *>(std::memcpy(out, kJoin, 2)) + 2;
        std::memcpy(out, LStrBuf(*names[i]), size_t((*names[i])->cnt));
        out += (*names[i])->cnt;
      }
      (**text)->cnt = length;
    }
  }
  DisposeChain(array);
  return err;
}
