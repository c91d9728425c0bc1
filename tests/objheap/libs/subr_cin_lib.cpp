// A code interface node for the subroutine-loading tests, stored as a
// 'ZRSB' code resource in library form: its code header names the kind
// "CIN " and the interface version CIN_VERSION. Versions 1 to 3 have one
// entry that reads the message word the engine sets (byte 20 of the
// subroutine record: 16 load, 24 unload); version 4 has a table of
// entries (load at byte 16, unload at 24, the unit-access query at 28),
// whose query answers that the node needs no unit access.
#include <cstdint>
#include <cstring>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {
int gLoads = 0;
int gQueries = 0;
uint32_t gLastMessage = 0;

int32_t Entry(uint8_t *record) {
  std::memcpy(&gLastMessage, record + 20, 4);
  if (gLastMessage == 16) ++gLoads;
  return 0;
}
int32_t Load(uint8_t *) {
  ++gLoads;
  return 0;
}
int32_t Unload(uint8_t *) { return 0; }
int32_t NeedsNoUnitAccess(uint8_t *) {
  ++gQueries;
  return 0;
}
void *gTable[8] = {nullptr, nullptr, nullptr, nullptr, reinterpret_cast<void *>(Load), nullptr,
                   reinterpret_cast<void *>(Unload), reinterpret_cast<void *>(NeedsNoUnitAccess)};
// word0, word4, kind "CIN " in memory order, version, entry, then the
// words the engine fills.
uint32_t gHeader[13] = {0, 0, 0x204E4943u, CIN_VERSION};
}  // namespace

EXPORT void *GetZRSBHeader(void) {
  void *entry = CIN_VERSION < 4 ? reinterpret_cast<void *>(Entry) : static_cast<void *>(gTable);
  gHeader[4] = uint32_t(uintptr_t(entry));
  return gHeader;
}
EXPORT int CinLoads(void) { return gLoads; }
EXPORT int CinQueries(void) { return gQueries; }
EXPORT uint32_t CinLastMessage(void) { return gLastMessage; }
