// Dynamic data exchange instances of the engine's own processes. An
// instance is registered with a callback and filter flags and gets an id
// of its own (never 0); the transactions that peers send over the
// hand-over channel (platform/process/instance_channel.h) reach it through
// DdeDeliver. Only processes of this platform are peers: there is no
// exchange with other programs. The type and flag numbers are those that
// callbacks of outside code compare against.
#pragma once

#include <cstdint>

namespace platform {
using HCONV = uintptr_t;
using HSZ = uintptr_t;
using HDDEDATA = uintptr_t;
using DdeCallback = HDDEDATA (*)(uint32_t type, uint32_t format, HCONV conversation, HSZ string1, HSZ string2,
                                 HDDEDATA data, uintptr_t data1, uintptr_t data2);

// Transaction types.
constexpr uint32_t XTYP_ADVDATA = 0x4010;
constexpr uint32_t XTYP_ADVREQ = 0x2022;
constexpr uint32_t XTYP_ADVSTART = 0x1030;
constexpr uint32_t XTYP_ADVSTOP = 0x8040;
constexpr uint32_t XTYP_EXECUTE = 0x4050;
constexpr uint32_t XTYP_CONNECT = 0x1062;
constexpr uint32_t XTYP_POKE = 0x4090;
constexpr uint32_t XTYP_REGISTER = 0x80A2;
constexpr uint32_t XTYP_REQUEST = 0x20B0;
constexpr uint32_t XTYP_UNREGISTER = 0x80D2;

// Answers of flag transactions.
constexpr HDDEDATA DDE_FACK = 0x8000;
constexpr HDDEDATA DDE_FNOTPROCESSED = 0;

// Filter flags of an instance: transactions it is not handed.
constexpr uint32_t CBF_FAIL_ADVISES = 0x4000;   // advise start and stop, answered 0
constexpr uint32_t CBF_FAIL_EXECUTES = 0x8000;  // executes, answered DDE_FNOTPROCESSED
constexpr uint32_t CBF_SKIP_REGISTRATIONS = 0x80000;
constexpr uint32_t CBF_SKIP_UNREGISTRATIONS = 0x100000;

// Results of DdeInitialize.
constexpr uint32_t DMLERR_NO_ERROR = 0;
constexpr uint32_t DMLERR_INVALIDPARAMETER = 0x4006;

// Registers an instance; *instance receives its id (0 on failure).
uint32_t DdeInitialize(uint32_t *instance, DdeCallback callback, uint32_t flags);
// Removes the instance; false when no instance has the id.
bool DdeUninitialize(uint32_t instance);
// Hands a transaction to the instance's callback unless its flags filter
// it out, and answers the callback's result; 0 for an unknown instance or
// a filtered transaction.
HDDEDATA DdeDeliver(uint32_t instance, uint32_t type, uint32_t format, HCONV conversation, HSZ string1, HSZ string2,
                    HDDEDATA data, uintptr_t data1, uintptr_t data2);
}  // namespace platform
