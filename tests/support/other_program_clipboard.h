// Another program's share of the clipboard, played inside the test: it
// puts text on (bytes exactly as given, NUL or not) or a picture, or
// clears it. Each is one change of the clipboard made by no window of the
// engine.
#pragma once

#include <string>

#include "platform/clipboard/clipboard.h"

namespace clipboard_test {
// Text in the format; false when the clipboard refused it.
bool OtherProgramCopiesText(platform::UINT format, const std::string &bytes);
// A 2 x 2 bitmap alone, as a program that copies a picture leaves it.
bool OtherProgramCopiesPicture();
// An empty clipboard, at the start of a test.
bool OtherProgramClearsClipboard();
// The clipboard's data in the format, read through an open clipboard;
// "<none>" when there is none.
std::string ReadClipboardBytes(platform::UINT format);
}  // namespace clipboard_test
