// OLE start and stop, drop-enabled windows, and the drag handles that a
// window's drop procedure queries.
//
// A DragHandle is an AZ handle of two words: the data source (kind 1: the
// system's file-drop handle; kind 2: the OLE data object) and the handle
// of its flavor list. The flavor list is an AZ handle: i32 item count,
// then one i32 flag word per item.
#pragma once

#include "zr/events.h"
#include "zr/path.h"
#include "zr/strings.h"
#include "zr/types.h"

typedef UHandle DragHandle;

// Drag kinds.
enum : int32 { kDragKindFileDrop = 1, kDragKindDataObject = 2 };
// Flags of a flavor-list item.
enum : int32 { kDragFlavorText = 1, kDragFlavorFile = 4, kDragFlavorReserved = 8 };
// Drag events delivered to a window's drop procedure.
enum : int32 { kEvtDragEnter = 45, kEvtDragOver = 46, kEvtDragLeave = 47, kEvtDrop = 48 };
// Event data offsets: local point, screen point (v low, h high), the
// DragHandle and the drag kind.
enum : int32 { kDragLocalOffset = 16, kDragScreenOffset = 20, kDragHandleOffset = 24, kDragKindOffset = 28 };

void OleStart(void);
void OleStop(void);
// Whether OleStart initialised OLE (and OleStop has not undone it).
bool OleIsStarted(void);

typedef int32 (*WDropProc)(WEventRec *event, intptr_t refValue);
void WEnableDrops(WindHandle window, WDropProc proc);
void WDisableDrops(WindHandle window);
// WM_DROPFILES of an engine window: brings the window to the front and
// delivers the drop (kind 48, drag kind 1); the file-drop handle is
// finished here.
void WDropFiles(WindHandle window, uInt32 osWindow, uInt32 drop);

[[nodiscard]] MgErr NewDragHandle(DragHandle *handle, uintptr_t dataSource);
void DisposeDragHandle(DragHandle handle);
int32 DragGetItemCount(DragHandle handle, int32 kind);
[[nodiscard]] MgErr DragBuildFlavorList(DragHandle handle, int32 kind);
int32 DragItemIsFile(DragHandle handle, int32 index);
int32 DragItemIsText(DragHandle handle, int32 index);
int32 DragItemIsFlag8(DragHandle handle, int32 index);
[[nodiscard]] MgErr DragGetItemPath(DragHandle handle, int32 index, Path *path, int32 kind);
[[nodiscard]] MgErr DragGetItemText(DragHandle handle, LStrHandle *text, int32 kind);
[[nodiscard]] MgErr DragGetItemData(DragHandle handle, int32 index, int32 kind, int32 *start, int32 *end,
                                    UHandle *data);
