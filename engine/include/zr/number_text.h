// Number to text and text to number.
//
// Numbers are written under a display-format code (a k-code, see
// zr/kcode.h): fixed (-63..0, -code digits after the separator), exponent
// (1..63 significant digits), integer radix (64 signed, 65 unsigned, 66
// hexadecimal, 67 octal, 68 binary), SI prefix (100..130), engineering
// (131..162) and polar (below -64, for complex values). Floating-point
// values go through the decimal records of zr/fpu.h, never through the C
// library. Texts read back the same forms; a number too large or too small
// for its type becomes an infinity or a zero, never an error of the process.
#pragma once

#include "zr/fpu.h"
#include "zr/types.h"

class ByteStream;

// The integer radix codes.
enum : int32 {
  kCodeSignedDecimal = 64,
  kCodeUnsignedDecimal = 65,
  kCodeHexadecimal = 66,
  kCodeOctal = 67,
  kCodeBinary = 68,
};

// ---- Number to text ------------------------------------------------------

// Writes the value (of the numeric type in the low 4 bits of typeCode)
// under the code into buffer, NUL-terminated, with the engine's decimal
// separator; returns the length. Time and custom codes write nothing for a
// real value and return 0. A text that does not fit is a DAbort (callers
// give 256 bytes); radix texts are cut to the buffer. 64-bit integers are
// written in full.
ZR_EXPORT int32 NumToText(const void *value, int32 typeCode, int32 code, char *buffer, int32 size);
// The same with the separator given. exponentSlot (may be NULL) serves the
// SI and engineering forms: on entry an exponent added to the value's, on
// return the exponent left out of the text (-24..24), or 0 when the text
// carries it; a slot holding kExponentSlotNone (100) is no slot.
constexpr int32 kExponentSlotNone = 100;
ZR_EXPORT int32 NumToTextCore(const void *value, int32 typeCode, int32 code, char *buffer, int32 size,
                              uInt8 separator, int32 *exponentSlot);

// Integer texts without leading zeros, NUL-terminated; each returns the
// length. 12 bytes hold any 32-bit decimal text, 33 any binary one.
ZR_EXPORT int32 IntToDecStr(int32 value, char *buffer);
ZR_EXPORT int32 UIntToDecStr(uInt32 value, char *buffer);
ZR_EXPORT int32 UIntToHexStr(uInt32 value, char *buffer);  // upper case
ZR_EXPORT int32 UIntToOctStr(uInt32 value, char *buffer);
ZR_EXPORT int32 UIntToBinStr(uInt32 value, char *buffer);
// 64-bit forms (21 bytes for decimal, 65 for binary).
int32 Int64ToDecStr(int64 value, char *buffer);
int32 UInt64ToRadixStr(uInt64 value, int32 radix, char *buffer);

// The value as a 32-bit integer: 8 and 16-bit integers extended, 32 and
// 64-bit integers by their low 32 bits, other types through ConvertNum
// (saturating); NULL gives 0.
ZR_EXPORT int32 NumAsI32(int32 typeCode, const void *value);
ZR_EXPORT uInt32 NumAsU32(int32 typeCode, const void *value);

// The fixed (code <= 0) or exponent (code > 0) text of a decimal record.
ZR_EXPORT int32 DecRecordToText(const PackedDecimal *record, int32 code, char *buffer, int32 size,
                                uInt8 separator);

// Engineering text with precision p (digits after the separator), the
// exponent a multiple of 3; SI text with a prefix letter in place of the
// exponent. NumToTextSIPrefix returns -1 for a slot holding 100 and -2 for
// an exponent outside -24..24 (writing nothing); the others the length.
ZR_EXPORT int32 NumToTextEng(const void *value, int32 typeCode, int32 p, int32 size, char *buffer,
                             uInt8 separator, int32 *exponentSlot);
ZR_EXPORT int32 NumToTextSIPrefix(const void *value, int32 typeCode, int32 p, int32 size, char *buffer,
                                  uInt8 separator, int32 *exponentSlot);
ZR_EXPORT int32 NumToTextSI(const void *value, int32 typeCode, int32 p, int32 size, char *buffer,
                            uInt8 separator, int32 *exponentSlot);

// ---- Text to number ------------------------------------------------------

// Reads a number of the type from the whole text (spaces may follow it)
// under the code and stores it at out: 1 when a number was read and
// stored, else 0 (floating types then hold NaN). TextToNum uses the
// engine's decimal separator; '.' is always accepted as well.
ZR_EXPORT int32 TextToNum(const uInt8 *text, int32 length, int32 typeCode, void *out, int32 code);
ZR_EXPORT int32 TextToNumCore(const uInt8 *text, int32 length, int32 typeCode, void *out, int32 code,
                              uInt8 separator);
// SI and engineering input: with a slot holding 100 the text may end in an
// SI prefix letter; TextToNumCore accepts one as well.
ZR_EXPORT int32 TextToNumSI(const uInt8 *text, int32 length, int32 typeCode, void *out, int32 code,
                            uInt8 separator, int32 *exponentSlot);

// Integer scanners at a cursor over length bytes: spaces (0x20), a sign
// (not for ScanUnsigned), digits of the radix. Values of 32 bits or less
// saturate at 32 bits and are fitted to 8 and 16-bit types; the 64-bit
// types (4 and 8) are read in full and saturate at 64 bits. When no digit
// was read the cursor stays and the result is 0; otherwise the cursor moves
// past the digits.
ZR_EXPORT int64 DecStrToNum(const uInt8 **cursor, int32 length, int32 typeCode);
ZR_EXPORT int64 ScanUnsigned(const uInt8 **cursor, int32 length, int32 typeCode);
ZR_EXPORT int64 ScanHex(const uInt8 **cursor, int32 length, int32 typeCode);
ZR_EXPORT int64 ScanOct(const uInt8 **cursor, int32 length, int32 typeCode);
ZR_EXPORT int64 ScanBin(const uInt8 **cursor, int32 length, int32 typeCode);

// Type words of the float scanners: the numeric type in the low 4 bits;
// any bit above 0xFFFF lets the number end in an SI prefix letter.
constexpr int32 kScanFloatSIFlag = 0x10000;

// Scans a floating-point number at the cursor and stores it in the type
// (a complex type gets imaginary part 0): 1 when a number was read (the
// cursor moves past it), else 0 with NaN stored and the cursor unmoved.
// useDefaultSeparator chooses the engine's separator, else '.'.
ZR_EXPORT int32 ScanFloat(const uInt8 **cursor, int32 length, Bool32 useDefaultSeparator, int32 typeWord,
                          void *out);
ZR_EXPORT int32 ScanFloatSep(const uInt8 **cursor, int32 length, int32 typeWord, void *out, uInt8 separator);

// The end of the number at the start of the text (spaces, a sign, digits
// with the separator, an exponent, or "inf"/"nan"), or text itself when
// there is none.
ZR_EXPORT const uInt8 *NumberExtent(const uInt8 *text, int32 length, uInt8 separator);
// The whole text as a decimal record (at most 17 significant digits; more
// only move the exponent): 1 when it was a valid number, else 0.
ZR_EXPORT int32 TextToDecRecord(const uInt8 *text, int32 length, PackedDecimal *record, uInt8 separator);

// The same forms read from a byte stream, at most width bytes from its
// position. When no number is there the position is unchanged.
int64 StreamScanDec(ByteStream *stream, int32 width, int32 typeCode);
int64 StreamScanUnsigned(ByteStream *stream, int32 width, int32 typeCode);
int64 StreamScanHex(ByteStream *stream, int32 width, int32 typeCode);
int64 StreamScanOct(ByteStream *stream, int32 width, int32 typeCode);
int64 StreamScanBin(ByteStream *stream, int32 width, int32 typeCode);
// The length of the number text at the position; the position is unchanged.
int32 StreamNumberText(ByteStream *stream, int32 width, uInt8 separator);
// As ScanFloatSep: 1 when a number was read and stored, else 0 (NaN).
int32 StreamScanFloat(ByteStream *stream, int32 width, int32 typeWord, void *out, uInt8 separator);
