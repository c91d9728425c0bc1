// A 'PTH#' resource of path texts, for tests that hand the engine a list of
// paths in its resources: the count big-endian, then each path's flat form
// padded to four bytes.
#pragma once

#include <string>
#include <vector>

#include "fixtures/rsrc_builder.h"

// Each text is parsed as a path; a text that does not parse fails the
// calling test and is left out of the list.
Bytes PathList(const std::vector<std::string> &texts);
