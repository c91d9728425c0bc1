#include "platform/profile.h"

#include <fstream>
#include <strings.h>

namespace platform {
namespace {
std::string Trim(const std::string &text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}
}  // namespace

std::optional<std::string> ProfileGetString(const std::string &file, const std::string &section,
                                            const std::string &key) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    const std::string text = Trim(line);
    if (text.empty() || text[0] == ';') continue;
    if (text.front() == '[') {
      const size_t close = text.find(']');
      inSection = close != std::string::npos && strcasecmp(Trim(text.substr(1, close - 1)).c_str(), section.c_str()) == 0;
      continue;
    }
    if (!inSection) continue;
    const size_t equals = text.find('=');
    if (equals == std::string::npos) continue;
    if (strcasecmp(Trim(text.substr(0, equals)).c_str(), key.c_str()) == 0) return Trim(text.substr(equals + 1));
  }
  return std::nullopt;
}
}  // namespace platform
