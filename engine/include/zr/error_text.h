// Texts of error codes, read from the error-text files ("*-errors.txt") of
// the eight error folders.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "zr/path.h"
#include "zr/strings.h"
#include "zr/types.h"

// The language folder name ("English", "French", "German" or "Japanese")
// from the region of the engine's language record, into a 256-byte buffer.
ZR_EXPORT void GetLangStr(PStr lang);
// Replaces the caller's array of paths {i32 count, paths} with the 8 error
// folders: 0; 1 for a null argument; 2 without memory; else the error of
// copying the user-library folder (the variable is then null).
ZR_EXPORT MgErr GetErrorPaths(UHandle *paths);
// The text of a code from every error file, as a long string in *errText
// (made or resized; null for an empty text): 1 when the code has an
// entry, else 0 with the handle left as it was.
ZR_EXPORT uInt8 GGetOneErrorCode(int32 code, LStrHandle *errText);
// The text of one of the engine's own codes from its error-text file
// "Zorrel-errors.txt", cut to 255 bytes: 1 when the file has an entry for
// the code, else 0 with an empty text (0 for a null text as well).
int32 GetEngineErrorText(int32 code, PStr text);
// The codes and texts of the named error files as one flat block in a new
// DS handle: {i32 count; count times {i32 code; text; 0}}, big-endian, in
// ascending code order. Names found are removed from the caller's list
// {i32 count, Pascal strings}. 0; 1 for a null block argument; 2 when a
// file cannot be read or is malformed, or without memory (no block then).
MgErr GetErrorCodeData(UHandle names, UHandle *errorCodeData);
// What follows a code where a failure is reported to the user: " (TEXT)"
// with the first line of the code's text (its line end dropped), or
// nothing for a code without a text. Cut to fit size bytes.
void ErrorTextSuffix(MgErr code, char *out, int32 size);

// The error-text mutex, made at the end of the start-up and destroyed near
// the end of the shutdown: while it exists the texts read are kept in the
// maps it guards. ClearErrorMaps empties both maps (at shutdown: later
// questions inside the window find nothing).
[[nodiscard]] MgErr CreateErrorTextMutex(void);
void ClearErrorMaps(void);
void DestroyErrorTextMutex(void);

// ---------------------------------------------------------------------
// The steps under the entry points, for the shell's own use and tests.

using ErrorTextMap = std::map<int32, std::string>;
constexpr int32 kErrorFolderCount = 8;

// Where the bases of the four folder pairs come from: the engine library's
// folder, the error-files folder, the project folder and the user-library
// folder. Tests install their own; null puts the engine's back. Returns
// the previous source.
struct ErrorFolderSource {
  MgErr (*engineDir)(Path out);
  MgErr (*errorFilesDir)(Path out);
  MgErr (*projectDir)(Path out);
  MgErr (*userLibDir)(Path out);
};
const ErrorFolderSource *SetErrorFolderSource(const ErrorFolderSource *source);

// Fills 8 existing path variables with the error folders: 0, 1 for a null
// array or another count, else the user-library folder's copy error.
MgErr BuildErrorFolders(Path *folders, int32 count);
// Parses the files into the map, joining a code read again with sep:
// 0, or the last problem met (2 memory, 3 a file not opened, 4 malformed).
// With replaceOld, a file recognised by the old-file table is replaced by
// its old-errors copy first.
int32 ParseErrorFiles(ErrorTextMap *map, const std::vector<Path> &files, const char *sep, bool replaceOld);

// The old-file table: rows {code, "prefix:  beginning of the old text"}.
// The engine ships none; a table given here is used while the Japanese
// flag is set. Returns the previous one.
struct OldErrorFile {
  int32 code;
  char text[130];
};
struct OldErrorFileTable {
  const OldErrorFile *rows;
  int32 count;
};
OldErrorFileTable SetOldErrorFileTable(OldErrorFileTable table);
// Whether GetLangStr met the Japanese language (never cleared), and the
// old-errors folder (null until set); the reset is for tests.
bool ErrorTextsJapanese(void);
Path OldErrorsFolder(void);
void ResetErrorTextLanguageState(void);
// How many error files were opened for reading since the last reset.
int32 ErrorFilesRead(void);
void ResetErrorFilesRead(void);
