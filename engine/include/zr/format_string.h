// Format into string and scan from string: printf- and scanf-like
// primitives of VIs over typed arguments.
//
// Compiled code hands its arguments over as one block of 32-bit words: a
// result word, then for each argument {type descriptor, data pointer}. The
// checker matches a format string against the argument types before
// anything is written or read; the format engine writes the values to a
// byte stream (the text sink); the scan engine reads values from a byte
// stream (the text source). The routine-table entries wrap these pieces
// for strings and files.
#pragma once

#include "zr/file_refnums.h"
#include "zr/streams.h"
#include "zr/strings.h"
#include "zr/type_desc.h"
#include "zr/types.h"

// One argument of an argument block.
struct FormatArg {
  const TypeDesc *td;
  void *data;
};
static_assert(sizeof(FormatArg) == 8, "argument pairs are two 32-bit words");

// The argument block: the result word, then the pairs.
struct FormatArgBlock {
  int32 result;
  FormatArg args[1];  // as many as the caller's argument count
};

// Format and scan errors; the routine-table entries return them negated.
constexpr MgErr kErrFormatTypeMismatch = 81;   // a conversion does not fit its argument
constexpr MgErr kErrFormatUnknownLetter = 82;  // unknown conversion letter
constexpr MgErr kErrFormatTooFewCodes = 83;    // fewer conversions than arguments
constexpr MgErr kErrFormatTooManyCodes = 84;   // more conversions than arguments
constexpr MgErr kErrScanFailed = 85;           // the input did not match the format

// ---- The shared pieces ---------------------------------------------------

// Checks the format against the arguments: 0, 81 to 84 (1 for arguments
// without a block), the 1-based number of the offending conversion in the
// block's result word (0 when there is none). Lenient checking goes on
// past unknown letters and takes numbers under "%s". A scan format is
// checked as the scan engine reads it: a flag other than '-' is its
// conversion's letter, so "%+d" has the unknown letter '+'.
[[nodiscard]] MgErr FormatCheck(const uInt8 *format, int32 formatLength, int32 count, FormatArgBlock *block,
                                bool lenient, bool scanning = false);

// What a format engine call formats: an argument block with its count, or
// a single value (then only the first conversion takes it).
struct FormatValues {
  int32 count;
  FormatArgBlock *block;
  const TypeDesc *singleTD;
  const void *singleData;
  static FormatValues Block(int32 count, FormatArgBlock *block) { return {count, block, nullptr, nullptr}; }
  static FormatValues Single(const TypeDesc *td, const void *data) { return {1, nullptr, td, data}; }
};

// Formats into the sink: the number of bytes written, or -1 with the
// sink's first error in *error. With endOfLine every LF of the format and
// of string values is written as CR LF (the file routines).
int32 FormatToSink(const FormatValues &values, const uInt8 *format, int32 formatLength, ByteStream *sink,
                   bool endOfLine, MgErr *error);
// An upper bound of what FormatToSink writes for the same inputs; -1 when
// the bound passes what a string can hold.
int32 FormatPreflight(const FormatValues &values, const uInt8 *format, int32 formatLength, bool endOfLine);
// Formats into buffer, of at least the preflighted size: the length
// written. Writing past size is fatal ("fmt cvt overwrote memory").
int32 FormatToBuffer(const FormatValues &values, const uInt8 *format, int32 formatLength, uInt8 *buffer,
                     int32 size);

// What a scan engine call fills: the block's outputs (or a single value)
// and their default values (the array and each entry may be NULL).
struct ScanOutputs {
  int32 count;
  FormatArgBlock *block;
  const void *const *defaults;
  const TypeDesc *singleTD;
  void *singleData;
  const void *singleDefault;
  static ScanOutputs Block(int32 count, FormatArgBlock *block, const void *const *defaults) {
    return {count, block, defaults, nullptr, nullptr, nullptr};
  }
  static ScanOutputs Single(const TypeDesc *td, void *data, const void *defaultValue) {
    return {1, nullptr, nullptr, td, data, defaultValue};
  }
};

// Scans the source with the format into the outputs: the number of bytes
// left in the source. *error receives 0, 85, or the source's error; on a
// failure every output not yet set receives its default. With endOfLine
// an LF of the format matches CR LF and scanned strings get LF line ends.
int32 ScanWithSource(const uInt8 *format, int32 formatLength, ByteStream *source, const ScanOutputs &outputs,
                     MgErr *error, bool endOfLine);

// The format used for an empty format string: "%d" for integers, "%f"
// for floats and complex numbers, "%s" for enums, Booleans, strings and
// paths, separated by spaces, into a Pascal string.
void DefaultFormatForTypes(int32 count, const FormatArgBlock *block, PStr format);

// ---- Routine-table entries -----------------------------------------------

// 577: formats after the initial string into *output. 0; 1 without an
// output; the negated check code (output emptied); a memory error.
int32 FormatIntoString(int32 unused, LStrHandle format, LStrHandle initial, LStrHandle *output, int32 count,
                       FormatArgBlock *block);
// 415: formats at the mark of the file named by a refnum or (isPath 1) a
// path, opened or created for the call unless refnumOut asks to keep it.
int32 FormatIntoFile(int32 unused, LStrHandle format, uintptr_t fileOrPath, int32 isPath, FileRefNum *refnumOut,
                     int32 count, FormatArgBlock *block);
// 576: scans the input from offset; the rest into *remaining and the
// offset past the scan into *offsetOut (each may be NULL). 0; -1 for a
// count below 1 or a negative offset; the negated check or scan code
// (-85, or the source's -1 or -4); 2 without memory.
int32 ScanFromString(int32 unused, LStrHandle format, LStrHandle input, LStrHandle *remaining, int32 offset,
                     int32 *offsetOut, int32 count, const void *const *defaults, FormatArgBlock *block);
// 414: scans from the mark of a file (opened read-only when given by
// path) to its end; results as for 576, a file error negated.
int32 ScanFromFile(int32 unused, LStrHandle format, uintptr_t fileOrPath, int32 isPath, FileRefNum *refnumOut,
                   int32 count, const void *const *defaults, FormatArgBlock *block);
// 583: *output becomes the input bytes followed by the formatted value.
MgErr FormatValue(int32 inputLength, const uInt8 *input, const TypeDesc *td, const void *data, int32 formatLength,
                  const uInt8 *format, LStrHandle *output);
// 584: scans one value; the rest of the input goes to *remaining (may be
// NULL).
MgErr ScanValue(int32 inputLength, const uInt8 *input, const TypeDesc *td, const void *defaultValue, void *output,
                int32 formatLength, const uInt8 *format, LStrHandle *remaining);

// Puts the routines above and those of zr/number_time_text.h into their
// slots of the routine table.
void FillFormatRoutineSlots(void **table);
