// Ends a fuzz target whose check of an input failed (a wrong round trip, a
// reader that disagrees with itself): says which check and what it saw on
// standard error and aborts, so libFuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

[[noreturn]] inline void CheckFailed(const char *what, const std::string &detail) {
  std::fprintf(stderr, "==check failed== %s: %s\n", what, detail.c_str());
  std::abort();
}
