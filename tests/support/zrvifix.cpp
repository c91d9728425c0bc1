// zrvifix: writes the named VI fixtures. Built from the fixture tool's
// sources alone, so fixture files can be made without the engine.
//   zrvifix --list          prints the fixture names, one a line
//   zrvifix NAME FILE       writes one fixture to FILE
//   zrvifix --all FOLDER    writes every fixture into FOLDER under its name
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "tests/support/vi_builder_fixtures.h"

namespace {

int Usage() {
  std::cerr << "usage: zrvifix --list | NAME FILE | --all FOLDER\n";
  return 2;
}

bool WriteFile(const std::string &path, const Bytes &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
  out.close();
  if (!out) std::cerr << "zrvifix: cannot write " << path << "\n";
  return bool(out);
}

int WriteOne(const std::string &name, const std::string &path) {
  const std::optional<Bytes> bytes = vifix::Fixture(name);
  if (!bytes) {
    std::cerr << "zrvifix: no fixture named \"" << name << "\" (--list names them)\n";
    return 1;
  }
  return WriteFile(path, *bytes) ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 2 && std::string(argv[1]) == "--list") {
    for (const std::string &name : vifix::FixtureNames()) std::cout << name << "\n";
    return 0;
  }
  if (argc != 3) return Usage();
  const std::string first = argv[1];
  if (first == "--all") {
    for (const std::string &name : vifix::FixtureNames())
      if (WriteOne(name, std::string(argv[2]) + "/" + name) != 0) return 1;
    return 0;
  }
  return WriteOne(first, argv[2]);
}
