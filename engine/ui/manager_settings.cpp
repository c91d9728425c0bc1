// The manager settings: six i32 slots that the application shell, the
// panel code and the remote-panel server set and read by number; this
// file only keeps them. Main thread only, except the thread-index
// question, which reads the calling thread's own record.
#include "zr/manager_settings.h"

#include <iterator>

#include "zr/fonts.h"
#include "zr/manager.h"
#include "zr/network.h"
#include "zr/thread.h"

namespace {
// The setting numbers that have a slot, in slot order.
constexpr int32 kSettingNumbers[] = {8, 9, 11, 14, 15, 19};
int32 gSettings[std::size(kSettingNumbers)];

int32 *SettingSlot(int32 number) {
  for (size_t i = 0; i < std::size(kSettingNumbers); ++i)
    if (kSettingNumbers[i] == number) return &gSettings[i];
  return nullptr;
}

MgErr CallingThreadIndex(int32 *value) {
  ThThread *current = ThThreadGetCurrent();
  if (!current) {
    *value = 0;
    return kErrNotSupported;
  }
  *value = ThThreadGetIndex(current);
  return kErrNone;
}
}  // namespace

int32 ManagerSetting(int32 number) {
  const int32 *slot = SettingSlot(number);
  return slot ? *slot : 0;
}

MgErr GetManagerLong(int32 *value, int32 selector) {
  if (!value) return kErrArg;
  switch (selector) {
    case 1: *value = int32(reinterpret_cast<intptr_t>(MgLauncherInstance())); return kErrNone;
    case 2: *value = gAppFont; return kErrNone;
    case 3: *value = gSystemFont; return kErrNone;
    case 4: *value = gDialogFont; return kErrNone;
    case 5: return NCGetConnValue(NCConnID(*value), value);
    case 6: return CallingThreadIndex(value);
    case 8:
    case 9:
    case 11:
    case 14:
    case 15:
    case 19: *SettingSlot(selector) = *value; return kErrNone;
    case 10: return kErrNone;
    case 12: *value = ManagerSetting(11); return kErrNone;
    case 16: *value = ManagerSetting(14); return kErrNone;
    case 17: *value = ManagerSetting(15); return kErrNone;
    default: return kErrArg;
  }
}
