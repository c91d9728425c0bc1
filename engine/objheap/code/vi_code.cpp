// A VI's code block in code memory: copied in through the writable view,
// run from the executable view, which is read-only until activation makes
// it executable. Both views stay where they are until the code is disposed.
#include <cstring>

#include "platform/memory/code_memory.h"
#include "zr/compiled_code.h"
#include "zr/errors.h"
#include "zr/memory.h"

namespace {
platform::CodeMemory MemoryOf(const VICode *code) {
  return platform::CodeMemory{code->writable, reinterpret_cast<unsigned char *>(code->address), code->mapped};
}
}  // namespace

MgErr NewVICode(const uInt8 *bytes, size_t length, VICode **out) {
  *out = nullptr;
  if (length == 0 || length > kMaxCodeBlockBytes) return kErrBadData;
  auto *code = reinterpret_cast<VICode *>(AZNewPClr(sizeof(VICode)));
  if (!code) return kErrMemFull;
  platform::CodeMemory memory;
  if (!platform::CodeMemoryCreate(length, &memory)) {
    AZDisposePtr(reinterpret_cast<UPtr>(code));
    return kErrMemFull;
  }
  std::memcpy(memory.writable, bytes, length);
  code->address = reinterpret_cast<uintptr_t>(memory.executable);
  code->writable = memory.writable;
  code->length = uInt32(length);
  code->mapped = uInt32(memory.size);
  *out = code;
  return kErrNone;
}

void DisposeVICode(VICode *code) {
  if (!code) return;
  platform::CodeMemory memory = MemoryOf(code);
  platform::CodeMemoryRelease(&memory);
  AZDisposePtr(reinterpret_cast<UPtr>(code));
}

bool VICodeMakeExecutable(VICode *code, int32 *osError) {
  platform::CodeMemory memory = MemoryOf(code);
  int error = 0;
  const bool made = platform::CodeMemoryFinish(&memory, &error);
  *osError = error;
  return made;
}
