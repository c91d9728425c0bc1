// A GL table of recording stubs for the renderer's tests: every call is
// appended to a log as text ("glBegin 1", "glVertex2f 3.5 2.5"), contexts
// are fake addresses, and the buffer last made current is kept so a test
// can paint into it (at glFinish) what GL would have drawn.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "draw/render/gl_table.h"

namespace gl_recorder {
struct Current {
  unsigned char *buffer = nullptr;
  int width = 0, height = 0;
  int contextsMade = 0, contextsDestroyed = 0;
  bool failCreate = false, failMakeCurrent = false;
  std::function<void()> onFinish;  // what "GL" draws, at glFinish
};

std::vector<std::string> &Log();
Current &State();
// The stub table, installed for the renderer by Install (and taken away by
// Remove, which also clears the log and the state).
const RMGLTable &Table();
void Install();
void Remove();
// The log lines that start with the prefix.
std::vector<std::string> Calls(const std::string &prefix);
}  // namespace gl_recorder
