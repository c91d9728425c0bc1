// The control images: the built-in look of every control, named by a
// small control-image index.
//
// Indexes reach three tables made at start-up (the procedural pictures 9
// to 688, the pieces of the panel pixmap 2000 to 2099 and the icon
// families 7000 to 7127) and, for indexes 8000 to 8999, the recorded
// pictures of those ids in the engine's resource chain, loaded the first
// time they are asked for and kept until the panel images are released at
// shutdown.
//
// The word handed out for an index carries the image in its low 16 bits
// and the negated index (after mapping 1..8 to 2000..2007 and 1000..1999
// to 8000..8999) in its high 16 bits, so that words of one control image
// compare equal in their high halves even when the image is a private
// copy (a procedural picture that keeps data of its own hands each caller
// a copy to release with the control).
#include "panel/methods/images/ctrl_image_tables.h"

#include <mutex>

#include "app/startup/fp_images.h"
#include "zr/app.h"
#include "zr/debug.h"
#include "zr/panel_methods.h"

namespace {
constexpr int32 kFirstProcIndex = 9, kFirstPieceIndex = 2000, kFirstFamilyIndex = 7000;
constexpr int32 kFirstResourceIndex = 8000, kResourceImageCount = 1000;
// Message 10 of a procedural picture: does it keep data of its own.
constexpr int32 kProcImageKeepsOwnData = 10;

// The resource chain's control images: 0 not tried, -1 missing.
std::mutex gResourceImagesLock;
ImageID gResourceImages[kResourceImageCount];

ImageID ResourceCtrlImage(int32 slot) {
  const std::lock_guard<std::mutex> hold(gResourceImagesLock);
  ImageID &image = gResourceImages[slot];
  if (image == 0) {
    ImageID loaded = 0;
    const MgErr err = IGet(EngineResChain(), kPictureImage, kFirstResourceIndex + slot, &loaded, 1);
    if (err != kErrNone || !loaded) {
      DPrintf("couldn't get control image %ld (error %ld)", long(kFirstResourceIndex + slot), long(err));
      image = -1;
    } else {
      image = loaded;
    }
  }
  return image > 0 ? image : 0;
}

// Index 0 maps to 0; the rest as the words name them.
int32 MappedCtrlIndex(int32 index) {
  if (index < kFirstProcIndex) return index + kFirstPieceIndex - 1;
  if (index >= 1000 && index <= 1999) return index + kFirstFamilyIndex;
  return index;
}
}  // namespace

ImageID CtrlImageFromIndex(int32 index) {
  if (index == 0) return 0;
  const FPImageTables &tables = FPImages();
  if (index >= kFirstProcIndex && index < kFirstProcIndex + kFPControlPartCount)
    return tables.controlParts[index - kFirstProcIndex];
  if (index >= kFirstPieceIndex && index < kFirstPieceIndex + kFPPieceCount)
    return tables.pieces[index - kFirstPieceIndex];
  if (index >= kFirstFamilyIndex && index < kFirstFamilyIndex + kFPFamilyCount)
    return tables.families[index - kFirstFamilyIndex];
  if (index >= kFirstResourceIndex && index < kFirstResourceIndex + kResourceImageCount)
    return ResourceCtrlImage(index - kFirstResourceIndex);
  DInternalWarn("bad image index %ld", long(index));
  return 0;
}

namespace {
// The word of an index; copied tells whether the image in it is a fresh
// copy that the caller owns.
ImageID CtrlImageWord(int32 index, bool *copied) {
  if (copied) *copied = false;
  if (index == 0) return 0;
  const int32 mapped = MappedCtrlIndex(index);
  ImageID image = CtrlImageFromIndex(mapped);
  if (ProcImageWantsCopy(image, 0)) {
    ImageID copy = 0;
    if (IDuplicateImage(image, &copy) != kErrNone) copy = 0;
    image = copy;
    if (copied) *copied = copy != 0;
  }
  return ImageID((uInt32(-mapped) << 16) | (uInt32(image) & 0xFFFF));
}
}  // namespace

int32 ProcImageWantsCopy(ImageID image, int32 value) {
  if (!image || IGetType(image) != kProcImage) return 0;
  ProcImageParams block{};
  block.unused6 = value;  // the version the answer is asked for
  return IProcImageSend(image, kProcImageKeepsOwnData, &block) == kErrNone && block.answer != 0 ? 1 : 0;
}

ImageID GetCtrlImage(int32 index) { return CtrlImageWord(index, nullptr); }

int32 IsSameCtrlImage(ImageID word, int32 index) {
  bool copied = false;
  const ImageID own = CtrlImageWord(index, &copied);
  if (copied) (void)IRelease(ImageID(uInt32(own) & 0xFFFF));
  return (uInt32(word) >> 16) == (uInt32(own) >> 16) ? 1 : 0;
}

void ReleaseResourceCtrlImages(void) {
  const std::lock_guard<std::mutex> hold(gResourceImagesLock);
  for (ImageID &image : gResourceImages) {
    if (image > 0) (void)IRelease(image);
    image = 0;
  }
}
