// The input buffer over a long string it owns.
#include "files/streams/memory_input_run.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/streams.h"

LStrInputBuf::LStrInputBuf(LStrHandle *text) : text_(*text) {
  *text = nullptr;
  if (!text_) error_ = kErrArg;
}

LStrInputBuf::~LStrInputBuf() {
  if (text_) DSDisposeHandle(reinterpret_cast<UHandle>(text_));
  if (error_) DPrintf("LStrInputBuf finished with %d error", int(error_));
}

// The string's count, read as 0 when negative and never beyond the bytes
// its handle holds.
int32 LStrInputBuf::Length() const {
  const int32 count = LStrLen(*text_);
  const int32 held = DSGetHandleSize(reinterpret_cast<UHandle>(text_)) - 4;
  if (count <= 0 || held <= 0) return 0;
  return count < held ? count : held;
}

const uInt8 *LStrInputBuf::GetBytes(uInt32 n, MgErr *error, int32 *actual) {
  const uInt8 *bytes = text_ ? LStrBuf(*text_) : nullptr;
  return zr_streams::TakeMemoryRun(bytes, text_ ? Length() : 0, &position_, n, &error_, error, actual);
}

int32 LStrInputBuf::Size() { return error_ ? -1 : Length(); }
