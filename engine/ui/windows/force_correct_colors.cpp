// The forceCorrectColors setting; main thread only.
#include "ui/windows/force_correct_colors.h"

namespace {
bool gForceCorrectColors;
}  // namespace

bool WForceCorrectColors(void) { return gForceCorrectColors; }
void WSetForceCorrectColorsForTest(bool on) { gForceCorrectColors = on; }
