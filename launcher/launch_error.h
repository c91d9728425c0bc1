// The launcher's one error box: written to standard error as one block
// titled "Zorrel", in the user's language.
#pragma once

#include <string>

struct EngineLoad;

// The box of message 2, 3 or 4 for the load (its module is known only for
// message 4) and the error code; the launcher's own file names the
// application. Returns 0.
int ShowLaunchError(int message, const EngineLoad &load, int errorCode);

// The text of that box (without its title), for the language identifier.
std::string LaunchErrorText(int message, const EngineLoad &load, int errorCode, unsigned languageId);
