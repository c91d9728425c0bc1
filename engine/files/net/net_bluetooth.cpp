// Bluetooth radios, device inquiry, service discovery and radio modes are
// not offered on this system: they answer 58 after the checks of their
// arguments. Lists that callers built are disposed of here: each entry's
// long strings, then the list.
#include "files/net/net_internal.h"
#include <cstring>

#include "zr/memory.h"

namespace {
// Disposes every long-string handle of count entries of entrySize bytes
// whose handles start at offset first and follow one another.
MgErr DisposeList(UHandle *list, int32 entrySize, int32 first, int32 handles) {
  if (!list) return kErrArg;
  if (!*list) return kErrNone;
  const int32 size = DSGetHandleSize(*list);
  const int32 count = size >= 4 ? *reinterpret_cast<int32 *>(**list) : 0;
  for (int32 i = 0; i < count && 4 + (i + 1) * entrySize <= size; ++i) {
    for (int32 k = 0; k < handles; ++k) {
      UHandle h;
      memcpy(&h, **list + 4 + i * entrySize + first + k * 4, sizeof h);
      if (h) DSDisposeHandle(h);
    }
  }
  DSDisposeHandle(*list);
  *list = nullptr;
  return kErrNone;
}
}  // namespace

MgErr NCBtDiscoverDevices(int32, int16 *count, UHandle *list) {
  if (count) *count = 0;
  if (!count && !list) return kErrNone;
  if (const MgErr err = NCEnsureInit()) return err;
  return kNCErrNotSupported;
}

MgErr NCBtListRadios(int16 *count, UHandle *) {
  if (count) *count = 0;
  if (const MgErr err = NCEnsureInit()) return err;
  return kNCErrNotSupported;
}

MgErr NCBtQueryServices(const char *, int16 *count, UHandle *) {
  if (count) *count = 0;
  if (const MgErr err = NCEnsureInit()) return err;
  return kNCErrNotSupported;
}

MgErr NCBtSetModes(int32 discoverable, int32 connectable, const char *) {
  if (discoverable && !connectable) return kNCErrBtNotConnectable;
  if (const MgErr err = NCEnsureInit()) return err;
  return kNCErrNotSupported;
}

MgErr NCBtGetModes(int32 *discoverable, int32 *connectable, const char *) {
  if (discoverable) *discoverable = 0;
  if (connectable) *connectable = 0;
  if (const MgErr err = NCEnsureInit()) return err;
  return kNCErrNotSupported;
}

// Device and radio lists: {i32 count, {address text, name}}; service
// lists: {i32 count, {i16 channel, class text, name, comment}}.
MgErr NCBtDisposeDeviceList(UHandle *list) { return DisposeList(list, 8, 0, 2); }
MgErr NCBtDisposeServiceList(UHandle *list) { return DisposeList(list, 14, 2, 3); }
