// A PostScript printer page: its text goes into the page file of the
// printer image (the port record's spool file), a page at a time.
//
// A page starts with a header, the page matrix and the prolog of
// procedures the drawing operations call; drawing appends to it; at the
// end "restore" and "end" close it and the whole file is delivered: to the
// print-to-file file (with "showpage"), or to the printer through the
// driver's pass-through escape in chunks of at most 32,000 bytes, each
// preceded by its 16-bit length. A metafile played straight into the
// printer mid-page delivers the page so far and starts a fresh prolog, so
// the order of the page is kept.
//
// A write to the page file that fails sets print error 35 and spoils the
// page: nothing more is written and the page is not delivered, so a full
// disk never gives a truncated page reported as printed.
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "draw/draw_services.h"
#include "draw/images/image_entries.h"
#include "draw/postscript/postscript_internal.h"
#include "editor/print_state.h"
#include "editor/printer_port_record.h"
#include "platform/printer.h"
#include "zr/debug.h"
#include "zr/draw_port.h"
#include "zr/geometry.h"
#include "zr/pens.h"
#include "zr/printf.h"
#include "zr/window_port.h"

namespace {
constexpr int32 kDeliveryBlock = 32000;
constexpr int32 kPassThrough = 19;
constexpr int32 kFileError = 35;
constexpr int32 kPrinterError = 31;

bool gPageSpoilt = false;
// Between a page's start and its end; text outside a page (a pen reset
// after the page was delivered, say) has no page to go to and is dropped,
// so nothing is ever written to a page file the print module has closed.
bool gPageOpen = false;

struct SectionScale {
  bool active = false;
  float scale = 1, tx = 0, ty = 0;
  WClipState savedClip{};
};
SectionScale gSection;

struct SavedResolution {
  WClipState clip{};
  Rect psClip{}, clipRect{};
  SavedPen pen{};
};
// One entry for each resolution change in force, the innermost last, so
// changes can nest.
std::vector<SavedResolution> gSavedResolutions;

UHandle PortRecordOf(ImageID image) { return IHandleWord(IValidEntry(image), 0); }
File PageFileOf(ImageID image) { return PrinterPortOf(PortRecordOf(image))->value; }

void SetPrintError(int32 error) { ThePrintState().printError = error; }

// Page text waits in memory and goes to the page file in blocks, so a
// drawing call costs no system call; the file it belongs to goes with it.
std::string gPending;
File gPendingFile = 0;

void FlushPending(void) {
  if (gPending.empty()) return;
  if (!gPageSpoilt) {
    int32 written = 0;
    const MgErr err = FMWrite(gPendingFile, int32(gPending.size()), &written, gPending.data());
    if (err != kErrNone || written != int32(gPending.size())) {
      DPrintf("PSWrite: FMWrite err=%ld", long(err));
      SetPrintError(kFileError);
      gPageSpoilt = true;
    }
  }
  gPending.clear();
}

void WriteBytes(const char *text, int32 length) {
  DrawFuncTable *table = DCurrentDrawFuncTable();
  if (gPageSpoilt || !gPageOpen || !table || !table->drawable || length <= 0) return;
  const File file = PageFileOf(table->drawable);
  if (file != gPendingFile) {
    FlushPending();
    gPendingFile = file;
  }
  gPending.append(text, size_t(length));
  if (gPending.size() >= size_t(kDeliveryBlock)) FlushPending();
}

// The page rectangle of the print set-up record.
Rect SetupPage(const PrintSetupRecord &setup) { return setup.page; }

// The part of a page start shared by a new page and a continued one; a
// continued page is still open at the printer, so only a new one starts
// the printer's page.
void StartPage(ImageID image, bool newPage) {
  const File pageFile = PageFileOf(image);
  if (gPendingFile == pageFile) gPending.clear();
  int32 size = 0;
  if (FGetEOF(pageFile, &size) != kErrNone) {
    DPrintf("PSFlushFileToPrinter: FGetEOF error");
    SetPrintError(kFileError);
    gPageSpoilt = true;
    return;
  }
  if (size > 0 && FSetEOF(pageFile, 0) != kErrNone) {
    DPrintf("PSFlushFileToPrinter: FGetEOF error");
    SetPrintError(kFileError);
    gPageSpoilt = true;
    return;
  }
  PSClearFontCache();
  const PrintState &state = ThePrintState();
  if (newPage && !state.printToFile && state.printDC) {
    if (platform::StartPage(platform::HDC(state.printDC)) < 1) SetPrintError(kPrinterError);
  }
  const PrintSetupRecord setup = PrinterPortSetup(PortRecordOf(image));
  PSWriteF("%%!PS-Adobe-3.0%s/mydict 250 dict def mydict begin%s", kPSLineEnd, kPSLineEnd);
  PSWriteF("save%s", kPSLineEnd);
  if (state.printToFile) {
    const Rect page = SetupPage(setup);
    if (page.right < page.bottom)
      PSWriteF("[1 0 0 -1 %ld %ld] concat%s", long(int32(setup.marginLeft * 72)),
               long(int32(setup.marginTop * 72 + page.bottom)), kPSLineEnd);
    else
      PSWriteF("[0 1 1 0 %ld %ld] concat%s", long(int32(setup.marginTop * 72)), long(int32(setup.marginLeft * 72)),
               kPSLineEnd);
  } else {
    PSWriteF("%.;[%.2{fS}f 0 0 %.2{fS}f 0 0] concat%s", &setup.scale, &setup.scale, kPSLineEnd);
  }
  PSWritePrologLines();
}

void WriteSectionScaleLine(void) {
  PSWriteF("%.;gsave %.1{fS}f %.1{fS}f translate %.4{fS}f %.4{fS}f scale  %% scale this section%s", &gSection.tx,
           &gSection.ty, &gSection.scale, &gSection.scale, kPSLineEnd);
}

// Appends the page file to the print-to-file file in blocks.
void DeliverToFile(File pageFile, File target) {
  if (FFlush(pageFile) != kErrNone || FMSeek(pageFile, 0, 0) != kErrNone) {
    DPrintf("PSFlushFileToPrinter: FGetEOF &/or FMSeek error");
    SetPrintError(kFileError);
    return;
  }
  static char block[kDeliveryBlock];
  for (;;) {
    int32 got = 0;
    const MgErr err = FMRead(pageFile, kDeliveryBlock, &got, reinterpret_cast<UPtr>(block));
    if (got > 0) {
      int32 written = 0;
      if (FMWrite(target, got, &written, block) != kErrNone || written != got) {
        DPrintf("PSClose: FMWrite err");
        SetPrintError(kFileError);
        return;
      }
    }
    if (err == kErrEOF || (err == kErrNone && got < kDeliveryBlock)) return;
    if (err != kErrNone) {
      DPrintf("PSClose: FMRead err=%ld", long(err));
      SetPrintError(kFileError);
      return;
    }
  }
}

// Sends the page file through the pass-through escape, a 16-bit length
// before each chunk.
void DeliverToPrinter(File pageFile) {
  int32 size = 0;
  if (FGetEOF(pageFile, &size) != kErrNone || FMSeek(pageFile, 0, 0) != kErrNone) {
    DPrintf("PSFlushFileToPrinter: FGetEOF &/or FMSeek error");
    SetPrintError(kFileError);
    return;
  }
  static uInt8 buffer[2 + kDeliveryBlock];
  while (size > 0) {
    const int32 chunk = size < kDeliveryBlock ? size : kDeliveryBlock;
    int32 got = 0;
    const MgErr err = FMRead(pageFile, chunk, &got, buffer + 2);
    if (err != kErrNone || got != chunk) {
      DPrintf("PSClose: FMRead err=%ld", long(err != kErrNone ? err : kErrEOF));
      SetPrintError(kFileError);
      return;
    }
    const uInt16 length = uInt16(chunk);
    std::memcpy(buffer, &length, 2);
    const int result =
        platform::Escape(platform::HDC(ThePrintState().printDC), kPassThrough, 2 + chunk, buffer, nullptr);
    if (result < 1) {
      DPrintf("PSClose: Escape return pc err=%d", result);
      SetPrintError(kPrinterError);
      return;
    }
    size -= chunk;
  }
}
}  // namespace

void PSFlushPage(void) { FlushPending(); }

void PSWriteBytes(const char *text, int32 length) { WriteBytes(text, length); }

void PSWrite(const char *text) {
  if (text) WriteBytes(text, int32(strlen(text)));
}

void PSWriteF(const char *format, ...) {
  char text[2048];
  va_list args;
  va_start(args, format);
  const int32 length = SPrintfv(text, int32(sizeof text), format, int32(strlen(format)), args);
  va_end(args);
  WriteBytes(text, length < int32(sizeof text) ? length : int32(sizeof text));
}

void PSOpenPage(ImageID image) {
  gPageSpoilt = false;
  gPageOpen = true;
  gSavedResolutions.clear();  // a new page has no change in force
  // Text of a page that was never ended is never delivered: it is dropped
  // rather than written to a file that may be closed by now.
  gPending.clear();
  gPendingFile = 0;
  StartPage(image, true);
}

void PSClosePage(ImageID image) {
  PSClose(PageFileOf(image), 0);
  const PrintState &state = ThePrintState();
  if (!state.printToFile && state.printDC) {
    if (platform::EndPage(platform::HDC(state.printDC)) < 1) SetPrintError(kPrinterError);
  }
}

void PSClose(File pageFile, int32 continuePage) {
  DrawFuncTable *table = DCurrentDrawFuncTable();
  const bool sectionWasActive = gSection.active;
  if (gSection.active) {
    PSEndSectionScale();
    if (continuePage) gSection.active = true;
  }
  PSWriteF("restore%send%s", kPSLineEnd, kPSLineEnd);
  const PrintState &state = ThePrintState();
  if (state.printToFile) PSWriteF("showpage%s", kPSLineEnd);
  FlushPending();
  if (!gPageSpoilt) {
    if (state.printToFile)
      DeliverToFile(pageFile, state.printToFile);
    else
      DeliverToPrinter(pageFile);
  }
  if (!continuePage) gPageOpen = false;
  if (continuePage) {
    if (FSetEOF(pageFile, 0) != kErrNone) {
      SetPrintError(kFileError);
      gPageSpoilt = true;
      return;
    }
    StartPage(table->drawable, false);
    if (gSection.active) WriteSectionScaleLine();
  }
  if (continuePage || sectionWasActive) {
    table->clipRect = table->psClip;
    DSetRect(&table->psClip, 0, 0, 0, 0);
    DForgetCurPen();
  }
}

void PSUpdateClip(void) {
  DrawFuncTable *table = DCurrentDrawFuncTable();
  if (DEqualRect(&table->clipRect, &table->psClip)) return;
  char text[128];
  int32 length = 0;
  if (!DRectInRect(&table->clipRect, &table->psClip)) length = SPrintf(text, "initclip ");
  table->psClip = table->clipRect;
  Rect r = table->clipRect;
  int32 h = 0, v = 0;
  DGetResolution(&h, &v, 0);
  if (h && v && (h != 72 || v != 72)) {
    r.left = int16(int32(r.left) * h / 72);
    r.right = int16(int32(r.right) * h / 72);
    r.top = int16(int32(r.top) * v / 72);
    r.bottom = int16(int32(r.bottom) * v / 72);
  }
  PSLineText line;
  if (length) line.Text(text);
  line.Int(r.left);
  line.Int(r.top);
  line.Int(r.right);
  line.Int(r.bottom);
  line.Text("rect clip");
  line.Text(kPSLineEnd);
}

void PSSetOrigin(int32 packedPoint) {
  const Point at = PointOfPacked(packedPoint);
  PSWriteF("%d %d translate   %% DSetOrigin(%d, %d)%s", int32(gPort.originH - at.h), int32(gPort.originV - at.v),
           int32(at.h), int32(at.v), kPSLineEnd);
  gPort.originH = at.h;
  gPort.originV = at.v;
}

MgErr PSSetResolution(int32 v, int32 h) {
  PSWriteF("gsave %ld %ld div %ld %ld div scale %% set res%s", 72L, long(h), 72L, long(v), kPSLineEnd);
  DrawFuncTable *table = DCurrentDrawFuncTable();
  SavedResolution saved{};
  WGetClipState(&saved.clip);
  saved.psClip = table->psClip;
  saved.clipRect = table->clipRect;
  DSaveCurPen(&saved.pen);
  gSavedResolutions.push_back(saved);
  DForgetCurPen();
  // The pen is selected again so that its colour, dash and width are
  // written in the new scale.
  DRestoreCurPen(&saved.pen);
  return kErrNone;
}

void PSRestoreResolution(void) {
  // A restore without its change would undo the page's own save.
  if (gSavedResolutions.empty()) return;
  const SavedResolution saved = gSavedResolutions.back();
  gSavedResolutions.pop_back();
  PSWriteF("grestore %% restore res%s", kPSLineEnd);
  DrawFuncTable *table = DCurrentDrawFuncTable();
  WRestoreClip(&saved.clip);
  table->psClip = saved.psClip;
  table->clipRect = saved.clipRect;
  DRestoreCurPen(&saved.pen);
}

void PSBeginSectionScale(const float *scale, int32 v, int32 h) {
  if (!scale || *scale == 0) return;
  gSection.scale = *scale;
  gSection.tx = float(h) - float(h) * *scale;
  gSection.ty = float(v) - float(v) * *scale;
  WriteSectionScaleLine();
  gSection.active = true;
  DrawFuncTable *table = DCurrentDrawFuncTable();
  Rect page{};
  (void)PSGetPortRect(&page);
  Rect clip{};
  clip.top = int16((float(page.top) - gSection.ty) / gSection.scale);
  clip.bottom = int16((float(page.bottom) - gSection.ty) / gSection.scale);
  clip.left = int16((float(page.left) - gSection.tx) / gSection.scale);
  clip.right = int16((float(page.right) - gSection.tx) / gSection.scale);
  DSetRect(&table->psClip, 0, 0, 0, 0);
  WSetClipRect(&clip, &gSection.savedClip);
}

void PSSectionScaleState(float *scale, float *tx, float *ty) {
  if (!gSection.active) return;
  *scale *= gSection.scale;
  *tx = gSection.tx;
  *ty = gSection.ty;
}

void PSEndSectionScale(void) {
  PSWriteF("grestore   %% reset the section scale%s", kPSLineEnd);
  gSection.active = false;
  DSetRect(&DCurrentDrawFuncTable()->psClip, 0, 0, 0, 0);
  WRestoreClip(&gSection.savedClip);
}
