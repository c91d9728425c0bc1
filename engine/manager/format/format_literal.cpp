// Literal runs of format strings and time sub-formats.
#include "manager/format/format_internal.h"
// Measures the run first and copies only when a '%%' was seen, so *literal views either text or
// *buffer and is valid only while that storage is unchanged.
size_t ScanFormatLiteral(std::string_view text, size_t position, std::string *buffer, std::string_view *literal) {
  const size_t n = text.size();
  const size_t start = position;
  bool doubled = false;
  while (position < n) {
    if (text[position] == '%' && position + 1 < n) {
      if (text[position + 1] != '%') break;
      doubled = true;
      ++position;
    }
    ++position;
  }
  const std::string_view run = text.substr(start, position - start);
  if (!doubled) {
    *literal = run;
    return position;
  }
  buffer->clear();
  for (size_t i = 0; i < run.size(); ++i) {
    *buffer += run[i];
    // Skips the second '%' of a pair, so "5%%" becomes "5%".
    if (run[i] == '%' && i + 1 < run.size() && run[i + 1] == '%') ++i;
  }
  *literal = *buffer;
  return position;
}
