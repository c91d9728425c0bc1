// Calling the procedure of a procedural picture, for the image manager's
// own senders.
#pragma once

#include "draw/images/image_entries.h"

// Calls the procedure of a procedural picture with the message and block
// and puts its return value in *result: false, calling nothing, for image
// 0 and images that are not procedural. Any other image is validated.
bool ICallProcImage(ImageID image, int32 message, ProcImageParams *block, int32 *result);
