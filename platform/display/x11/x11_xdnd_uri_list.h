// The file names of a text/uri-list that another X client drags in.
//
// One URI a line (CR LF, or LF alone), lines starting with '#' are
// comments. Only local files are taken: the scheme "file" (in any case),
// then "//" with an empty host or "localhost" before the path, or the path
// straight away ("file:/a"). Percent escapes are decoded; an escape that is
// not two hex digits, a NUL (escaped or not), a query or a fragment, or any other
// host or scheme leaves the URI out. Names stay UTF-8.
#pragma once

#include <string>
#include <vector>

namespace platform::x11 {
std::vector<std::string> FilePathsOfUriList(const std::string &list);
}  // namespace platform::x11
