// A printer configuration of the test's own: an INI file in a private
// temporary folder, named by ZR_PRINTERS while the kit lives, and a folder
// "pages" beside it for the printers to write to.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/env_overrides.h"

namespace printer_test_kit {
class PrinterSetup {
 public:
  PrinterSetup() : root_(MakeTempFolder()), pages_(root_ + "/pages") {
    std::filesystem::create_directory(pages_);
    env_.Set("ZR_PRINTERS", root_ + "/printers.ini");
  }
  ~PrinterSetup() { std::filesystem::remove_all(root_); }
  PrinterSetup(const PrinterSetup &) = delete;
  PrinterSetup &operator=(const PrinterSetup &) = delete;

  // The configuration file's text; "@PAGES@" stands for the pages folder.
  void Configure(std::string text) {
    for (size_t at; (at = text.find("@PAGES@")) != std::string::npos;) text.replace(at, 7, pages_);
    WriteFile(root_ + "/printers.ini", text);
  }
  const std::string &Root() const { return root_; }
  const std::string &Pages() const { return pages_; }
  std::string Page(const std::string &name) const { return pages_ + "/" + name; }
  // The names in the pages folder, sorted.
  std::vector<std::string> PageFiles() const {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(pages_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string root_;
  std::string pages_;
  EnvOverrides env_;
};
}  // namespace printer_test_kit
