// Reading a file into memory whose place makes the system's copy slow.
//
// The system copies a read from its page cache into the caller's memory
// with a string move, and on some processors that move runs about ten
// times slower when the destination lies 1 to 31 bytes past the source
// within a 4 KiB page: the data of a large handle, a few bytes past a page
// boundary, read from the start of a file, is such a destination. A large
// read into it goes through a block of its own placed in step with the
// file's position, and is copied from there by the C library, whose copy
// has no such case.
#pragma once

#include <cstddef>

#include "zr/files.h"

// Reads count bytes at the file's position into buffer, as
// platform::FileRead does (an errno value; *done the bytes read).
[[nodiscard]] int FileReadStaged(File file, void *buffer, size_t count, size_t *done);
