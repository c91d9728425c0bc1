// GetSetZRInfo (slot 441 and export): the information word that a thread's
// execution context points at, and the engine's information record.
#include "zr/app.h"
#include "zr/exec.h"
#include "zr/run_time_routine_table.h"

namespace {
ZRInfoRecord gInfoRecord = {kEngineVersionWord, kRunTimeRoutineCount, nullptr};

enum : int32 { kReadWord = 0, kSwapWord = 1, kSetSlot = 2, kNextWord = 3, kInfoRecord = 4 };
}  // namespace

int32 GetSetZRInfo(int32 operation, int32 value) {
  ExecCtx *ctx = GetCurrentECtx();
  int32 *word = ctx ? static_cast<int32 *>(ctx->info) : nullptr;
  switch (operation) {
    case kReadWord:
      return word ? *word : 0;
    case kSwapWord: {
      if (!word) return 0;
      const int32 old = *word;
      *word = value;
      return old;
    }
    case kSetSlot:
      if (ctx) ctx->info = reinterpret_cast<void *>(uintptr_t(uInt32(value)));
      return 0;
    case kNextWord:
      return word ? int32(uintptr_t(word + 1)) : 0;
    case kInfoRecord:
      gInfoRecord.routineTable = RunTimeRoutineTable();
      return int32(uintptr_t(&gInfoRecord));
    default:
      return 0;
  }
}
