// Control images: the pictures of decorations and controls, named in a
// stored object by an image tag. Least form: the image of a loaded object
// is its tag, kept as stored, and releasing it frees nothing.
#pragma once

#include "zr/geometry.h"
#include "zr/resources.h"
#include "zr/types.h"

// Resolves *imageTag (read from file, for an object of bounds rect saved
// by engine version) into an image in place: 0.
[[nodiscard]] MgErr LoadCtrlImage(ResRefnum file, int32 *imageTag, const Rect *rect, uInt32 version);
// Releases an image that LoadCtrlImage gave.
void ZRDisposeImage(int32 image);
