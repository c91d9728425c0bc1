// What the image manager's start-up, shutdown and release call of the
// parts that keep state beside the table: the 3-D renderer, the off-screen
// 3-D buffers, cursors, the built-in animations, the shared off-screen
// pixmap, host bitmaps and the metafile bitmap cache. Several are least
// forms (in files named *_least.cpp) until their parts are built.
#pragma once

#include "draw/images/image_entries.h"

// The 3-D part renderer: binds the blending services at start-up; frees
// its context, cache and models at shutdown.
void RMInitBlending(void);
void RMShutdown(void);
// Deletes the off-screen 3-D pixel buffers.
void IFreeMesaBuffer(void);
// Loads the built-in cursors kept for the whole run (arrow, I-beam, the
// north-west/south-east sizing cursor); releases every named cursor.
void IInitBuiltInCursors(void);
void IReleaseNamedCursors(void);
// Releases the two built-in MNG animations.
void IReleaseBuiltInMNGs(void);
// Releases the pixmap shared by off-screen drawing.
void IReleaseOffscreenPixmap(void);

// Icon host bitmaps (kinds 1 to 4): deletes the entry's cached bitmap, if
// any, and lowers the count of live ones.
void IDeleteIconHostBitmap(ImageEntry *entry);
// Counts one icon host bitmap made; the live ones; start-up's reset of the
// count and of the purge's round-robin position (entry 1).
void INoteIconHostBitmap(void);
int32 IIconHostBitmapCount(void);
void IResetIconHostBitmaps(void);

// The cache of metafiles rendered into bitmaps: made empty at start-up,
// freed at shutdown; every rendering of a metafile is discarded when the
// metafile's image is released.
void IInitMetaBitmapCache(void);
void IDisposeMetaBitmapCache(void);
void IFreeMetaBitmapsOf(uintptr_t metafile);
