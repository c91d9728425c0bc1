// Reading one text value of the key store under the library's size
// protocol (see hostprobe.h).
#pragma once

#include <string>

#include "platform/registry/registry.h"
#include "zr/types.h"

// Whether buffer and length are arguments the size protocol can serve.
bool ValidSizeArguments(const char *buffer, const int32 *length);

// The value under the size protocol. The key is opened for reading and
// closed again before the call returns.
int32 QueryValueText(platform::RegKey root, const char *subKey, const char *valueName, char *buffer,
                     int32 *length);

// The whole value, as many bytes as the store reports, into text.
int32 ReadValueText(platform::RegKey root, const char *subKey, const char *valueName, std::string *text);
