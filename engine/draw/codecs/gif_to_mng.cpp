// The GIF to MNG conversion: see gif_to_mng.h. Frames become MNG objects
// numbered from 1 (frame index + 1): each is defined (DEFI), holds one
// indexed PNG image (IHDR, PLTE, tRNS, IDAT, IEND) and is shown in ranges
// of frames that stay on screen (SHOW), or discarded after its showing
// when its disposal restores the background or the previous picture
// (DISC). A graphic control block starts a frame with its delay (FRAM).
#include "draw/codecs/gif_to_mng.h"

#include <cstring>
#include <new>

#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/errors.h"
#include "zr/files.h"
#include "zr/fonts.h"
#include "zr/images.h"
#include "zr/memory.h"

namespace {
constexpr MgErr kGifMngRefused = 42;
// Written to MHDR as the tick rate, so one tick is a millisecond; BeginFrame's conversion of
// delays depends on it.
constexpr int32 kGifMngTicksPerSecond = 1000;
constexpr uInt32 kGifMngForever = 0x7FFFFFFF;
constexpr int32 kGifMngProfile = 4, kGifMngProfileTransparent = 12;
constexpr uInt8 kGifMngIndexed = 3;
constexpr int32 kGifMngMaxCodeSize = 13;  // code sizes from this up are refused
// A Pascal string: the leading octal 013 is the length, 11 characters. A changed name needs its
// count changed with it.
constexpr uInt8 kTempMNGName[] = "\013TempMNG.mng";

// A GIF table's bits as a PNG bit depth.
int32 GifBitsToPngDepth(int32 bits) {
  // A PNG indexed image may have 1, 2, 4 or 8 bits a pixel, so the sizes between are rounded up: 3
  // becomes 4, and 5 to 7 become 8.
  if (bits <= 1) return 1;
  if (bits == 2) return 2;
  if (bits <= 4) return 4;
  return 8;
}

// Takes apart the sink's packed point: 0x000A0014 gives top 20 and left 10. The unsigned casts
// keep a left of 32,768 or more from turning negative in the shift.
void UnpackGifPoint(int32 point, int32 *top, int32 *left) {
  *top = int32(uInt32(point) & 0xFFFF);
  *left = int32(uInt32(point) >> 16);
}
}  // namespace

GIFToMNG::GIFToMNG(int32 frameCount, bool anyTransparent) : anyTransparent_(anyTransparent), frameCount_(frameCount) {}

// Frees whatever is still owned at any stage of a conversion, a half-decoded frame included. The
// MNG handle is released here only if Take has not handed it over.
GIFToMNG::~GIFToMNG() {
  FreeFrame();
  if (showFirst_) (void)AZDisposePtr(reinterpret_cast<UPtr>(showFirst_));
  if (showLast_) (void)AZDisposePtr(reinterpret_cast<UPtr>(showLast_));
  if (handle_) (void)ZRMNGCleanup(&handle_);
}

// Must succeed before parsing, since EndFrame writes to both arrays unchecked for null. There is
// one slot per counted frame, the worst case being a range for each, and at least one slot for a
// count of 0. If one allocation fails, the destructor frees the other.
bool GIFToMNG::AllocateRanges() {
  const size_t bytes = sizeof(uInt16) * size_t(frameCount_ > 0 ? frameCount_ : 1);
  showFirst_ = reinterpret_cast<uInt16 *>(AZNewPClr(bytes));
  showLast_ = reinterpret_cast<uInt16 *>(AZNewPClr(bytes));
  return showFirst_ && showLast_;
}

// Ownership passes to the caller: with the member null, the destructor leaves the handle alone.
mng_handle GIFToMNG::Take() {
  mng_handle taken = handle_;
  handle_ = nullptr;
  return taken;
}

// May be called at any time, also twice in a row, as every pointer is cleared after its release.
// The decoder writes through a plain pointer to the frame buffer, so the two are dropped together.
void GIFToMNG::FreeFrame() {
  delete decoder_;
  decoder_ = nullptr;
  if (frameBuffer_) (void)AZDisposePtr(frameBuffer_);
  frameBuffer_ = nullptr;
  frameBufferSize_ = 0;
}

// The common way out once the handle exists: it gives up the whole MNG, not just the current
// frame. The library's error number goes to the debug message only; callers get 42 whatever it
// was.
MgErr GIFToMNG::Abort(const char *what, int32 err) {
  DPrintf("GIFToMNG: error #%d calling %s", int(err), what);
  if (handle_) (void)ZRMNGCleanup(&handle_);
  return kGifMngRefused;
}

MgErr GIFToMNG::CheckVersion(const char *version) {
  if (version && (std::strcmp(version, "87a") == 0 || std::strcmp(version, "89a") == 0)) return kErrNone;
  return kGifMngRefused;
}

// Creates the handle that the later calls need and writes the stream's head. MHDR precedes all
// other chunks and already states the frame count and the transparency, which is why both are
// constructor arguments.
MgErr GIFToMNG::LogicalScreen(int32 width, int32 height, bool globalTable, bool, int32 colourResolution,
                              int32 globalBits, int32 backgroundIndex, int32 pixelAspect) {
  if (const MgErr err = ZRMNGInitialize(&handle_, kZRMNGFileIO)) {
    DPrintf("error #%d calling ZRMNGInitialize", int(err));
    return kGifMngRefused;
  }
  if (const mng_retcode err = mng_create(handle_)) {
    DPrintf("error #%d calling mng_create", int(err));
    return Abort("mng_create", err);
  }
  screenWidth_ = width, screenHeight_ = height;
  colourResolution_ = colourResolution, backgroundIndex_ = backgroundIndex, pixelAspect_ = pixelAspect;
  globalBits_ = globalBits;
  // Provisional: GlobalColourTable sets the count to 256 when colours arrive. It stays 0 for a
  // file without a global table.
  globalCount_ = globalTable ? 1 << globalBits : 0;
  const bool animated = frameCount_ != 1;
  if (const mng_retcode err =
          mng_putchunk_mhdr(handle_, mng_uint32(width), mng_uint32(height), kGifMngTicksPerSecond, 0,
                            mng_uint32(frameCount_), 0, anyTransparent_ ? kGifMngProfileTransparent : kGifMngProfile))
    return Abort("mng_putchunk_mhdr", err);
  // Termination action 3 repeats the sequence, here with the largest count as the number of
  // rounds; a single picture gets action 0, which leaves the last frame showing.
  if (const mng_retcode err = mng_putchunk_term(handle_, animated ? 3 : 0, 0, 0, animated ? kGifMngForever : 1))
    return Abort("mng_putchunk_term", err);
  return kErrNone;
}

MgErr GIFToMNG::GlobalColourTable(const uInt8 *rgb, int32 count) {
  if (count == 0) return kErrNone;
  if (!handle_) return kGifMngRefused;
  // At most 256 whole triples are copied, the capacity of globalPalette_. The clearing before the
  // copy makes the entries past a shorter table black.
  const int32 triples = count / 3 < 256 ? count / 3 : 256;
  std::memset(globalPalette_, 0, sizeof globalPalette_);
  std::memcpy(globalPalette_, rgb, size_t(triples) * 3);
  globalCount_ = 256;
  // A background colour is written only when no frame is transparent. The index comes from
  // LogicalScreen, which must have run before; the mask keeps it inside the 256 entries.
  if (!anyTransparent_) {
    const uInt8 *back = globalPalette_[backgroundIndex_ & 0xFF];
    // Multiplying by 257 spreads 8 bits evenly over the 16 that BACK takes: 255 becomes 65,535 and
    // 128 becomes 32,896 (0x8080).
    if (const mng_retcode err = mng_putchunk_back(handle_, mng_uint16(back[0] * 257), mng_uint16(back[1] * 257),
                                                  mng_uint16(back[2] * 257), 1, 0, 0))
      return Abort("mng_putchunk_back", err);
  }
  mng_palette8 palette = {};
  for (int32 i = 0; i < 256; ++i) palette[i] = {globalPalette_[i][0], globalPalette_[i][1], globalPalette_[i][2]};
  if (const mng_retcode err = mng_putchunk_plte(handle_, 256, palette)) return Abort("mng_putchunk_plte", err);
  return kErrNone;
}

MgErr GIFToMNG::GraphicControl(int32 disposal, bool, bool transparent, int32 delay, int32 transparentIndex,
                               int32 frame) {
  disposal_ = disposal;
  // Marks the settings as meant for the coming frame: BeginFrame compares this number with its own
  // id to tell whether a control block came before it.
  lastFrameId_ = frame + 1;
  // -1 stands for no transparent colour; both places that write a tRNS test for it.
  transparentIndex_ = transparent ? transparentIndex : -1;
  delay_ = delay;
  return kErrNone;
}

MgErr GIFToMNG::ImageDescriptor(int32, int32 position, int32 width, int32 height, bool localTable, bool interlaced,
                                bool, int32 localBits, int32 frame) {
  return BeginFrame(position, width, height, localTable, interlaced, localBits, frame);
}

MgErr GIFToMNG::BeginFrame(int32 position, int32 width, int32 height, bool localTable, bool interlaced, int32 localBits,
                           int32 frame) {
  if (!handle_) return kGifMngRefused;
  const int32 id = frame + 1;
  UnpackGifPoint(position, &frameTop_, &frameLeft_);
  frameWidth_ = width, frameHeight_ = height;
  interlaced_ = interlaced;
  // After frame 0 lastFrameId_ is 1. Frame 1 has id 2, so without a control block 1 < 2 holds and
  // the old settings are dropped; with one, GraphicControl has already raised the number to 2 and
  // they are used.
  if (lastFrameId_ < id) {
    // No graphic control block for this frame.
    disposal_ = 0, transparentIndex_ = -1, delay_ = 0;
  } else {
    // Framing mode 4 puts a background layer under the coming pictures, while mode 2 draws over
    // the canvas as it stands. A previous disposal of 3 is tested first and gives 4 whatever this
    // frame's own disposal is; values outside 0 to 3 keep 4 as well.
    uInt8 mode = 4;
    if (previousDisposal_ == 3) {
      mode = 4;
    } else if (disposal_ == 2) {
      mode = 4;
    } else if (disposal_ >= 0 && disposal_ <= 3) {
      mode = 2;
    } else {
      DPrintf("Unknown framing mode in GIF");
    }
    previousDisposal_ = disposal_;
    // GIF delays are hundredths of a second, so a delay of 7 becomes 70 ticks of a millisecond. A
    // single picture stays for ever, and a delay of 0 is raised to one tick.
    uInt32 ticks = frameCount_ == 1 ? kGifMngForever : uInt32(delay_) * 10;
    if (ticks == 0) ticks = 1;
    // The two change codes of 2 make the delay and the timeout the default for what follows, until
    // another FRAM replaces them.
    if (const mng_retcode err =
            mng_putchunk_fram(handle_, MNG_FALSE, mode, 0, nullptr, 2, 2, 0, 0, ticks, 0, 0, 0, 0, 0, 0, 0, nullptr))
      return Abort("mng_putchunk_fram", err);
  }
  if (localTable) {
    frameBits_ = localBits;
  } else {
    // A local count of 0 tells SetTransChunkForMNG to measure the index against the global table.
    // With a local table the count is set later, by LocalColourTable.
    frameBits_ = globalBits_;
    localCount_ = 0;
  }
  // Shows again the earlier frames that are to stay on screen, before the new object is defined.
  // If frames 1 to 3 and 5 to 6 were kept and 4 was discarded, two SHOW chunks go out here, 1-3
  // and 5-6.
  for (int32 r = 0; r < showCount_; ++r)
    if (const mng_retcode err = mng_putchunk_show(handle_, MNG_FALSE, showFirst_[r], showLast_[r], 0))
      return Abort("mng_putchunk_show", err);
  const bool located = frameTop_ != 0 || frameLeft_ != 0;
  const bool clipped = frameWidth_ < screenWidth_ || frameHeight_ < screenHeight_;
  // The clipping box is given by its edges, right and bottom being left plus width and top plus
  // height: a frame at left 10, 20 wide, is clipped to 10 and 30.
  if (const mng_retcode err =
          mng_putchunk_defi(handle_, mng_uint16(id), 0, 1, located, frameLeft_, frameTop_, clipped, frameLeft_,
                            frameLeft_ + frameWidth_, frameTop_, frameTop_ + frameHeight_))
    return Abort("mng_putchunk_defi", err);
  // The same depth goes into IHDR, sizes the frame buffer and sets the decoder's output, so the
  // three must keep using this one member.
  pngBitDepth_ = GifBitsToPngDepth(frameBits_);
  if (const mng_retcode err = mng_putchunk_ihdr(handle_, mng_uint32(frameWidth_), mng_uint32(frameHeight_),
                                                mng_uint8(pngBitDepth_), kGifMngIndexed, 0, 0, 0))
    return Abort("mng_putchunk_ihdr", err);
  // PLTE must follow IHDR and tRNS must follow PLTE. A frame with a local table has no colours yet
  // at this point, so LocalColourTable writes both chunks for it.
  if (!localTable) {
    mng_palette8 palette = {};
    for (int32 i = 0; i < globalCount_; ++i)
      palette[i] = {globalPalette_[i][0], globalPalette_[i][1], globalPalette_[i][2]};
    if (const mng_retcode err = mng_putchunk_plte(handle_, mng_uint32(globalCount_), palette))
      return Abort("mng_putchunk_plte", err);
    if (transparentIndex_ >= 0)
      if (const MgErr err = SetTransChunkForMNG()) return err;
  }
  lastFrameId_ = id;
  // From here until EndFrame the PNG is incomplete; EndStream looks at this flag to finish a frame
  // that the file broke off.
  frameOpen_ = true;
  return kErrNone;
}

MgErr GIFToMNG::LocalColourTable(const uInt8 *rgb, int32 bits, int32) {
  if (!handle_) return kGifMngRefused;
  localCount_ = bits >= 8 ? 256 : 1 << bits;
  std::memcpy(localPalette_, rgb, size_t(localCount_) * 3);
  mng_palette8 palette = {};
  for (int32 i = 0; i < localCount_; ++i) palette[i] = {localPalette_[i][0], localPalette_[i][1], localPalette_[i][2]};
  if (const mng_retcode err = mng_putchunk_plte(handle_, mng_uint32(localCount_), palette))
    DPrintf("GIFToMNG: error #%d calling mng_putchunk_plte", int(err));
  if (transparentIndex_ >= 0) return SetTransChunkForMNG();
  return kErrNone;
}

MgErr GIFToMNG::SetTransChunkForMNG() {
  if (transparentIndex_ < 0 || transparentIndex_ > 255) {
    DPrintf("GIFToMNG::SetTransChunkForMNG frameTransIndex out of range");
    return kErrNone;
  }
  const int32 count = localCount_ ? localCount_ : globalCount_;
  // An index past the frame's table names no colour any pixel can have,
  // and a tRNS longer than the PLTE makes the stream unreadable (the whole
  // file would fail to import): no chunk is written.
  if (transparentIndex_ >= count) {
    DPrintf("GIFToMNG::SetTransChunkForMNG frameTransIndex %d past the frame's %d colours", int(transparentIndex_),
            int(count));
    return kErrNone;
  }
  mng_uint8arr alphas;
  // Every colour is opaque but one. For index 5 in a table of 16 colours the chunk holds 16
  // alphas, the sixth of them 0.
  std::memset(alphas, 255, sizeof alphas);
  alphas[transparentIndex_] = 0;
  mng_uint8arr raw = {};
  if (const mng_retcode err = mng_putchunk_trns(handle_, MNG_FALSE, MNG_FALSE, kGifMngIndexed, mng_uint32(count),
                                                alphas, 0, 0, 0, 0, 0, raw))
    return Abort("mng_putchunk_trns", err);
  return kErrNone;
}

MgErr GIFToMNG::SetCodeSize(int32 codeSize, int32) {
  codeSize_ = codeSize;
  // This limit is looser than the decoder's: a size of 12 passes here and is refused by Setup when
  // the first data sub-block arrives.
  if (codeSize >= kGifMngMaxCodeSize) return kGifMngRefused;
  return kErrNone;
}

MgErr GIFToMNG::ImageDataBlock(const uInt8 *bytes, int32 count, int32 blockNumber) {
  if (!handle_) return kGifMngRefused;
  // The decoder is made at the first sub-block, when the descriptor, the colours and the code size
  // are all known. Later sub-blocks go to the same decoder, which carries codes cut at a block's
  // end over to the next.
  if (blockNumber == 0 || !decoder_) {
    FreeFrame();
    // Sized in 64 bits and refused past the codecs' largest image buffer.
    if (const MgErr err =
            GIFFrameBufferSize(uInt32(frameWidth_), uInt32(frameHeight_), pngBitDepth_, &frameBufferSize_))
      return err;
    // Cleared memory makes pixels that are never decoded index 0. A frame of no area still gets
    // one byte, so that a null pointer means failure only.
    frameBuffer_ = AZNewPClr(frameBufferSize_ ? frameBufferSize_ : 1);
    decoder_ = new (std::nothrow) GIFLZWDecoder;
    if (!frameBuffer_ || !decoder_) return kErrMemFull;
    if (const MgErr err = decoder_->Setup(codeSize_, frameBuffer_, uInt32(frameWidth_), uInt32(frameHeight_),
                                          interlaced_, pngBitDepth_, pngBitDepth_))
      return err;
  }
  return decoder_->Decode(bytes, count);
}

MgErr GIFToMNG::ImageDataEnd(int32 frame) {
  if (!handle_) return kGifMngRefused;
  if (decoder_) decoder_->Finish();
  return EndFrame(frame);
}

// Turns the finished frame buffer into IDAT and IEND, then records what becomes of the object. It
// is reached from ImageDataEnd, PlainText and EndStream, and frees the frame's buffer and decoder.
MgErr GIFToMNG::EndFrame(int32 frame) {
  const auto id = mng_uint16(frame + 1);
  // Cleared before anything can fail, so that EndStream does not try to end the same frame a
  // second time.
  frameOpen_ = false;
  if (!frameBuffer_) {
    // A frame without data sub-blocks: its pixels are index 0.
    if (const MgErr err =
            GIFFrameBufferSize(uInt32(frameWidth_), uInt32(frameHeight_), pngBitDepth_, &frameBufferSize_))
      return err;
    frameBuffer_ = AZNewPClr(frameBufferSize_ ? frameBufferSize_ : 1);
    if (!frameBuffer_) return kErrMemFull;
  }
  UPtr data = nullptr;
  int32 length = 0, capacity = 0;
  if (const MgErr err = mng_zlib_compress_image(handle_, frameBuffer_, frameWidth_, frameHeight_, pngBitDepth_,
                                                kGifMngIndexed, -1, &data, &length, &capacity)) {
    FreeFrame();
    return Abort("mng_zlib_compress_image", err);
  }
  // The result is tested only after the compressed data and the frame have been freed, so both are
  // released on failure too.
  mng_retcode err = mng_putchunk_idat(handle_, mng_uint32(length), data);
  (void)AZDisposePtr(data);
  FreeFrame();
  if (err) return Abort("mng_putchunk_idat", err);
  if ((err = mng_putchunk_iend(handle_)) != 0) return Abort("mng_putchunk_iend", err);
  if (disposal_ == 0 || disposal_ == 1) {
    // Kept frames with consecutive ids share a range. With frames 1 and 2 kept, 3 discarded and 4
    // kept, the ranges are 1-2 and 4-4: discarding sets newRange_, and the next kept frame opens a
    // new range. The bound keeps the writes within the arrays of AllocateRanges.
    if (newRange_ && showCount_ < (frameCount_ > 0 ? frameCount_ : 1)) {
      showFirst_[showCount_++] = id;
      newRange_ = false;
    }
    if (showCount_ > 0) showLast_[showCount_ - 1] = id;
  } else if (disposal_ == 2 || disposal_ == 3) {
    // libmng copies a DISC's ids as 32-bit words (4 bytes for one id) and
    // writes them as 16-bit ones: the array is padded to what it copies.
    mng_uint16 ids[2] = {id, 0};
    if ((err = mng_putchunk_disc(handle_, 1, ids)) != 0) return Abort("mng_putchunk_disc", err);
    newRange_ = true;
  }
  return kErrNone;
}

// Makes an ordinary one-bit frame of a text block: the text is drawn into a pixmap, its bits are
// copied to the frame buffer, and EndFrame compresses them like decoded pixels. The text is set as
// one box in a font of the cell's height; the cell width is not used.
MgErr GIFToMNG::PlainText(int32 gridPosition, int32 gridWidth, int32 gridHeight, int32, int32 cellHeight,
                          int32 foreground, int32 background, UHandle text, int32 size, int32 frame) {
  if (!handle_) return kGifMngRefused;
  const int32 id = frame + 1;
  UnpackGifPoint(gridPosition, &frameTop_, &frameLeft_);
  frameWidth_ = gridWidth, frameHeight_ = gridHeight;
  frameBits_ = 1, pngBitDepth_ = 1;
  FreeFrame();
  // The text's pixmap is the engine's bitmap of a Rect: sides past 32,767
  // cannot be drawn, and its pixel buffer must be one the codecs allow.
  if (gridWidth < 1 || gridHeight < 1 || gridWidth > 0x7FFF || gridHeight > 0x7FFF) return kGifMngRefused;
  if (const MgErr err = GIFFrameBufferSize(uInt32(gridWidth), uInt32(gridHeight), 1, &frameBufferSize_)) return err;

  const Rect box{0, 0, int16(gridHeight), int16(gridWidth)};
  ImageID pixmap = 0;
  if (const MgErr err = ICreatePixmap(0, &box, 1, &pixmap, 0)) return err == kErrNoImageRecord ? kErrMemFull : err;
  const FontIndex font = TModifyFont(-1, nullptr, cellHeight, 0, 0, kFontSetSize);
  ImagePortSave save{};
  IOpen(pixmap, &save);
  // Drawn black on white: the bits then say which pixels are text, and the
  // frame's two-entry palette gives them their colours.
  const Rect drawn = box;
  TBox(&drawn, 0, text && *text ? *text : nullptr, text ? size : 0, font, 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF);
  (void)IClose(pixmap, &save);
  TDisposeFont(font);

  int32 depth = 1, rowBytes = 0, bytes = 0;
  Rect whole{};
  DColor colours[256] = {};
  // The first call passes no buffers and serves to learn the byte count; the second fetches the
  // bits and colours into memory of that size.
  MgErr err = IGetHostBits(pixmap, 0, &depth, &whole, &rowBytes, &bytes, nullptr, nullptr);
  uInt8 *bits = nullptr;
  if (!err) {
    bits = AZNewPClr(size_t(bytes > 0 ? bytes : 1));
    if (!bits) err = kErrMemFull;
  }
  if (!err) err = IGetHostBits(pixmap, 0, &depth, &whole, &rowBytes, &bytes, bits, colours);
  (void)IRelease(pixmap);
  if (!err) {
    frameBuffer_ = AZNewPClr(frameBufferSize_);
    if (!frameBuffer_) err = kErrMemFull;
  }
  if (err) {
    if (bits) (void)AZDisposePtr(bits);
    return err;
  }
  // Text pixels take index 0 (the foreground), the rest index 1: the
  // host bits are complemented when their value 0 is the white one.
  const bool invert = (colours[0] & 0xFFFFFF) != 0;
  // The frame buffer's padded row length; the height is at least 1 here. A grid 20 pixels wide
  // needs 3 bytes a row and gets 4. Host rows may have another length, so only the shorter of the
  // two is copied.
  const uInt32 stride = frameBufferSize_ / uInt32(gridHeight);
  const uInt32 copied = uInt32(rowBytes) < stride ? uInt32(rowBytes) : stride;
  for (int32 y = 0; y < gridHeight; ++y) {
    const uInt8 *from = bits + size_t(y) * size_t(rowBytes);
    uInt8 *to = frameBuffer_ + size_t(y) * stride;
    for (uInt32 i = 0; i < copied; ++i) to[i] = invert ? uInt8(~from[i]) : from[i];
  }
  (void)AZDisposePtr(bits);

  const bool clipped = true;
  if (const mng_retcode e = mng_putchunk_defi(handle_, mng_uint16(id), 0, 1, MNG_TRUE, frameLeft_, frameTop_, clipped,
                                              frameLeft_, frameLeft_ + gridWidth, frameTop_, frameTop_ + gridHeight))
    return Abort("mng_putchunk_defi", e);
  if (const mng_retcode e =
          mng_putchunk_ihdr(handle_, mng_uint32(gridWidth), mng_uint32(gridHeight), 1, kGifMngIndexed, 0, 0, 0))
    return Abort("mng_putchunk_ihdr", e);
  mng_palette8 palette = {};
  // Text colours are looked up in the global palette, and the masks keep the indices within its
  // 256 entries. The order matches the bits prepared above: entry 0 is the text, entry 1 the
  // ground.
  const uInt8 *fore = globalPalette_[foreground & 0xFF], *back = globalPalette_[background & 0xFF];
  palette[0] = {fore[0], fore[1], fore[2]};
  palette[1] = {back[0], back[1], back[2]};
  if (const mng_retcode e = mng_putchunk_plte(handle_, 2, palette)) return Abort("mng_putchunk_plte", e);
  // Lets the next frame see that no control block came for it, as at the end of BeginFrame.
  lastFrameId_ = id;
  return EndFrame(frame);
}

// Closes the chunk list, writes the MNG to a temporary file and reads it back into the same
// handle, which then holds a stream that was read and not one under construction.
MgErr GIFToMNG::EndStream() {
  if (!handle_) return kGifMngRefused;
  // The reader ends a file broken after a complete frame successfully; a
  // frame it had begun is ended with what was decoded of it, so that the
  // stream stays whole.
  if (frameOpen_) {
    if (decoder_) decoder_->Finish();
    if (const MgErr err = EndFrame(lastFrameId_ - 1)) return err;
  }
  if (const mng_retcode err = mng_putchunk_mend(handle_)) return Abort("mng_putchunk_mend", err);
  Path path = nullptr;
  // Without a temporary directory the application's own is tried; failing both, the conversion is
  // given up.
  if (FGetTempDir(&path) != kErrNone || !path) {
    if (path) (void)FDisposePath(path);
    path = FEmptyPath(nullptr);
    if (!path || FAppPath(path) != kErrNone) {
      DPrintf("Couldn't get path for temporary mng file");
      if (path) (void)FDisposePath(path);
      return Abort("FGetTempDir", kErrNotFound);
    }
  }
  if (FAppendName(path, kTempMNGName) != kErrNone) {
    DPrintf("Error creating mng temp file path");
    (void)FDisposePath(path);
    return Abort("FAppendName", kErrArg);
  }
  ZRMNGUserData *user = ZRMNGUser(handle_);
  // The handle's file callbacks find the path here. It is only lent: this method disposes of it,
  // and takes it out of the user data before Abort can clean up the handle.
  user->path = path;
  user->mode = kZRMNGCreateFile;
  if (frameCount_ != lastFrameId_)
    DPrintf("numFrames = %d and numFramesCounted = %d they aren't equal???", int(frameCount_), int(lastFrameId_));
  MgErr result = kErrNone;
  const char *failed = nullptr;
  // The order matters: the chunks are written out, the reset ends the handle's writing state, and
  // only then can it read. The first failure skips the remaining steps.
  if (const mng_retcode err = mng_write(handle_)) {
    result = err, failed = "mng_write";
  } else if (const mng_retcode reset = mng_reset(handle_)) {
    result = reset, failed = "mng_reset";
  } else if (const MgErr read = ZRMNGReadFromFile(path, handle_)) {
    result = read, failed = "mng_read";
  }
  // The stream is read: the path is not needed again (the file stays and
  // is replaced by the next conversion).
  user->path = nullptr;
  (void)FDisposePath(path);
  if (failed) return Abort(failed, result);
  return kErrNone;
}

MgErr IGIFFileToMNGImage(Path path, MNGImageObj **out) {
  *out = nullptr;
  // The file is parsed twice. The first pass only counts frames and looks for transparency,
  // because the MNG header and the range arrays need both before the first frame is converted.
  GIFContext context(path);
  GIFFrameCounter counter;
  if (const MgErr err = context.Parse(counter)) return err;
  GIFToMNG sink(counter.frameCount, counter.anyTransparent);
  if (!sink.AllocateRanges()) return kErrMemFull;
  GIFContext again(path);
  // On an error the sink goes out of scope here and frees the partly built MNG with its buffers.
  if (const MgErr err = again.Parse(sink)) return err;
  auto *object = new (std::nothrow) MNGImageObj;
  if (!object) return kErrMemFull;
  // From here on the handle is no longer the sink's, so each way out below must leave it with an
  // owner.
  mng_handle handle = sink.Take();
  if (!handle) {
    delete object;
    return kGifMngRefused;
  }
  if (const MgErr err = object->Attach(handle)) {
    delete object;  // the object holds the handle once attached
    return err;
  }
  *out = object;
  return kErrNone;
}
