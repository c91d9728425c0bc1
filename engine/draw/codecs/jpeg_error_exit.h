// libjpeg's standard error manager with the engine's two replacements: a
// message goes to the debug log, and a fatal error returns to the caller's
// setjmp point instead of ending the process.
//
// The leap is a longjmp through libjpeg's C frames back to the one frame
// that called setjmp. That frame, and every frame between, holds no C++
// object, so nothing is skipped that a destructor should have run: it
// keeps only plain data and releases what libjpeg made by destroying the
// library's state, which frees every pool of it.
#pragma once

#include <csetjmp>
#include <cstdio>

// jpeglib.h uses FILE without declaring it.
// clang-format off
#include <jpeglib.h>
// clang-format on

namespace jpeg_codec {

struct ErrorExit {
  jpeg_error_mgr manager;  // first, so libjpeg's pointer to it is one to the whole
  std::jmp_buf leap;
};

// Fills the manager and returns it for the library's err field. The
// caller calls setjmp(exit->leap) before any libjpeg call that may fail.
jpeg_error_mgr *InstallErrorExit(ErrorExit *exit);

}  // namespace jpeg_codec
