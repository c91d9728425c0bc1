// Makes the fuzz targets' scratch folder, writes a file in it, names the
// folder on standard output and aborts, as a target does on a finding. The
// test around it checks that the folder is gone once the output has ended.
#include <cstdio>
#include <cstdlib>

#include "fuzz/support/scratch_folder.h"

int main() {
  const std::string &folder = ScratchFolder();
  if (folder.empty()) return 1;
  FILE *file = std::fopen((folder + "/input").c_str(), "wb");
  if (!file || std::fputs("kept until the end", file) < 0 || std::fclose(file) != 0) return 1;
  std::printf("%s\n", folder.c_str());
  std::fflush(stdout);
  std::abort();
}
