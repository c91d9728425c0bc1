// The OS query library: five calls that tell VIs where the user's
// documents, application-data and shared folders are and which language
// the system is set to, read from the key store.
//
// All five take a caller's character buffer and a length:
//   *length == 0: *length receives the size of the value in bytes, its
//                 terminating NUL included; the buffer is not touched.
//   *length  > 0: *length is the buffer's capacity. The value is copied
//                 when it fits, with a NUL after it when room is left;
//                 234 when it does not fit, with the buffer untouched.
//                 *length is not changed.
// The result is the key store's result code (0 success, 2 not found, ...);
// a null length, a negative length or a null buffer with a capacity gives
// 87.
#pragma once

#include "zr/types.h"

ZR_EXPORT int32 GetHomePath(char *buffer, int32 *length);       // the user's documents folder
ZR_EXPORT int32 GetSharedFolder(char *buffer, int32 *length);    // the documents folder all users share
ZR_EXPORT int32 GetLocalAppData(char *buffer, int32 *length);    // the user's application-data folder
ZR_EXPORT int32 GetGlobalAppData(char *buffer, int32 *length);   // the application-data folder all users share
// The two-letter code of the user's language ("en"); the size reported for
// length 0 is that of the whole language entry it is cut from.
ZR_EXPORT int32 GetOSLang(char *buffer, int32 *length);
