// What the socket's files share: finding a socket from a network
// callback's cookie, reference counting and the background read.
#pragma once

#include "zr/zr_async_socket.h"

// The socket of the cookie with a new reference, or null when it is gone
// or already going (its count reached 0).
ZRAsyncSocket *ZRSocketFromCookie(void *cookie);
int32 ZR_STDCALL ZRSocketAddRef(ZRAsyncSocket *socket);
int32 ZR_STDCALL ZRSocketRelease(ZRAsyncSocket *socket);
int32 ZR_STDCALL ZRSocketRead(ZRAsyncSocket *socket, void *buffer, int32 length, int32 *count);
int32 ZR_STDCALL ZRSocketWrite(ZRAsyncSocket *socket, const void *buffer, int32 length, int32 timeout);
// Asks the network layer for the next data into the socket's buffer.
void ZRSocketStartWaitForData(ZRAsyncSocket *socket);
