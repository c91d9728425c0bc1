/*
 * Holds a constant table of languages and maps a POSIX locale name onto one of its identifiers.
 * The lookup strips encoding and modifier, lowers the rest, joins it into a tag of the table's
 * form and scans the table once, noting the first entry of the same language on the way to an
 * exact match. The order of entries therefore decides the fallback, and tags must be in lower case
 * to be found.
 */
#include "platform/registry/registry_languages.h"

#include <string>
#include <string_view>

namespace platform {
namespace {
// The answer when nothing better is found: 0x0409 is language 9 in the low ten bits and region 1
// above them.
constexpr uint16_t kEnglishUnitedStates = 0x0409;

// The first entry of each language is the one a locale name without a
// known region gets.
constexpr RegLanguage kLanguages[] = {
    {0x0436, "af-za", "Afrikaans (South Africa)"},
    {0x0401, "ar-sa", "Arabic (Saudi Arabia)"},
    {0x0C01, "ar-eg", "Arabic (Egypt)"},
    {0x0423, "be-by", "Belarusian (Belarus)"},
    {0x0402, "bg-bg", "Bulgarian (Bulgaria)"},
    {0x0445, "bn-in", "Bengali (India)"},
    {0x0403, "ca-es", "Catalan (Spain)"},
    {0x0405, "cs-cz", "Czech (Czech Republic)"},
    {0x0406, "da-dk", "Danish (Denmark)"},
    {0x0407, "de-de", "German (Germany)"},
    {0x0807, "de-ch", "German (Switzerland)"},
    {0x0C07, "de-at", "German (Austria)"},
    {0x1007, "de-lu", "German (Luxembourg)"},
    {0x0408, "el-gr", "Greek (Greece)"},
    {0x0409, "en-us", "English (United States)"},
    {0x0809, "en-gb", "English (United Kingdom)"},
    {0x0C09, "en-au", "English (Australia)"},
    {0x1009, "en-ca", "English (Canada)"},
    {0x1409, "en-nz", "English (New Zealand)"},
    {0x1809, "en-ie", "English (Ireland)"},
    {0x1C09, "en-za", "English (South Africa)"},
    {0x4009, "en-in", "English (India)"},
    {0x0C0A, "es-es", "Spanish (Spain)"},
    {0x080A, "es-mx", "Spanish (Mexico)"},
    {0x2C0A, "es-ar", "Spanish (Argentina)"},
    {0x0425, "et-ee", "Estonian (Estonia)"},
    {0x042D, "eu-es", "Basque (Spain)"},
    {0x0429, "fa-ir", "Persian (Iran)"},
    {0x040B, "fi-fi", "Finnish (Finland)"},
    {0x040C, "fr-fr", "French (France)"},
    {0x080C, "fr-be", "French (Belgium)"},
    {0x0C0C, "fr-ca", "French (Canada)"},
    {0x100C, "fr-ch", "French (Switzerland)"},
    {0x0456, "gl-es", "Galician (Spain)"},
    {0x040D, "he-il", "Hebrew (Israel)"},
    {0x0439, "hi-in", "Hindi (India)"},
    {0x041A, "hr-hr", "Croatian (Croatia)"},
    {0x040E, "hu-hu", "Hungarian (Hungary)"},
    {0x042B, "hy-am", "Armenian (Armenia)"},
    {0x0421, "id-id", "Indonesian (Indonesia)"},
    {0x040F, "is-is", "Icelandic (Iceland)"},
    {0x0410, "it-it", "Italian (Italy)"},
    {0x0810, "it-ch", "Italian (Switzerland)"},
    {0x0411, "ja-jp", "Japanese (Japan)"},
    {0x0437, "ka-ge", "Georgian (Georgia)"},
    {0x043F, "kk-kz", "Kazakh (Kazakhstan)"},
    {0x0412, "ko-kr", "Korean (Korea)"},
    {0x0427, "lt-lt", "Lithuanian (Lithuania)"},
    {0x0426, "lv-lv", "Latvian (Latvia)"},
    {0x042F, "mk-mk", "Macedonian (North Macedonia)"},
    {0x043E, "ms-my", "Malay (Malaysia)"},
    {0x0414, "nb-no", "Norwegian Bokmal (Norway)"},
    {0x0413, "nl-nl", "Dutch (Netherlands)"},
    {0x0813, "nl-be", "Dutch (Belgium)"},
    {0x0814, "nn-no", "Norwegian Nynorsk (Norway)"},
    {0x0415, "pl-pl", "Polish (Poland)"},
    {0x0416, "pt-br", "Portuguese (Brazil)"},
    {0x0816, "pt-pt", "Portuguese (Portugal)"},
    {0x0418, "ro-ro", "Romanian (Romania)"},
    {0x0419, "ru-ru", "Russian (Russia)"},
    {0x041B, "sk-sk", "Slovak (Slovakia)"},
    {0x0424, "sl-si", "Slovenian (Slovenia)"},
    {0x041C, "sq-al", "Albanian (Albania)"},
    {0x041D, "sv-se", "Swedish (Sweden)"},
    {0x081D, "sv-fi", "Swedish (Finland)"},
    {0x0441, "sw-ke", "Swahili (Kenya)"},
    {0x0449, "ta-in", "Tamil (India)"},
    {0x041E, "th-th", "Thai (Thailand)"},
    {0x041F, "tr-tr", "Turkish (Turkey)"},
    {0x0422, "uk-ua", "Ukrainian (Ukraine)"},
    {0x0420, "ur-pk", "Urdu (Pakistan)"},
    {0x042A, "vi-vn", "Vietnamese (Vietnam)"},
    {0x0804, "zh-cn", "Chinese (China)"},
    {0x0404, "zh-tw", "Chinese (Taiwan)"},
    {0x0C04, "zh-hk", "Chinese (Hong Kong SAR)"},
    {0x1004, "zh-sg", "Chinese (Singapore)"},
};

// Only ASCII letters change, without asking the C locale as tolower would, so a tag compares the
// same whatever locale the process runs in.
std::string Lowered(std::string_view text) {
  std::string out(text);
  for (char &c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}
}  // namespace

// The span looks at the static table, so it stays valid for the whole run and nobody has to free
// it.
std::span<const RegLanguage> RegLanguages() { return kLanguages; }

uint16_t RegLanguageIdOfLocale(const char *locale) {
  if (!locale) return kEnglishUnitedStates;
  std::string_view name(locale);
  // Cuts at the first dot or at sign: "de_AT.UTF-8" and "de_AT@euro" both become "de_AT", and a
  // name with neither is kept whole.
  name = name.substr(0, name.find_first_of(".@"));
  const size_t underscore = name.find('_');
  const std::string language = Lowered(name.substr(0, underscore));
  const std::string region = underscore == std::string_view::npos ? std::string() : Lowered(name.substr(underscore + 1));
  // Reached by an empty name and by one that starts with a dot, an at sign or an underscore.
  if (language.empty()) return kEnglishUnitedStates;
  // Without a region the tag ends in its hyphen, as in "de-", which equals no entry, so the choice
  // falls to the first entry of the language.
  const std::string tag = language + "-" + region;
  const RegLanguage *first = nullptr;
  for (const RegLanguage &entry : kLanguages) {
    const std::string_view entryTag(entry.tag);
    if (entryTag == tag) return entry.id;
    // The scan goes on after noting this entry, since an exact match may come later: "de_AT" notes
    // 0x0407 first and still returns 0x0C07, while "de_LI" ends with 0x0407.
    if (!first && entryTag.substr(0, entryTag.find('-')) == language) first = &entry;
  }
  return first ? first->id : kEnglishUnitedStates;
}

}  // namespace platform
