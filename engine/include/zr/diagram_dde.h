// The diagram's DDE instance: a second DDE instance, of its own id, that
// passes every transaction to a callback installed by diagram code. It
// runs while a callback is installed.
#pragma once

#include <cstdint>

#include "zr/types.h"

// A transaction callback: type, format, conversation, two string handles,
// data handle and two data words; it answers the transaction's result.
typedef uintptr_t (*DdeTransactionProc)(uInt32 type, uInt32 format, uintptr_t conversation, uintptr_t string1,
                                        uintptr_t string2, uintptr_t data, uintptr_t data1, uintptr_t data2);

// Installs the callback (null removes it): installing starts the diagram
// instance when it does not run, removing stops it. *instance, when
// given, receives the instance's id (0 when it does not run). Always 0.
ZR_EXPORT int32 LinkDdeCallback(DdeTransactionProc callback, uInt32 *instance);
// Stops the diagram instance when it runs; the callback stays installed.
void DiagramDdeStop(void);
// The diagram instance's callback: the transaction, unchanged, to the
// installed callback and its answer; without one, DDE_FACK for advise
// data and 0 for anything else.
uintptr_t DiagramDdeCallback(uInt32 type, uInt32 format, uintptr_t conversation, uintptr_t string1, uintptr_t string2,
                             uintptr_t data, uintptr_t data1, uintptr_t data2);
