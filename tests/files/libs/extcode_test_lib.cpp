// A library for the external-code tests: functions by name, by a name
// with a leading '_', by ordinal, the engine's hooks, and a code header.
#include <cstdint>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {
int First() { return 101; }
int Second() { return 102; }
void *gPatched = nullptr;
int gPatches = 0;
void *gEngineModule = nullptr;
int gModuleCalls = 0;
// The code header that a code resource of library form hands over.
uint32_t gHeader[13] = {0, 0, 0x52565244 /* "DRVR" in memory order */, 3};
}  // namespace

EXPORT int ExtAdd(int a, int b) { return a + b; }
EXPORT int _ExtUnder(void) { return 7; }
struct OrdinalTable {
  uint32_t count;
  void *entries[2];
};
extern "C" __attribute__((visibility("default"))) OrdinalTable ZROrdinalTable;
OrdinalTable ZROrdinalTable = {2, {reinterpret_cast<void *>(First), reinterpret_cast<void *>(Second)}};
EXPORT void _PatchZRCOREGlobal(void *table) {
  gPatched = table;
  ++gPatches;
}
EXPORT void *ExtPatchedTable(int *count) {
  *count = gPatches;
  return gPatched;
}
EXPORT void SetZRCOREModule(void *module) {
  gEngineModule = module;
  ++gModuleCalls;
}
EXPORT int ExtModuleCalls(void) { return gModuleCalls; }
EXPORT void *GetZRSBHeader(void) { return gHeader; }
