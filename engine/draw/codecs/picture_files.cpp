// IGetFile and its readers: see picture_files.h. Every reader checks the
// counts and offsets a file gives against the file's size before it reads
// by them: a clipboard file's entry that is too short for its own header
// or whose data lies outside the file is not taken, and a BMP whose bits
// are shorter than its rows is refused.
#include "draw/codecs/picture_files.h"

#include <cstring>
#include <new>
#include <vector>

#include "draw/codecs/gif_to_mng.h"
#include "draw/codecs/jpeg_codec.h"
#include "draw/codecs/png_chunk_check.h"
#include "draw/images/image_entries.h"
#include "platform/little_endian.h"
#include "platform/metafile.h"
#include "zr/app.h"
#include "zr/debug.h"
#include "zr/errors.h"
#include "zr/events.h"
#include "zr/files.h"
#include "zr/memory.h"

namespace {
// IGetFile takes this code from its BMP and JPEG steps as a request to try the next kind; another
// error ends the import.
constexpr MgErr kNotThisKind = 16;  // the reader does not recognise the file
// Both extents of the frame handed to SetWinMetaFileBits. MM_ANISOTROPIC counts them in hundredths
// of a millimetre, so 3000 is 30 mm.
constexpr int32 kWindowsMetaFrame = 3000;
// The placeable header stands in front of an ordinary Windows metafile, whose own header takes the
// next 18 bytes.
constexpr int32 kPlaceableHeader = 22, kMetaHeader = 18;
// Distance between entries in the two clipboard-file layouts. The fields used here fill the first
// 10 bytes of an old entry and the first 12 of a new one; the rest is skipped.
constexpr int32 kOldClipEntry = 89, kNewClipEntry = 172;
// The Windows clipboard formats CF_METAFILEPICT and CF_ENHMETAFILE.
constexpr uInt32 kClipMetaPict = 3, kClipEnhMeta = 14;
constexpr int32 kMetaPictHeader = 8;
constexpr int32 kBmpFileHeader = 14;
// Sizes of BITMAPCOREHEADER and BITMAPINFOHEADER; GetBitmap tells the two apart by this number
// alone.
constexpr int32 kCoreHeader = 12, kInfoHeader = 40;
constexpr int32 kImportAlertString = 66;
// A length-prefixed string: octal 045 is 37, the number of characters after it. Changing the text
// means changing that byte too.
constexpr uInt8 kImportAlertDefault[] = "\045%Zorrel could not import the picture.";

// An open file closed when it goes out of scope.
class OpenedFile {
 public:
  OpenedFile() = default;
  ~OpenedFile() {
    if (file_) (void)FMClose(file_);
  }
  // A copy would close the same file a second time in its destructor.
  OpenedFile(const OpenedFile &) = delete;
  OpenedFile &operator=(const OpenedFile &) = delete;
  // Meant for one call per object: a second Open would overwrite file_ without closing the first
  // file.
  MgErr Open(Path path) { return FMOpen(&file_, path, kAccessRead, kDenyNone); }
  File get() const { return file_; }
  // The file's size, or -1.
  int32 Size() const {
    int32 eof = -1;
    return FGetEOF(file_, &eof) == kErrNone ? eof : -1;
  }
  // Reads count bytes at offset: 0, or the file's error (4 when it ends first).
  MgErr ReadAt(int32 offset, int32 count, void *to) const {
    if (const MgErr err = FMSeek(file_, offset, kSeekFromStart)) return err;
    int32 actual = 0;
    if (const MgErr err = FMRead(file_, count, &actual, static_cast<UPtr>(to))) return err;
    // A short read that the file layer does not call an error becomes one here, so callers may
    // rely on all count bytes being filled.
    return actual == count ? kErrNone : kErrEOF;
  }

 private:
  File file_ = nullptr;
};

// The file's native text form, for the platform's metafile calls.
bool NativeText(Path path, std::vector<char> *text) {
  // The length is passed along with the zero-filled buffer to bound the conversion; a path that
  // cannot be converted gives false.
  text->assign(1024, 0);
  return FPathToNativeText(path, text->data(), int32(text->size()), 0) == kErrNone;
}

// Takes the bits of a plain Windows metafile, without a placeable or clipboard header in front.
// These bits carry no frame that Windows could use here, so each picture gets the same square one.
// The result is a new metafile that the caller owns.
uintptr_t WindowsBitsToEnhanced(const uInt8 *bits, uInt32 size) {
  const platform::METAFILEPICT frame{platform::MM_ANISOTROPIC, kWindowsMetaFrame, kWindowsMetaFrame, 0};
  return platform::SetWinMetaFileBits(size, bits, 0, &frame);
}

// The file as an enhanced metafile, as a Windows metafile, as a placeable
// metafile or as a clipboard file: the first that reads, or 0.
uintptr_t ReadAnyMetaFile(Path path, const std::vector<char> &text) {
  // The two calls by Windows itself come first. GetMetaFile does not accept a placeable header, so
  // such files reach GetPlaceableMetaFile, and the clipboard form is tried last.
  if (const platform::HENHMETAFILE enhanced = platform::GetEnhMetaFileA(text.data())) return enhanced;
  if (const platform::HMETAFILE windows = platform::GetMetaFileA(text.data())) {
    // The conversion makes a separate metafile, so the Windows one is released whether or not it
    // worked; a failed conversion lets the next reader try.
    const uintptr_t converted = WMFToEMF(windows);
    (void)platform::DeleteMetaFile(windows);
    if (converted) return converted;
  }
  if (const uintptr_t placeable = GetPlaceableMetaFile(path)) return placeable;
  return GetClipMetaFile(path);
}

// The enhanced metafile of one clipboard-file entry (data at offset, length
// bytes, inside the file): 0 when it cannot be read or made.
uintptr_t ConvertClipMetaToEnhMeta(const OpenedFile &file, uInt16 fileId, uInt32 offset, uInt32 length) {
  // Relies on GetClipMetaFile having checked that offset + length lies within the file: that keeps
  // both casts to int32 in range and bounds the allocation.
  std::vector<uInt8> bits;
  try {
    bits.resize(length);
  } catch (...) {
    DPrintf("ConvertClipMetaToEnhMeta: Unable to read clipboard's metafile bits");
    return 0;
  }
  if (file.ReadAt(int32(offset), int32(length), bits.data()) != kErrNone) {
    DPrintf("ConvertClipMetaToEnhMeta: Unable to read clipboard's metafile bits");
    return 0;
  }
  // An old clipboard file holds Windows metafile bits that need converting; the newer ids hold
  // enhanced bits, which are taken as they stand.
  const uintptr_t made = fileId == kClipFileOld ? WindowsBitsToEnhanced(bits.data(), length)
                                                : platform::SetEnhMetaFileBits(length, bits.data());
  if (!made) DPrintf("ConvertClipMetaToEnhMeta: Unable to set clipboard's metafile bits into metafile");
  return made;
}

// Shows string 66 of the application strings (its default when missing).
void ImportAlert() {
  // Room for a length byte and the 255 characters it can count.
  uInt8 text[256] = {};
  (void)GetAppIndString(kImportAlertString, text, kImportAlertDefault);
  WAlert(text);
}

// Logs in each case and shows the alert if asked, then returns err unchanged so that callers can
// end with a single return.
MgErr ImportFailed(MgErr err, int32 showAlert) {
  DPrintf("IGetFile: we could not obtain an image from the file.");
  if (showAlert) ImportAlert();
  return err;
}

// Step 4 of IGetFile: 16 when the file is no JPEG or cannot be decoded.
MgErr ReadJpegFile(Path path, ImageID *out) {
  int32 width = 0, height = 0;
  // A first pass that yields the sizes alone, because the buffer must exist before the pixels are
  // decoded.
  if (!JPEGToZRImageDataPreflight(path, &width, &height)) return kNotThisKind;
  // The product is formed in 64 bits: at the largest sides allowed, 32767 x 32767 x 3 is
  // 3221028867, more than an int32 holds.
  if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF ||
      int64_t(width) * height * 3 > kJPEGMaxImageBytes)
    return kErrArg;
  UPtr pixels = AZNewPtr(size_t(width) * size_t(height) * 3);
  if (!pixels) return kErrMemFull;
  // Stays in force when the decode fails, so a file that merely looked like a JPEG goes on to the
  // GIF and PNG readers. Once pixels exist, the result of IRGBPixelsToPict replaces it.
  MgErr err = kNotThisKind;
  if (JPEGToZRImageData(path, &width, &height, pixels, nullptr, 0, 0))
    err = IRGBPixelsToPict(out, width, height, pixels);
  (void)AZDisposePtr(pixels);
  return err;
}
}  // namespace

uintptr_t GetPlaceableMetaFile(Path path) {
  OpenedFile file;
  if (const MgErr err = file.Open(path)) {
    DPrintf("GetPlaceableMetaFile: FMOpen err=%ld", long(err));
    return 0;
  }
  uInt8 key[4] = {};
  // A wrong key returns without a log line, since this reader is tried on files of other kinds as
  // well.
  if (file.ReadAt(0, 4, key) != kErrNone || platform::LoadLittle32(key) != kPlaceableMetaKey) return 0;
  uInt8 header[kMetaHeader];
  // The header's content is not used; the read proves that at least 18 bytes follow the placeable
  // header, so size below is 18 or more when the file's size can be had.
  if (file.ReadAt(kPlaceableHeader, kMetaHeader, header) != kErrNone) {
    DPrintf("GetPlaceableMetaFile: Unable to read metafile header");
    return 0;
  }
  // A file of 122 bytes leaves 100 bytes of metafile. If Size fails, its -1 becomes a huge size_t
  // in resize, which throws and ends in the catch below.
  const int32 size = file.Size() - kPlaceableHeader;
  std::vector<uInt8> bits;
  try {
    bits.resize(size_t(size));
  } catch (...) {
    DPrintf("GetPlaceableMetaFile: Unable to allocate memory for metafile bits");
    return 0;
  }
  // Starts at byte 22 again, because the bits passed to Windows must include the 18-byte header
  // read above.
  if (file.ReadAt(kPlaceableHeader, size, bits.data()) != kErrNone) {
    DPrintf("GetPlaceableMetaFile: Unable to read metafile bits");
    return 0;
  }
  return WindowsBitsToEnhanced(bits.data(), uInt32(size));
}

uintptr_t GetClipMetaFile(Path path) {
  OpenedFile file;
  if (const MgErr err = file.Open(path)) {
    DPrintf("GetClipMetaFile: FMOpen err=%ld", long(err));
    return 0;
  }
  uInt8 header[4] = {};
  if (file.ReadAt(0, 4, header) != kErrNone) {
    DPrintf("GetClipMetaFile: FMRead returned error");
    return 0;
  }
  // The file opens with two 16-bit little-endian words, the id and the number of entries. The id
  // alone selects the entry size, the field layout and the format looked for.
  const uInt16 id = platform::LoadLittle16(header);
  if (id != kClipFileOld && id != kClipFileNew && id != kClipFileNewer) return 0;
  const int32 count = platform::LoadLittle16(header + 2);
  const int32 entrySize = id == kClipFileOld ? kOldClipEntry : kNewClipEntry;
  const uInt32 wanted = id == kClipFileOld ? kClipMetaPict : kClipEnhMeta;
  const int64_t fileSize = file.Size();
  for (int32 i = 0; i < count; ++i) {
    uInt8 entry[12] = {};
    // Entries follow the 4-byte header: entry 2 starts at 4 + 2 x 89 = 182 in an old file and at 4
    // + 2 x 172 = 348 in a newer one. A count that runs past the end of the file ends the search
    // here.
    if (file.ReadAt(4 + i * entrySize, 12, entry) != kErrNone) {
      DPrintf("read of clipboard header failed");
      return 0;
    }
    uInt32 format = 0, length = 0, offset = 0;
    // The old layout packs a 16-bit format before its two 32-bit fields, hence offsets 2 and 6;
    // the newer one has three 32-bit fields at 0, 4 and 8.
    if (id == kClipFileOld) {
      format = platform::LoadLittle16(entry);
      length = platform::LoadLittle32(entry + 2);
      offset = platform::LoadLittle32(entry + 6);
    } else {
      format = platform::LoadLittle32(entry);
      length = platform::LoadLittle32(entry + 4);
      offset = platform::LoadLittle32(entry + 8);
    }
    if (format != wanted) continue;
    if (id == kClipFileOld) {
      // The bits follow the 8-byte metafile-picture header.
      if (length < uInt32(kMetaPictHeader)) continue;
      // An entry of 108 bytes at 500 becomes 100 bytes at 508. The length test above keeps this
      // subtraction from wrapping.
      offset += kMetaPictHeader;
      length -= kMetaPictHeader;
    }
    // Added in 64 bits, since two 32-bit values from the file could wrap. An unknown file size is
    // -1 and rejects the entry too.
    if (length == 0 || int64_t(offset) + int64_t(length) > fileSize) continue;
    if (const uintptr_t made = ConvertClipMetaToEnhMeta(file, id, offset, length)) return made;
    // The first entry that passes the checks decides: when it cannot be converted, later ones are
    // not tried.
    break;
  }
  DPrintf("Unable to render metafile format from clipboard file");
  return 0;
}

UPtr GetBitmap(Path path, int32 *size) {
  *size = 0;
  OpenedFile file;
  if (const MgErr err = file.Open(path)) {
    DPrintf("GetBitmap: FMOpen err=%ld", long(err));
    return nullptr;
  }
  // Reads the file header plus the first 4 bytes of the info header, which give that header's size
  // and so its kind.
  uInt8 header[kBmpFileHeader + 4] = {};
  if (const MgErr err = file.ReadAt(0, kBmpFileHeader + 4, header)) {
    DPrintf("GetBitmap: FMRead err=%ld when reading file header", long(err));
    return nullptr;
  }
  // The letters B and M. Another start returns null without a log line, and IGetFile goes on to
  // the JPEG reader.
  if (header[0] != 0x42 || header[1] != 0x4D) return nullptr;
  const uInt32 bitsAt = platform::LoadLittle32(header + 10);
  const uInt32 infoSize = platform::LoadLittle32(header + 14);
  if (infoSize != uInt32(kCoreHeader) && infoSize != uInt32(kInfoHeader)) {
    DPrintf("What kind of bitmap is this???");
    return nullptr;
  }
  uInt8 info[kInfoHeader] = {};
  // Reads from byte 14 again because infoSize counts its own 4 bytes.
  if (const MgErr err = file.ReadAt(kBmpFileHeader, int32(infoSize), info)) {
    DPrintf("GetBitmap: FMRead err=%ld when reading header, colors, & bits", long(err));
    return nullptr;
  }
  const bool core = infoSize == uInt32(kCoreHeader);
  // The bit count lies at byte 10 of the core header and at byte 14 of the info header.
  const int32 depth = core ? platform::LoadLittle16(info + 10) : platform::LoadLittle16(info + 14);
  if (depth == 16 || depth == 32) {
    DPrintf("GetBitmap: unsupported depth --> d=%d", int(depth));
    return nullptr;
  }
  // Sized by depth alone; 24-bit pixels have no table. Core tables take 3 bytes a colour and info
  // tables 4, so an 8-bit image has 768 or 1024 bytes of them.
  const int32 colours = depth == 1 ? 2 : depth == 4 ? 16 : depth == 8 ? 256 : 0;
  const int64_t tableBytes = int64_t(colours) * (core ? 3 : 4);
  const int64_t fileSize = file.Size();
  // Takes everything from bitsAt to the end of the file as pixel data. It is negative when the
  // offset lies past the end or the file's size is unknown, and the test below refuses both.
  const int64_t bitBytes = fileSize - int64_t(bitsAt);
  // For an 8-bit info bitmap of 2102 bytes with its bits at 1078, the bits are 1024 bytes and the
  // total is 40 + 1024 + 1024 = 2088.
  const int64_t total = int64_t(infoSize) + tableBytes + (bitBytes > 0 ? bitBytes : 0);
  if (bitsAt < uInt32(kBmpFileHeader) || bitBytes < 0 || total > int64_t(kMaxImageBytes)) {
    DPrintf("GetBitmap: FMRead err=%ld when reading header, colors, & bits", long(kErrEOF));
    return nullptr;
  }
  // Builds a packed DIB: header, colour table and bits in one block without the file header. The
  // caller frees it with AZDisposePtr.
  UPtr dib = AZNewPClr(size_t(total));
  if (!dib) return nullptr;
  MgErr err = file.ReadAt(kBmpFileHeader, int32(infoSize + tableBytes), dib);
  // The bits go straight after the table whatever bitsAt says, so a gap between the two in the
  // file is dropped.
  if (!err && bitBytes > 0) err = file.ReadAt(int32(bitsAt), int32(bitBytes), dib + infoSize + tableBytes);
  if (err) {
    DPrintf("GetBitmap: FMRead err=%ld when reading header, colors, & bits", long(err));
    (void)AZDisposePtr(dib);
    return nullptr;
  }
  *size = int32(total);
  return dib;
}

// On success the image slot holds the object's address and the caller must no longer delete it; on
// failure the object is still the caller's, and IGetFile deletes it.
MgErr IAddMNGImage(MNGImageObj *object, ImageID *out) {
  if (!object) {
    DInternalWarn("please pass in an mngPtr");
    return kErrArg;
  }
  const int32 index = IAllocImageSlot();
  // Index 0 means no slot, which is also why IGetFile can use an id of 0 for no image.
  if (!index) return kErrMemFull;
  ImageEntry *entry = ISlot(index);
  entry->flags = 0;
  entry->kind = kMNGImage;
  entry->words[0] = reinterpret_cast<uintptr_t>(object);
  entry->words[1] = entry->words[2] = entry->words[3] = 0;
  *out = ImageID(index);
  return kErrNone;
}

// Tries the kinds in a fixed order and stops at the first that yields an image. A reader that does
// not know the file leads to the next one, while a file that was recognised but failed ends the
// import. *out is 0 unless an image was made.
MgErr IGetFile(Path path, ImageID *out, int32 showAlert) {
  if (!out) return kErrArg;
  *out = 0;
  if (!path || FExists(path) != 1) return kErrNotFound;
  std::vector<char> text;
  if (!NativeText(path, &text)) return kErrMemFull;

  // Metafiles.
  if (const uintptr_t metafile = ReadAnyMetaFile(path, text)) {
    // On success the metafile belongs to the new image; on failure it is still ours and is deleted
    // here.
    if (const MgErr err = ICreatePCMetaFile(kRootWindow, 0, metafile, out, nullptr)) {
      DPrintf("IGetFile: ICreatePCMetaFile returned err=%ld", long(err));
      (void)platform::DeleteEnhMetaFile(metafile);
      return err;
    }
    return kErrNone;
  }
  // BMP.
  int32 dibSize = 0;
  if (UPtr dib = GetBitmap(path, &dibSize)) {
    // The DIB is scratch memory, released before the result is looked at so that each way out
    // below is covered.
    const MgErr err = DIBToDSIM(out, dib, dibSize);
    (void)AZDisposePtr(dib);
    if (err == kErrNone) return kErrNone;
    if (err != kNotThisKind) return ImportFailed(err, showAlert);
  }
  // JPEG.
  const MgErr jpeg = ReadJpegFile(path, out);
  if (jpeg == kErrNone) return kErrNone;
  if (jpeg != kNotThisKind) return ImportFailed(jpeg, showAlert);
  // GIF.
  MNGImageObj *gif = nullptr;
  const MgErr converted = IGIFFileToMNGImage(path, &gif);
  // Both tests are needed. A failed conversion is not an error of the import: the delete below
  // drops what may have been made, and the file goes on to the PNG and MNG reader.
  if (gif && converted == kErrNone) {
    const MgErr err = IAddMNGImage(gif, out);
    if (err == kErrNone) return kErrNone;
    delete gif;
    return ImportFailed(err, showAlert);
  }
  delete gif;
  // PNG or MNG.
  auto *mng = new (std::nothrow) MNGImageObj;
  if (!mng) return ImportFailed(kErrMemFull, showAlert);
  // The last reader has none after it, so its error is the one reported for a file that no reader
  // could take.
  MgErr err = mng->ReadFile(path);
  if (err == kErrNone) err = IAddMNGImage(mng, out);
  if (err == kErrNone) return kErrNone;
  // Reached when either the read or the registration failed; in both cases no slot holds the
  // object.
  delete mng;
  *out = 0;
  return ImportFailed(err, showAlert);
}
