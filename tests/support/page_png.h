// Page files of the file printers (PNG) read back with libpng, for tests
// that compare printed pages with text pictures.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace page_png {
// A page file as libpng reads it, untransformed.
struct PagePng {
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colourType = -1;
  png_uint_32 xPerMetre = 0, yPerMetre = 0;
  int unit = -1;
  bool hasTitle = false, titleInternational = false;
  std::string title;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, for 8-bit RGB
};

// Reads the file: false when it is no PNG libpng can read.
bool ReadPagePng(const std::string &path, PagePng *out);
}  // namespace page_png
