// OLE for the engine: started once at manager start-up, stopped at
// shutdown. Stopping also gives back the initialisations that the start of
// execution threads made on the main thread.
#include "platform/com_objects.h"
#include "zr/config.h"
#include "zr/container_libraries.h"
#include "zr/drag_drop.h"
#include "zr/exec.h"

namespace {
bool gOleStarted = false;

// Connect-level authentication and identify-level impersonation.
constexpr int32 kDefaultAuthnLevel = 2;
constexpr int32 kDefaultImpLevel = 2;

int32 OleLevel(const char *key, int32 fallback) {
  int32 value = fallback;
  if (CfgGetDefault(kCfgInt, reinterpret_cast<ConstPStr>(key), &value) != kErrNone) value = fallback;
  return value;
}
}  // namespace

void OleStart(void) {
  if (!gOleStarted) {
    try {
      if (platform::OleInitialize(nullptr) == platform::S_OK) {
        const int32 authn = OleLevel(
            "\x0E"
            "ole.AuthnLevel",
            kDefaultAuthnLevel);
        const int32 imp = OleLevel(
            "\x0B"
            "ole.ImpLevel",
            kDefaultImpLevel);
        (void)platform::CoInitializeSecurity(nullptr, -1, nullptr, nullptr, uint32_t(authn), uint32_t(imp), nullptr, 0,
                                             nullptr);
        gOleStarted = true;
      }
    } catch (...) {
      // A failing start leaves OLE off; the engine runs without it.
    }
  }
  RegisterContainerLibraries();
}

void OleStop(void) {
  UnregisterContainerLibraries();
  for (int32 count = TakeMainThreadComInitCount(); count > 0; --count) platform::CoUninitialize();
  if (gOleStarted) platform::OleUninitialize();
  gOleStarted = false;
}

bool OleIsStarted(void) { return gOleStarted; }
