// PostScript printing: the page file a printer port writes (header, page
// matrix, prolog, drawing, end), its delivery to a print-to-file file or
// through a file printer's pass-through escape, and the errors of both.
// Every expected text here is written by hand from the output rules: each
// line ends with a carriage return alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "draw/draw_services.h"
#include "draw/images/image_entries.h"
#include "draw/pictures/picture_bitmap_draw.h"
#include "draw/postscript/postscript_internal.h"
#include "editor/print_state.h"
#include "editor/printer_port_record.h"
#include "platform/printer.h"
#include "tests/draw/image_fixture.h"
#include "tests/platform/gdi/printer/printer_test_kit.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_setup.h"
#include "tests/support/page_png.h"
#include "tests/support/text_picture.h"
#include "ui/fonts/font_table.h"
#include "zr/draw.h"
#include "zr/draw_port.h"
#include "zr/files.h"
#include "zr/fonts.h"
#include "zr/memory.h"
#include "zr/pens.h"
#include "zr/printf.h"
#include "zr/startup_prefs.h"
#include "zr/support.h"
#include "zr/text_record.h"

namespace postscript_page_test {

constexpr const char *kHeader = "%!PS-Adobe-3.0\r/mydict 250 dict def mydict begin\rsave\r";

// Lines the prolog must hold exactly, in this order.
const char *const kPrologLines[] = {
    "/bdf{bind def}bind def",
    "/xdf{exch def}bdf",
    "/ovalFill {false arcguts closepath fill} bdf",
    "/ovalClip {false arcguts closepath clip} bdf",
    "/arcPath {false arcguts lineto closepath} bdf",
    "/arcnPath {true arcguts lineto closepath} bdf",
    "/arcFill {arcPath fill} bdf",
    "/arcnFill {arcnPath fill} bdf",
    "/arcStroke {false arcguts stroke} bdf",
    "/arcnStroke {true arcguts stroke} bdf",
    "/arcFillClip {arcPath clip} bdf",
    "/arcnFillClip {arcnPath clip} bdf",
    "/graypatd <aa55aa55aa55aa55> def",
    "/ltgraypatd <8822882288228822> def",
    "/dkgraypatd <77dd77dd77dd77dd> def",
    "/diag44patd <f0e1c3870f1e3c78> def",
    "/diag22patd <cc993366cc993366> def",
    "/diag53patd <F1E3C78F1F3E7CF8> def",
    "/diagX53patd <0912244890214284> def",
    "/selectpatd <3355aacc3355aacc> def",
    "/tLeft 0 def",
    "/tRight 16 def",
    "/tCenter 32 def",
    "/tOutline 8 def",
    "/tUnderline 4 def",
    "/tStrikeout 1 def",
    "/gUnique 0 def",
    "/gCurFont 0 def",
    "/gFontIsOutline false def",
    "/|/def load def /,/load load | /@/dup , | /b{bind |}bind | /!/pop , |",
    "/makeoutlinedict 7 dict def",
    "2 setmiterlimit 1 setlinejoin",
    "systemdict /languagelevel known",
    " {languagelevel 2 ge {true setstrokeadjust}if }if",
};
// Procedures the prolog defines, in this order.
const char *const kPrologNames[] = {"/rect ",         "/polyLine ",          "/clipPoly ",        "/paintPoly ",
                                    "/arcguts ",      "/arcStrokeClip ",     "/fillpat ",         "/ANSIEncoding",
                                    "/ReencodeFont ", "/CheckFontEncoding ", "/MakeOutlineFont ", "/OutlineFont ",
                                    "/AssignFont ",   "/drawText "};

// Ghostscript, found on the path; the tests that render fail without it.
std::string Ghostscript() {
  const char *path = getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t at = 0;
  while (at <= dirs.size()) {
    const size_t end = dirs.find(':', at) == std::string::npos ? dirs.size() : dirs.find(':', at);
    const std::string candidate = dirs.substr(at, end - at) + "/gs";
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && (st.st_mode & S_IXUSR)) return candidate;
    at = end + 1;
  }
  return std::string();
}

class PostScriptPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureManagerCore();
    ASSERT_EQ(IInitImages(8), kErrNone);
    ASSERT_EQ(DInitDrawMgr(), kErrNone);
    folder_ = MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
    setup_ = AZNewHClr(sizeof(PrintSetupRecord));
    ASSERT_NE(setup_, nullptr);
    PrintSetupRecord &s = Record();
    DSetRect(&s.page, 0, 0, 612, 792);
    s.marginTop = 0.25f;
    s.marginLeft = 0.5f;
    s.scale = 1;
    SetPrinterResolution(600, 600);
    ThePrintState() = PrintState{};
  }
  void TearDown() override {
    if (port_) {
      EXPECT_EQ(IRelease(port_), kErrNone);
    }
    for (File f : open_) EXPECT_EQ(FMClose(f), kErrNone);
    IShutdownImages();
    DDisposeDrawMgr();
    AZDisposeHandle(setup_);
    DResetResolution();
    ThePrintState() = PrintState{};
  }

  PrintSetupRecord &Record() { return *reinterpret_cast<PrintSetupRecord *>(*setup_); }
  std::string Native(const std::string &name) const { return folder_ + "/" + name; }

  File Open(const std::string &name, int32 access) {
    WriteFile(Native(name), "");
    const std::string native = Native(name);
    Path path = nullptr;
    EXPECT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(native.data()), int32(native.size()), &path), kErrNone);
    File f = 0;
    EXPECT_EQ(FMOpen(&f, path, access, kDenyNone), kErrNone);
    FDestroyPath(&path);
    if (f) open_.push_back(f);
    return f;
  }

  // A printer port writing into the page file "page.ps", made the port.
  void MakePort(int32 depth, int32 pageAccess = kAccessReadWrite) {
    pageFile_ = Open("page.ps", pageAccess);
    ASSERT_EQ(ICreatePrinterImage(0, depth, pageFile_, &port_, setup_), kErrNone);
    DSetDrawFuncTable(port_);
    DSetRect(&DCurrentDrawFuncTable()->psClip, 0, 0, 0, 0);
  }
  void PrintToFile() { ThePrintState().printToFile = Open("out.ps", kAccessReadWrite); }

  std::string Page() {
    PSFlushPage();
    (void)FFlush(pageFile_);
    return ReadFile(Native("page.ps"));
  }
  // What the page gained since the last call.
  std::string Fresh() {
    const std::string all = Page();
    std::string fresh = all.substr(mark_ < all.size() ? mark_ : all.size());
    mark_ = all.size();
    return fresh;
  }

  std::string folder_;
  UHandle setup_ = nullptr;
  File pageFile_ = 0;
  ImageID port_ = 0;
  std::vector<File> open_;
  size_t mark_ = 0;
};

// The prolog's lines, each with its carriage return, must appear whole and
// in order; the named procedures too.
void ExpectProlog(const std::string &page) {
  size_t at = 0;
  for (const char *line : kPrologLines) {
    const size_t found = page.find(std::string("\r") + line + "\r", at == 0 ? 0 : at - 1);
    ASSERT_NE(found, std::string::npos) << line;
    at = found + 1;
  }
  at = 0;
  for (const char *name : kPrologNames) {
    const size_t found = page.find(std::string("\r") + name, at);
    ASSERT_NE(found, std::string::npos) << name;
    at = found + 1;
  }
}

TEST_F(PostScriptPageTest, EmptyPageToAFileIsHeaderPrologAndEnd) {
  PrintToFile();
  MakePort(8);
  PSOpenPage(port_);
  PSClosePage(port_);
  const std::string page = Page();
  // Portrait: the left margin and the top margin plus the page height, in points.
  const std::string start = std::string(kHeader) + "[1 0 0 -1 36 810] concat\r/bdf{bind def}bind def\r";
  EXPECT_EQ(page.substr(0, start.size()), start);
  ExpectProlog(page);
  const std::string end = " {languagelevel 2 ge {true setstrokeadjust}if }if\rrestore\rend\rshowpage\r";
  ASSERT_GE(page.size(), end.size());
  EXPECT_EQ(page.substr(page.size() - end.size()), end);
  EXPECT_EQ(page.find('\n'), std::string::npos);  // carriage returns alone
  EXPECT_EQ(ReadFile(Native("out.ps")), page);
  EXPECT_EQ(ThePrintState().printError, 0);
}

TEST_F(PostScriptPageTest, PageMatrixFollowsOrientationAndDestination) {
  struct Case {
    const char *what;
    int32 right, bottom;  // of the page rectangle, whose left and top are 0
    float scale;
    bool toFile;
    const char *matrix;
  } kCases[] = {
      {"portrait file", 612, 792, 1, true, "[1 0 0 -1 36 810] concat\r"},
      {"landscape file", 792, 612, 1, true, "[0 1 1 0 18 36] concat\r"},
      {"printer", 612, 792, 4.1667f, false, "[4.17 0 0 4.17 0 0] concat\r"},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.what);
    DSetRect(&Record().page, 0, 0, int16(c.right), int16(c.bottom));
    Record().scale = c.scale;
    ThePrintState() = PrintState{};
    if (c.toFile) PrintToFile();
    MakePort(8);
    PSOpenPage(port_);
    const std::string page = Page();
    EXPECT_EQ(page.substr(0, strlen(kHeader) + strlen(c.matrix)), std::string(kHeader) + c.matrix);
    EXPECT_EQ(IRelease(port_), kErrNone);
    port_ = 0;
  }
}

TEST_F(PostScriptPageTest, ClipIsWrittenOnlyWhenItChanges) {
  PrintToFile();
  MakePort(8);
  PSOpenPage(port_);
  Fresh();
  Rect r;
  struct Step {
    int16 l, t, rt, b;
    const char *written;
  } kSteps[] = {
      {10, 20, 110, 220, "initclip 10 20 110 220 rect clip\r"},
      {10, 20, 110, 220, ""},                                // the same clip again
      {20, 30, 100, 200, "20 30 100 200 rect clip\r"},       // inside the one in force
      {0, 0, 300, 300, "initclip 0 0 300 300 rect clip\r"},  // larger
  };
  for (const Step &s : kSteps) {
    DSetRect(&r, s.l, s.t, s.rt, s.b);
    PSSetClip(&r);
    PSUpdateClip();
    EXPECT_EQ(Fresh(), s.written);
  }
}

TEST_F(PostScriptPageTest, ClipAt144DotsPerInchIsScaled) {
  PrintToFile();
  MakePort(8);
  PSOpenPage(port_);
  Fresh();
  EXPECT_EQ(DSetResolution(72, 72), kErrNone);
  EXPECT_EQ(Fresh(), "gsave 72 72 div 72 72 div scale % set res\r");
  EXPECT_EQ(DSetResolution(144, 144), kErrNone);
  EXPECT_EQ(Fresh(), "gsave 72 144 div 72 144 div scale % set res\r");
  Rect r;
  DSetRect(&r, 0, 0, 72, 72);
  PSSetClip(&r);
  PSUpdateClip();
  EXPECT_EQ(Fresh(), "initclip 0 0 144 144 rect clip\r");
  int32 h = 0, v = 0;
  EXPECT_EQ(DRestoreResolution(&h, &v), kErrNone);
  EXPECT_EQ(Fresh(), "grestore % restore res\r");
  // Back at 72 dots per inch the clip is written as it is.
  DSetRect(&r, 0, 0, 80, 80);
  PSSetClip(&r);
  PSUpdateClip();
  EXPECT_EQ(Fresh(), "initclip 0 0 80 80 rect clip\r");
}

TEST_F(PostScriptPageTest, OriginAndSectionScale) {
  PrintToFile();
  MakePort(8);
  PSOpenPage(port_);
  Fresh();
  gPort.originH = 0;
  gPort.originV = 0;
  PSSetOrigin(int32(uInt32(20) | uInt32(10) << 16));  // h 10, v 20
  EXPECT_EQ(Fresh(), "-10 -20 translate   % DSetOrigin(10, 20)\r");
  EXPECT_EQ(gPort.originH, 10);
  EXPECT_EQ(gPort.originV, 20);
  const float half = 0.5f;
  PSBeginSectionScale(&half, 100, 200);  // about (h 200, v 100)
  EXPECT_EQ(Fresh(), "gsave 100.0 50.0 translate 0.5000 0.5000 scale  % scale this section\r");
  PSEndSectionScale();
  EXPECT_EQ(Fresh(), "grestore   % reset the section scale\r");
  // A section still active at the page's end is ended first.
  PSBeginSectionScale(&half, 100, 200);
  Fresh();
  PSClose(pageFile_, 0);
  EXPECT_EQ(Fresh(), "grestore   % reset the section scale\rrestore\rend\rshowpage\r");
}

TEST_F(PostScriptPageTest, PensWriteWhatChanged) {
  PrintToFile();
  MakePort(8);
  PSOpenPage(port_);
  Fresh();
  DSelectNormPen(0xFF0000, 0);
  EXPECT_EQ(Fresh(), "1.0000 0.0000 0.0000 setrgbcolor [] 0 setdash 1 setlinecap 1.0 setlinewidth \r");
  DSelectNormPen(0xFF0000, 0);
  EXPECT_EQ(Fresh(), "");  // the pen in force, in its colour
  DSelectNormPen(0, 0);
  EXPECT_EQ(Fresh(), "0 setgray \r");
  DMoveTo(10, 10);
  DLineTo(20, 10);
  EXPECT_EQ(Fresh(), "newpath 10.5 10.5 moveto 20.5 10.5 lineto stroke\r");

  PenState dashed{};
  dashed.size = 2;
  dashed.style = 1;
  std::memset(dashed.pattern, 0xFF, 8);
  const int32 pen = DNewPen(-1, kPenSize | kPenStyle | kPenPattern | kPenFore, &dashed);
  ASSERT_GE(pen, 4);
  DSelectPen(pen, 0, 0xFFFFFF);
  EXPECT_EQ(Fresh(), "[12 4] 0 setdash 0 setlinecap 2.0 setlinewidth \r");
  DSelectPen(pen, 0, 0xFFFFFF);
  EXPECT_EQ(Fresh(), "");
  DMoveTo(10, 10);
  DLineTo(20, 10);
  EXPECT_EQ(Fresh(), "newpath 10.0 10.0 moveto 20.0 10.0 lineto stroke\r");
  EXPECT_EQ(DDestroyPen(pen), kErrNone);
}

TEST_F(PostScriptPageTest, ShapesUseThePrologProcedures) {
  PrintToFile();
  MakePort(8);
  PSOpenPage(port_);
  DSelectNormPen(0, 0);
  Fresh();
  Rect r;
  DSetRect(&r, 10, 20, 110, 220);
  DFrameRect(&r);
  EXPECT_EQ(Fresh(), "10.50 20.50 109.50 219.50 rect stroke\r");
  DPaintRect(&r);
  EXPECT_EQ(Fresh(), "10 20 110 220 rect fill\r");
  DSetRect(&r, 0, 0, 100, 50);
  DFrameArc(&r, 0, 90);
  EXPECT_EQ(Fresh(), "50.00 25.00 49.50 24.50 -90 0 arcStroke\r");
  DPaintArc(&r, 90, -45);
  EXPECT_EQ(Fresh(), "50.00 25.00 2 copy 50.00 25.00 0 -45 arcnFill\r");
  DSetRect(&r, 0, 0, 40, 20);
  DPaintOval(&r);
  EXPECT_EQ(Fresh(), "20.00 10.00 20.00 10.00 0 360 ovalFill\r");
  // Three points on one vertical line, in order: the middle one is left out.
  const Point column[] = {{10, 10}, {20, 10}, {30, 10}};  // v, h
  DPolyLine(column, 2);
  EXPECT_EQ(Fresh(), "10 10[[10 30]] polyLine\r");
  const Point bend[] = {{10, 10}, {10, 50}, {40, 50}};
  DPaintPoly(bend, 2, 0);
  EXPECT_EQ(Fresh(), "10 10[[50 10][50 40]] paintPoly\r");
  DSetPixel(5, 6);
  EXPECT_EQ(Fresh(), "5.48 6.48 5.52 6.52 rect stroke  %SetPixel\r");
  DSelectNormPen(kDTransparent, kDTransparent);
  DPaintRect(&r);
  EXPECT_EQ(Fresh(), "");  // a transparent pen draws nothing
}

TEST_F(PostScriptPageTest, PatternFillsGoThroughFillpat) {
  PrintToFile();
  MakePort(8);
  PSOpenPage(port_);
  PenState grey{};
  grey.size = 1;
  grey.mode = 1;
  grey.foreColor = 0xFF0000;
  grey.backColor = 0xFFFFFF;
  const uInt8 kGray[8] = {0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55};
  std::memcpy(grey.pattern, kGray, 8);
  const int32 pen = DNewPen(-1, kPenSize | kPenMode | kPenFore | kPenBack | kPenPattern, &grey);
  ASSERT_GE(pen, 4);
  DSelectPen(pen, 0xFF0000, 0xFFFFFF);
  Fresh();
  Rect r;
  DSetRect(&r, 10, 20, 110, 220);
  DPaintRect(&r);
  EXPECT_EQ(Fresh(), "10 20 110 220 [1.00 0.00 0.00][1.00 1.00 1.00] false graypatd fillpat\r");
  // A pattern that is none of the prolog's is written in hex; mode 0 paints the background.
  PenState own{};
  own.mode = 0;
  const uInt8 kOwn[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xAB};
  std::memcpy(own.pattern, kOwn, 8);
  ASSERT_EQ(DSetPenState(pen, kPenMode | kPenPattern, &own), kErrNone);
  DSelectPen(pen, 0xFF0000, 0xFFFFFF);
  Fresh();
  DPaintRect(&r);
  EXPECT_EQ(Fresh(), "10 20 110 220 [1.00 0.00 0.00][1.00 1.00 1.00] true <01020304050607AB> fillpat\r");
  EXPECT_EQ(DDestroyPen(pen), kErrNone);
}

TEST_F(PostScriptPageTest, FontAssignmentIsWrittenOncePerChange) {
  PrintToFile();
  MakePort(8);
  PSOpenPage(port_);
  Fresh();
  const uInt8 arial[] =
      "\x05"
      "Arial";
  PSAssignFontNamed(arial, 12, 0, 0, true);
  EXPECT_EQ(Fresh(), "/Helvetica-ISO () 12 AssignFont\r");
  PSAssignFontNamed(arial, 12, 0, 0, true);
  EXPECT_EQ(Fresh(), "");
  const uInt8 times[] =
      "\x0F"
      "Times New Roman";
  PSAssignFontNamed(times, 10, kFontItalic, 700, true);
  EXPECT_EQ(Fresh(), "/Times-BoldItalic-ISO () 10 AssignFont\r");
  PSAssignFontNamed(times, 10, kFontOutline, 0, true);
  EXPECT_EQ(Fresh(), "/Times-Roman-ISO (-Outline10) 10 AssignFont\r");
  const uInt8 unknown[] =
      "\x03"
      "Zzz";
  PSAssignFontNamed(unknown, 9, 0, 0, false);  // a character set that is not western keeps its own encoding
  EXPECT_EQ(Fresh(), "/Helvetica () 9 AssignFont\r");
  const uInt8 chicago[] =
      "\x07"
      "Chicago";
  PSAssignFontNamed(chicago, 9, kFontItalic, 0, true);
  EXPECT_EQ(Fresh(), "/Helvetica-BoldOblique-ISO () 9 AssignFont\r");
  // A new page forgets the font.
  PSClose(pageFile_, 1);
  Fresh();
  PSAssignFontNamed(chicago, 9, kFontItalic, 0, true);
  EXPECT_EQ(Fresh(), "/Helvetica-BoldOblique-ISO () 9 AssignFont\r");
}

// Bits records: eight-bit pixels through the colour table, in grey or in
// colour; one-bit pixels as stencils of the fore and back colours.
TEST_F(PostScriptPageTest, BitsAreWrittenAsHexImages) {
  PrintToFile();
  MakePort(8);
  PSOpenPage(port_);
  Fresh();
  const ColorSpec table[] = {{0, 0xFFFF, 0, 0}, {1, 0, 0, 0xFFFF}};  // red, blue
  const uInt8 indices[] = {0, 1};
  PictBitsRecord bits{};
  bits.pixelSize = 2;
  bits.source = Rect{0, 0, 1, 2};
  bits.destination = Rect{20, 10, 30, 30};
  bits.depth = 8;
  bits.fore = 0;
  bits.back = 0xFFFFFF;
  bits.colourCount = 2;
  TheShellSettings()->tokens[kColorPostScriptToken] = 0;
  DDrawBitsEntry(&bits, table, indices);
  // Grey is r/4 + r/8 + g/2 + b/8: red 63 + 31 = 0x5e, blue 31 = 0x1f.
  EXPECT_EQ(Fresh(),
            "gsave\r/pictstr 2 string def\r10 20 translate 20 10 scale\r2 1 8 [2 0 0 1 0 0] "
            "{currentfile pictstr readhexstring pop} image\r5e1f\rgrestore\r");
  TheShellSettings()->tokens[kColorPostScriptToken] = 1;
  DDrawBitsEntry(&bits, table, indices);
  EXPECT_EQ(Fresh(),
            "gsave\r/pictstr 6 string def\r10 20 translate 20 10 scale\r2 1 8 [2 0 0 1 0 0] "
            "{currentfile pictstr readhexstring pop} false 3 colorimage\rff00000000ff\rgrestore\r");
  TheShellSettings()->tokens[kColorPostScriptToken] = 0;

  const uInt8 rows[] = {0xF0, 0x00, 0x0F, 0x00};  // 8 x 2, rows padded to 16 bits
  PictBitsRecord mono{};
  mono.pixelSize = 4;
  mono.source = Rect{0, 0, 2, 8};
  mono.destination = Rect{0, 0, 4, 16};
  mono.depth = 1;
  mono.fore = 0;
  mono.back = kDTransparent;
  DDrawBitsEntry(&mono, nullptr, rows);
  EXPECT_EQ(Fresh(),
            "gsave\r/pictstr 1 string def\r0 0 translate 16 4 scale\r0 setgray 8 2 true [8 0 0 2 0 0]\r"
            "{currentfile pictstr readhexstring pop} imagemask\rf0\r0f\rgrestore\r");
  mono.back = 0xFFFFFF;
  DDrawBitsEntry(&mono, nullptr, rows);
  EXPECT_EQ(Fresh(),
            "gsave\r/pictstr 1 string def\r0 0 translate 16 4 scale\r0 setgray 0 0 1 1 rect fill\r"
            "1 setgray 8 2 true [8 0 0 2 0 0]\r{currentfile pictstr readhexstring pop} imagemask\r0f\rf0\r"
            "grestore\r");
  mono.fore = mono.back = kDTransparent;
  DDrawBitsEntry(&mono, nullptr, rows);
  EXPECT_EQ(Fresh(), "");
}

// A text box: the font assigned once, the text escaped in one literal, the
// drawText operands from the screen font's measure and metrics.
TEST_F(PostScriptPageTest, TextBoxWritesEscapedTextAndDrawTextOperands) {
  EnsureFontManager();
  PrintToFile();
  MakePort(8);
  PSOpenPage(port_);
  const uInt8 arial[] =
      "\x05"
      "Arial";
  const FontIndex font = TNewFont(arial, 12, 0, 0);
  uInt8 name[256] = {0};
  int16 size = 0, ascent = 0, descent = 0, leading = 0;
  int32 style = 0, weight = 0;
  ASSERT_TRUE(TGetFontInfo(font, name, &size, &style, &weight));
  ASSERT_EQ(TGetFontMetrics(font, &ascent, &descent, &leading), 0);
  if (size < 0) size = int16(-size);
  const uInt8 text[] = "a(b)";
  TextSize measured{};
  TMeasureTextOS(text, 4, font, &measured);
  ASSERT_GT(measured.width, 0);
  Rect r;
  DSetRect(&r, 10, 20, 400, 120);  // roomy: no clip
  Fresh();
  TBox(&r, 0x10, text, 4, font, 0, kDTransparent, 0, kDTransparent);  // right-justified
  const std::string written = Fresh();
  char operands[200];
  snprintf(operands, sizeof operands, ") %d %d %d %d %d 0 0 10 20 400 120 0 0 16 0 drawText\r", measured.width * size,
           int(size), ascent + descent, leading + ascent + descent, int(ascent));
  const std::string literal = std::string("(a\\(b\\)") + operands;
  ASSERT_GE(written.size(), literal.size());
  EXPECT_EQ(written.substr(written.size() - literal.size()), literal) << written;
  EXPECT_NE(written.find(" AssignFont\r"), std::string::npos);
  // The same font again: no assignment; a long text stays one literal.
  const std::string longText(450, 'x');
  TBox(&r, 0, reinterpret_cast<const uInt8 *>(longText.data()), 450, font, 0, kDTransparent, 0, kDTransparent);
  const std::string second = Fresh();
  EXPECT_EQ(second.find("AssignFont"), std::string::npos);
  EXPECT_EQ(second.substr(0, 452), "(" + longText + ")") << second;
  // An empty text with a transparent back writes nothing.
  TBox(&r, 0, text, 0, font, 0, kDTransparent, 0, kDTransparent);
  EXPECT_EQ(Fresh(), "");
  TDisposeFont(font);
}

// Pixels of each stored depth as red, green and blue.
TEST(PostScriptPixelTest, EachDepthReadsItsChannels) {
  const ColorSpec palette[] = {{0, 0, 0, 0}, {1, 0x1100, 0x2200, 0x3300}, {2, 0xFF00, 0x8000, 0x0100}};
  const struct {
    int32 depth;
    std::vector<uInt8> row;
    int32 x;
    uInt8 r, g, b;
  } kCases[] = {
      {16, {0x00, 0x7C}, 0, 255, 0, 0},       // 5-5-5, red
      {16, {0xE0, 0x03}, 0, 0, 255, 0},       // green
      {15, {0x10, 0x00}, 0, 0, 0, 131},       // blue 16 of 31
      {24, {10, 20, 30}, 0, 10, 20, 30},      // R, G, B
      {32, {99, 10, 20, 30}, 0, 10, 20, 30},  // a skipped byte first
      {8, {7, 2}, 1, 0xFF, 0x80, 0x01},       // an index into the colour table
      {4, {0x12}, 0, 0x11, 0x22, 0x33},       // the high nibble first
      {4, {0x12}, 1, 0xFF, 0x80, 0x01},
  };
  for (const auto &c : kCases) {
    uInt8 rgb[3] = {1, 1, 1};
    PSPixelValue(c.depth, c.row.data(), c.x, palette, 3, rgb);
    EXPECT_EQ(rgb[0], c.r) << c.depth << " " << c.x;
    EXPECT_EQ(rgb[1], c.g) << c.depth << " " << c.x;
    EXPECT_EQ(rgb[2], c.b) << c.depth << " " << c.x;
  }
  // Rows: 2 or 3 or 4 bytes a pixel, else bits padded to 16.
  EXPECT_EQ(PSRowBytes(16, 5), 10);
  EXPECT_EQ(PSRowBytes(24, 5), 15);
  EXPECT_EQ(PSRowBytes(32, 5), 20);
  EXPECT_EQ(PSRowBytes(1, 17), 4);
  EXPECT_EQ(PSRowBytes(4, 3), 2);
  EXPECT_EQ(PSRowBytes(8, 3), 4);
}

TEST(PostScriptStringTest, EscapesParenthesesBackslashesTabsAndHighBytes) {
  EnsureManagerCore();
  const uInt8 text[] = {'a', '(', 'b', ')', '\t', '\\', 0xE9, 0x80};
  int32 length = int32(sizeof text);
  UPtr escaped = PSEscapeString(text, &length);
  ASSERT_NE(escaped, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(escaped), size_t(length)), "a\\(b\\) \\\\\\351\\200");
  EXPECT_EQ(AZDisposePtr(escaped), kErrNone);
  char key[64];
  const uInt8 name[] = "\x0FTimes New Roman";
  EXPECT_EQ(PSFontKey(name, key), 13);
  EXPECT_STREQ(key, "timesnewroman");
}

// A page whose file takes no more bytes (a full disk) is dropped and the
// print error says so, instead of a truncated page reported as printed.
TEST_F(PostScriptPageTest, FailedPageWriteSetsFileErrorAndDropsThePage) {
  PrintToFile();
  MakePort(8, kAccessRead);
  PSOpenPage(port_);
  Rect r;
  DSetRect(&r, 0, 0, 10, 10);
  DSelectNormPen(0, 0);
  DPaintRect(&r);
  PSClosePage(port_);
  EXPECT_EQ(ThePrintState().printError, 35);
  EXPECT_EQ(ReadFile(Native("page.ps")), "");
  EXPECT_EQ(ReadFile(Native("out.ps")), "");  // nothing delivered
}

class PostScriptPrinterTest : public PostScriptPageTest {
 protected:
  void SetUp() override {
    PostScriptPageTest::SetUp();
    kit_.Configure(
        "[PS]\nFolder=@PAGES@\nResolution=72\nPaperWidth=2159\nPaperHeight=2794\n"
        "MarginLeft=0\nMarginTop=0\nMarginRight=0\nMarginBottom=0\n");
    dc_ = platform::CreateDCA(nullptr, "PS", nullptr, nullptr);
    ASSERT_NE(dc_, platform::HDC(0));
    ThePrintState().printDC = uintptr_t(dc_);
  }
  void TearDown() override {
    if (dc_) platform::DeleteDC(dc_);
    PostScriptPageTest::TearDown();
  }
  void StartDocument() {
    platform::DOCINFOA info{int32_t(sizeof(platform::DOCINFOA)), "page", nullptr, nullptr, 0};
    job_ = platform::StartDocA(dc_, &info);
    ASSERT_GT(job_, 0);
  }
  // The job's PostScript stream.
  std::string Stream() const { return kit_.Page("job" + std::to_string(job_) + ".ps"); }

  printer_test_kit::PrinterSetup kit_;
  platform::HDC dc_ = 0;
  int job_ = 0;
};

// The stream's page start: device coordinates of a 72 dpi letter sheet.
constexpr const char *kStreamStart =
    "%!PS-Adobe-3.0\ngsave 0 792.0000 translate 1.000000 -1.000000 scale 0 0 translate\n";

TEST_F(PostScriptPrinterTest, LargePageReachesTheJobStreamByteForByte) {
  StartDocument();
  MakePort(8);
  PSOpenPage(port_);
  ASSERT_EQ(ThePrintState().printError, 0);
  // Comment lines past 100 kB: four escapes of at most 32,000 bytes.
  for (int i = 0; i < 3000; ++i) PSWriteF("%% filler line %04ld of the page file%s", long(i), kPSLineEnd);
  PSClosePage(port_);
  EXPECT_EQ(ThePrintState().printError, 0);
  const std::string page = Page();
  ASSERT_GT(page.size(), 100000u);
  EXPECT_EQ(page.substr(0, strlen(kHeader)), kHeader);
  const std::string stream = ReadFile(Stream());
  EXPECT_EQ(stream, std::string(kStreamStart) + page + "grestore showpage\n");
  EXPECT_EQ(platform::EndDoc(dc_), 1);
}

TEST_F(PostScriptPrinterTest, RasterDrawnMidPageKeepsItsPlace) {
  StartDocument();
  MakePort(8);
  PSOpenPage(port_);
  PSWriteF("%% before%s", kPSLineEnd);
  PSClose(pageFile_, 1);  // as before a metafile is played into the printer
  // The metafile's drawing: a black box 3 x 2 dots at (10, 20).
  ASSERT_TRUE(platform::PatBlt(dc_, 10, 20, 3, 2, platform::BLACKNESS));
  PSWriteF("%% after%s", kPSLineEnd);
  PSClosePage(port_);
  const std::string second = Page();
  const std::string image =
      "gsave 10 20 translate 3 2 scale /rasterrow 9 string def\n"
      "3 2 8 [3 0 0 2 0 0] {currentfile rasterrow readhexstring pop} false 3 colorimage\n"
      "000000000000000000\n000000000000000000\ngrestore\n";
  const std::string stream = ReadFile(Stream());
  ASSERT_EQ(stream.substr(0, strlen(kStreamStart)), kStreamStart);
  const size_t at = stream.find(image);
  ASSERT_NE(at, std::string::npos) << stream.substr(0, 400);
  // The page up to the metafile, its drawing, then the page after it.
  const std::string first = stream.substr(strlen(kStreamStart), at - strlen(kStreamStart));
  EXPECT_EQ(first.substr(0, strlen(kHeader)), kHeader);
  const std::string firstEnd = "% before\rrestore\rend\r";
  ASSERT_GE(first.size(), firstEnd.size());
  EXPECT_EQ(first.substr(first.size() - firstEnd.size()), firstEnd);
  EXPECT_EQ(stream.substr(at + image.size()), second + "grestore showpage\n");
  EXPECT_EQ(second.substr(0, strlen(kHeader)), kHeader);  // a fresh prolog continues the page
  EXPECT_NE(second.find("% after\r"), std::string::npos);
  EXPECT_EQ(platform::EndDoc(dc_), 1);
}

TEST_F(PostScriptPrinterTest, EscapeAndPageFailuresSetPrinterError) {
  // No document: the page cannot start.
  MakePort(8);
  PSOpenPage(port_);
  EXPECT_EQ(ThePrintState().printError, 31);
  ThePrintState().printError = 0;
  StartDocument();
  PSOpenPage(port_);
  EXPECT_EQ(ThePrintState().printError, 0);
  ASSERT_EQ(platform::EndPage(dc_), 1);  // the printer's page ends under the escape
  PSClosePage(port_);
  EXPECT_EQ(ThePrintState().printError, 31);
}

// Ghostscript reads the stream of a page with shapes, text and patterns
// without a PostScript error.
TEST_F(PostScriptPrinterTest, GhostscriptRunsTheJobStream) {
  const std::string gs = Ghostscript();
  ASSERT_FALSE(gs.empty()) << "ghostscript (gs) is not installed: run scripts/setup";
  StartDocument();
  Record().scale = 1;
  MakePort(8);
  PSOpenPage(port_);
  DSelectNormPen(0x336699, 0);
  Rect r;
  DSetRect(&r, 20, 20, 200, 120);
  PSSetClip(&r);
  DFrameRect(&r);
  DFrameRoundRect(&r, 20, 10);
  DPaintOval(&r);
  DFrameArc(&r, 45, 180);
  const Point zig[] = {{30, 30}, {60, 80}, {30, 130}, {60, 180}};
  DPolyLine(zig, 3);
  DGrayOutRect(&r, 0x808080);
  const ColorSpec table[] = {{0, 0xFFFF, 0, 0}, {1, 0, 0, 0xFFFF}};
  const uInt8 indices[] = {0, 1, 1, 0};
  PictBitsRecord bits{};
  bits.pixelSize = 4;
  bits.source = Rect{0, 0, 2, 2};
  bits.destination = Rect{130, 20, 150, 40};
  bits.depth = 8;
  bits.back = 0xFFFFFF;
  bits.colourCount = 2;
  TheShellSettings()->tokens[kColorPostScriptToken] = 1;
  DDrawBitsEntry(&bits, table, indices);
  TheShellSettings()->tokens[kColorPostScriptToken] = 0;
  const uInt8 face[] =
      "\x05"
      "Arial";
  PSAssignFontNamed(face, 12, kFontOutline, 0, true);
  PSWriteF("(a\\(b\\) \\351) 40 12 14 14 11 0 0 20 20 200 40 0 12 32 0 drawText%s", kPSLineEnd);
  // A wrapped text record, clipped lines among them, at a nested
  // resolution; a masked icon; a metafile mid-page.
  EnsureFontManager();
  const FontIndex font = TNewFont(face, 12, 0, 0);
  const uInt8 words[] = "one two three four five six";
  Rect box;
  DSetRect(&box, 20, 130, 80, 150);
  ASSERT_EQ(DSetResolution(144, 144), kErrNone);
  ASSERT_EQ(DSetResolution(288, 288), kErrNone);
  TBox(&box, kTextKindWordWrap, words, 27, font, 0x336699, 0xFFFF00, 0, 0xFFFFFF);
  int32 h = 0, v = 0;
  (void)DRestoreResolution(&h, &v);
  (void)DRestoreResolution(&h, &v);
  TDisposeFont(font);
  UHandle maskBits = AZNewHClr(128), iconBits = AZNewHandle(1024);
  ASSERT_TRUE(maskBits && iconBits);
  (*maskBits)[9] = 0xFF;
  memset(*iconBits, 0x80, 1024);
  const ImageID mask = INewEntry(kIconMaskImage, kImageOwned, uintptr_t(maskBits));
  const ImageID icon = INewEntry(kIcl8Image, kImageOwned, uintptr_t(iconBits));
  const Rect iconAt{160, 20, 192, 52};
  PSDrawImage(icon, nullptr, &iconAt, 0, 0xFFFFFF, 0, 0xFFFFFF, mask);
  ImageID metafile = 0;
  ASSERT_EQ(ICreatePCMetaFile(0, 8, image_fixture::MakeMetafile(0, 0, 9, 9), &metafile, nullptr), kErrNone);
  const Rect metaAt{160, 60, 170, 70};
  PSDrawImage(metafile, nullptr, &metaAt, 0, 0xFFFFFF, 0, 0xFFFFFF, 0);
  DPaintRect(&r);
  EXPECT_EQ(IRelease(metafile), kErrNone);
  EXPECT_EQ(IRelease(icon), kErrNone);
  EXPECT_EQ(IRelease(mask), kErrNone);
  PSClosePage(port_);
  EXPECT_EQ(ThePrintState().printError, 0);
  ASSERT_EQ(platform::EndDoc(dc_), 1);
  std::string output;
  const int code = RunChild(gs,
                            {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r72",
                             "-sOutputFile=" + Native("job.png"), Stream()},
                            &output);
  EXPECT_EQ(code, 0) << output;
  EXPECT_EQ(output.find("Error"), std::string::npos) << output;
}

// Filled rectangles printed to a file, rendered at 72 dpi: one device pixel
// a point, y growing downwards from the page's top.
TEST_F(PostScriptPageTest, FilledRectanglesRenderAsDrawn) {
  const std::string gs = Ghostscript();
  ASSERT_FALSE(gs.empty()) << "ghostscript (gs) is not installed: run scripts/setup";
  DSetRect(&Record().page, 0, 0, 8, 12);
  Record().marginTop = 0;
  Record().marginLeft = 0;
  PrintToFile();
  MakePort(8);
  PSOpenPage(port_);
  Rect r;
  DSelectNormPen(0, 0);
  DSetRect(&r, 1, 1, 4, 3);
  DPaintRect(&r);
  DSelectNormPen(0xFF0000, 0);
  DSetRect(&r, 4, 6, 7, 11);
  DPaintRect(&r);
  PSClosePage(port_);
  ASSERT_EQ(ThePrintState().printError, 0);
  std::string output;
  const int code =
      RunChild(gs,
               {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r72", "-g8x12", "-dGraphicsAlphaBits=1",
                "-dTextAlphaBits=1", "-sOutputFile=" + Native("page.png"), Native("out.ps")},
               &output);
  ASSERT_EQ(code, 0) << output;
  page_png::PagePng png;
  ASSERT_TRUE(page_png::ReadPagePng(Native("page.png"), &png));
  ASSERT_EQ(png.width, 8u);
  ASSERT_EQ(png.height, 12u);
  const text_picture::Legend legend{{'.', 0xFFFFFF}, {'#', 0x000000}, {'r', 0xFF0000}};
  EXPECT_TRUE(text_picture::MatchesPicture("rects", png.pixels.data(), 8, 12, 8, legend, R"(
      ........
      .###....
      .###....
      ........
      ........
      ........
      ....rrr.
      ....rrr.
      ....rrr.
      ....rrr.
      ....rrr.
      ........
  )"));
}

// Numbers written digit by digit read exactly as the engine's printf
// writes them, whole, halves, quarters, negative and inexact alike.
TEST(PostScriptNumberTest, NumbersReadAsThePrintfFormatsWriteThem) {
  const double values[] = {0,      1,      -1,    10.5,       -10.5,       0.25,    -0.25,    612,   792.75,
                           32767,  -32768, 0.2,   0.4,        0.6,         1.0 / 3, 2.0 / 3,  0.125, 0.375,
                           -0.125, 1e-7,   -1e-7, 51.0 / 255, 153.0 / 255, 99.995,  123456.5, -0.0};
  for (const double v : values)
    for (int32 decimals = 0; decimals <= 4; ++decimals) {
      char expected[64], got[64], format[16];
      SPrintf(format, "%%.;%%.%ldf", long(decimals));
      SPrintf(expected, format, v);
      const int32 n = PSPutFixed(got, v, decimals);
      EXPECT_STREQ(got, expected) << v << " with " << decimals << " decimals";
      EXPECT_EQ(n, int32(strlen(expected)));
    }
  // Colour components as pens write them: a float of the channel / 255.
  for (int32 k = 0; k < 256; ++k)
    for (const int32 decimals : {2, 4}) {
      const double v = double(float(k) / 255.0f);
      char expected[64], got[64], format[16];
      SPrintf(format, "%%.;%%.%ldf", long(decimals));
      SPrintf(expected, format, v);
      PSPutFixed(got, v, decimals);
      EXPECT_STREQ(got, expected) << k << "/255 with " << decimals << " decimals";
    }
  const int32 ints[] = {0, 7, -7, 10, 32767, -32768, 2147483647, -2147483647 - 1};
  for (const int32 v : ints) {
    char expected[32], got[32];
    SPrintf(expected, "%ld", long(v));
    EXPECT_EQ(PSPutInt(got, v), int32(strlen(expected)));
    EXPECT_STREQ(got, expected);
  }
}

// A resolution change inside another: each is undone by its own restore,
// the clip is written at the resolution in force, and a restore without a
// change writes nothing.
TEST_F(PostScriptPageTest, ResolutionChangesNest) {
  PrintToFile();
  MakePort(8);
  PSOpenPage(port_);
  DSelectNormPen(0, 0);
  Rect clip;
  DSetRect(&clip, 0, 0, 72, 72);
  PSSetClip(&clip);
  Fresh();
  // Each change selects the pen again in its scale.
  ASSERT_EQ(DSetResolution(144, 144), kErrNone);
  EXPECT_EQ(Fresh(),
            "gsave 72 144 div 72 144 div scale % set res\r0 setgray [] 0 setdash 1 setlinecap 1.0 setlinewidth \r");
  ASSERT_EQ(DSetResolution(288, 288), kErrNone);
  EXPECT_EQ(Fresh(),
            "gsave 72 288 div 72 288 div scale % set res\r0 setgray [] 0 setdash 1 setlinecap 1.0 setlinewidth \r");
  Rect r;
  DSetRect(&r, 0, 0, 10, 10);
  DPaintRect(&r);
  EXPECT_EQ(Fresh(), "initclip 0 0 288 288 rect clip\r0 0 10 10 rect fill\r");
  int32 h = 0, v = 0;
  (void)DRestoreResolution(&h, &v);
  EXPECT_EQ(Fresh(), "grestore % restore res\r");
  // The clip written inside the inner change went with its grestore.
  DPaintRect(&r);
  EXPECT_EQ(Fresh(), "initclip 0 0 144 144 rect clip\r0 0 10 10 rect fill\r");
  (void)DRestoreResolution(&h, &v);
  EXPECT_EQ(Fresh(), "grestore % restore res\r");
  // A restore without a change would undo the page's own save.
  PSRestoreResolution();
  EXPECT_EQ(Fresh(), "");
}

class PostScriptImageTest : public PostScriptPageTest {
 protected:
  void TearDown() override {
    for (ImageID id : images_) (void)IRelease(id);
    PostScriptPageTest::TearDown();
  }
  // An owned icon of the kind holding the bytes.
  ImageID Icon(int32 kind, const std::string &bytes) {
    UHandle data = AZNewHandle(int32(bytes.size()));
    EXPECT_NE(data, nullptr);
    memcpy(*data, bytes.data(), bytes.size());
    const ImageID id = INewEntry(kind, kImageOwned, uintptr_t(data));
    EXPECT_GT(id, 0);
    images_.push_back(id);
    return id;
  }
  std::vector<ImageID> images_;
};

// An icon family prints the member the page's depth asks for: the
// eight-bit one on pages of 8 bits or more, else the four-bit one, else
// the one-bit one.
TEST_F(PostScriptImageTest, IconFamilyPrintsTheMemberOfThePageDepth) {
  std::string oneBit(128, '\0');
  oneBit[0] = char(0xC0);
  const ImageID icon = Icon(kIconImage, oneBit);
  const ImageID icl4 = Icon(kIcl4Image, std::string(512, char(0xFF)));  // index 15
  const ImageID icl8 = Icon(kIcl8Image, std::string(1024, char(0x80)));
  const ImageID family = INewEntry(kIconFamilyImage, 0, uintptr_t(icon), uintptr_t(icl4), uintptr_t(icl8), 0);
  ASSERT_GT(family, 0);
  const ImageID oneBitOnly = INewEntry(kIconFamilyImage, 0, uintptr_t(Icon(kIconImage, oneBit)), 0, 0, 0);
  ASSERT_GT(oneBitOnly, 0);
  const Rect source{0, 0, 1, 2}, dest{6, 5, 16, 25};
  const char *const imageStart =
      "gsave\r/pictstr 2 string def\r5 6 translate 20 10 scale\r2 1 8 [2 0 0 1 0 0] "
      "{currentfile pictstr readhexstring pop} image\r";
  struct Case {
    int32 depth;
    ImageID family;
    std::string expected;
  };
  // Without a colour table an index is its grey level: r/4 + r/8 + g/2 + b/8
  // of 128 is 128, of 15 is 3 + 1 + 7 + 1 = 12.
  const Case cases[] = {
      {8, family, std::string(imageStart) + "8080\rgrestore\r"},
      {4, family, std::string(imageStart) + "0c0c\rgrestore\r"},
      {1, family, std::string(imageStart) + "0c0c\rgrestore\r"},
      {8, oneBitOnly,
       "gsave\r/pictstr 1 string def\r5 6 translate 20 10 scale\r0 setgray 0 0 1 1 rect fill\r1 setgray 2 1 true "
       "[2 0 0 1 0 0]\r{currentfile pictstr readhexstring pop} imagemask\r3f\rgrestore\r"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.depth);
    PrintToFile();
    MakePort(c.depth);
    PSOpenPage(port_);
    Fresh();
    PSDrawImage(c.family, &source, &dest, 0, 0xFFFFFF, 0, 0xFFFFFF, 0);
    EXPECT_EQ(Fresh(), c.expected);
    PSClosePage(port_);
    EXPECT_EQ(IRelease(port_), kErrNone);
    port_ = 0;
    mark_ = 0;
  }
  EXPECT_EQ(IRelease(family), kErrNone);  // with its members
  EXPECT_EQ(IRelease(oneBitOnly), kErrNone);
  images_.clear();
}

// A mask on an image deeper than one bit clips it to the box of the mask's
// set bits, inside the image's gsave; the clip asked for before is in
// force again afterwards. A one-bit image paints its fore colour through
// the mask. Clip bits of another size than the source draw only the part
// they cover.
TEST_F(PostScriptImageTest, MasksClipAndStencil) {
  PrintToFile();
  MakePort(8);
  PSOpenPage(port_);
  std::string maskBits(128, '\0');
  maskBits[2 * 4 + 1] = char(0xFF);  // rows 2 and 3, columns 8 to 15
  maskBits[3 * 4 + 1] = char(0xFF);
  const ImageID mask = Icon(kIconMaskImage, maskBits);
  const ImageID icl8 = Icon(kIcl8Image, std::string(1024, char(0x80)));
  Fresh();
  const Rect dest{0, 0, 64, 64};
  PSDrawImage(icl8, nullptr, &dest, 0, 0xFFFFFF, 0, 0xFFFFFF, mask);
  std::string expected =
      "gsave\r/pictstr 32 string def\rinitclip 16 4 32 8 rect clip\r0 0 translate 64 64 scale\r32 32 8 "
      "[32 0 0 32 0 0] {currentfile pictstr readhexstring pop} image\r";
  for (int row = 0; row < 32; ++row) {
    for (int x = 0; x < 32; ++x) expected += "80";
    expected += "\r";
  }
  expected += "grestore\r";
  EXPECT_EQ(Fresh(), expected);
  Rect r{0, 0, 1, 1};
  DSelectNormPen(0, 0);
  Fresh();
  DPaintRect(&r);
  EXPECT_EQ(Fresh(), "0 0 1 1 rect fill\r") << "no clip was asked for before the image";

  // One bit: the fore colour through the mask, the back colour where the
  // icon's bits are clear.
  std::string iconBits(128, '\0');
  iconBits[2 * 4 + 1] = char(0xF0);
  const ImageID icon = Icon(kIconImage, iconBits);
  const Rect source{2, 8, 3, 16};
  const Rect to{0, 0, 1, 8};
  PSDrawImage(icon, &source, &to, 0, 0xFFFFFF, 0, 0xFFFFFF, mask);
  EXPECT_EQ(Fresh(),
            "gsave\r/pictstr 1 string def\r0 0 translate 8 1 scale\r0 setgray 8 1 true [8 0 0 1 0 0]\r"
            "{currentfile pictstr readhexstring pop} imagemask\rff\r1 setgray 8 1 true [8 0 0 1 0 0]\r"
            "{currentfile pictstr readhexstring pop} imagemask\r0f\rgrestore\r");

  // Clip bits of 16 x 16 over an icon of 32 x 32: the top left quarter.
  const Rect quarter{0, 0, 16, 16};
  ImageID small = 0;
  ASSERT_EQ(ICreatePixmap(0, &quarter, 1, &small, 0), kErrNone);
  images_.push_back(small);
  std::vector<uInt8> ones(32, 0xFF);
  ASSERT_EQ(IPutHostBits(small, 0, 1, &quarter, 2, ones.data(), int32(ones.size())), kErrNone);
  PSDrawImage(icl8, nullptr, &dest, 0, 0xFFFFFF, 0, 0xFFFFFF, small);
  expected =
      "gsave\r/pictstr 16 string def\r0 0 translate 32 32 scale\r16 16 8 [16 0 0 16 0 0] "
      "{currentfile pictstr readhexstring pop} image\r";
  for (int row = 0; row < 16; ++row) expected += "80808080808080808080808080808080\r";
  expected += "grestore\r";
  EXPECT_EQ(Fresh(), expected);
}

// A font whose character set is not western keeps its own encoding: no
// "-ISO" name.
TEST_F(PostScriptPageTest, NonWesternFontKeepsItsEncoding) {
  EnsureFontManager();
  PrintToFile();
  MakePort(8);
  PSOpenPage(port_);
  const uInt8 arial[] =
      "\x05"
      "Arial";
  const FontIndex font = TNewFont(arial, 12, 0, 0);
  FontEntry *entry = FontEntryAt(font);
  ASSERT_NE(entry, nullptr);
  const uInt16 flags = entry->flags;
  Fresh();
  entry->flags = uInt16(flags | kFontFlagNotWestern);
  PSAssignFont(font);
  EXPECT_EQ(Fresh(), "/Helvetica () 12 AssignFont\r");
  PSClearFontCache();
  FontEntryAt(font)->flags = uInt16(flags & ~kFontFlagNotWestern);
  PSAssignFont(font);
  EXPECT_EQ(Fresh(), "/Helvetica-ISO () 12 AssignFont\r");
  TDisposeFont(font);
}

// The drawText lines of a page, in order.
std::vector<std::string> DrawTextLines(const std::string &page) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < page.size()) {
    size_t end = page.find('\r', at);
    if (end == std::string::npos) end = page.size();
    const std::string line = page.substr(at, end - at);
    if (line.find("drawText") != std::string::npos) lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

// A word-wrapped box goes through a text record, drawn line by line: each
// line a drawText of its piece, placed where the screen puts it (one
// pixel left of the layout rect), as wide as the screen font measures it.
// A line taller than the rect's room is clipped in a gsave.
TEST_F(PostScriptPageTest, WrappedTextIsWrittenLineByLine) {
  EnsureFontManager();
  PrintToFile();
  MakePort(8);
  PSOpenPage(port_);
  const uInt8 arial[] =
      "\x05"
      "Arial";
  const FontIndex font = TNewFont(arial, 12, 0, 0);
  int16 ascent = 0, descent = 0, leading = 0;
  ASSERT_EQ(TGetFontMetrics(font, &ascent, &descent, &leading), 0);
  const int32 lineHeight = ascent + descent + leading;
  TextSize first{}, second{};
  TMeasureTextOS(reinterpret_cast<const uInt8 *>("abcd "), 5, font, &first);
  TMeasureTextOS(reinterpret_cast<const uInt8 *>("ab(d"), 4, font, &second);
  ASSERT_GT(first.width, 0);
  Rect r;
  DSetRect(&r, 10, 20, 10 + first.width + 2, 20 + lineHeight + 1);  // room for one word a line, one line and a bit
  Fresh();
  const uInt8 text[] = "abcd ab(d";
  TBox(&r, kTextKindWordWrap, text, 9, font, 0, kDTransparent, 0, kDTransparent);
  const std::string written = Fresh();
  // Each line starts where the screen draws it, here at the box's left.
  char line1[200], line2[200];
  snprintf(line1, sizeof line1, "(abcd ) %d 12 %d %d %d 0  0 10 20 %d %d  0 0 0 0 drawText %%ltrb ", first.width * 12,
           ascent + descent, lineHeight, int(ascent), 10 + first.width, 20 + lineHeight);
  snprintf(line2, sizeof line2, "(ab\\(d) %d 12 %d %d %d 0  0 10 %d %d %d  0 0 0 0 drawText %%ltrb ", second.width * 12,
           ascent + descent, lineHeight, int(ascent), 20 + lineHeight, 10 + second.width, 20 + 2 * lineHeight);
  EXPECT_EQ(DrawTextLines(written), (std::vector<std::string>{line1, line2})) << written;
  // The second line does not fit: it is clipped to the rect's rest.
  char clip[100];
  snprintf(clip, sizeof clip, "gsave 10 %d %d %d rect clip\r", 20 + lineHeight, r.right, r.bottom);
  const size_t at = written.find(clip);
  ASSERT_NE(at, std::string::npos) << written;
  EXPECT_LT(at, written.find(line2));
  EXPECT_NE(written.find("drawText %ltrb \rgrestore\r", at), std::string::npos);
  EXPECT_EQ(written.find("autosize"), std::string::npos);
  TDisposeFont(font);
}

// A metafile on a page printed to a file is drawn through a pixmap of
// twice its size at 144 dots per inch.
TEST_F(PostScriptPageTest, MetafileToAFileIsDrawnAt144DotsPerInch) {
  PrintToFile();
  MakePort(8);
  PSOpenPage(port_);
  ImageID metafile = 0;
  ASSERT_EQ(ICreatePCMetaFile(0, 8, image_fixture::MakeMetafile(0, 0, 9, 9), &metafile, nullptr), kErrNone);
  Fresh();
  const Rect source{0, 0, 9, 9}, dest{10, 20, 12, 23};
  PSDrawImage(metafile, &source, &dest, 0, 0xFFFFFF, 0, 0xFFFFFF, 0);
  const std::string written = Fresh();
  // The blank metafile leaves the pixmap white: grey r/4 + r/8 + g/2 + b/8
  // of 255 is 63 + 31 + 127 + 31 = 252.
  const std::string image =
      "gsave\r/pictstr 6 string def\r40 20 translate 6 4 scale\r6 4 8 [6 0 0 4 0 0] "
      "{currentfile pictstr readhexstring pop} image\rfcfcfcfcfcfc\rfcfcfcfcfcfc\rfcfcfcfcfcfc\rfcfcfcfcfcfc\r"
      "grestore\r";
  const std::string start = "gsave 72 144 div 72 144 div scale % set res\r";
  EXPECT_EQ(written.substr(0, start.size()), start) << written;
  EXPECT_NE(written.find(image), std::string::npos) << written;
  const std::string end = "grestore % restore res\r";
  ASSERT_GE(written.size(), end.size());
  EXPECT_EQ(written.substr(written.size() - end.size()), end);
  EXPECT_EQ(IRelease(metafile), kErrNone);
}

// A metafile on a page printed to the printer delivers the page so far,
// plays into the printer between the two parts and a fresh prolog
// continues the page.
TEST_F(PostScriptPrinterTest, MetafileDrawnMidPageKeepsItsPlace) {
  StartDocument();
  MakePort(8);
  PSOpenPage(port_);
  PSWriteF("%% before%s", kPSLineEnd);
  ImageID metafile = 0;
  ASSERT_EQ(ICreatePCMetaFile(0, 8, image_fixture::MakeMetafile(0, 0, 9, 9), &metafile, nullptr), kErrNone);
  const Rect source{0, 0, 9, 9}, dest{10, 20, 12, 23};
  PSDrawImage(metafile, &source, &dest, 0, 0xFFFFFF, 0, 0xFFFFFF, 0);
  PSWriteF("%% after%s", kPSLineEnd);
  PSClosePage(port_);
  EXPECT_EQ(ThePrintState().printError, 0);
  const std::string second = Page();
  const std::string stream = ReadFile(Stream());
  const size_t before = stream.find("% before\rrestore\rend\r");
  ASSERT_NE(before, std::string::npos) << stream.substr(0, 300);
  const size_t restart = stream.find(kHeader, before);
  ASSERT_NE(restart, std::string::npos);
  EXPECT_EQ(stream.substr(restart), second + "grestore showpage\n");
  EXPECT_NE(second.find("% after\r"), std::string::npos);
  EXPECT_EQ(second.find("% before"), std::string::npos);
  EXPECT_EQ(IRelease(metafile), kErrNone);
  EXPECT_EQ(platform::EndDoc(dc_), 1);
}

// The drawText line of one piece of a text record: the piece's box, the
// point it turns about and the angle.
std::string RecordPiece(const char *text, int32 width, int32 lineHeight, int32 ascent, int32 descent, Point centre,
                        int32 left, int32 top, int32 rotation) {
  char line[200];
  snprintf(line, sizeof line, "(%s) %d 12 %d %d %d %d  %d %d %d %d %d  0 0 0 %d drawText %%ltrb \r", text,
           int(width * 12), int(ascent + descent), int(lineHeight), int(ascent), int(centre.h), int(centre.v),
           int(left), int(top), int(left + width), int(top + lineHeight), int(rotation));
  return line;
}

struct RecordFont {
  FontIndex font = 0;
  int16 ascent = 0, descent = 0, leading = 0;
  int32 lineHeight = 0, ab = 0, cd = 0;  // the screen widths of "ab" and "cd"
};
RecordFont Arial12() {
  RecordFont f;
  const uInt8 arial[] =
      "\x05"
      "Arial";
  f.font = TNewFont(arial, 12, 0, 0);
  EXPECT_EQ(TGetFontMetrics(f.font, &f.ascent, &f.descent, &f.leading), 0);
  f.lineHeight = f.ascent + f.descent + f.leading;
  TextSize size{};
  TMeasureTextOS(reinterpret_cast<const uInt8 *>("ab"), 2, f.font, &size);
  f.ab = size.width;
  TMeasureTextOS(reinterpret_cast<const uInt8 *>("cd"), 2, f.font, &size);
  f.cd = size.width;
  EXPECT_GT(f.ab, 0);
  EXPECT_GT(f.cd, 0);
  return f;
}

// A turned record of two lines is laid out in its view turned a quarter
// about the centre and each piece is turned back about that centre: 90
// degrees (clockwise on a page whose y grows downwards) for the clockwise
// mode bit, as the screen turns it, -90 for the other. Painted boxes and
// clips are turned back before they are written.
TEST_F(PostScriptPageTest, TurnedRecordIsWrittenTurnedAboutItsCentre) {
  EnsureFontManager();
  PrintToFile();
  MakePort(8);
  PSOpenPage(port_);
  const RecordFont f = Arial12();
  ASSERT_LE(2 * f.lineHeight, 40);
  const uInt8 text[] = "ab\ncd";
  DSelectNormPen(0, 0);
  PSUpdateClip();
  Fresh();
  // The view 40 wide, 120 high about (120, 80): laid out in the rect 120
  // wide and 40 high about that centre (60, 60, 180, 100), lines from its
  // left less one pixel.
  Rect r;
  DSetRect(&r, 100, 20, 140, 140);
  TBox(&r, uInt32(kTextKindHardBreaks) | kTextModeRotatedCW, text, 5, f.font, 0, kDTransparent, 0, kDTransparent);
  const Point centre{80, 120};  // v, h
  EXPECT_EQ(Fresh(), "/Helvetica-ISO () 12 AssignFont\r" +
                         RecordPiece("ab", f.ab, f.lineHeight, f.ascent, f.descent, centre, 60, 60, 90) +
                         RecordPiece("cd", f.cd, f.lineHeight, f.ascent, f.descent, centre, 60, 60 + f.lineHeight, 90));

  // Turned the other way, on a yellow back, in a view with room for a line
  // and a bit: the view H wide (even) is laid out in the rect (40 + H/2,
  // 80 - H/2, 160 + H/2, 80 + H/2). The first line's box turns back to the
  // view's left strip, the second's (clipped) to the rest.
  const int32 H = (f.lineHeight | 1) + 1;
  ASSERT_LT(H, 2 * f.lineHeight);
  DSetRect(&r, 100, 20, 100 + H, 140);
  TBox(&r, uInt32(kTextKindHardBreaks) | kTextModeRotatedCCW, text, 5, f.font, 0, 0xFFFF00, 0, 0xFFFFFF);
  const Point turned{80, int16(100 + H / 2)};
  const int32 left = 40 + H / 2, top = 80 - H / 2;
  char box1[80], box2[80], clip[80];
  snprintf(box1, sizeof box1, "100 20 %d 140 rect fill\r", int(100 + f.lineHeight));
  snprintf(box2, sizeof box2, "%d 20 %d 140 rect fill\r", int(100 + f.lineHeight), int(100 + H));
  snprintf(clip, sizeof clip, "gsave %d 20 %d 140 rect clip\r", int(100 + f.lineHeight), int(100 + H));
  const std::string yellow = "1.0000 1.0000 0.0000 setrgbcolor \r";
  EXPECT_EQ(Fresh(),
            yellow + box1 + "0 setgray \r" +
                RecordPiece("ab", f.ab, f.lineHeight, f.ascent, f.descent, turned, left, top, -90) + yellow + box2 +
                "0 setgray \r" + clip +
                RecordPiece("cd", f.cd, f.lineHeight, f.ascent, f.descent, turned, left, top + f.lineHeight, -90) +
                "grestore\r0 setgray [] 0 setdash 1 setlinecap 1.0 setlinewidth \r");
  TDisposeFont(f.font);
}

// A turned text box is laid out in its rect turned about the centre, here
// (60, 60, 180, 100) for the rect 40 wide and 120 high about (120, 80), and
// turned back about that centre: clockwise is 90 on the page.
TEST_F(PostScriptPageTest, TurnedTextBoxTurnsAboutItsCentre) {
  EnsureFontManager();
  PrintToFile();
  MakePort(8);
  PSOpenPage(port_);
  const RecordFont f = Arial12();
  PSAssignFont(f.font);
  DSelectNormPen(0, 0);
  PSUpdateClip();
  Fresh();
  Rect r;
  DSetRect(&r, 100, 20, 140, 140);
  const uInt8 text[] = "ab";
  for (const auto &[mode, rotation] : {std::pair{kTextModeRotatedCW, 90}, std::pair{kTextModeRotatedCCW, -90}}) {
    TBox(&r, mode, text, 2, f.font, 0, kDTransparent, 0, kDTransparent);
    char expected[200];
    snprintf(expected, sizeof expected, "(ab) %d 12 %d %d %d 120 80 60 60 180 100 0 0 0 %d drawText\r", f.ab * 12,
             f.ascent + f.descent, int(f.lineHeight), int(f.ascent), rotation);
    EXPECT_EQ(Fresh(), expected);
  }
  TDisposeFont(f.font);
}

// A disabled record (edit level 0x100) drawn line by line prints its runs
// in system colour 7 (the look's grey text, 0x6D6D6D: 109 / 255 = 0.4275),
// except on a black-and-white printer over a transparent back or a back of
// that colour, where it prints black. The pen in force before is white.
struct DimmedCase {
  int32 depth;
  DColor back;
  const char *expected;  // @1 and @2: the lines' drawText; @b1, @b2, @b3: the painted boxes
};
const DimmedCase kDimmedCases[] = {
    {8, kDTransparent, "0.4275 0.4275 0.4275 setrgbcolor \r@1@21 setgray \r"},
    {8, 0x01000007,
     "0.4275 0.4275 0.4275 setrgbcolor \r@b11 setgray \r0.4275 0.4275 0.4275 setrgbcolor \r@1@b2@2@b31 setgray \r"},
    {1, kDTransparent, "0 setgray \r@1@21 setgray \r"},
    {1, 0x01000007, "@b10 setgray \r@11 setgray \r@b20 setgray \r@21 setgray \r@b30 setgray \r1 setgray \r"},
    {1, 0xFFFFFF,
     "@b10.4275 0.4275 0.4275 setrgbcolor \r@11 setgray \r@b20.4275 0.4275 0.4275 setrgbcolor \r@21 setgray \r@b3"
     "0.4275 0.4275 0.4275 setrgbcolor \r1 setgray \r"},
};

std::string Expand(std::string text, const std::vector<std::pair<std::string, std::string>> &marks) {
  for (const auto &[mark, value] : marks)
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
      text.replace(at, mark.size(), value);
  return text;
}

TEST_F(PostScriptPageTest, DimmedRecordPrintsGreyOrBlack) {
  EnsureFontManager();
  PrintToFile();
  for (const DimmedCase &c : kDimmedCases) {
    SCOPED_TRACE(testing::Message() << "depth " << c.depth << " back " << std::hex << c.back);
    MakePort(c.depth);
    PSOpenPage(port_);
    DRefreshSystemColors();
    const RecordFont f = Arial12();
    PSAssignFont(f.font);
    DSelectNormPen(0xFFFFFF, 0xFFFFFF);
    PSUpdateClip();
    mark_ = 0;
    Fresh();
    Rect r;
    DSetRect(&r, 10, 20, 200, 120);
    const uInt8 text[] = "ab\ncd";
    TBox(&r, kTextKindHardBreaks | 0x100, text, 5, f.font, 0x336699, c.back, 0, 0xFFFFFF);
    const int32 lh = f.lineHeight;
    char b1[60], b2[60], b3[60];
    snprintf(b1, sizeof b1, "10 20 200 %d rect fill\r", int(20 + lh));
    snprintf(b2, sizeof b2, "10 %d 200 %d rect fill\r", int(20 + lh), int(20 + 2 * lh));
    snprintf(b3, sizeof b3, "10 %d 200 120 rect fill\r", int(20 + 2 * lh));
    const Point none{0, 0};
    EXPECT_EQ(Fresh(),
              Expand(c.expected, {{"@b1", b1},
                                  {"@b2", b2},
                                  {"@b3", b3},
                                  {"@1", RecordPiece("ab", f.ab, lh, f.ascent, f.descent, none, 10, 20, 0)},
                                  {"@2", RecordPiece("cd", f.cd, lh, f.ascent, f.descent, none, 10, 20 + lh, 0)}}));
    TDisposeFont(f.font);
    PSClosePage(port_);
    EXPECT_EQ(IRelease(port_), kErrNone);
    port_ = 0;
  }
}

// A turned record printed to a file runs through Ghostscript and its ink
// stays in the view: turned clockwise, the long first line runs down the
// view's right strip from the top, the short second one stays near the
// top of the strip to its left.
TEST_F(PostScriptPageTest, GhostscriptDrawsATurnedRecordInItsView) {
  const std::string gs = Ghostscript();
  ASSERT_FALSE(gs.empty()) << "ghostscript (gs) is not installed: run scripts/setup";
  EnsureFontManager();
  DSetRect(&Record().page, 0, 0, 200, 240);  // portrait
  Record().marginTop = 0;
  Record().marginLeft = 0;
  PrintToFile();
  MakePort(8);
  PSOpenPage(port_);
  const FontIndex font = Arial12().font;
  Rect r;
  DSetRect(&r, 100, 20, 140, 140);
  const uInt8 text[] = "WWWWWWWW\nW";
  TBox(&r, uInt32(kTextKindHardBreaks) | kTextModeRotatedCW, text, 10, font, 0, kDTransparent, 0, kDTransparent);
  TDisposeFont(font);
  PSClosePage(port_);
  ASSERT_EQ(ThePrintState().printError, 0);
  std::string output;
  const int code = RunChild(gs,
                            {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r72", "-g200x240",
                             "-sOutputFile=" + Native("turned.png"), Native("out.ps")},
                            &output);
  ASSERT_EQ(code, 0) << output;
  EXPECT_EQ(output.find("Error"), std::string::npos) << output;
  page_png::PagePng png;
  ASSERT_TRUE(page_png::ReadPagePng(Native("turned.png"), &png));
  ASSERT_EQ(png.width, 200u);
  ASSERT_EQ(png.height, 240u);
  int32 inked = 0, outside = 0, rightLow = 0, leftLow = 0;
  for (int32 y = 0; y < 240; ++y)
    for (int32 x = 0; x < 200; ++x) {
      if ((png.pixels[size_t(y) * 200 + size_t(x)] & 0xFFFFFF) == 0xFFFFFF) continue;
      ++inked;
      if (x < 100 || x >= 140 || y < 20 || y >= 140) ++outside;
      if (y >= 80) ++(x >= 120 ? rightLow : leftLow);
    }
  EXPECT_GT(inked, 0);
  EXPECT_EQ(outside, 0);
  EXPECT_GT(rightLow, 0);
  EXPECT_EQ(leftLow, 0);
}

}  // namespace postscript_page_test
