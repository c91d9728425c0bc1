// The least form of the themed look: this platform has no theme service
// to bind, so visual styles are never in use and no themed widget is
// drawn; callers draw the classic look.
#include "zr/look.h"

int32 DUsingVisualStyles(void) { return 0; }

int32 ThemeSizeBox(const Rect *, int32) { return 0; }
