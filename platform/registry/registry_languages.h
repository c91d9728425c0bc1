// The languages the key store knows: their numeric language identifiers,
// their language-region tags and English names. The machine store lists
// them under "MIME\Database\Rfc1766"; the user's "Locale" is the number of
// the language the user's LANG names.
#pragma once

#include <cstdint>
#include <span>

namespace platform {

struct RegLanguage {
  uint16_t id;       // primary language in the low 10 bits, region above
  const char *tag;   // "en-us"
  const char *name;  // "English (United States)"
};

std::span<const RegLanguage> RegLanguages();

// The language identifier of a POSIX locale name such as "de_AT.UTF-8":
// the entry of the same language and region, else the first entry of the
// language, else English (United States), which also stands for "C",
// "POSIX" and an empty or missing name.
uint16_t RegLanguageIdOfLocale(const char *locale);

}  // namespace platform
