// VI state services: the execution state's low bits and the panel's menu
// bar. No menu bars exist yet, so choosing one changes nothing.
#include "zr/editor.h"
#include "zr/vi.h"

void SetVIExecState(VI *vi, int32 state) {
  if (!vi) return;
  vi->execState = (vi->execState & ~0xF) | (state & 0xF);
}

void SetVIWindowMenuBar(VI * /*vi*/) {}
