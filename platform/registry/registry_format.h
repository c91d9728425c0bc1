// The text form of a key store, one file per store:
//
//   ZR registry 1
//   [Control Panel\International]
//   "Locale"=str:"00000409"
//   @=hex(3):00ff
//
// The first line names the form. Then every key appears as a line "[path]",
// parents before children, followed by its values, one a line: the name in
// double quotes (@ for the default value), "=", the type and the data:
//   str:"text"     text (type 1) that ends in its only NUL, which is implied
//   expand:"text"  the same for type 2
//   dword:0000002a a 4-byte value of type 4, in hexadecimal
//   hex(N):0a0b    any other type N and data, as bytes in hexadecimal
// In names and texts, "%", '"', control bytes and 0x7f are written as %HH.
// Empty lines and lines starting with "#" are skipped.
#pragma once

#include <string>
#include <string_view>

#include "platform/registry/registry_tree.h"

namespace platform {

std::string RegFormatStore(const RegNode &root);
// False when the text is not a store, or a name, a datum or the depth is
// beyond the store's limits; *root is then undefined.
[[nodiscard]] bool RegParseStore(std::string_view text, RegNode *root);

}  // namespace platform
