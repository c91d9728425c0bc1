/*
 * Drives libjpeg directly to make and decode test streams, and runs the engine's reader into
 * buffers whose spare space shows stray writes. The functions that call libjpeg hold only plain
 * data, because its errors leave them by longjmp; their wrappers own the vectors and turn a
 * failure into an empty stream or a false ok. Engine reads go through the preflight first, since
 * its size decides how large the buffers are. The test class prepares the manager core, code page,
 * volume table and folder that paths and files depend on.
 */
#include "tests/draw/jpeg_fixture.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/locale/codepage.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_setup.h"

// jpeglib.h uses FILE without declaring it.
// clang-format off
#include <jpeglib.h>
// clang-format on

namespace jpeg_fixture {
namespace {

// The oracle's own error exit: back to the setjmp of the frame that runs
// libjpeg, which holds no C++ object.
struct OracleError {
  // Must stay the first member: libjpeg hands back a pointer to it, and OracleLeave casts that
  // pointer to the whole OracleError.
  jpeg_error_mgr manager;
  std::jmp_buf leap;
};
// libjpeg requires that error_exit does not return, so control jumps back to the setjmp of the
// running frame.
[[noreturn]] void OracleLeave(j_common_ptr info) { std::longjmp(reinterpret_cast<OracleError *>(info->err)->leap, 1); }
// Keeps libjpeg's warnings about damaged streams out of the test output.
void OracleQuiet(j_common_ptr) {}

bool EncodeFrame(const uint8_t *rgb, int width, int height, const EncodeOptions *options, unsigned char **out,
                 unsigned long *size) {
  jpeg_compress_struct info = {};
  OracleError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = OracleLeave;
  error.manager.output_message = OracleQuiet;
  // Set before the compressor is created, since creation can already raise an error. The zeroed
  // struct makes destroying it harmless even then.
  if (setjmp(error.leap)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, out, size);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = options->grey ? 1 : options->cmyk ? 4 : 3;
  info.in_color_space = options->grey ? JCS_GRAYSCALE : options->cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&info);
  // Comes after jpeg_set_defaults, which chooses the sampling factors and would overwrite these.
  for (int c = 0; options->fullChroma && c < info.num_components; ++c)
    info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
  jpeg_set_quality(&info, options->quality, TRUE);
  if (options->progressive) jpeg_simple_progression(&info);
  info.arith_code = options->arithmetic ? TRUE : FALSE;
  jpeg_start_compress(&info, TRUE);
  // Holds 4096 pixels of up to four bytes; OracleEncode refuses wider images. A plain array is
  // used because longjmp would skip a vector's destructor.
  unsigned char row[4 * 4096];
  while (info.next_scanline < info.image_height) {
    // The source has three bytes per pixel in every mode, even when a grey row is written with
    // one.
    const uint8_t *source = rgb + size_t(width) * 3 * info.next_scanline;
    for (int x = 0; x < width; ++x) {
      if (options->grey) {
        row[x] = source[3 * x];
      } else if (options->cmyk) {
        std::memcpy(row + 4 * x, source + 3 * x, 3);
        row[4 * x + 3] = 0;
      } else {
        std::memcpy(row + 3 * x, source + 3 * x, 3);
      }
    }
    JSAMPROW rows[1] = {row};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

bool DecodeFrame(const uint8_t *stream, size_t size, bool quantise, Decoded *decoded) {
  jpeg_decompress_struct info = {};
  OracleError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = OracleLeave;
  error.manager.output_message = OracleQuiet;
  if (setjmp(error.leap)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, stream, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  // Set after the header is read, because jpeg_read_header fills in the default output settings.
  info.out_color_space = JCS_RGB;
  info.quantize_colors = quantise ? TRUE : FALSE;
  jpeg_start_decompress(&info);
  decoded->width = int(info.output_width);
  decoded->height = int(info.output_height);
  // Valid only after jpeg_start_decompress: output_components is 1 for quantised index rows and 3
  // for R, G, B.
  const size_t rowBytes = size_t(info.output_width) * size_t(info.output_components);
  decoded->rows.resize(rowBytes * info.output_height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {decoded->rows.data() + rowBytes * info.output_scanline};
    jpeg_read_scanlines(&info, rows, 1);
  }
  // The colour map belongs to the decompressor, so it is copied before the finish and destroy
  // calls. Red 0x12, green 0x34 and blue 0x56 become 0x00123456.
  for (int i = 0; quantise && i < info.actual_number_of_colors; ++i)
    decoded->colours.push_back(DColor(info.colormap[0][i]) << 16 | DColor(info.colormap[1][i]) << 8 |
                               info.colormap[2][i]);
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

Bytes OracleEncode(const Bytes &rgb, int width, int height, const EncodeOptions &options) {
  unsigned char *out = nullptr;
  unsigned long size = 0;
  // A width over 4096 skips the encoder, leaving out null and the stream empty. Otherwise
  // jpeg_mem_dest allocates the buffer with malloc, and the caller has to free it once it is
  // copied.
  const bool ok = width <= 4096 && EncodeFrame(rgb.data(), width, height, &options, &out, &size);
  Bytes stream;
  if (ok) stream.assign(out, out + size);
  std::free(out);
  return stream;
}

Decoded OracleDecode(const Bytes &stream, bool quantise) {
  Decoded decoded;
  decoded.ok = DecodeFrame(stream.data(), stream.size(), quantise, &decoded);
  return decoded;
}

OwnedPath::OwnedPath(const std::string &text) {
  EXPECT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()), &path_), kErrNone) << text;
}

EngineRead ReadWithEngine(Path path, bool eightBit, bool padRows) {
  EngineRead read;
  if (!JPEGToZRImageDataPreflight(path, &read.width, &read.height)) return read;
  // A width of 17 gives 17 bytes a row in eight-bit mode, 18 with padRows, and 51 in 24-bit mode,
  // where padRows changes nothing.
  read.stride = eightBit ? size_t(read.width) + (padRows ? read.width & 1 : 0) : size_t(read.width) * 3;
  // The spare row and the 16 spare colours keep their fill value unless the engine writes past its
  // output.
  read.pixels.assign(read.stride * size_t(read.height + 1), kUntouched);
  read.colours.assign(256 + 16, kUntouchedColour);
  read.result =
      JPEGToZRImageData(path, &read.width, &read.height, read.pixels.data(), read.colours.data(), padRows, eightBit);
  return read;
}

void JPEGTest::SetUp() {
  EnsureManagerCore();
  ASSERT_TRUE(platform::CodePageSelect("CP1252"));
  FResetVolumeTable();
  folder_ = MakeTempFolder();
  ASSERT_FALSE(folder_.empty());
}

void JPEGTest::TearDown() { FResetVolumeTable(); }

void JPEGTest::WriteBytes(const std::string &file, const Bytes &bytes) {
  // Opening truncates, so a shorter stream written to a reused name leaves no tail of the longer
  // one.
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes JPEGTest::ReadBytes(const std::string &file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool JPEGTest::Exists(const std::string &file) { return std::filesystem::exists(file); }

}  // namespace jpeg_fixture
