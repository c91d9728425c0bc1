// Every test of this program measures and draws text in the tests' pinned
// font set, whichever test makes the first font (window frames draw their
// titles too).
#include "tests/support/test_fonts.h"

namespace pinned_font_set {
const bool kPinned = zrtest::PinTestFonts();
}  // namespace pinned_font_set
