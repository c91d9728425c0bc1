// The page files of a printer's folder: a sheet written as a PNG file of
// its own, and the job numbers the folder already shows.
#include <dirent.h>
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csetjmp>
#include <cstring>

#include "platform/gdi/printer/printer_internal.h"

namespace platform::gdi_detail {
namespace printer_page_file {
// Where libpng's bytes go, and the errno value of a write that failed.
struct Sink {
  int fd;
  int error;
};

void WriteBytes(png_structp png, png_bytep data, png_size_t length) {
  auto *sink = static_cast<Sink *>(png_get_io_ptr(png));
  while (length > 0) {
    const ssize_t n = write(sink->fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      sink->error = n < 0 ? errno : EIO;
      png_error(png, "page file write");
    }
    data += n;
    length -= size_t(n);
  }
}
void FlushNothing(png_structp) {}
// libpng's warnings say nothing the page needs.
void IgnoreWarning(png_structp, png_const_charp) {}

// Dots per inch as dots per metre, rounded to the nearest.
png_uint_32 DotsPerMetre(int dpi) { return png_uint_32((int64_t(dpi) * 20000 + 254) / 508); }

// The libpng calls, in a function of their own that holds no object with a
// destructor: libpng reports errors by a long jump back into it. The
// sheet's pixels (bytes B, G, R and an unused one) are written as RGB.
int Encode(Sink *sink, const Surface &sheet, int dpi, const char *title) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, IgnoreWarning);
  if (!png) return ENOMEM;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return ENOMEM;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return sink->error ? sink->error : EIO;
  }
  png_set_write_fn(png, sink, WriteBytes, FlushNothing);
  png_set_IHDR(png, info, png_uint_32(sheet.width), png_uint_32(sheet.height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_pHYs(png, info, DotsPerMetre(dpi), DotsPerMetre(dpi), PNG_RESOLUTION_METER);
  png_text text{};
  if (*title) {
    text.compression = PNG_ITXT_COMPRESSION_NONE;
    text.key = const_cast<char *>("Title");
    text.text = const_cast<char *>(title);
    png_set_text(png, info, &text, 1);
  }
  png_write_info(png, info);
  png_set_bgr(png);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (int y = 0; y < sheet.height; ++y)
    png_write_row(png, reinterpret_cast<png_const_bytep>(sheet.pixels + ptrdiff_t(y) * sheet.stride));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return 0;
}

// The job number of a page file's name, 0 for other names.
uint32_t JobOfName(const char *name) {
  const char *end = name + std::strlen(name);
  if (std::strncmp(name, "job", 3) != 0) return 0;
  uint32_t job = 0, page = 0;
  const auto [jobEnd, jobError] = std::from_chars(name + 3, end, job);
  if (jobError != std::errc() || std::strncmp(jobEnd, "-page", 5) != 0) return 0;
  const auto [pageEnd, pageError] = std::from_chars(jobEnd + 5, end, page);
  if (pageError != std::errc() || std::strcmp(pageEnd, ".png") != 0) return 0;
  return job;
}
}  // namespace printer_page_file

std::string PageFileName(uint32_t job, int page) {
  return "job" + std::to_string(job) + "-page" + std::to_string(page) + ".png";
}

int WritePageFile(int folder, uint32_t job, int page, const Surface &sheet, int dpi, const std::string &title) {
  const std::string name = PageFileName(job, page);
  // O_EXCL also refuses a symbolic link at the name, dangling or not.
  const int fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  printer_page_file::Sink sink{fd, 0};
  int error = printer_page_file::Encode(&sink, sheet, dpi, title.c_str());
  if (close(fd) != 0 && !error) error = errno;
  if (error) (void)unlinkat(folder, name.c_str(), 0);
  return error;
}

bool HighestJobInFolder(int folder, uint32_t *highest) {
  // The listing takes a descriptor of its own, and closes it.
  const int listed = fcntl(folder, F_DUPFD_CLOEXEC, 0);
  if (listed < 0) return false;
  DIR *dir = fdopendir(listed);
  if (!dir) {
    close(listed);
    return false;
  }
  rewinddir(dir);
  *highest = 0;
  errno = 0;
  while (const dirent *entry = readdir(dir)) *highest = std::max(*highest, printer_page_file::JobOfName(entry->d_name));
  const bool read = errno == 0;
  closedir(dir);
  return read;
}
}  // namespace platform::gdi_detail
