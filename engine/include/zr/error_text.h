// Texts of error codes, read from the error-text files.
#pragma once

#include "zr/types.h"

// The text of one of the engine's own codes from its error-text file
// "Zorrel-errors.txt", cut to 255 bytes: 1 when the file has an entry for
// the code, else 0 with an empty text (0 for a null text as well).
int32 GetEngineErrorText(int32 code, PStr text);
// What follows a code where a failure is reported to the user: " (TEXT)"
// with the first line of the code's text (its line end dropped), or
// nothing for a code without a text. Cut to fit size bytes.
void ErrorTextSuffix(MgErr code, char *out, int32 size);

// The error-text mutex, made at the end of the start-up and destroyed near
// the end of the shutdown: while it exists the texts read are kept in a
// map it guards. ClearErrorMaps empties the map (at shutdown: later
// questions inside the window find nothing).
[[nodiscard]] MgErr CreateErrorTextMutex(void);
void ClearErrorMaps(void);
void DestroyErrorTextMutex(void);
