// The stored forms of images in resource files, as the loaders check and
// read them (big-endian numbers throughout), and the operations that the
// loaders share with the cursor, icon and MNG code of the image manager.
#pragma once

#include "draw/images/image_entries.h"
#include "platform/window/cursor.h"

class MNGImageObj;

// Stored data that no image can be made of: too short, or naming rows or
// tables past its end.
constexpr MgErr kErrUnusableImage = 16;

// Who owns the data handle given to CreateImage.
enum : int32 {
  kImageDataCallers = 0,  // the caller's: handed to the table
  kImageDataDetach = 1,   // a resource handle, detached from its file for the table
  kImageDataShared = 2,   // a resource handle that stays its file's
};

// A 32 x 32 icon: 128 bytes a bit of depth.
constexpr int32 kIconBytes = 128;
// The bytes of an icon kind's bits (1 to 4), 0 for other kinds.
int32 IIconByteCount(int32 kind);

// 'bmap': height and width words, then one-bit rows padded to 16 bits.
constexpr int32 kBmapHeightAt = 10, kBmapWidthAt = 12, kBmapRowsAt = 14;
// 'CURS': 32 bytes of image rows, 32 of mask rows, the hot spot {v, h}.
constexpr int32 kCursBytes = 68;

// 'DSIM': a header, then the picture's records.
struct DsimLayout {
  Rect bounds;
  int32 depth;
  int32 toolCount;
  int32 recordsAt;  // 16 (plain) or 18 (extended)
  int32 length;     // bytes of records
};
// False for data shorter than 16 bytes.
bool DsimLayoutOf(const uInt8 *data, int32 size, DsimLayout *out);

// Whether size bytes of stored data hold what the kind's form needs:
// 'ICON' and 'ICN#' halves 128, 'icl4' 512, 'icl8' 1,024, 'CURS' 68, 'DSIM'
// 16; a 'bmap' or 'WDIB' whose header and rows fit. Other kinds' readers
// check their own forms.
bool IStoredFormFits(int32 kind, const uInt8 *data, int32 size);
// Puts a 'WDIB' header into machine order in place, when its size word
// reads 40 big-endian; false (nothing changed) otherwise.
bool WdibToMachineOrder(uInt8 *data, int32 size);

// Cursors. The operating-system cursor of 'CURS' data (0 when it cannot
// be made); loading the built-in cursor of an id (-1 to -8) into its slot:
// its cursor, 0 when it cannot be had.
platform::HCURSOR CURSToHCursor(UHandle data);
platform::HCURSOR ILoadBuiltInCursor(int32 id);
enum : int32 {
  kCursorIdArrow = -1,
  kCursorIdWait = -2,
  kCursorIdSizeNWSE = -3,
  kCursorIdSizeNESW = -4,
  kCursorIdSizeNS = -5,
  kCursorIdSizeWE = -6,
  kCursorIdSizeAll = -7,
  kCursorIdIBeam = -8,
};

// MNG images: an object read from an 'MNGI' resource's bytes (null when
// the stream cannot be read), and the stream written into a new AZ handle.
MNGImageObj *IMakeMNGFromData(UHandle data);
MgErr ISaveMNGToHandle(MNGImageObj *object, UHandle *out);
