// The futex calls the thread layer's own waits are built on: a sleep while
// a word holds a value, and the wake-up of one sleeper on it. Process-private.
#pragma once

#include <cstdint>

namespace platform {
// Sleeps while *word is expected, at most timeoutMs (-1: no limit). Returns
// when woken, at once when the word holds another value, on a signal, or
// at the time-out.
void FutexWait(int32_t *word, int32_t expected, int timeoutMs);
// Wakes one thread sleeping on the word.
void FutexWakeOne(int32_t *word);
}  // namespace platform
