// The application globals and the application's main event procedure.
#pragma once

#include "zr/events.h"
#include "zr/types.h"

struct AppGlobals {
  char shortName[256];    // configuration section and hand-over service
  char longName[256];
  char runTimeName[256];
  char versionTag[32];    // "ZR" + version: part of the single-instance key
  char version[16];
  WEventProc eventProc;   // installed on the root window at the start event
};

void MGInitAppGlobals(AppGlobals *globals, const char *appName);
AppGlobals *TheAppGlobals(void);
int32 ZRMainEventProc(WEventRec *event, intptr_t refValue);
// Reads the diagnostics settings of the configuration file (at the start
// event).
void ZRReadDebugPrefs(void);
