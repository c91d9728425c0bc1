// Numeric display-format codes (k-codes): one signed 16-bit number naming a
// notation and a precision.
//
//   family  k range           notation           precision
//   0       -63 .. 0          fixed              -k
//   1       1 .. 63           exponent           k - 1
//   64..68  64 .. 68          integer radix      0
//   100     100 .. 130        SI prefix          k - 100
//   131     131 .. 162        engineering        k - 131
//   200     200 .. 299        relative time      k - 200
//   512     512 .. 16895      absolute time      low 4 bits
//   -100    -32768 .. -65     polar              k + 100
#pragma once

#include "zr/strings.h"
#include "zr/types.h"

enum : int32 {
  kKFamilyFixed = 0,
  kKFamilyExponent = 1,
  kKFamilySigned = 64,
  kKFamilyUnsigned = 65,
  kKFamilyHex = 66,
  kKFamilyOctal = 67,
  kKFamilyBinary = 68,
  kKFamilySI = 100,
  kKFamilyEngineering = 131,
  kKFamilyRelativeTime = 200,
  kKFamilyAbsoluteTime = 512,
  kKFamilyPolar = -100,
};

class KCode {
 public:
  explicit KCode(int32 k) : k_(int16(k)) {}
  // From a format string: -2, then whatever its first conversion code gives.
  KCode(const uInt8 *format, int32 length) : k_(-2) { FromFormat(format, length); }
  int32 Value() const { return k_; }
  // The family of the table; a value in no family reports "Bad k_code"
  // and answers 0.
  int32 Family() const;
  int32 Precision() const;
  // The time-field bits of the absolute-time family: k - 512.
  int32 TimeFlags() const { return k_ - kKFamilyAbsoluteTime; }
  // Changes the precision inside the family (p taken as unsigned 16-bit).
  void SetPrec(int32 p);
  // Moves to another family, keeping the precision where it fits.
  void SetFormat(int32 family);
  // Sets k from the first conversion code of the format string.
  void FromFormat(const uInt8 *format, int32 length);
  // Writes the format string of the code into *out.
  void ToFormatHandle(LStrHandle *out) const;
  // Reads an integer in the code's radix from the whole text (spaces may
  // follow) and stores it as the numeric type: true when at least one
  // character was used and nothing but spaces is left. 64-bit types are
  // read in full.
  [[nodiscard]] bool TextToInteger(const uInt8 *text, int32 length, int32 typeCode, void *out) const;

 private:
  int16 k_;
};
