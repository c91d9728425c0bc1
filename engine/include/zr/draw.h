// The drawing manager and the image table.
#pragma once

#include "zr/types.h"

typedef int32 ImageID;

MgErr DMgrInit(void);
void DMgrFinish(void);
// Creates the image table with count free entries.
MgErr IInitImages(int32 count);
void IShutdownImages(void);
// Takes a free entry, marks it kind 13 with the value and stores its index
// in *record; 2 when the table is full.
MgErr IReserveEntry(ImageID *record, uintptr_t value);
