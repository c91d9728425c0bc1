// Bringing up the parts of the engine a test needs, once per process.
#pragma once

// The memory zones and the thread layer (what nearly every test needs).
void EnsureManagerCore();
