// The run-time routines of the diagram's string primitives other than
// formatting and scanning: a small regular-expression matcher, a tokenizer
// with delimiter and operator lists, prefix matching against a list of
// strings, picking one line of a text, arrays to and from spreadsheet
// text, lexical classes, byte-wise comparison and conversions between long
// strings and Pascal or C strings. Compiled code calls them through the
// routine table; they run on the calling VI's thread, keep no state but
// the caller's tokenizer cache, and take no lock.
#pragma once

#include "zr/strings.h"
#include "zr/type_desc.h"
#include "zr/types.h"

// ---- String outputs --------------------------------------------------------

// Where a routine puts a piece of its input: a copy into a long-string
// handle variable (created or resized). NULL: the output is not wanted.
struct PieceOutput {
  LStrHandle *handle;
};
// The output argument as compiled code passes it: always the address of
// an LStrHandle variable (NULL: not wanted), whatever its top bit, since
// addresses above 2 GiB are ordinary in a 32-bit process here. Every
// string output of compiled code goes through this one rule.
PieceOutput PieceOutputFromArg(uintptr_t arg);
// Puts the bytes to the output: 0, or 2 when a copy could not be made.
[[nodiscard]] MgErr PutPiece(PieceOutput out, const uInt8 *bytes, int32 length);

// ---- Patterns --------------------------------------------------------------

// Compiles a pattern text into *compiled (created or resized to twice the
// pattern length + 10 bytes, then cut to the compiled length, which counts
// the terminating 0): 0, or 2 without memory.
[[nodiscard]] MgErr CompilePattern(int32 length, const uInt8 *pattern, LStrHandle *compiled);

// The outputs of a match. Without a match: before the whole string, match
// and after empty, offset past the match -1.
struct PatternMatchOutputs {
  PieceOutput before, match, after;
  int32 *offsetPast;  // may be NULL
};
// Finds the first (leftmost) match of the compiled pattern in the string
// from offset on: 0, or 2 when an output could not be made. A NULL pattern
// matches nothing; NULL bytes are the empty string.
[[nodiscard]] MgErr MatchPatternOutputs(LStrHandle compiled, int32 length, const uInt8 *bytes, int32 offset,
                                        const PatternMatchOutputs &outputs);
// The routine-table form.
MgErr MatchPattern(LStrHandle compiled, int32 length, const uInt8 *bytes, int32 offset, uintptr_t before,
                   uintptr_t match, uintptr_t after, int32 *offsetPast);

// ---- Tokens ----------------------------------------------------------------

// An array of strings as compiled code passes it: a handle of {i32 count,
// LStrHandle elements}; NULL is no array.
typedef struct LStrArray {
  int32 count;
  LStrHandle element[1];
} **LStrArrayHandle;

// What ScanStringForTokens keeps between calls: the delimiter and operator
// indexes sorted, a first-byte table and the number of operators holding
// '%'. Owned by the caller; built when its handles are NULL.
struct TokenizerCache {
  UHandle delimiterOrder;
  UHandle operatorOrder;
  UHandle firstByteTable;
  int32 percentOperators;
};
// Disposes of the cache's handles and clears it.
void TokenizerCacheDispose(TokenizerCache *cache);

// Reads the next token of the string from *offset: 0, or 2 without
// memory. *offset becomes the position after the token (past the one
// delimiter that ended it), or -1 when the token reaches the end. *index
// is the operator's index when the token is an operator, -1 for another
// token, -2 at the end of the string.
[[nodiscard]] MgErr ScanStringForTokens(const uInt8 *bytes, int32 length, LStrArrayHandle delimiters,
                                        LStrArrayHandle operators, int32 *offset, Bool32 allowEmpty,
                                        LStrHandle *token, int32 *index, TokenizerCache *cache);

// ---- Prefix matching and lines --------------------------------------------

// An array of strings as a pointer to its first element, a count and the
// bytes from one element to the next.
struct StringArrayView {
  const uInt8 *elements;
  int32 count;
  int32 stride;
};
MgErr MatchFirstString(int32 length, const uInt8 *bytes, const StringArrayView *strings, int32 *index,
                       uintptr_t rest);
MgErr MatchTrueFalseString(int32 length, const uInt8 *bytes, int32 trueLength, const uInt8 *trueBytes,
                           int32 falseLength, const uInt8 *falseBytes, uInt8 *selection, uintptr_t rest);
// Appends to the prefix the line of the text with that 0-based index,
// without its line end, into *out: 0, or 2 without memory.
[[nodiscard]] MgErr PickLine(int32 prefixLength, const uInt8 *prefix, int32 line, int32 textLength,
                             const uInt8 *text, LStrHandle *out);

// ---- Spreadsheet strings ---------------------------------------------------

// An array as compiled code describes it: the data pointer, then (element
// count, byte stride) per dimension.
struct ArrayDimension {
  int32 count;
  int32 stride;
};
struct ArrayView {
  const uInt8 *data;
  // followed by one ArrayDimension per dimension of the array type
};
inline const ArrayDimension *ArrayViewDims(const ArrayView *array) {
  return reinterpret_cast<const ArrayDimension *>(array + 1);
}
// Writes the array as text: elements of the last dimension separated by
// the delimiter (TAB by default), each row ending in CR LF; arrays of three
// or more dimensions page by page. 0; 2 without memory or for an element
// count that overflows.
[[nodiscard]] MgErr ArrayToSpreadsheetString(const ArrayView *array, const TypeDesc *arrayType,
                                             int32 formatLength, const uInt8 *format, LStrHandle *out,
                                             int32 delimiterLength, const uInt8 *delimiter);
// Reads the text into the array handle *array of arrayType: 0, or 2
// without memory (or for sizes that overflow).
[[nodiscard]] MgErr SpreadsheetStringToArray(int32 textLength, const uInt8 *text, int32 formatLength,
                                             const uInt8 *format, const TypeDesc *arrayType, UHandle *array,
                                             int32 delimiterLength, const uInt8 *delimiter);

// ---- Characters and string conversions -------------------------------------

enum : int32 {
  kLexNonAscii = 0,
  kLexControl = 1,
  kLexWhiteSpace = 2,
  kLexDigit = 3,
  kLexUpper = 4,
  kLexLower = 5,
  kLexOther = 6,
};
int32 LexicalClass(uInt8 byte);

struct ByteRun {
  const uInt8 *bytes;
  int32 length;
};
// The difference of the first unequal bytes (unsigned), else of the
// lengths; a NULL record is below any other.
int32 CompareStringBytes(const ByteRun *a, const ByteRun *b);

enum : int32 {
  kStrConvPascal = 1,  // 517: make a Pascal string; 518: the source is one
  kStrConvDirect = 2,  // 517: a caller buffer; 518: a direct pointer
};
// A long string to a Pascal or C string: 0, or 2 without memory.
[[nodiscard]] MgErr LStrToPOrCStr(LStrHandle source, void *dest, int32 flags);
// A Pascal or C string to a long string, as LStrFromPtr.
[[nodiscard]] MgErr POrCStrToLStr(const void *source, LStrHandle *dest, int32 flags);

// Fills the slots of these routines in the routine table.
void FillPatternRoutineSlots(void **table);
