// What the manager needs of the window manager besides events and windows.
#pragma once

#include "zr/types.h"

void OleStartup(void);
void OleFinish(void);
MgErr WTimerInit(void);
void WTimerTerm(void);
void TFinishTextEdit(void);
// Whether the VI-library extension is registered to the engine's document
// class.
bool IsDocClassRegistered(void);
// The operating system's name and version as Pascal strings.
void WGetOSName(PStr out);
void WGetOSVersion(PStr out);
