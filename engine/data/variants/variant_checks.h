// The consistency checks that every variant method runs on entry and
// after a change.
#pragma once

#include "zr/variant.h"

// Reports an insane variant found on entry; returns 1.
[[nodiscard]] MgErr ReportInsaneVariant();
// After a change: 0 when the variant is sane, else a report and 1. A
// variant built from outside data must never end the process.
[[nodiscard]] MgErr CheckVariantOnExit(const ZrVariant *v);
