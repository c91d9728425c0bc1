// The event types the remote-panel fuzz targets choose from by one input
// byte: the types of every flat kind in order, and a few past them that
// have no flat form.
#pragma once

#include "zr/event_records.h"

constexpr uInt32 kRemoteEventTypes[] = {
    kEvTypeMouseLeave,    kEvTypePanelClose_,   kEvTypeAppExit_,      kEvTypeValueChange,  kEvTypeMenuSelApp,
    kEvTypeMouseDown,     kEvTypeMouseMove,     kEvTypeKeyDown_,      kEvTypeKeyUp,        kEvTypeListboxDblClick,
    kEvTypeTreeItemClose, kEvTypeTreeDrop_,     kEvTypePanelResize,   kEvTypeTreeDrag_,    kEvTypeTreeDblClick,
    kEvTypeMenuActivation_, kEvTypeScaleRange,  kEvTypeAppString,     kEvTypeUserEvent,    kEvTypeTimeout,
};
constexpr size_t kRemoteEventTypeCount = sizeof kRemoteEventTypes / sizeof kRemoteEventTypes[0];
