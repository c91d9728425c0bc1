// What the metafile tests share: recording contexts on the default
// screen, the records of a metafile read straight from its bytes as
// 32-bit words, the words of fields that are not whole numbers, and a
// private folder for metafile files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/metafile.h"
#include "tests/platform/gdi/gdi_test_kit.h"

namespace metafile_test_kit {
using Words = std::vector<uint32_t>;

inline uint32_t WordAt(const uint8_t *p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The words of each record, walked by the size at its second word; a
// record that runs past the bytes ends the walk with a failure.
inline std::vector<Words> RecordsOf(const std::vector<uint8_t> &bytes) {
  std::vector<Words> records;
  for (size_t at = 0; at + 8 <= bytes.size();) {
    const uint32_t size = WordAt(bytes.data() + at + 4);
    if (size < 8 || size % 4 || size > bytes.size() - at) {
      ADD_FAILURE() << "a record of " << size << " bytes at " << at;
      break;
    }
    Words words;
    for (uint32_t i = 0; i < size; i += 4) words.push_back(WordAt(bytes.data() + at + i));
    records.push_back(std::move(words));
    at += size;
  }
  return records;
}

inline std::vector<uint8_t> BitsOf(platform::HENHMETAFILE metafile) {
  std::vector<uint8_t> bytes(platform::GetEnhMetaFileBits(metafile, 0, nullptr));
  EXPECT_EQ(platform::GetEnhMetaFileBits(metafile, uint32_t(bytes.size()), bytes.data()), bytes.size());
  return bytes;
}

// The word of a 32-bit float, and of two 16-bit numbers (the first low).
inline uint32_t FloatWord(float v) {
  uint32_t w;
  std::memcpy(&w, &v, sizeof w);
  return w;
}
inline uint32_t Pair16(int low, int high) { return uint32_t(uint16_t(low)) | uint32_t(uint16_t(high)) << 16; }
inline uint32_t Word(int v) { return uint32_t(v); }

// The records of the default screen (1024 x 768, 96 dots an inch) unless a
// test declares other monitors.
class MetafileTest : public gdi_test_kit::GdiTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::SetMonitors(nullptr, 0));
    GdiTest::SetUp();
  }
};

// A recording context in memory. Close() ends it and answers the
// metafile's bytes; the metafile is deleted.
class Recording {
 public:
  explicit Recording(const char *description = nullptr, const platform::RECT *frame = nullptr)
      : dc_(platform::CreateEnhMetaFileA(0, nullptr, frame, description)) {
    EXPECT_NE(dc_, 0u);
  }
  ~Recording() {
    if (dc_) platform::DeleteDC(dc_);
  }
  Recording(const Recording &) = delete;
  Recording &operator=(const Recording &) = delete;

  platform::HDC dc() const { return dc_; }
  std::vector<uint8_t> Close() {
    const platform::HENHMETAFILE metafile = platform::CloseEnhMetaFile(dc_);
    dc_ = 0;
    EXPECT_NE(metafile, 0u);
    std::vector<uint8_t> bytes = BitsOf(metafile);
    EXPECT_TRUE(platform::DeleteEnhMetaFile(metafile));
    return bytes;
  }

 private:
  platform::HDC dc_;
};

// A folder of the test's own (mode 0700), removed with what it holds.
class TempFolder {
 public:
  TempFolder() {
    const char *base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zr_metafile_XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
    EXPECT_FALSE(path_.empty());
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder &) = delete;
  TempFolder &operator=(const TempFolder &) = delete;
  std::string File(const char *name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};
}  // namespace metafile_test_kit
