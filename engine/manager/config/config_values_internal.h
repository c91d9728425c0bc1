// Helpers shared by the configuration file's value forms.
#pragma once

#include <string>

#include "zr/config.h"
#include "zr/memory.h"

inline int32 &CfgListCount(UHandle h) { return *reinterpret_cast<int32 *>(*h); }

// Empties a list handle {i32 count, ...}.
[[nodiscard]] inline MgErr CfgEmptyList(UHandle h) {
  if (!h) return kErrArg;
  if (AZSetHandleSize(h, 4) != kErrNone) return kErrCfgMemory;
  CfgListCount(h) = 0;
  return kErrNone;
}

inline std::string CfgPascalText(ConstPStr p) {
  return p ? std::string(reinterpret_cast<const char *>(p + 1), p[0]) : "";
}

inline const uInt8 *CfgTextBytes(const std::string &text) { return reinterpret_cast<const uInt8 *>(text.data()); }

inline std::string CfgQuoted(const std::string &text) { return "\"" + text + "\""; }

// The number-typed values: colour, rectangle, integer, font, real and
// integer list.
[[nodiscard]] MgErr CfgParseNumberValue(int32 type, const std::string &text, void *variable);
[[nodiscard]] MgErr CfgFormatNumberValue(int32 type, const void *value, std::string *text);
