// The decimal separator of number texts: '.', or the system's decimal
// symbol when the configuration asks for it.
#include "platform/locale/locale.h"
#include "zr/config.h"
#include "zr/support.h"

namespace {
uInt8 gDecimalSeparator = '.';
}

uInt8 DefaultDecimalSeparator(void) { return gDecimalSeparator; }

MgErr ReadDecimalPointSetting(void) {
  int32 useLocale = 0;
  MgErr err = CfgGetDefaultC(kCfgBool, "useLocaleDecimalPt", &useLocale);
  // A missing key, or no configuration file at all, means false.
  if (err == kErrCfgMissing) err = kErrNone;
  gDecimalSeparator = '.';
  if (err == kErrNone && useLocale) {
    const std::string &symbol = platform::LocaleGet().decimalSymbol;
    if (!symbol.empty()) gDecimalSeparator = uInt8(symbol[0]);
  }
  return err;
}
