// Open-document requests: the command line's documents and those a later
// start hands over both arrive at the root window this way.
#include "zr/events.h"

MgErr WPostOpenDocument(Path path, int16 mode) {
  WEventRec event{};
  event.kind = kEvtOpenDocument;
  event.window = kRootWindow;
  event.SetPtr(kOpenDocPathOffset, path);
  event.SetI16(kOpenDocModeOffset, mode);
  event.SetI32(kOpenDocWindowRefOffset, kRootWindow);
  const MgErr err = WPostEvent(&event, 0, kLevelRoot);
  // Nobody else will dispose of a path that was not posted.
  if (err) FDestroyPath(&path);
  return err;
}
