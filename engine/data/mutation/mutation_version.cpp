// The mutation version: the engine version of the data being loaded, which
// the loader sets around a load and the application shell resets.
#include <atomic>

#include "zr/type_mutation.h"

namespace {
std::atomic<uInt32> gMutationVersion{kCurrentTDVersion};
}  // namespace

uInt32 GetMutationVersion(void) { return gMutationVersion.load(); }

uInt32 SetMutationVersion(uInt32 version) { return gMutationVersion.exchange(version); }

uInt32 ResetMutationVersion(void) {
  gMutationVersion.store(kCurrentTDVersion);
  return kCurrentTDVersion;
}

// Data of these versions has layouts of its own beyond its descriptors.
int32 VersionNeedsDataMutation(uInt32 version) {
  return version < 0x05106016 || (version >= 0x06002001 && version <= 0x06002021) ? 1 : 0;
}
