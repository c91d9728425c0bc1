// An engine window whose drop procedure writes down each drag event it
// gets, with what the drag handle answers: the paths of its files and its
// text. For tests that drag onto engine windows from outside (no region or
// window headers here, so that X11 tests can include it).
#pragma once

#include <string>
#include <vector>

#include "zr/events.h"

namespace drop_recorder {
struct SeenDrop {
  int32 kind;
  int32 screen;  // the screen point: vertical in the low half, horizontal in the high half
  std::vector<std::string> paths;
  std::string text;
};

// The drops seen since the last Clear.
std::vector<SeenDrop> &Seen();
void Clear();
// A shown document window with its client area's top-left at *originX,
// *originY on the screen, and drops enabled; 0 when it cannot be made.
WindHandle MakeDropWindow(int *originX, int *originY);
}  // namespace drop_recorder
