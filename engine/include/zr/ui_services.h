// What the manager needs of the window manager besides events and windows.
#pragma once

#include "zr/events.h"
#include "zr/strings.h"
#include "zr/types.h"

// Window timers: one-shot, by window (-1 and -2 allowed) and timer id, on
// the millisecond clock; each fires as a timer event (kind 32) posted to
// its window. Id -2 of the root window runs the idle-timer hook and hides
// the tip strip instead.
[[nodiscard]] MgErr WTimerInit(void);
void WTimerTerm(void);
// 1 when started, 0 when the window has a timer of that id already or the
// table could not grow.
int32 WStartTimer(WindHandle window, int32 delayMs, int32 id);
// Removes one timer of the window (id -1: any of its timers); 1 when one
// was removed.
int32 WKillTimer(WindHandle window, int32 id);
// Fires the timers that are due; answers how many fired.
ZR_EXPORT int32 WCheckTimers(void);
typedef void (*WIdleTimerHook)(void);
void WSetIdleTimerHook(WIdleTimerHook hook);
// Whether the VI-library extension is registered to the engine's document
// class.
bool IsDocClassRegistered(void);
// The operating system's name and version as Pascal strings.
void WGetOSName(PStr out);
void WGetOSVersion(PStr out);

// Date-and-time field records filled field by field (zr/time.h): -1
// marks a field that was not read. Clear sets all nine fields to -1.
struct LocalTimeFields;
void DateFieldsClear(LocalTimeFields *fields);
// Copies every field of source that is not -1; 1 when any was copied.
Bool32 DateFieldsMerge(LocalTimeFields *destination, const LocalTimeFields *source);

// The first of count names (null handles skipped) that the text at
// offset begins with, compared without regard to case over the name's
// length, or over what remains of the text when less (nothing remaining
// matches only an empty name); *offset moves past the compared bytes.
// The name's index, or -1 with *offset unchanged.
class ZRStrSpan;
int32 TMatchNameList(LStrHandle const *names, int32 count, const ZRStrSpan &text, int32 *offset);
