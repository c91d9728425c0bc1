// Literal runs of format strings and time sub-formats.
#pragma once

#include <string>
#include <string_view>

// Scans the literal run that starts at position: up to a '%' that starts a
// code, '%%' standing for one '%' and a final '%' being literal. Returns
// the position after the run; *literal gets the run's text, reduced into
// *buffer when it held a doubled '%%'.
size_t ScanFormatLiteral(std::string_view text, size_t position, std::string *buffer, std::string_view *literal);
