// Bringing up the parts of the engine a test needs, once per process.
#pragma once

// The memory zones and the thread layer (what nearly every test needs).
void EnsureManagerCore();
// The core, the tests' pinned font set and the font manager, which text
// measuring needs.
void EnsureFontManager();
