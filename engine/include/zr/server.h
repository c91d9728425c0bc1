// What the manager needs of the VI server and target protocol.
#pragma once

#include "zr/types.h"

// Reads "-target", "-password", "-port", "-reset" and "-quithost" from the
// launch arguments (names without regard to case; reading stops at "--").
// The arguments are left in place.
void ReadTargetOptions(int32 argc, char **argv);

struct TargetOptions {
  bool hasTarget;
  char target[256];
  bool hasPort;
  int32 port;
  bool reset;
  bool quitHost;
};
// The options read at start-up. The password is kept apart and never
// copied into this record, so it cannot reach a log with it.
const TargetOptions *GetTargetOptions(void);
bool TargetPasswordGiven(void);
