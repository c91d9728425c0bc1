// Reads the stored forms of a VI library back, independently of the
// engine's reader: compressed entries, the directory, the palette lists and
// the name lists. A malformed image is a test failure and gives what was
// read before it.
#pragma once

#include <string>
#include <vector>

#include "fixtures/vi_library_builder.h"

Bytes LibExpandBytes(const Bytes &image);
std::vector<LibDirRecord> ParseLibDirectory(const Bytes &image);
LibPalette ParseLibPalette(const Bytes &image);
std::vector<std::string> ParseLibNameList(const Bytes &image);
