// Handing documents and addresses to the desktop's opener.
#pragma once

#include "zr/strings.h"
#include "zr/types.h"

// Opens the text (a document's file name or an address) with the desktop's
// opener ("xdg-open"), handed over as its one argument with no shell
// between. 0 when the opener started, else 2: also for a null or empty text, a text holding a NUL, and one that
// begins with "-" (the opener would take it as an option).
ZR_EXPORT [[nodiscard]] MgErr ShellOpen(LStrHandle text);

// The application events of other platforms: nothing is sent. The two
// types known (four-character codes 'bool' and 'pstr') answer 53 (not
// supported here), any other type 73.
ZR_EXPORT [[nodiscard]] MgErr SendAppEvent(const void *target, int32 keyword, int32 type, const void *data);
