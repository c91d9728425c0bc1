/*
 * Hands the platform the test folder's font configuration and builds face paths under that folder.
 */
#include "tests/support/test_fonts.h"

#include "platform/fonts.h"

namespace zrtest {
bool PinTestFonts() { return platform::FontSetPin(ZR_TEST_FONTS_DIR "/fonts.conf"); }

std::string TestFontFile(const char *name) { return std::string(ZR_TEST_FONTS_DIR "/faces/") + name; }
}  // namespace zrtest
