#include "platform/locale/user_language.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/registry/registry.h"
#include "platform/registry/registry_languages.h"

namespace platform {
namespace {
constexpr char kInternational[] = "Control Panel\\International";

// The stored "Locale": false when it is missing or not eight hexadecimal
// digits and a NUL.
bool StoredLanguage(uint16_t *id) {
  RegKey key = 0;
  if (RegOpenKey(kRegCurrentUser, kInternational, kKeyQueryValue, &key) != kRegOk) return false;
  char text[9];
  uint32_t type = kRegNone, size = sizeof text;
  const int32_t result = RegQueryValue(key, "Locale", &type, text, &size);
  RegCloseKey(key);
  if (result != kRegOk || type != kRegSz || size != sizeof text || text[8] != '\0') return false;
  // Digits only: strtoul alone would also take a sign, spaces or "0x".
  for (int i = 0; i < 8; ++i)
    if (!isxdigit(static_cast<unsigned char>(text[i]))) return false;
  *id = uint16_t(strtoul(text, nullptr, 16) & 0xFFFF);
  return true;
}
}  // namespace

uint16_t UserDefaultLanguageId() {
  uint16_t id = 0;
  return StoredLanguage(&id) ? id : RegLanguageIdOfLocale(getenv("LANG"));
}

}  // namespace platform
