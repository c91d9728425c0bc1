// Reading a file into memory whose place makes the system's copy slow.
//
// The system copies a read from its page cache into the caller's memory
// with a string move, and on some processors that move runs about ten
// times slower when the destination lies 1 to 31 bytes past the source
// within a 4 KiB page. The memory manager places the data of large
// handles where reads from the usual positions are fast, but no place
// suits every position, and other memory (a buffer a few bytes into a
// block of the C library's, a small handle's data) lies anywhere. A large
// read into such a destination goes through a block of its own placed in
// step with the file's position, and is copied from there by the C
// library, whose copy has no such case.
#pragma once

#include <cstddef>

#include "zr/files.h"

// Reads count bytes at the file's position into buffer, as
// platform::FileRead does (an errno value; *done the bytes read).
[[nodiscard]] int FileReadStaged(File file, void *buffer, size_t count, size_t *done);
