// What the metafile playback tests share: playing bytes into a rectangle
// of a canvas, and the colours of their pictures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/metafile.h"
#include "tests/platform/gdi/gdi_test_kit.h"
#include "tests/support/text_picture.h"

namespace metafile_play_kit {
// Pixels 0x00RRGGBB and the COLORREFs (0x00BBGGRR) that draw them.
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;
constexpr uint32_t kRedRef = 0x0000FF, kGreenRef = 0x00FF00, kBlueRef = 0xFF0000;
inline const text_picture::Legend kInk{{'.', kWhite}, {'#', kBlack}, {'r', kRed}, {'g', kGreen}, {'b', kBlue}};

// Makes a metafile of the bytes (it must take them), plays it into the
// rect and deletes it; the playback's answer.
inline bool PlayBytes(const std::vector<uint8_t> &bytes, platform::HDC dc, platform::RECT rect) {
  const platform::HENHMETAFILE metafile = platform::SetEnhMetaFileBits(uint32_t(bytes.size()), bytes.data());
  EXPECT_NE(metafile, 0u) << "the bytes make no metafile";
  if (!metafile) return false;
  const bool played = platform::PlayEnhMetaFile(dc, metafile, &rect);
  EXPECT_TRUE(platform::DeleteEnhMetaFile(metafile));
  return played;
}

inline ::testing::AssertionResult Shows(const char *name, const gdi_test_kit::Canvas &canvas, const char *picture) {
  const std::vector<uint32_t> pixels = canvas.Pixels();
  return text_picture::MatchesPicture(name, pixels.data(), canvas.width(), canvas.height(), canvas.width(), kInk,
                                      picture);
}
}  // namespace metafile_play_kit
