// The number-typed values of the configuration file: colour, rectangle,
// integer, font, real and integer list. Only integers are read so far;
// the others wait for the engine's text-number routines.
#include <cerrno>
#include <cstdlib>
#include <string>

#include "manager/config_values_internal.h"

MgErr CfgParseNumberValue(int32 type, const std::string &text, void *variable) {
  if (type != kCfgInt) return type == kCfgColor || type == kCfgRect || type == kCfgFont || type == kCfgReal ||
                                      type == kCfgIntList
                                  ? kErrNotSupported
                                  : kErrCfgType;
  errno = 0;
  char *end = nullptr;
  const long long value = strtoll(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX)
    return kErrCfgParse;
  *static_cast<int32 *>(variable) = int32(value);
  return kErrNone;
}

MgErr CfgFormatNumberValue(int32 type, const void *, std::string *) {
  return type == kCfgColor || type == kCfgRect || type == kCfgInt || type == kCfgFont || type == kCfgReal ||
                 type == kCfgIntList
             ? kErrNotSupported
             : kErrCfgType;
}
