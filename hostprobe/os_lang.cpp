// The system language: the user's "Locale" names a language number, and
// the machine's language table gives its tag, cut to the two-letter code.
#include <string>

#include "hostprobe/hostprobe.h"
#include "hostprobe/value_text.h"

using namespace platform;

namespace {
constexpr char kInternational[] = "Control Panel\\International";
constexpr char kLanguageTable[] = "SOFTWARE\\Classes\\MIME\\Database\\Rfc1766";
// "Locale" is eight hexadecimal digits and a NUL; the four before the NUL
// are the language number.
constexpr size_t kLanguageNumberDigits = 4;

// An entry "en-us;English (United States)" becomes "en": the text ends at
// its first ";" or after two characters, whichever comes first, within the
// buffer's capacity.
void CutToLanguageCode(char *text, int32 capacity) {
  for (int32 i = 0; i < capacity; ++i) {
    if (i == 2 || text[i] == ';') {
      text[i] = '\0';
      return;
    }
    if (text[i] == '\0') return;
  }
}
}  // namespace

ZR_EXPORT int32 GetOSLang(char *buffer, int32 *length) {
  if (!ValidSizeArguments(buffer, length)) return kRegBadArgument;
  // A size query leaves the buffer alone (it may be NULL) and reports the
  // whole entry's size: there is nothing to cut.
  const bool sizeQuery = *length == 0;
  std::string locale;
  int32 result = ReadValueText(kRegCurrentUser, kInternational, "Locale", &locale);
  if (result != kRegOk) return result;
  // A locale too short to hold a language number names no language: the
  // entry it would name is not there.
  if (locale.size() < kLanguageNumberDigits + 1) return kRegNotFound;
  const std::string number = locale.substr(locale.size() - kLanguageNumberDigits - 1, kLanguageNumberDigits);
  result = QueryValueText(kRegLocalMachine, kLanguageTable, number.c_str(), buffer, length);
  if (result == kRegOk && !sizeQuery) CutToLanguageCode(buffer, *length);
  return result;
}
