// The automation layer's thread messages. Calls between threads of the
// automation system travel as messages to the thread that owns an object;
// there is no automation system on this platform, so no such message is
// ever posted and every message goes on to its window.
#include "zr/automation.h"

bool OleAutoHandleThreadMsg(const platform::MSG *) { return false; }
