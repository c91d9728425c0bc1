// VI files and applications for the headless runs of the launcher, written
// at test time with the VI builders: a VI that runs and ends (the smallest
// runnable VI with a front panel), a broken one, one that stops with an
// error, libraries and built applications around them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fixtures/rsrc_builder.h"

namespace headless {

// A VI of that name that runs to its end when run.
Bytes RunnableVI(const std::string &name);
// A VI of that name whose code is missing: it cannot run.
Bytes BrokenVI(const std::string &name);
// A VI of that name whose diagram reports error code at a node of its
// diagram through its run procedures, then ends.
Bytes ErrorVI(const std::string &name, int32_t code);
// A library of printing VIs of the names given, each printing "<name>
// ran"; those in topLevel get the directory's top-level flag.
Bytes Library(const std::vector<std::string> &names, const std::vector<std::string> &topLevel);
// A built application: the launcher's bytes with the library appended.
Bytes BuiltApp(const Bytes &launcher, const Bytes &library);

}  // namespace headless
