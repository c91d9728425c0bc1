// The load error of the VI being loaded.
#include "zr/panel_load.h"

int32 gZRLoadErrorCode = 0;

void SetLoadErrorUnlessSet(int32 code) {
  if (gZRLoadErrorCode == 0) gZRLoadErrorCode = code;
}
