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

// Bit 0 of the flags of a VI-server object type: 1 when the type names a
// panel object that object references may address; 0 for types the
// object-type table does not hold.
int32 ZRObjTypeFlag(uInt16 objectType);
