// Scale-to-fit of VI panels. No panel is drawn yet, so no VI is the
// current scale-to-fit VI and a change asks for nothing.
#include "zr/editor.h"

void ScaleToFitNotifyChange(VI * /*vi*/) {}
