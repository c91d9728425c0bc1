// The access the process has to the page holding an address, as the
// kernel's map of the process lists it.
#pragma once

// False when no mapping holds the address.
bool PageAccess(const void *address, bool *writable, bool *executable);
