// Enter and leave tracking of a panel, which Mouse Enter and Mouse Leave
// events need, and the VI's mouse-tracking buffer that goes with it.
#pragma once

#include "zr/objheap.h"
#include "zr/types.h"

struct VI;

constexpr int32 kMouseTrackBufferSize = 4080;

// Switches on the enter/leave tracking of the panel heap's window. No
// pointer input reaches panels yet: the VI records that it is on.
void EnablePanelMouseTracking(ObjHeap heap);
bool PanelMouseTrackingOn(ObjHeap heap);

// Makes sure the panel's VI has its mouse-tracking buffer (made on first
// use, cleared) and switches on the panel's tracking: 0, 2 without memory,
// 1 for a heap without VI.
[[nodiscard]] MgErr EnsureMouseTracking(ObjHeap heap);
// Frees the buffer when the VI goes.
void DisposeMouseTrackBuffer(VI *vi);
