// Building the OS's description of a requested font (font_logical.cpp).
#pragma once

#include "platform/fonts.h"
#include "zr/types.h"

// What a request turns into before the OS font is made.
struct FontRequest {
  platform::LOGFONTA logical;
  int32 style;             // the request's style with what the system font adds
  bool fromSystemMetrics;  // a predefined font of size 0: the OS decides its size and weight
};

// The description of the font named (internal name), of that size, style
// and engine weight, for the context.
FontRequest FontBuildRequest(uintptr_t dc, ConstPStr name, int32 size, int32 style, int32 weight);
