// What the manager needs of the window manager besides events and windows.
#pragma once

#include "zr/types.h"

void OleStartup(void);
void OleFinish(void);
[[nodiscard]] MgErr WTimerInit(void);
void WTimerTerm(void);
void TFinishTextEdit(void);
// Whether the VI-library extension is registered to the engine's document
// class.
bool IsDocClassRegistered(void);
// The operating system's name and version as Pascal strings.
void WGetOSName(PStr out);
void WGetOSVersion(PStr out);

// Calendar records filled field by field (zr/time.h): -1 marks a field
// that was not read.
struct LocalTimeFields;
void CalendarFieldsReset(LocalTimeFields *fields);
// Copies every field of source that is not -1; true when any was copied.
bool CalendarFieldsMerge(LocalTimeFields *destination, const LocalTimeFields *source);
