// Linker names of outside functions: "library:function" followed by two
// characters, the last a flag letter ('D' late binding, 'E' the default
// library extension, 'F' both; the one before it is not read), and the
// default extension rule for library names.
#include <cctype>
#include <cstring>

#include "zr/debug.h"
#include "zr/ext_func.h"

namespace {
// Known library extensions; the first is this platform's own.
constexpr const char *kLibraryExtensions[] = {".so", ".dll", ".sl", ".shlb", ".framework", ".*"};

// Stores bytes as a Pascal string that also ends in a NUL.
void StorePart(PStr out, const uInt8 *bytes, int32 length) {
  if (!out) return;
  if (length < 0) length = 0;
  std::memmove(out + 1, bytes, size_t(length));
  out[0] = uInt8(length);
  out[length + 1] = 0;
}

bool SameIgnoringCase(const uInt8 *text, const char *known, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (std::tolower(text[i]) != std::tolower(uInt8(known[i]))) return false;
  return true;
}
}  // namespace

void ApplyDefaultLibExt(PStr library) {
  const int32 length = library[0];
  int32 dot = length;
  while (dot >= 1 && library[dot] != '.') --dot;
  const char *own = kLibraryExtensions[0];
  const int32 ownLength = int32(strlen(own));
  int32 stem = length;
  if (dot >= 1) {
    const int32 tail = length - dot + 1;  // the text from the '.'
    bool known = false;
    for (const char *extension : kLibraryExtensions) {
      const int32 n = int32(strlen(extension));
      if (n <= tail && SameIgnoringCase(library + dot, extension, size_t(n))) {
        known = true;
        break;
      }
    }
    if (!known) return;
    stem = dot - 1;
  }
  if (stem + ownLength > 255) return;  // it would not fit the name
  std::memcpy(library + 1 + stem, own, size_t(ownLength));
  library[0] = uInt8(stem + ownLength);
}

int32 ParseLinkerName(ConstPStr linkerName, PStr library, PStr function, int32 *lateBinding) {
  const int32 length = linkerName[0];
  int32 colon = 1;
  while (colon <= length && linkerName[colon] != ':') ++colon;
  const int32 libraryLength = colon - 1;
  if (libraryLength > length - 4) DWarn("extfunc linker name is incorrect");
  const uInt8 flag = length >= 1 ? linkerName[length] : 0;
  // The function name runs from after ':' up to the last two characters.
  const int32 functionStart = colon + 1;
  const int32 functionLength = length - 2 - colon;
  StorePart(function, linkerName + (functionStart <= length ? functionStart : length + 1),
            functionStart <= length ? functionLength : 0);
  StorePart(library, linkerName + 1, libraryLength);
  if (lateBinding) *lateBinding = flag == 'D' || flag == 'F';
  if (flag != 'E' && flag != 'F') return 0;
  if (library) {
    ApplyDefaultLibExt(library);
    library[library[0] + 1] = 0;
  }
  return 1;
}
