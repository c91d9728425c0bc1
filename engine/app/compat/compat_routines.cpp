// Routines that exist for the compatibility table alone: copying bytes
// into handles of either zone, and the processor's I/O ports.
#include <atomic>
#include <cstdint>
#include <cstring>

#include "platform/system/io_port.h"
#include "app/compat/compat_table.h"
#include "zr/debug.h"
#include "zr/memory.h"

namespace {

// The handle calls of one zone, so that each helper below is written once and the exported AZ and
// DS functions differ only in the table they pass.
struct Zone {
  int32 (*size)(UHandle);
  MgErr (*setSize)(UHandle, int32);
  UHandle (*make)(size_t);
};
const Zone kAZ = {AZGetHandleSize, AZSetHandleSize, AZNewHandle};
const Zone kDS = {DSGetHandleSize, DSSetHandleSize, DSNewHandle};

MgErr AppendBytes(const Zone &zone, const void *bytes, UHandle h, int32 length) {
  if (!h || length < 0 || (length > 0 && !bytes)) return kErrArg;
  const int32 old = zone.size(h);
  // Tested by subtraction because the sum itself could overflow: with old at 2147483000 only 647
  // more bytes fit, so a length of 1000 is refused and the handle stays untouched.
  if (length > INT32_MAX - old) return kErrMemFull;
  if (const MgErr err = zone.setSize(h, old + length)) return err;
  // The handle is dereferenced only after the resize, which may have moved its block.
  if (length) std::memmove(*h + old, bytes, size_t(length));
  return kErrNone;
}

// The caller's handle is cleared before the other checks, so a bad length or failed allocation
// leaves it null; a length of 0 still asks the zone for a handle.
MgErr NewHandleFromBytes(const Zone &zone, const void *bytes, UHandle *h, int32 length) {
  if (!h) return kErrArg;
  *h = nullptr;
  if (length < 0 || (length > 0 && !bytes)) return kErrArg;
  UHandle made = zone.make(size_t(length));
  if (!made) return kErrMemFull;
  if (length) std::memcpy(*made, bytes, size_t(length));
  *h = made;
  return kErrNone;
}

// The length replaces the old size rather than adding to it, so 0 empties the handle and null
// bytes are then accepted.
MgErr CopyBytesToHandle(const Zone &zone, const void *bytes, UHandle h, int32 length) {
  if (!h || length < 0 || (length > 0 && !bytes)) return kErrArg;
  if (const MgErr err = zone.setSize(h, length)) return err;
  if (length) std::memmove(*h, bytes, size_t(length));
  return kErrNone;
}

// Without the port device ports read 0 and writes go nowhere; said once.
void ReportNoPorts() {
  static std::atomic<bool> reported{false};
  // The exchange returns the previous value, so when several threads fail together just one of
  // them prints.
  if (!reported.exchange(true)) DPrintf("I/O ports are not available: reads give 0, writes are dropped");
}

uInt32 PortIn(uInt16 port, size_t size) {
  uInt16 value = 0;
  if (!platform::IoPortRead(port, &value, size)) {
    ReportNoPorts();
    return 0;
  }
  // A byte read keeps the low 8 bits alone: 0x12AB gives 0xAB.
  return size == 1 ? uInt32(value & 0xFF) : uInt32(value);
}

void PortOut(uInt16 port, uInt16 value, size_t size) {
  // On a little-endian processor the value's address is that of its low byte, which is what a
  // one-byte write needs.
  if (!platform::IoPortWrite(port, &value, size)) ReportNoPorts();
}

}  // namespace

MgErr AZAppendBytes(const void *bytes, UHandle h, int32 length) { return AppendBytes(kAZ, bytes, h, length); }
MgErr DSAppendBytes(const void *bytes, UHandle h, int32 length) { return AppendBytes(kDS, bytes, h, length); }
MgErr AZNewHandleFromBytes(const void *bytes, UHandle *h, int32 length) {
  return NewHandleFromBytes(kAZ, bytes, h, length);
}
MgErr DSNewHandleFromBytes(const void *bytes, UHandle *h, int32 length) {
  return NewHandleFromBytes(kDS, bytes, h, length);
}
MgErr AZCopyBytesToHandle(const void *bytes, UHandle h, int32 length) {
  return CopyBytesToHandle(kAZ, bytes, h, length);
}
MgErr DSCopyBytesToHandle(const void *bytes, UHandle h, int32 length) {
  return CopyBytesToHandle(kDS, bytes, h, length);
}

uInt32 PortInByte(uInt16 port) { return PortIn(port, 1); }
uInt32 PortInWord(uInt16 port) { return PortIn(port, 2); }
void PortOutByte(uInt16 port, uInt8 value) { PortOut(port, value, 1); }
void PortOutWord(uInt16 port, uInt16 value) { PortOut(port, value, 2); }
