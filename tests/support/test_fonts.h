// The pinned font set of the tests (see tests/CMakeLists.txt): the same
// faces on every machine, among them "ZrTest", a bitmap face drawn by hand
// whose glyph pixels are known (tests/support/fonts/ZrTest.bdf), and
// "ZrTestTall", a taller one with the glyph l only (ZrTestTall.bdf).
#pragma once

#include <string>

namespace zrtest {
// Pins the tests' font set; call before anything makes a font. False when
// it cannot be pinned (another set was read first).
[[nodiscard]] bool PinTestFonts();
// The path of a face file of the set ("LiberationSans-Regular.ttf").
std::string TestFontFile(const char *name);
}  // namespace zrtest
