// The OLE drop target of a drop-enabled OS window and the delivery of drag
// events to the drop procedure of the engine window under the pointer.
#pragma once

#include "platform/com_objects.h"
#include "zr/drag_drop.h"

// Creates the target (one reference of its own), locks it and registers
// it for the OS window; null when creation, locking or registration fails
// (nothing is left registered or locked then).
platform::IDropTarget *NewDropTarget(uInt32 osWindow);
// Revokes, unlocks and releases: 80 when revoking or unlocking fails, 1
// for a null target, else 0.
MgErr RevokeDropTarget(uInt32 osWindow, platform::IDropTarget *target);
// Delivers a drag event (45 to 48) to the drop procedure of the top-level
// engine window of the OS window, with the window as the current port
// meanwhile. Drag leave (47) carries no points. The procedure's answer:
// 0 accepts; a window without procedure refuses (1).
int32 DeliverDragEvent(int32 kind, DragHandle handle, int32 dragKind, uInt32 osWindow, platform::POINTL screen);
