// The user's language, as the system's default-locale query answers it.
#pragma once

#include <cstdint>

namespace platform {

// The language identifier of the user's locale: the "Locale" value of the
// user store's "Control Panel\International" (eight hexadecimal digits),
// else the language of LANG. The primary language is its low 10 bits.
uint16_t UserDefaultLanguageId();

}  // namespace platform
