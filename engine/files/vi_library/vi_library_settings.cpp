// The configuration settings of the library code.
#include "files/vi_library/vi_library_cache_internal.h"
#include "zr/config.h"

namespace vilib {
namespace {
constexpr int32 kDefaultMaxMemoryExpansion = 4194304;

bool gSaveBackIntoOriginal = true;
int32 gMaxMemoryExpansion = -1;  // not read yet
}  // namespace

// Reads the save-back flag at once but only resets the size to -1, so the next
// MaxSizeForMemoryExpansion call looks it up again.
void ReadLibrarySettings() {
  int32 saveBack = 1;
  (void)CfgGetDefaultC(kCfgBool, "SaveBackIntoOriginalFile", &saveBack);
  gSaveBackIntoOriginal = saveBack != 0;
  gMaxMemoryExpansion = -1;
}

bool SaveBackIntoOriginalFile() { return gSaveBackIntoOriginal; }

int32 MaxSizeForMemoryExpansion() {
  if (gMaxMemoryExpansion < 0) {
    int32 size = kDefaultMaxMemoryExpansion;
    (void)CfgGetDefaultC(kCfgInt, "maxVISizeForMemoryUncompress", &size);
    // A negative setting such as -5 becomes 4194304, because a negative value kept here would mean
    // "not read yet"; 0 is kept.
    gMaxMemoryExpansion = size < 0 ? kDefaultMaxMemoryExpansion : size;
  }
  return gMaxMemoryExpansion;
}

}  // namespace vilib
