// Support start-up: shared constants, system colours and version texts.
#pragma once

#include "zr/strings.h"
#include "zr/types.h"

// Start-up, in order: the per-process number, the C library's number and
// time locale, the floating-point unit and the powers of ten, the
// local-time lock, the constant long strings and paths, the infinities and
// the NaN, the decimal separator, the random generator. 2 when a constant
// cannot be made; the error of a failing step otherwise.
[[nodiscard]] MgErr SupportInit(void);
void SupportFini(void);

// The constants below; SharedConstantsInit makes the strings, paths and
// floating-point constants (2 without memory), Fini disposes of them.
void MakeProcessUniqueNumber(void);
[[nodiscard]] MgErr SharedConstantsInit(void);
void SharedConstantsFini(void);

// A number unique to the running process (its process id), for the names
// of temporary files.
uInt32 ProcessUniqueNumber(void);

// The constant long strings (AZ handles, made at start-up; never change
// or dispose them): CR, LF, CR LF, TAB and the empty string.
LStrHandle ConstLStrCR(void);
LStrHandle ConstLStrLF(void);
LStrHandle ConstLStrCRLF(void);
LStrHandle ConstLStrTab(void);
LStrHandle ConstLStrEmpty(void);
// The constant empty path and not-a-path value.
UHandle ConstEmptyPath(void);
UHandle ConstNotAPath(void);

// The shared infinities and NaN (all bits set).
float SingleInfinity(void);
float SingleMinusInfinity(void);
double DoubleInfinity(void);
double DoubleMinusInfinity(void);
double DoubleNaN(void);

// The decimal separator of number texts: '.', or the system's decimal
// symbol when the configuration key "useLocaleDecimalPt" is true.
uInt8 DefaultDecimalSeparator(void);
// Reads the key and sets the separator; 0 (a missing key counts as false)
// or the configuration read's error.
[[nodiscard]] MgErr ReadDecimalPointSetting(void);

// The system colour table: 56 colours 0x00RRGGBB; 0x01000000 + n names
// entry n. Filled by DRefreshSystemColors, which also sets the scroll-bar
// metrics.
constexpr int32 kSystemColorCount = 56;
const uInt32 *SystemColorTable(void);
ZR_EXPORT void DRefreshSystemColors(void);
ZR_EXPORT [[nodiscard]] MgErr DRefreshSystemColorsInit(void);
struct ScrollBarMetrics {
  int32 hArrowWidth;   // at least 6
  int32 vArrowHeight;  // at least 6
  int32 hBarHeight;    // at least 8
  int32 vBarWidth;     // at least 8
  int32 edge;          // the constant 2
  int32 arrowInset;    // (the smaller arrow size - 4) / 3
};
const ScrollBarMetrics *SystemScrollBarMetrics(void);

// The text of a packed version word ("7.1.5", "12.0d3", "8.5a12", "8.0b").
ZR_EXPORT void VersionToText(uInt32 version, PStr text);
// The logged-on user's name, at most 255 bytes; empty when unknown.
ZR_EXPORT void GetUserNamePStr(PStr name);
