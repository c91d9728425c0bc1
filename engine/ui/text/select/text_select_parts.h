// What the selection, caret and tracking files share.
#pragma once

#include "ui/text/text_record_fields.h"

namespace textops {

// The caret's first blink after a change, and the blink period.
constexpr int32 kFirstBlinkMs = 1000;
constexpr int32 kBlinkPeriodMs = 500;

// Inverts the record's selection in the current port and flips its shown
// flag.
void ToggleHighlight(TextRecHandle record);

}  // namespace textops
